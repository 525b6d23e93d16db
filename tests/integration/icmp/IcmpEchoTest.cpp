#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <thread>
#include <vector>

#include "DelayedEchoResponder.h"
#include "IcmpNetwork.h"
#include "support/Environment.h"
#include "support/StopTiming.h"
#include "support/TempDir.h"

namespace lp::test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const std::vector<std::uint8_t> kPayload(32, 0xFF);

long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
}

void Report(const std::string& what, const std::string& figure) {
    std::cout << "[ measured ] " << what << ": " << figure << "\n";
    testing::Test::RecordProperty(what, figure);
}

class IcmpEchoTest : public testing::TestWithParam<IcmpSocketKind> {
protected:
    void SetUp() override {
        LP_SKIP_UNLESS_ROOT();
        m_net = Network();
        ASSERT_NE(m_net, nullptr);
        ASSERT_TRUE(m_net->OpenInClient(m_echo, GetParam()));
    }

    std::optional<IcmpEchoReply> Send(const char* destination, std::uint8_t ttl = 255,
                                      milliseconds timeout = milliseconds(2000)) {
        return m_echo.SendEcho(IpOf(destination), kPayload, IcmpEchoOptions{ttl, 0}, timeout, m_never);
    }

    IcmpNetwork* m_net = nullptr;
    CIcmpEcho m_echo;
    CancelToken m_never;
};

// What Ping and Trace Route rely on: the answer and who gave it, routers' errors included.
TEST_P(IcmpEchoTest, EachAnswerComesFromTheRightHost) {
    const struct {
        const char* destination;
        std::uint8_t ttl;
        const char* from;
        IcmpEchoStatus status;
        std::uint8_t code;
    } cases[] = {
        {"127.0.0.1", 255, "127.0.0.1", IcmpEchoStatus::Success, 0},
        {IcmpNetwork::kFar, 255, IcmpNetwork::kFar, IcmpEchoStatus::Success, 0},
        {IcmpNetwork::kFar, 2, IcmpNetwork::kFar, IcmpEchoStatus::Success, 0},
        {IcmpNetwork::kFar, 1, IcmpNetwork::kRouter, IcmpEchoStatus::TimeExceeded, 0},          // in transit
        {IcmpNetwork::kUnroutable, 255, IcmpNetwork::kRouter, IcmpEchoStatus::Unreachable, 0},  // net
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.destination) + " ttl " + std::to_string(c.ttl));
        const std::optional<IcmpEchoReply> reply = Send(c.destination, c.ttl);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->address, IpOf(c.from));
        EXPECT_EQ(reply->status, c.status);
        EXPECT_EQ(reply->icmpCode, c.code);
        EXPECT_LT(reply->RoundTripMs(), 2000U);
    }
}

TEST_P(IcmpEchoTest, SilentHostTimesOut) {
    const auto start = Clock::now();
    EXPECT_FALSE(Send(IcmpNetwork::kSilent, 255, milliseconds(300)).has_value());
    const long long elapsed = MsSince(start);
    Report("silent_host_300ms_timeout_returned_after_ms", std::to_string(elapsed));
    EXPECT_GE(elapsed, 299);
    EXPECT_LT(elapsed, 1300);
}

