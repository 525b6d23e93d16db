#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "support/DnsWireBuilder.h"
#include "support/UdpResponder.h"

namespace lp::test {

// What the responder does with one query: send these datagrams back in order; none at all is silence.
// A reply's ID field is taken relative to the query's: one built with ID 1 (the builder's default) goes
// out with the query's own ID, one built with ID n with the query's ID + n - 1, so it never matches.
struct DnsResponderStep {
    std::vector<DnsBytes> replies;
};

// A scripted DNS server on UDP for what a real server will not stage (truncation, a wrong ID, silence,
// replies built by hand): a UdpResponder whose replies take the query's ID. Query i is answered by
// steps[i], the last step answering every later query; every query is recorded byte for byte.
class DnsResponder final {
public:
    DnsResponder(std::string address, const std::vector<DnsResponderStep>& steps, std::uint16_t port = 53);

    testing::AssertionResult Start() { return m_udp.Start(); }
    void Stop() { m_udp.Stop(); }

    std::vector<DnsBytes> Queries() const;
    // Waits until `count` queries have come; false when the time runs out first.
    bool WaitForQueries(std::size_t count, std::chrono::milliseconds timeout) const {
        return m_udp.WaitForDatagrams(count, timeout);
    }

private:
    UdpResponder m_udp;
};

}  // namespace lp::test
