#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace lp::test {

// A listening port on loopback where a connect() never completes: the backlog is 0 and the listener
// fills its one accept-queue place with a connection of its own and never accepts, so Linux drops every
// further SYN and the client waits in SYN-SENT (retrying) until it gives up. For connect time-outs and
// for a Stop that must end a blocked connect.
class StalledListener final {
public:
    explicit StalledListener(std::string address, std::uint16_t port = 0)
        : m_address(std::move(address)), m_port(port) {}
    ~StalledListener() { Close(); }
    StalledListener(const StalledListener&) = delete;
    StalledListener& operator=(const StalledListener&) = delete;

    testing::AssertionResult Start();
    void Close();

    // Connects to this port that hang in SYN-SENT now, as /proc/net/tcp of the caller's namespace shows
    // them: a test sees that a client's connect is under way before it presses Stop.
    int HangingConnects() const;

    const std::string& Address() const { return m_address; }
    std::uint16_t Port() const { return m_port; }

private:
    std::string m_address;
    std::uint16_t m_port;
    int m_listenFd = -1;
    int m_fillerFd = -1;
};

}  // namespace lp::test
