// Echo Plus without a window: one line sent and what comes back, through the engine and linkprober-cli,
// against xinetd's echo service over TCP and UDP and against scripted servers that record, close, flood,
// stay silent or answer in binary.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "support/CliRunner.h"
#include "support/Environment.h"
#include "support/ScriptedServer.h"
#include "support/StopTiming.h"
#include "support/UdpResponder.h"
#include "support/XinetdServer.h"
#include "tools/echoplus/engine/EchoExchange.h"
#include "tools/echoplus/engine/EchoReport.h"
#include "tools/echoplus/engine/ReceivedFormat.h"

namespace {

using namespace std::chrono_literals;
using lp::echoplus::ExchangeEnd;
using lp::echoplus::ExchangeOptions;
using lp::test::Step;
using Clock = std::chrono::steady_clock;

constexpr const char* kXinetdAddress = "127.0.107.1";
constexpr const char* kScriptedAddress = "127.0.107.2";
constexpr const char* kNobodyAddress = "127.0.107.3";  // nothing listens there
constexpr std::uint16_t kEcho = lp::echoplus::kEchoPort;
constexpr std::uint16_t kOtherPort = 4007;

ExchangeOptions Options(const char* address, std::uint16_t port, bool udp, std::string text) {
    ExchangeOptions options;
    options.target = {lp::Target::From(address), port, udp};
    options.text = std::move(text);
    options.quietMs = 200;
    return options;
}

class EchoPlus : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (lp::test::IsRoot() && lp::test::IsExecutable(lp::test::XinetdServer::kProgram)) {
            xinetd = std::make_unique<lp::test::XinetdServer>(kXinetdAddress);
            xinetdStarted =
                xinetd->Start({lp::test::XinetdService::Internal("echo", lp::test::Transport::Tcp, kEcho),
                               lp::test::XinetdService::Internal("echo", lp::test::Transport::Udp, kEcho)});
        }
    }
    static void TearDownTestSuite() { xinetd.reset(); }
    void SetUp() override { LP_SKIP_UNLESS_ROOT(); }  // port 7

    static std::unique_ptr<lp::test::XinetdServer> xinetd;
    static testing::AssertionResult xinetdStarted;
};

std::unique_ptr<lp::test::XinetdServer> EchoPlus::xinetd;
testing::AssertionResult EchoPlus::xinetdStarted = testing::AssertionFailure() << "xinetd was not started";

