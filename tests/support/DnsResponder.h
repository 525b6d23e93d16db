#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/CancelToken.h"
#include "core/Socket.h"
#include "support/DnsWireBuilder.h"

namespace lp::test {

// What the responder does with one query: send these datagrams back in order; none at all is silence.
// A reply's ID field is taken relative to the query's: one built with ID 1 (the builder's default) goes
// out with the query's own ID, one built with ID n with the query's ID + n - 1, so it never matches.
struct DnsResponderStep {
    std::vector<DnsBytes> replies;
};

// A scripted DNS server on UDP for what a real server will not stage (truncation, a wrong ID, silence,
// replies built by hand). Query i is answered by steps[i], the last step answering every later query;
// every query is recorded byte for byte.
class DnsResponder final {
public:
    DnsResponder(std::string address, std::vector<DnsResponderStep> steps, std::uint16_t port = 53);
    ~DnsResponder() { Stop(); }
    DnsResponder(const DnsResponder&) = delete;
    DnsResponder& operator=(const DnsResponder&) = delete;

    testing::AssertionResult Start();
    void Stop();

    std::vector<DnsBytes> Queries() const;
    // Waits until `count` queries have come; false when the time runs out first.
    bool WaitForQueries(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    void Serve();

    std::string m_address;
    std::vector<DnsResponderStep> m_steps;
    std::uint16_t m_port;
    Socket m_socket;
    CancelToken m_cancel;
    std::thread m_thread;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<DnsBytes> m_queries;
};

}  // namespace lp::test
