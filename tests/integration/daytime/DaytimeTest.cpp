// Daytime without a window: the engine and linkprober-cli against xinetd's daytime service over TCP and
// UDP, and against scripted servers that stay silent, close at once or answer in pieces.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

#include "support/CliRunner.h"
#include "support/Command.h"
#include "support/Environment.h"
#include "support/ScriptedServer.h"
#include "support/StopTiming.h"
#include "support/UdpResponder.h"
#include "support/XinetdServer.h"
#include "tools/daytime/engine/DaytimeEngine.h"

namespace {

using namespace std::chrono_literals;
using lp::daytime::Outcome;
using lp::daytime::Transport;
using lp::test::Step;
using Clock = std::chrono::steady_clock;

constexpr const char* kXinetdAddress = "127.0.106.1";
constexpr const char* kScriptedAddress = "127.0.106.2";
constexpr const char* kNobodyAddress = "127.0.106.3";  // nothing listens there
constexpr std::uint16_t kPort = lp::daytime::kPort;

// xinetd's own form, "12 DEC 2026 21:21:28 UTC", without its line end.
const std::regex kXinetdDaytime("\\d{2} [A-Z]{3} \\d{4} \\d{2}:\\d{2}:\\d{2} [A-Z]+");

class Daytime : public ::testing::Test {
protected:
    void SetUp() override { LP_SKIP_UNLESS_ROOT(); }  // port 13
};

TEST_F(Daytime, RealServerOverTcpAndUdpThroughEngineAndCommandLine) {
    LP_SKIP_UNLESS_INSTALLED(lp::test::XinetdServer::kProgram);
    lp::test::XinetdServer xinetd(kXinetdAddress);
    ASSERT_TRUE(
        xinetd.Start({lp::test::XinetdService::Internal("daytime", lp::test::Transport::Tcp, kPort),
                      lp::test::XinetdService::Internal("daytime", lp::test::Transport::Udp, kPort)}));
    for (const Transport transport : {Transport::Tcp, Transport::Udp}) {
        const bool udp = transport == Transport::Udp;
        SCOPED_TRACE(udp ? "udp" : "tcp");
        lp::CancelToken cancel;
        const lp::daytime::Result result =
            lp::daytime::AskDaytime({lp::Target::From(kXinetdAddress), transport}, cancel);
        ASSERT_EQ(result.outcome, Outcome::Replied);
        EXPECT_TRUE(std::regex_match(result.text, kXinetdDaytime)) << result.text;

        std::vector<std::string> args{"daytime", std::string("  ") + kXinetdAddress + " "};
        if (udp) {
            args.insert(args.begin() + 1, "--udp");
        }
        const lp::test::CliRun cli = lp::test::RunCli(args);
        EXPECT_EQ(cli.exitCode, 0) << cli.err;
        EXPECT_EQ(cli.err, "");
        std::smatch match;
        ASSERT_TRUE(std::regex_match(
            cli.out, match, std::regex("Daytime\r\nDaytime Server: 127\\.0\\.106\\.1\r\n\r\n(.*)\r\n")))
            << cli.out;
        EXPECT_TRUE(std::regex_match(match[1].str(), kXinetdDaytime)) << match[1];
    }
}

TEST_F(Daytime, UdpAsksWithOneZeroOctetAndTakesTheFirstDatagram) {
    lp::test::UdpResponder server(kScriptedAddress, kPort,
                                  {{"Monday, 1 January 2024 00:00:00-UTC\r\n", "late"}});
    ASSERT_TRUE(server.Start());
    lp::CancelToken cancel;
    const lp::daytime::Result result =
        lp::daytime::AskDaytime({lp::Target::From(kScriptedAddress), Transport::Udp}, cancel);
    EXPECT_EQ(result.outcome, Outcome::Replied);
    EXPECT_EQ(result.text, "Monday, 1 January 2024 00:00:00-UTC");
    ASSERT_EQ(server.Received().size(), 1u);
    EXPECT_EQ(server.Received()[0].bytes, std::string(1, '\0'));
}

// An empty datagram is the server's answer, one without words: a reply with an empty text, neither a
// silence nor a closed connection.
TEST_F(Daytime, EmptyUdpDatagramIsAReplyWithoutText) {
    lp::test::UdpResponder server(kScriptedAddress, kPort, {{""}});
    ASSERT_TRUE(server.Start());
    lp::CancelToken cancel;
    const lp::daytime::Result result =
        lp::daytime::AskDaytime({lp::Target::From(kScriptedAddress), Transport::Udp}, cancel);
    EXPECT_EQ(result.outcome, Outcome::Replied);
    EXPECT_EQ(result.text, "");
    EXPECT_EQ(result.failure, "");
}

TEST_F(Daytime, TcpReadsTheLineToItsEndAndACloseWithoutWordsIsNoReply) {
    struct Case {
        const char* name;
        lp::test::Script script;
        Outcome outcome;
        std::string text;
    };
    const std::vector<Case> cases{
        {"in two pieces",
         {Step::Send("first"), Step::Sleep(200ms), Step::Send(" second\r\n")},
         Outcome::Replied,
         "first second"},
        {"one octet at a time",
         {Step::SendSlowly("Sun Dec 13 04:31:40 2026\r\n", 2ms)},
         Outcome::Replied,
         "Sun Dec 13 04:31:40 2026"},
        {"no line end before the close", {Step::Send("partial"), Step::Close()}, Outcome::Replied, "partial"},
        {"no line end within the bound",
         {Step::Send(std::string(600, 'd')), Step::Silent()},
         Outcome::Replied,
         std::string(lp::daytime::kMaxReplyBytes, 'd')},
        {"bare line feed",
         {Step::Send("Mon Jan  1 00:00:00 2024\n")},
         Outcome::Replied,
         "Mon Jan  1 00:00:00 2024"},
        {"closes at once", {Step::Close()}, Outcome::NoReply, ""},
        {"reset at once", {Step::Abort()}, Outcome::NoReply, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lp::test::ScriptedServer server(kScriptedAddress, {c.script}, kPort);
        ASSERT_TRUE(server.Start());
        lp::CancelToken cancel;
        const lp::daytime::Result result =
            lp::daytime::AskDaytime({lp::Target::From(kScriptedAddress), Transport::Tcp}, cancel);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.text, c.text);
    }
}

TEST_F(Daytime, SilentUdpServerEndsWithNoReplyAfterTheTimeOut) {
    lp::test::UdpResponder server(kScriptedAddress, kPort);
    ASSERT_TRUE(server.Start());
    const auto start = Clock::now();
    const lp::test::CliRun cli = lp::test::RunCli({"daytime", "--udp", kScriptedAddress});
    const auto elapsed = Clock::now() - start;
    EXPECT_EQ(cli.exitCode, 1);
    EXPECT_EQ(cli.err, std::string("No reply from: ") + kScriptedAddress + "\n");
    EXPECT_EQ(cli.out, "");
    EXPECT_GE(elapsed, std::chrono::milliseconds(lp::daytime::kUdpTimeoutMs));
    EXPECT_LT(elapsed, std::chrono::milliseconds(lp::daytime::kUdpTimeoutMs) + 3s);
    EXPECT_EQ(server.Received().size(), 1u) << "one request, never resent";
}

TEST_F(Daytime, StopEndsASilentWaitAtOnce) {
    lp::test::ScriptedServer tcpServer(kScriptedAddress, {{Step::Silent()}}, kPort);
    lp::test::UdpResponder udpServer(kScriptedAddress, kPort);
    ASSERT_TRUE(tcpServer.Start());
    ASSERT_TRUE(udpServer.Start());
    for (const Transport transport : {Transport::Tcp, Transport::Udp}) {
        SCOPED_TRACE(transport == Transport::Udp ? "udp" : "tcp");
        const auto stop = lp::test::CancelWhenReady<lp::daytime::Result>(
            [&](const lp::CancelToken& cancel) {
                return lp::daytime::AskDaytime({lp::Target::From(kScriptedAddress), transport}, cancel);
            },
            [&] {
                return transport == Transport::Tcp ? tcpServer.Accepted() == 1
                                                   : !udpServer.Received().empty();
            });
        ASSERT_TRUE(stop.cancelled) << "the call ended before the Stop";
        const lp::daytime::Result& result = stop.status;
        EXPECT_EQ(result.outcome, Outcome::Cancelled);
        EXPECT_EQ(result.failure, "") << "a Stop is no failure";
        const auto latency = stop.latency;
        EXPECT_LT(latency, lp::test::kStopLatencyBound);
        std::printf("[ measured ] Daytime: Stop during the %s wait returned after %lld us\n",
                    transport == Transport::Udp ? "UDP" : "TCP", static_cast<long long>(latency.count()));
    }
}

TEST_F(Daytime, CommandLineExitCodesAndMessages) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    };
    const std::vector<Case> cases{
        {{"daytime", "   "}, 2, "A target computer is required\n"},
        {{"daytime", kNobodyAddress}, 1, std::string("Unable to connect to: ") + kNobodyAddress + "\n"},
        // A closed UDP port answers with ICMP port unreachable: as refused as a TCP connect.
        {{"daytime", "--udp", kNobodyAddress},
         1,
         std::string("Unable to connect to: ") + kNobodyAddress + "\n"},
        {{"daytime", "--tcp", kNobodyAddress}, 2, "Unknown option --tcp\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(lp::test::JoinArgs(c.args));
        const lp::test::CliRun cli = lp::test::RunCli(c.args);
        EXPECT_EQ(cli.exitCode, c.exitCode);
        EXPECT_EQ(cli.err, c.err);
        EXPECT_EQ(cli.out, "");
    }
}

}  // namespace
