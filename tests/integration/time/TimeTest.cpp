// Time without a window: the client and linkprober-cli against chronyd and xinetd's time service, and
// against scripted servers that stay silent, answer with junk or answer in pieces.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <thread>

#include "support/ChronydServer.h"
#include "support/CliRunner.h"
#include "support/Command.h"
#include "support/Environment.h"
#include "support/ScriptedServer.h"
#include "support/StopTiming.h"
#include "support/UdpResponder.h"
#include "support/XinetdServer.h"
#include "tools/time/engine/TimeClient.h"
#include "tools/time/engine/TimeText.h"

namespace {

using namespace std::chrono_literals;
using lp::test::Step;
using lp::test::Transport;
using lp::time::Outcome;
using lp::time::Protocol;
using Clock = std::chrono::steady_clock;

constexpr const char* kRealAddress = "127.0.105.1";      // chronyd on 123, xinetd time on 37 tcp+udp
constexpr const char* kScriptedAddress = "127.0.105.2";  // UdpResponder / ScriptedServer
constexpr const char* kNobodyAddress = "127.0.105.3";    // nothing listens there
constexpr std::uint32_t kJanuary2024 = 3913056000U;      // 1 January 2024 00:00:00 UTC since 1900
constexpr std::int64_t kJanuary2024Unix = 1704067200;

std::string BigEndian(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// A server's reply of stratum 2 (stratum 0 is a Kiss-o'-Death, no time).
std::string SntpReply(std::uint8_t first, std::uint32_t seconds, std::uint32_t fraction) {
    std::string reply(48, '\0');
    reply[0] = static_cast<char>(first);
    reply[1] = 2;
    reply.replace(40, 8, BigEndian(seconds) + BigEndian(fraction));
    return reply;
}

std::int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

class Time : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!lp::test::IsRoot() || !lp::test::IsExecutable(lp::test::XinetdServer::kProgram) ||
            !lp::test::IsExecutable(lp::test::ChronydServer::kProgram)) {
            return;  // the tests that need them skip or fail with the reason
        }
        s_xinetd = new lp::test::XinetdServer(kRealAddress);
        s_xinetdStarted = s_xinetd->Start({lp::test::XinetdService::Internal("time", Transport::Tcp, 37),
                                           lp::test::XinetdService::Internal("time", Transport::Udp, 37)});
        s_chronyd = new lp::test::ChronydServer(kRealAddress);
        s_chronydStarted = s_chronyd->Start();
    }
    static void TearDownTestSuite() {
        delete s_xinetd;
        delete s_chronyd;
        s_xinetd = nullptr;
        s_chronyd = nullptr;
    }
    void SetUp() override { LP_SKIP_UNLESS_ROOT(); }  // ports 37 and 123

    void NeedRealServers() {
        LP_SKIP_UNLESS_INSTALLED(lp::test::XinetdServer::kProgram);
        LP_SKIP_UNLESS_INSTALLED(lp::test::ChronydServer::kProgram);
        ASSERT_TRUE(s_xinetdStarted);
        ASSERT_TRUE(s_chronydStarted);
    }

    static inline lp::test::XinetdServer* s_xinetd = nullptr;
    static inline lp::test::ChronydServer* s_chronyd = nullptr;
    static inline testing::AssertionResult s_xinetdStarted = testing::AssertionFailure() << "not started";
    static inline testing::AssertionResult s_chronydStarted = testing::AssertionFailure() << "not started";
};

TEST_F(Time, EachProtocolReadsTheRealServersClock) {
    NeedRealServers();
    if (HasFatalFailure() || IsSkipped()) {
        return;
    }
    for (const Protocol protocol : {Protocol::Sntp, Protocol::UdpTime, Protocol::TcpTime}) {
        SCOPED_TRACE(static_cast<int>(protocol));
        lp::CancelToken cancel;
        const std::int64_t before = UnixNow();
        const lp::time::Result result = lp::time::GetTime({lp::Target::From(kRealAddress), protocol}, cancel);
        ASSERT_EQ(result.outcome, Outcome::Ok);
        EXPECT_GE(result.time.unixSeconds, before - 1);
        EXPECT_LE(result.time.unixSeconds, UnixNow() + 1);
        EXPECT_GE(result.time.milliseconds, 0);
        EXPECT_LT(result.time.milliseconds, 1000);
        if (protocol != Protocol::Sntp) {
            EXPECT_EQ(result.time.milliseconds, 0);
        }
        EXPECT_EQ(result.requestsSent, protocol == Protocol::TcpTime ? 0 : 1);
    }
}