// Trace Route's Stop: Close and cancel from the user-interface thread while the worker waits.
TEST_P(IcmpEchoTest, StopFromAnotherThreadEndsTheWaitAtOnce) {
    // Once the request has left, the user-interface thread closes the handle and cancels the run.
    const std::uint64_t sent = EchoRequestsSent(m_net->client);
    bool closed = false;
    const auto stopped = CancelWhenReady<std::optional<IcmpEchoReply>>(
        [&](const CancelToken& stop) {
            return m_echo.SendEcho(IpOf(IcmpNetwork::kSilent), kPayload, IcmpEchoOptions{},
                                   milliseconds(10000), stop);
        },
        [&] {
            if (EchoRequestsSent(m_net->client) == sent) {
                return false;
            }
            closed = m_echo.Close();
            return true;
        });
    ASSERT_TRUE(stopped.cancelled);
    Report("stop_during_wait_return_latency_us", std::to_string(stopped.latency.count()));
    EXPECT_TRUE(closed);
    EXPECT_FALSE(stopped.status.has_value());
    EXPECT_LT(stopped.latency, kStopLatencyBound);
    // The worker's own Close at the end of its run finds nothing left to close.
    EXPECT_FALSE(m_echo.IsOpen());
    EXPECT_FALSE(m_echo.Close());
    EXPECT_FALSE(m_echo.SendEcho(IpOf("127.0.0.1"), kPayload, {}, milliseconds(100), m_never).has_value());
}

// The answer to a request that timed out comes while the next request waits; it must not be taken
// for the next one's answer.
TEST_P(IcmpEchoTest, LateAnswerToAnEarlierRequestIsNotHandedOut) {
    constexpr milliseconds kDelay{400};
    DelayedEchoResponder slow(m_net->slow, kDelay);
    ASSERT_TRUE(slow.Started());
    EXPECT_FALSE(Send(IcmpNetwork::kSlow, 255, milliseconds(100)).has_value());
    const std::optional<IcmpEchoReply> reply = Send(IcmpNetwork::kSlow, 255, milliseconds(3000));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->address, IpOf(IcmpNetwork::kSlow));
    // The earlier answer came about 300 ms into this request; this one's own takes the full delay.
    EXPECT_GE(reply->roundTrip, kDelay);
}

// Two pages at once: Ping to a host that answers, Trace Route's first hop and a Ping Scan of a silent
// address, each with its own service object on its own thread.
TEST_P(IcmpEchoTest, TwoServicesOnTwoThreadsNeverSeeEachOthersAnswers) {
    CIcmpEcho other;
    ASSERT_TRUE(m_net->OpenInClient(other, GetParam()));
    constexpr int kRequests = 40;
    std::atomic<int> pingWrong{0};
    std::atomic<int> otherWrong{0};
    std::thread ping([&] {
        for (int i = 0; i < kRequests; ++i) {
            const std::optional<IcmpEchoReply> reply = Send(IcmpNetwork::kFar, 255, milliseconds(1000));
            pingWrong += !reply || reply->address != IpOf(IcmpNetwork::kFar) ||
                         reply->status != IcmpEchoStatus::Success;
        }
    });
    for (int i = 0; i < kRequests; ++i) {
        if (i % 2 == 0) {
            const std::optional<IcmpEchoReply> reply = other.SendEcho(
                IpOf(IcmpNetwork::kFar), kPayload, IcmpEchoOptions{1, 0}, milliseconds(1000), m_never);
            otherWrong += !reply || reply->address != IpOf(IcmpNetwork::kRouter) ||
                          reply->status != IcmpEchoStatus::TimeExceeded;
        } else {
            otherWrong += other
                              .SendEcho(IpOf(IcmpNetwork::kSilent), kPayload, IcmpEchoOptions{},
                                        milliseconds(50), m_never)
                              .has_value();
        }
    }
    ping.join();
    EXPECT_EQ(pingWrong, 0);
    EXPECT_EQ(otherWrong, 0);
}

// Reads, on the far host, the echo requests that arrive there.
class RequestCapture {
public:
    explicit RequestCapture(const NetNamespace& host) {
        const NetNamespaceScope scope(host);
        m_fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_ICMP);
    }
    ~RequestCapture() { ::close(m_fd); }
    bool Ok() const { return m_fd >= 0; }

    // The next echo request already received, IP header included; empty when there is none.
    std::vector<std::uint8_t> NextRequest() {
        std::vector<std::uint8_t> packet(65536);
        for (;;) {
            const ssize_t n = ::recv(m_fd, packet.data(), packet.size(), 0);
            if (n < 0) {
                return {};
            }
            const std::size_t headerSize = static_cast<std::size_t>(packet[0] & 0x0F) * 4;
            if (static_cast<std::size_t>(n) >= headerSize + 8 && packet[headerSize] == 8) {
                packet.resize(static_cast<std::size_t>(n));
                return packet;
            }
        }
    }

