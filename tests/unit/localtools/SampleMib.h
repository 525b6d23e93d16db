#pragma once

#include "Samples.h"
#include "mib/MibAccess.h"

namespace lp::test {

inline mib::TableSources::Read FromSample(std::string name) {
    return [name](int&) { return std::optional<std::string>(Sample(name)); };
}

inline mib::TableSources::Read FromBytes(std::string bytes) {
    return [bytes](int&) { return std::optional<std::string>(bytes); };
}

inline mib::TableSources::Read Failing(int code) {
    return [code](int& error) {
        error = code;
        return std::optional<std::string>();
    };
}

// The sample tables of tests/unit/mib/samples: lo and v0 (index 2), four main-table routes, one neighbour,
// seven TCP sockets and three UDP sockets.
inline mib::TableSources SampleSources() {
    return {FromSample("proc_net_snmp.txt"), FromSample("proc_net_tcp.txt"), FromSample("proc_net_udp.txt"),
            FromSample("links.bin"),         FromSample("routes.bin"),       FromSample("neighbours.bin")};
}

}  // namespace lp::test