TEST_F(Time, CommandLineReportsTheRealServerWithNoDifference) {
    NeedRealServers();
    if (HasFatalFailure() || IsSkipped()) {
        return;
    }
    const std::regex report(
        "Time\r\nTime Server:127\\.0\\.105\\.1\r\nSystem:(\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d)\r\n"
        "Time Server:(\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d)\r\nDifference:(-?\\d\\d:\\d\\d:\\d\\d)\r\n");
    for (const char* protocol : {"sntp", "udp", "tcp"}) {
        SCOPED_TRACE(protocol);
        const lp::test::CliRun cli = lp::test::RunCli({"time", "--protocol", protocol, kRealAddress});
        EXPECT_EQ(cli.exitCode, 0) << cli.err;
        EXPECT_EQ(cli.err, "");
        std::smatch match;
        ASSERT_TRUE(std::regex_match(cli.out, match, report)) << cli.out;
        // The same clock on both sides: the times as shown differ by no more than the second ticking over.
        EXPECT_TRUE(match[3] == "00:00:00" || match[3] == "00:00:01") << match[3];
    }
}

TEST_F(Time, SntpAnswerIsReadFromItsTransmitTimestampInLocalTime) {
    lp::test::UdpResponder server(kScriptedAddress, 123, {{SntpReply(0x0C, kJanuary2024, 0x80000000U)}});
    ASSERT_TRUE(server.Start());
    lp::CancelToken cancel;
    const lp::time::Result result =
        lp::time::GetTime({lp::Target::From(kScriptedAddress), Protocol::Sntp}, cancel);
    ASSERT_EQ(result.outcome, Outcome::Ok);
    EXPECT_EQ(result.time.unixSeconds, kJanuary2024Unix);
    EXPECT_EQ(result.time.milliseconds, 500);
    ASSERT_EQ(server.Received().size(), 1u);
    EXPECT_EQ(server.Received()[0].bytes, std::string(1, '\x0B') + std::string(47, '\0'));

    ::setenv("TZ", "XYZ-2", 1);  // the command line's child inherits it
    const lp::test::CliRun cli = lp::test::RunCli({"time", kScriptedAddress});
    ::unsetenv("TZ");
    EXPECT_EQ(cli.exitCode, 0) << cli.err;
    EXPECT_NE(cli.out.find("\r\nTime Server:01/01/2024 02:00:00\r\n"), std::string::npos) << cli.out;
    // Years behind this computer's clock: the days form.
    EXPECT_TRUE(std::regex_search(cli.out, std::regex("\r\nDifference:\\d+ days \\d\\d:\\d\\d:\\d\\d\r\n$")))
        << cli.out;
}

TEST_F(Time, DatagramsThatAreNoAnswerArePassedOver) {
    const std::string junk = "not a time";
    const std::string reflected = std::string(1, '\x0B') + std::string(47, '\0');
    const std::string good = SntpReply(0x24, kJanuary2024 + 60, 0);
    lp::test::UdpResponder server(kScriptedAddress, 123, {{junk, reflected, "", good}});
    ASSERT_TRUE(server.Start());
    lp::CancelToken cancel;
    const lp::time::Result result =
        lp::time::GetTime({lp::Target::From(kScriptedAddress), Protocol::Sntp}, cancel);
    ASSERT_EQ(result.outcome, Outcome::Ok);
    EXPECT_EQ(result.time.unixSeconds, kJanuary2024Unix + 60);
    EXPECT_EQ(result.requestsSent, 1);
}