private:
    int m_fd = -1;
};

TEST_P(IcmpEchoTest, PayloadTimeToLiveAndTypeOfServiceGoOutAsGiven) {
    RequestCapture capture(m_net->far);
    ASSERT_TRUE(capture.Ok());
    for (const std::size_t size : {0, 1, 1471, 4096}) {
        SCOPED_TRACE("payload of " + std::to_string(size));
        std::vector<std::uint8_t> payload(size);
        for (std::size_t i = 0; i < size; ++i) {
            payload[i] = static_cast<std::uint8_t>(i * 7);
        }
        ASSERT_TRUE(m_echo
                        .SendEcho(IpOf(IcmpNetwork::kFar), payload, IcmpEchoOptions{9, 0x28},
                                  milliseconds(2000), m_never)
                        .has_value());
        const auto request = capture.NextRequest();
        ASSERT_FALSE(request.empty());
        const std::size_t headerSize = static_cast<std::size_t>(request[0] & 0x0F) * 4;
        EXPECT_EQ(request[1], 0x28);  // type of service
        EXPECT_EQ(request[8], 8);     // time-to-live, one less after the router
        EXPECT_EQ(std::vector<std::uint8_t>(request.begin() + static_cast<std::ptrdiff_t>(headerSize + 8),
                                            request.end()),
                  payload);
    }
}

INSTANTIATE_TEST_SUITE_P(Sockets, IcmpEchoTest,
                         testing::Values(IcmpSocketKind::Datagram, IcmpSocketKind::Raw),
                         [](const auto& p) { return p.param == IcmpSocketKind::Raw ? "Raw" : "Datagram"; });

// The same service over ICMPv6, on the same hosts.
class Icmp6EchoTest : public testing::TestWithParam<IcmpSocketKind> {
protected:
    void SetUp() override {
        LP_SKIP_UNLESS_ROOT();
        m_net = Network();
        ASSERT_NE(m_net, nullptr);
        ASSERT_TRUE(m_net->OpenInClient(m_echo, GetParam(), IpAddress::Family::V6));
    }

    std::optional<IcmpEchoReply> Send(const char* destination, std::uint8_t hopLimit = 255,
                                      milliseconds timeout = milliseconds(2000)) {
        return m_echo.SendEcho(IpOf(destination), kPayload, IcmpEchoOptions{hopLimit, 0}, timeout, m_never);
    }

    IcmpNetwork* m_net = nullptr;
    CIcmpEcho m_echo;
    CancelToken m_never;
};

TEST_P(Icmp6EchoTest, EachAnswerComesFromTheRightHost) {
    const struct {
        const char* destination;
        std::uint8_t hopLimit;
        const char* from;
        IcmpEchoStatus status;
        std::uint8_t type;
        std::uint8_t code;
    } cases[] = {
        {"::1", 255, "::1", IcmpEchoStatus::Success, 129, 0},
        {IcmpNetwork::kFar6, 255, IcmpNetwork::kFar6, IcmpEchoStatus::Success, 129, 0},
        {IcmpNetwork::kFar6, 2, IcmpNetwork::kFar6, IcmpEchoStatus::Success, 129, 0},
        {IcmpNetwork::kFar6, 1, IcmpNetwork::kRouter6, IcmpEchoStatus::TimeExceeded, 3, 0},  // hop limit
        {IcmpNetwork::kUnroutable6, 255, IcmpNetwork::kRouter6, IcmpEchoStatus::Unreachable, 1,
         0},  // no route
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.destination) + " hop limit " + std::to_string(c.hopLimit));
        const std::optional<IcmpEchoReply> reply = Send(c.destination, c.hopLimit);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->address, IpOf(c.from));
        EXPECT_EQ(reply->status, c.status);
        EXPECT_EQ(reply->icmpType, c.type);
        EXPECT_EQ(reply->icmpCode, c.code);
    }
}

