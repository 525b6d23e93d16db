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
// seven TCP sockets and three UDP sockets; no IPv6.
inline mib::TableSources SampleSources() {
    return {FromSample("proc_net_snmp.txt"),
            FromSample("proc_net_tcp.txt"),
            FromSample("proc_net_udp.txt"),
            FromSample("links.bin"),
            FromSample("routes.bin"),
            FromSample("neighbours.bin"),
            {},
            {},
            {},
            {}};
}

// The same with the IPv6 samples: the links lo, v1 (index 2, 66:53:98:56:32:4e) and v0 (index 3,
// 02:00:00:00:00:01), five TCP and two UDP sockets, five main-table routes, the Ip6, Icmp6, Udp6 and
// UdpLite6 counters.
inline mib::TableSources SampleSources6() {
    mib::TableSources sources = SampleSources();
    sources.links = FromSample("links6.bin");
    sources.tcp6 = FromSample("proc_net_tcp6.txt");
    sources.udp6 = FromSample("proc_net_udp6.txt");
    sources.snmp6 = FromSample("proc_net_snmp6.txt");
    sources.routes6 = FromSample("routes6.bin");
    return sources;
}

}  // namespace lp::test