// A reply with stratum 0 (Kiss-o'-Death) or leap indicator 3 (the server's clock is not set) is no time,
// whatever its timestamp says: the run waits out its time-out and names what the server said. After a
// kiss no more requests go (RFC 4330 8); after an unsynchronised reply they go on.
TEST_F(Time, KissOfDeathAndUnsynchronisedRepliesAreNoTime) {
    const auto withStratum = [](std::uint8_t first, std::uint8_t stratum, std::string reference) {
        std::string reply = SntpReply(first, kJanuary2024 - 86400 * 365 * 30, 0);
        reply[1] = static_cast<char>(stratum);
        reply.replace(12, 4, reference);
        return reply;
    };
    struct Case {
        const char* name;
        std::string reply;
        std::string failure;
        bool resent;
    };
    const std::vector<Case> cases{
        {"kiss RATE", withStratum(0x24, 0, "RATE"), "The server sent Kiss-o'-Death RATE", false},
        {"kiss DENY, leap 3", withStratum(0xE4, 0, "DENY"), "The server sent Kiss-o'-Death DENY", false},
        {"kiss of control octets", withStratum(0x24, 0, std::string("\x1b[2J", 4)),
         "The server sent Kiss-o'-Death \\x1b[2J", false},
        {"leap indicator 3", withStratum(0xE4, 2, std::string("GPS\0", 4)),
         "The server's clock is not synchronised", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lp::test::UdpResponder server(kScriptedAddress, 123, {{c.reply}});
        ASSERT_TRUE(server.Start());
        lp::CancelToken cancel;
        const lp::time::Options options{lp::Target::From(kScriptedAddress), Protocol::Sntp, 0, 2500, 1000};
        const lp::time::Result result = lp::time::GetTime(options, cancel);
        EXPECT_EQ(result.outcome, Outcome::TimedOut);
        EXPECT_EQ(lp::time::FailureText(result, options), c.failure);
        EXPECT_EQ(result.requestsSent, c.resent ? 3 : 1);
    }
    // A time that follows a kiss is still taken.
    lp::test::UdpResponder server(kScriptedAddress, 123,
                                  {{withStratum(0x24, 0, "RATE"), SntpReply(0x24, kJanuary2024, 0)}});
    ASSERT_TRUE(server.Start());
    lp::CancelToken cancel;
    const lp::time::Result result =
        lp::time::GetTime({lp::Target::From(kScriptedAddress), Protocol::Sntp}, cancel);
    ASSERT_EQ(result.outcome, Outcome::Ok);
    EXPECT_EQ(result.time.unixSeconds, kJanuary2024Unix);
}

TEST_F(Time, CommandLineOfAKissSaysUnableToObtainTimeAndTheCode) {
    std::string kiss = SntpReply(0x24, kJanuary2024, 0);
    kiss[1] = 0;
    kiss.replace(12, 4, "RSTR");
    lp::test::UdpResponder server(kScriptedAddress, 123, {{kiss}});
    ASSERT_TRUE(server.Start());
    const lp::test::CliRun cli = lp::test::RunCli({"time", kScriptedAddress});
    EXPECT_EQ(cli.exitCode, 1);
    EXPECT_EQ(cli.err, "Unable to obtain time\nThe server sent Kiss-o'-Death RSTR\n");
    EXPECT_EQ(cli.out, "");
}

TEST_F(Time, TcpAnswerInPiecesIsJoinedAndAShortOneFails) {
    {
        lp::test::ScriptedServer server(kScriptedAddress, {{Step::SendSlowly(BigEndian(kJanuary2024), 40ms)}},
                                        37);
        ASSERT_TRUE(server.Start());
        lp::CancelToken cancel;
        const lp::time::Result result =
            lp::time::GetTime({lp::Target::From(kScriptedAddress), Protocol::TcpTime}, cancel);
        ASSERT_EQ(result.outcome, Outcome::Ok);
        EXPECT_EQ(result.time.unixSeconds, kJanuary2024Unix);
        EXPECT_EQ(result.time.milliseconds, 0);
    }
    {
        lp::test::ScriptedServer server(kScriptedAddress,
                                        {{Step::Send(BigEndian(kJanuary2024).substr(0, 2))}}, 37);
        ASSERT_TRUE(server.Start());
        lp::CancelToken cancel;
        EXPECT_EQ(lp::time::GetTime({lp::Target::From(kScriptedAddress), Protocol::TcpTime}, cancel).outcome,
                  Outcome::Failed);
    }
}

// A silent server: the request goes again at most once a second, and after 10 s the run gives up.
TEST_F(Time, SilentServerIsAskedOnceASecondUntilTheTimeOut) {
    lp::test::UdpResponder server(kScriptedAddress, 37);
    ASSERT_TRUE(server.Start());
    const auto start = Clock::now();
    const lp::test::CliRun cli = lp::test::RunCli({"time", "--protocol", "udp", kScriptedAddress});
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    EXPECT_EQ(cli.exitCode, 1);
    EXPECT_EQ(cli.err, "Unable to obtain time\n");
    EXPECT_EQ(cli.out, "");
    EXPECT_GE(elapsed.count(), 10000);
    EXPECT_LT(elapsed.count(), 15000);
    const auto received = server.Received();
    ASSERT_GE(received.size(), 9u);
    EXPECT_LE(received.size(), 10u);
    for (std::size_t i = 0; i < received.size(); ++i) {
        EXPECT_EQ(received[i].bytes, "") << "RFC 868 asks with an empty datagram";
        if (i > 0) {
            const auto gap =
                std::chrono::duration_cast<std::chrono::milliseconds>(received[i].at - received[i - 1].at);
            EXPECT_GE(gap.count(), 950) << "datagram " << i;
        }
    }
}

TEST_F(Time, StopEndsTheWaitAtOnce) {
    lp::test::UdpResponder server(kScriptedAddress, 123);
    ASSERT_TRUE(server.Start());
    const auto stop = lp::test::CancelWhenReady<lp::time::Result>(
        [&](const lp::CancelToken& cancel) {
            return lp::time::GetTime({lp::Target::From(kScriptedAddress), Protocol::Sntp}, cancel);
        },
        [&] { return server.Received().size() == 2; });
    ASSERT_TRUE(stop.cancelled) << "the call ended before the Stop";
    const lp::time::Result& result = stop.status;
    EXPECT_EQ(result.outcome, Outcome::Cancelled);
    EXPECT_EQ(result.requestsSent, 2);
    const auto latency = stop.latency;
    EXPECT_LT(latency, lp::test::kStopLatencyBound);
    std::printf("[ measured ] Time: Stop during the SNTP wait returned after %lld us\n",
                static_cast<long long>(latency.count()));
}

TEST_F(Time, RefusedServerCannotGiveTheTime) {
    for (const char* protocol : {"sntp", "udp", "tcp"}) {
        SCOPED_TRACE(protocol);
        const auto start = Clock::now();
        const lp::test::CliRun cli = lp::test::RunCli({"time", "--protocol", protocol, kNobodyAddress});
        EXPECT_EQ(cli.exitCode, 1);
        EXPECT_EQ(cli.err, "Unable to obtain time\n");
        EXPECT_EQ(cli.out, "");
        EXPECT_LT(Clock::now() - start, 5s) << "a refusal ends the run without waiting for the time-out";
    }
}

TEST_F(Time, CommandLineInputErrors) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"time", "  "}, "A target computer is required\n"},
        {{"time", "--protocol", "ntp", kNobodyAddress}, "Unknown protocol ntp: use sntp, udp or tcp\n"},
        {{"time"}, "Give one host\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(lp::test::JoinArgs(c.args));
        const lp::test::CliRun cli = lp::test::RunCli(c.args);
        EXPECT_EQ(cli.exitCode, 2);
        EXPECT_EQ(cli.err, c.err);
        EXPECT_EQ(cli.out, "");
    }
}

}  // namespace
