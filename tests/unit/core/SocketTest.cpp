#include "core/Socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "support/StopTiming.h"

namespace lp {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kLoopback = 0x7F000001;
constexpr int kGuardMs = 5000;  // keeps a broken call from hanging the test run

Deadline Guard() {
    return Deadline::In(std::chrono::milliseconds(kGuardMs));
}

// A plain descriptor for the server side, so that the class under test is only ever the client.
class Fd final {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { Reset(); }
    Fd(Fd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            Reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    int Get() const { return m_fd; }
    void Reset() {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }

private:
    int m_fd;
};

// A TCP socket bound to an ephemeral port of 127.0.0.1; listening when backlog >= 0.
Fd BoundTcp(int backlog, std::uint16_t& port) {
    Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(kLoopback);
    socklen_t len = sizeof sa;
    if (fd.Get() < 0 || ::bind(fd.Get(), reinterpret_cast<sockaddr*>(&sa), len) != 0 ||
        (backlog >= 0 && ::listen(fd.Get(), backlog) != 0) ||
        ::getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        ADD_FAILURE() << "cannot set up a loopback socket: " << ErrorText(errno);
        return Fd();
    }
    port = ntohs(sa.sin_port);
    return fd;
}

Fd Accept(const Fd& listener) {
    pollfd p{listener.Get(), POLLIN, 0};
    if (::poll(&p, 1, kGuardMs) != 1) {
        ADD_FAILURE() << "no connection to accept";
        return Fd();
    }
    return Fd(::accept4(listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
}

class SocketTest : public testing::Test {
protected:
    void SetUp() override {
        m_listener = BoundTcp(8, m_port);
        ASSERT_GE(m_listener.Get(), 0);
    }

    Socket ConnectedClient() {
        Socket client = Socket::Tcp();
        EXPECT_EQ(client.Connect(kLoopback, m_port, m_token, Guard()), IoStatus::Ok)
            << ErrorText(client.LastError());
        return client;
    }

    Fd m_listener;
    std::uint16_t m_port = 0;
    CancelToken m_token;
};

TEST_F(SocketTest, SendAndReceiveRoundTrip) {
    Socket client = ConnectedClient();
    Fd server = Accept(m_listener);
    ASSERT_GE(server.Get(), 0);

    const std::string request = "ping\r\n";
    ASSERT_EQ(client.SendAll(request, m_token, Guard()), IoStatus::Ok);
    std::string got(request.size(), '\0');
    ASSERT_EQ(::recv(server.Get(), got.data(), got.size(), MSG_WAITALL), static_cast<ssize_t>(got.size()));
    EXPECT_EQ(got, request);

    const std::string reply = "pong";
    ASSERT_EQ(::send(server.Get(), reply.data(), reply.size(), 0), static_cast<ssize_t>(reply.size()));
    char buffer[64];
    std::size_t received = 0;
    ASSERT_EQ(client.Receive(buffer, sizeof buffer, received, m_token, Guard()), IoStatus::Ok);
    EXPECT_EQ(std::string(buffer, received), reply);

    std::uint16_t localPort = 0;
    EXPECT_EQ(client.LocalEndpoint(localPort), IpAddress::FromV4(kLoopback));
    EXPECT_NE(localPort, 0);
}

TEST_F(SocketTest, PeerCloseEndsReceiveWithClosed) {
    Socket client = ConnectedClient();
    Fd server = Accept(m_listener);
    ASSERT_GE(server.Get(), 0);
    ASSERT_EQ(::send(server.Get(), "last", 4, 0), 4);
    server.Reset();

    char buffer[64];
    std::size_t received = 0;
    ASSERT_EQ(client.Receive(buffer, sizeof buffer, received, m_token, Guard()), IoStatus::Ok);
    EXPECT_EQ(std::string(buffer, received), "last");
    EXPECT_EQ(client.Receive(buffer, sizeof buffer, received, m_token, Guard()), IoStatus::Closed);
    EXPECT_EQ(received, 0u);
}

TEST_F(SocketTest, ConnectToPortWithoutListenerIsRefused) {
    std::uint16_t port = 0;
    const Fd notListening = BoundTcp(-1, port);  // holds the port so nobody else listens on it
    ASSERT_GE(notListening.Get(), 0);

    Socket client = Socket::Tcp();
    EXPECT_EQ(client.Connect(kLoopback, port, m_token, Guard()), IoStatus::Error);
    EXPECT_EQ(client.LastError(), ECONNREFUSED);
    EXPECT_EQ(ErrorText(client.LastError()), "Connection refused");
}

TEST_F(SocketTest, PreCancelledTokenStopsBeforeAnyWork) {
    m_token.Cancel();
    Socket client = Socket::Tcp();
    EXPECT_EQ(client.Connect(kLoopback, m_port, m_token), IoStatus::Cancelled);
    pollfd p{m_listener.Get(), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 50), 0) << "a cancelled connect must not reach the listener";
}

TEST_F(SocketTest, CancelEndsReceiveBlockedOnSilentPeer) {
    Socket client = ConnectedClient();
    const Fd server = Accept(m_listener);  // accepts and never sends
    ASSERT_GE(server.Get(), 0);

    char buffer[64];
    std::size_t received = 0;
    const auto outcome = test::CancelAfter<IoStatus>(100ms, [&](const CancelToken& token) {
        return client.Receive(buffer, sizeof buffer, received, token);
    });
    EXPECT_EQ(outcome.status, IoStatus::Cancelled);
    EXPECT_LT(outcome.latency, test::kStopLatencyBound);
    test::ReportLatency("Receive", outcome.latency);
}

TEST(SocketCancelTest, CancelEndsConnectBlockedOnFullBacklog) {
    // A listener that never accepts, with its queue full, drops further SYNs: the next connect hangs.
    std::uint16_t port = 0;
    const Fd listener = BoundTcp(0, port);
    ASSERT_GE(listener.Get(), 0);
    CancelToken token;
    std::vector<Socket> fillers;
    bool hanging = false;
    for (int i = 0; i < 16 && !hanging; ++i) {
        fillers.push_back(Socket::Tcp());
        hanging = fillers.back().Connect(kLoopback, port, token, Deadline::In(100ms)) == IoStatus::TimedOut;
    }
    ASSERT_TRUE(hanging) << "could not stage a connect that hangs";

    Socket client = Socket::Tcp();
    const auto outcome = test::CancelAfter<IoStatus>(
        100ms, [&](const CancelToken& stop) { return client.Connect(kLoopback, port, stop); });
    EXPECT_EQ(outcome.status, IoStatus::Cancelled);
    EXPECT_LT(outcome.latency, test::kStopLatencyBound);
    test::ReportLatency("Connect", outcome.latency);
}

// The same calls over IPv6: a stream to a listener on ::1 with both endpoints read back, and a datagram
// whose sender ReceiveFrom names. The server side is plain descriptors, as above.
TEST(SocketIpv6Test, StreamAndDatagramOverLoopback) {
    const IpAddress loopback = *IpAddress::ParseV6("::1");
    Fd listener(::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0));
    Fd peer(::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in6 sa{};
    sa.sin6_family = AF_INET6;
    sa.sin6_addr = in6addr_loopback;
    socklen_t len = sizeof sa;
    ASSERT_EQ(::bind(listener.Get(), reinterpret_cast<sockaddr*>(&sa), len), 0) << ErrorText(errno);
    ASSERT_EQ(::listen(listener.Get(), 4), 0);
    ASSERT_EQ(::getsockname(listener.Get(), reinterpret_cast<sockaddr*>(&sa), &len), 0);
    const std::uint16_t port = ntohs(sa.sin6_port);

    CancelToken token;
    Socket client = Socket::Tcp(IpAddress::Family::V6);
    ASSERT_EQ(client.Connect(loopback, port, token, Guard()), IoStatus::Ok) << ErrorText(client.LastError());
    const Fd server = Accept(listener);
    ASSERT_EQ(::send(server.Get(), "six", 3, 0), 3);
    char buffer[64];
    std::size_t received = 0;
    ASSERT_EQ(client.Receive(buffer, sizeof buffer, received, token, Guard()), IoStatus::Ok);
    EXPECT_EQ(std::string(buffer, received), "six");
    std::uint16_t remotePort = 0;
    std::uint16_t localPort = 0;
    EXPECT_EQ(client.RemoteEndpoint(remotePort), loopback);
    EXPECT_EQ(remotePort, port);
    EXPECT_EQ(client.LocalEndpoint(localPort), loopback);

    sa.sin6_port = 0;
    ASSERT_EQ(::bind(peer.Get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    ASSERT_EQ(::getsockname(peer.Get(), reinterpret_cast<sockaddr*>(&sa), &len), 0);
    Socket udp = Socket::Udp(IpAddress::Family::V6);
    ASSERT_EQ(udp.Bind(loopback, 0), IoStatus::Ok);
    ASSERT_EQ(udp.SendTo("ask", loopback, ntohs(sa.sin6_port)), IoStatus::Ok);
    sockaddr_in6 from{};
    socklen_t fromLen = sizeof from;
    ASSERT_EQ(::recvfrom(peer.Get(), buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLen),
              3);
    ASSERT_EQ(::sendto(peer.Get(), "told", 4, 0, reinterpret_cast<sockaddr*>(&from), fromLen), 4);
    IpAddress sender;
    std::uint16_t senderPort = 0;
    ASSERT_EQ(udp.ReceiveFrom(buffer, sizeof buffer, received, sender, senderPort, token, Guard()),
              IoStatus::Ok);
    EXPECT_EQ(std::string(buffer, received), "told");
    EXPECT_EQ(sender, loopback);
    EXPECT_EQ(senderPort, ntohs(sa.sin6_port));

    // A socket of the wrong family refuses the address rather than sending somewhere else.
    Socket wrong = Socket::Tcp();
    EXPECT_EQ(wrong.Connect(loopback, port, token, Guard()), IoStatus::Error);
}

// On a datagram socket a read of 0 bytes is an empty datagram, an answer like any other, and it is taken:
// the next read gives the next datagram. Only a stream ends with Closed.
TEST(SocketDatagramTest, EmptyDatagramIsOkWithNothingReceived) {
    const IpAddress loopback = IpAddress::FromV4(kLoopback);
    CancelToken token;
    Socket udp = Socket::Udp();
    ASSERT_EQ(udp.Bind(loopback, 0), IoStatus::Ok);
    std::uint16_t port = 0;
    ASSERT_TRUE(udp.LocalEndpoint(port));
    const Fd sender(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(kLoopback);
    to.sin_port = htons(port);
    for (const std::string datagram : {"", "", "", "next"}) {
        ASSERT_EQ(::sendto(sender.Get(), datagram.data(), datagram.size(), 0,
                           reinterpret_cast<sockaddr*>(&to), sizeof to),
                  static_cast<ssize_t>(datagram.size()));
    }
    char buffer[64];
    std::size_t received = 99;
    ASSERT_EQ(WaitFor(udp.Fd(), POLLIN, token, Guard()), IoStatus::Ok);
    EXPECT_EQ(udp.TryPeek(buffer, sizeof buffer, received), IoStatus::Ok);
    EXPECT_EQ(received, 0u);
    EXPECT_EQ(udp.TryReceive(buffer, sizeof buffer, received), IoStatus::Ok);
    EXPECT_EQ(received, 0u);
    received = 99;
    EXPECT_EQ(udp.Receive(buffer, sizeof buffer, received, token, Guard()), IoStatus::Ok);
    EXPECT_EQ(received, 0u);
    IpAddress from;
    std::uint16_t fromPort = 0;
    EXPECT_EQ(udp.ReceiveFrom(buffer, sizeof buffer, received, from, fromPort, token, Guard()), IoStatus::Ok);
    EXPECT_EQ(received, 0u);
    EXPECT_EQ(from, loopback);
    ASSERT_EQ(udp.Receive(buffer, sizeof buffer, received, token, Guard()), IoStatus::Ok);
    EXPECT_EQ(std::string(buffer, received), "next");
}

// A socket connected to its own endpoint, as a connect to this host's own port where nothing listens may
// be: in both families, over TCP (a simultaneous open with itself) and UDP; a socket connected to another
// is not.
TEST(SocketSelfConnectTest, SeesItselfAsItsPeerInBothFamilies) {
    const IpAddress loopbacks[] = {IpAddress::FromV4(kLoopback), *IpAddress::ParseV6("::1")};
    CancelToken token;
    for (const IpAddress& loopback : loopbacks) {
        for (const bool udp : {false, true}) {
            SCOPED_TRACE(loopback.ToString() + (udp ? " udp" : " tcp"));
            Socket self = udp ? Socket::Udp(loopback.GetFamily()) : Socket::Tcp(loopback.GetFamily());
            ASSERT_EQ(self.Bind(loopback, 0), IoStatus::Ok) << ErrorText(self.LastError());
            std::uint16_t port = 0;
            ASSERT_TRUE(self.LocalEndpoint(port));
            EXPECT_FALSE(self.ConnectedToItself()) << "not connected yet";
            ASSERT_EQ(self.Connect(loopback, port, token, Guard()), IoStatus::Ok)
                << ErrorText(self.LastError());
            EXPECT_TRUE(self.ConnectedToItself());

            Socket other = udp ? Socket::Udp(loopback.GetFamily()) : Socket::Tcp(loopback.GetFamily());
            ASSERT_EQ(other.Bind(loopback, 0), IoStatus::Ok);
            std::uint16_t otherPort = 0;
            ASSERT_TRUE(other.LocalEndpoint(otherPort));
            Socket client = udp ? Socket::Udp(loopback.GetFamily()) : Socket::Tcp(loopback.GetFamily());
            if (!udp) {
                ASSERT_EQ(::listen(other.Fd(), 1), 0);
            }
            ASSERT_EQ(client.Connect(loopback, otherPort, token, Guard()), IoStatus::Ok);
            EXPECT_FALSE(client.ConnectedToItself());
        }
    }
}

}  // namespace
}  // namespace lp