TEST_F(EchoPlus, RealEchoServiceOverTcpAndUdp) {
    LP_SKIP_UNLESS_INSTALLED(lp::test::XinetdServer::kProgram);
    ASSERT_TRUE(xinetdStarted);
    struct Case {
        bool udp;
        bool crlf;
        bool hex;
        std::string received;
    };
    const std::vector<Case> cases{
        {false, false, false, "hello ABC\r\n"},
        {false, true, false, "hello ABC\r\n"},
        {true, false, false, "hello ABC\r\n"},
        {true, true, true, lp::echoplus::HexRows("hello ABC\r\n")},
        {false, false, true, lp::echoplus::HexRows("hello ABC\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.udp ? "udp" : "tcp") << (c.crlf ? " crlf" : " lf") << (c.hex ? " hex" : ""));
        ExchangeOptions options = Options(kXinetdAddress, kEcho, c.udp, "hello ABC");
        options.crlf = c.crlf;
        options.hex = c.hex;
        lp::CancelToken cancel;
        const lp::echoplus::ExchangeResult result = lp::echoplus::Exchange(options, cancel);
        ASSERT_TRUE(result.connected);
        EXPECT_EQ(result.end, ExchangeEnd::Quiet);
        EXPECT_EQ(result.sentText, "hello ABC\r\n");
        EXPECT_EQ(result.receivedText, c.received);
    }
}

TEST_F(EchoPlus, CommandLineReportsOfTheEchoService) {
    LP_SKIP_UNLESS_INSTALLED(lp::test::XinetdServer::kProgram);
    ASSERT_TRUE(xinetdStarted);
    const lp::test::CliRun tcp = lp::test::RunCli({"echo", kXinetdAddress, "line one"});
    EXPECT_EQ(tcp.exitCode, 0) << tcp.err;
    EXPECT_EQ(tcp.err, "");
    EXPECT_EQ(tcp.out,
              "Echo Plus\r\nEcho Server: 127.0.107.1\r\n\r\nSend:\r\nline one\r\n\r\n\r\n"
              "Recieved:\r\nline one\r\n\r\n");

    const lp::test::CliRun udp =
        lp::test::RunCli({"echo", "--udp", "--hex", "--port", "7", kXinetdAddress, "ABC"});
    EXPECT_EQ(udp.exitCode, 0) << udp.err;
    EXPECT_EQ(udp.out, lp::echoplus::Report(kXinetdAddress, "ABC\r\n", lp::echoplus::HexRows("ABC\n")));
}

TEST_F(EchoPlus, CommandLineSendsWhatFollowsTwoDashesEvenWhenItLooksLikeHelp) {
    LP_SKIP_UNLESS_INSTALLED(lp::test::XinetdServer::kProgram);
    ASSERT_TRUE(xinetdStarted);
    for (const std::string text : {"-h", "--help"}) {
        SCOPED_TRACE(text);
        const lp::test::CliRun sent = lp::test::RunCli({"echo", kXinetdAddress, "--", text});
        EXPECT_EQ(sent.exitCode, 0) << sent.err;
        EXPECT_EQ(sent.out, "Echo Plus\r\nEcho Server: 127.0.107.1\r\n\r\nSend:\r\n" + text +
                                "\r\n\r\n\r\nRecieved:\r\n" + text + "\r\n\r\n");
        // Before the two dashes it still asks for help.
        const lp::test::CliRun help = lp::test::RunCli({"echo", kXinetdAddress, text, "--", "x"});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_EQ(help.out.rfind("Usage: linkprober-cli echo ", 0), 0u) << help.out;
    }
}

TEST_F(EchoPlus, TheLineGoesOutAsOneWriteWithTheChosenLineEnd) {
    for (const bool crlf : {false, true}) {
        SCOPED_TRACE(crlf ? "crlf" : "lf");
        lp::test::ScriptedServer server(kScriptedAddress, {{Step::ExpectLine(), Step::Send("ok\n")}},
                                        kOtherPort);
        ASSERT_TRUE(server.Start());
        lp::test::UdpResponder datagrams(kScriptedAddress, kOtherPort, {{}, {"ok\n"}});
        ASSERT_TRUE(datagrams.Start());
        for (const bool udp : {false, true}) {
            ExchangeOptions options = Options(kScriptedAddress, kOtherPort, udp, std::string(600, 'x'));
            options.crlf = crlf;
            lp::CancelToken cancel;
            const lp::echoplus::ExchangeResult result = lp::echoplus::Exchange(options, cancel);
            EXPECT_EQ(result.receivedText, "ok\r\n");
        }
        const std::string line = std::string(600, 'x') + (crlf ? "\r\n" : "\n");
        ASSERT_TRUE(server.WaitForFinished(1, 5s));
        EXPECT_EQ(server.Received(0), line);
        // Over UDP every write is a datagram: a full line buffer of 512 octets, then the rest with Enter.
        const auto received = datagrams.Received();
        ASSERT_EQ(received.size(), 2u);
        EXPECT_EQ(received[0].bytes, line.substr(0, 512));
        EXPECT_EQ(received[1].bytes, line.substr(512));
    }
}

TEST_F(EchoPlus, HostileServers) {
    struct Case {
        const char* name;
        lp::test::Script script;
        bool hex;
        ExchangeEnd end;
        std::string received;
    };
    const std::vector<Case> cases{
        {"closes at once", {Step::Close()}, false, ExchangeEnd::ClosedByServer, ""},
        {"says goodbye and closes",
         {Step::Send("bye\n"), Step::Close()},
         false,
         ExchangeEnd::ClosedByServer,
         "bye\r\n"},
        {"reset", {Step::ExpectLine(), Step::Abort()}, false, ExchangeEnd::ClosedByServer, ""},
        {"binary shown as text",
         {Step::Send(std::string("x\0y\xff", 4)), Step::Silent()},
         false,
         ExchangeEnd::Quiet,
         "x\\x00y\xc3\xbf"},
        {"binary in hex",
         {Step::Send(std::string("x\0y\xff", 4)), Step::Silent()},
         true,
         ExchangeEnd::Quiet,
         lp::echoplus::HexRows(std::string("x\0y\xff", 4))},
        {"slow", {Step::SendSlowly("slow", 50ms), Step::Silent()}, false, ExchangeEnd::Quiet, "slow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lp::test::ScriptedServer server(kScriptedAddress, {c.script}, kOtherPort);
        ASSERT_TRUE(server.Start());
        ExchangeOptions options = Options(kScriptedAddress, kOtherPort, false, "hi");
        options.hex = c.hex;
        lp::CancelToken cancel;
        const lp::echoplus::ExchangeResult result = lp::echoplus::Exchange(options, cancel);
        EXPECT_TRUE(result.connected);
        EXPECT_EQ(result.end, c.end);
        EXPECT_EQ(result.receivedText, c.received);
    }
}

TEST_F(EchoPlus, AFloodIsCutToTheNewestPart) {
    lp::test::ScriptedServer server(kScriptedAddress, {{Step::FloodUntilClosed(std::string(99, 'f') + "\n")}},
                                    kOtherPort);
    ASSERT_TRUE(server.Start());
    ExchangeOptions options = Options(kScriptedAddress, kOtherPort, false, "hi");
    options.mostMs = 1000;
    lp::CancelToken cancel;
    const lp::echoplus::ExchangeResult result = lp::echoplus::Exchange(options, cancel);
    EXPECT_EQ(result.end, ExchangeEnd::Quiet);
    const std::string note = lp::echoplus::BoundedText::kCutNote;
    ASSERT_EQ(result.receivedText.rfind(note, 0), 0u) << result.receivedText.substr(0, 200);
    EXPECT_LE(result.receivedText.size(), note.size() + lp::echoplus::kMaxReceivedBytes * 102 / 100);
}

TEST_F(EchoPlus, StopEndsTheWaitForAReplyAtOnce) {
    lp::test::ScriptedServer server(kScriptedAddress, {{Step::Silent()}}, kOtherPort);
    ASSERT_TRUE(server.Start());
    ExchangeOptions options = Options(kScriptedAddress, kOtherPort, false, "anyone?");
    options.quietMs = 60000;
    options.mostMs = 60000;
    const auto stop = lp::test::CancelWhenReady<lp::echoplus::ExchangeResult>(
        [&](const lp::CancelToken& cancel) { return lp::echoplus::Exchange(options, cancel); },
        [&] { return server.Received(0).find("anyone?") != std::string::npos; });
    ASSERT_TRUE(stop.cancelled) << "the call ended before the Stop";
    const lp::echoplus::ExchangeResult& result = stop.status;
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(stop.latency);
    EXPECT_EQ(result.end, ExchangeEnd::Cancelled);
    // Measured in single milliseconds; the margin only keeps a loaded machine from failing the test.
    EXPECT_LT(took, lp::test::kStopLatencyBound) << "Stop took " << took.count() << " ms";
}

TEST_F(EchoPlus, CommandLineExitCodesAndMessages) {
    lp::test::ScriptedServer closing(kScriptedAddress, {{Step::Send("bye\n"), Step::Close()}}, kOtherPort);
    ASSERT_TRUE(closing.Start());
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
        bool report;
    };
    const std::string port = std::to_string(kOtherPort);
    const std::string unable = std::string("Unable to connect to: ") + kNobodyAddress + "\n";
    const std::vector<Case> cases{
        {{"echo", "--port", port, kScriptedAddress, "hi"}, 1, "Connection closed by remote server\n", true},
        {{"echo", kNobodyAddress, "hi"}, 1, unable, false},
        {{"echo", "--udp", kNobodyAddress, "hi"}, 1, unable, true},
        {{"echo", "", "hi"}, 2, "Internet Address required.\n", false},
        {{"echo", "   ", "hi"}, 2, "Internet Address is Invalid.\n", false},
        {{"echo", "--port", "0", kNobodyAddress, "hi"}, 2, "Port number required.\n", false},
        {{"echo", "--port", "65536", kNobodyAddress, "hi"}, 2, "Port number required.\n", false},
        {{"echo", "--port", "7x", kNobodyAddress, "hi"}, 2, "Port number required.\n", false},
        {{"echo", kNobodyAddress}, 2, "Give a host and the text to send\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const lp::test::CliRun cli = lp::test::RunCli(c.args);
        EXPECT_EQ(cli.exitCode, c.exitCode);
        EXPECT_EQ(cli.err, c.err);
        EXPECT_EQ(cli.out.rfind("Echo Plus\r\n", 0) == 0, c.report) << cli.out;
    }
}

}  // namespace
