#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/CancelToken.h"
#include "core/Socket.h"

namespace lp::test {

// A UDP server on a loopback address (either family) for answers a real server will not give: silence, a
// fixed answer, a short or malformed datagram. Datagram i is answered by the datagrams of replies[i], the
// last entry answering every later one; no entries, or an empty entry, is silence. Every datagram that comes
// is recorded byte for byte with the time it came. A rewrite, when given, makes each reply fit the datagram
// it answers (a DNS reply takes the query's ID).
class UdpResponder final {
public:
    using Clock = std::chrono::steady_clock;
    using Rewrite = std::function<std::string(const std::string& request, std::string reply)>;
    struct Datagram {
        std::string bytes;
        Clock::time_point at;
    };

    UdpResponder(std::string address, std::uint16_t port, std::vector<std::vector<std::string>> replies = {},
                 Rewrite rewrite = {});
    ~UdpResponder() { Stop(); }
    UdpResponder(const UdpResponder&) = delete;
    UdpResponder& operator=(const UdpResponder&) = delete;

    testing::AssertionResult Start();
    void Stop();

    std::vector<Datagram> Received() const;
    // Waits until `count` datagrams have come; false when the time runs out first.
    bool WaitForDatagrams(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    void Serve();

    std::string m_address;
    std::uint16_t m_port;
    std::vector<std::vector<std::string>> m_replies;
    Rewrite m_rewrite;
    Socket m_socket;
    CancelToken m_cancel;
    std::thread m_thread;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<Datagram> m_received;
};

}  // namespace lp::test