TEST_P(Icmp6EchoTest, SilentHostTimesOutAndAnIpv4DestinationIsNotSent) {
    EXPECT_FALSE(Send(IcmpNetwork::kSilent6, 255, milliseconds(300)).has_value());
    EXPECT_FALSE(Send(IcmpNetwork::kFar).has_value());
    EXPECT_TRUE(Send(IcmpNetwork::kFar6).has_value());
}

INSTANTIATE_TEST_SUITE_P(Sockets, Icmp6EchoTest,
                         testing::Values(IcmpSocketKind::Datagram, IcmpSocketKind::Raw),
                         [](const auto& p) { return p.param == IcmpSocketKind::Raw ? "Raw" : "Datagram"; });

// An ordinary user, through the program run under setpriv in the client namespace.
class UnprivilegedEchoTest : public testing::Test {
protected:
    void SetUp() override {
        LP_SKIP_UNLESS_ROOT();
        m_net = Network();
        ASSERT_NE(m_net, nullptr);
        ASSERT_TRUE(m_dir.Ok());
        // nobody must reach the program, wherever the build tree is.
        ::chmod(m_dir.Path().c_str(), 0755);
        std::filesystem::copy_file(LP_ICMP_PROBE, m_probe);
    }

    std::string RunAsNobody(const char* pingGroupRange, const char* destination) {
        EXPECT_TRUE(m_net->client.SetSysctl("net.ipv4.ping_group_range", pingGroupRange));
        const std::vector<std::string> argv = {"setpriv",        "--reuid=nobody", "--regid=nogroup",
                                               "--clear-groups", m_probe,          destination};
        const CommandResult result = m_net->client.RunIn(argv);
        EXPECT_TRUE(result.Succeeded()) << result.Describe(argv);
        return result.output;
    }

    IcmpNetwork* m_net = nullptr;
    TempDir m_dir;
    std::string m_probe = m_dir.File("icmp_echo_probe");
};

TEST_F(UnprivilegedEchoTest, DatagramSocketWhereThePingGroupRangeAllows) {
    EXPECT_EQ(RunAsNobody("0 2147483647", "127.0.0.1"),
              "open=ok kind=datagram\nreplies=1 from=127.0.0.1 type=0\n");
    EXPECT_EQ(RunAsNobody("0 2147483647", IcmpNetwork::kUnroutable),
              "open=ok kind=datagram\nreplies=1 from=192.0.2.1 type=3\n");
    EXPECT_EQ(RunAsNobody("0 2147483647", IcmpNetwork::kFar6),
              "open=ok kind=datagram\nreplies=1 from=2001:db8:100::2 type=129\n");
    EXPECT_EQ(RunAsNobody("0 2147483647", IcmpNetwork::kUnroutable6),
              "open=ok kind=datagram\nreplies=1 from=2001:db8:2::1 type=1\n");
}

TEST_F(UnprivilegedEchoTest, NotPermittedWhenNeitherSocketKindIsAllowed) {
    const std::string output = RunAsNobody("1 0", "127.0.0.1");
    EXPECT_EQ(output.rfind("open=not-permitted errno=1\nICMP is not permitted for this user", 0), 0U)
        << output;
    EXPECT_NE(output.find("setcap cap_net_raw+ep " + m_probe + "\n"), std::string::npos) << output;
    EXPECT_EQ(RunAsNobody("1 0", IcmpNetwork::kFar6).rfind("open=not-permitted errno=1\n", 0), 0U);
}

}  // namespace
}  // namespace lp::test
