// Whois without a window: the engine and linkprober-cli against a scripted whois server (no packaged one
// exists) that checks the exact query bytes, answers with bare line feeds and closes, and against
// servers that flood, stall or refuse.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/Text.h"
#include "support/CliRunner.h"
#include "support/Command.h"
#include "support/Environment.h"
#include "support/ScriptedServer.h"
#include "support/StopTiming.h"
#include "tools/whois/engine/WhoisEngine.h"

namespace {

using namespace std::chrono_literals;
using lp::test::Step;
using Clock = std::chrono::steady_clock;

constexpr const char* kServerAddress = "127.0.104.1";
constexpr const char* kNobodyAddress = "127.0.104.2";  // nothing listens there
constexpr std::uint16_t kPort = lp::whois::kPort;

const std::string kAnswer =
    "% This is a scripted whois server\n"
    "\n"
    "domain:         EXAMPLE.COM\n"
    "status:         ACTIVE\n"
    "nserver:        A.IANA-SERVERS.NET\n";

std::string CrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return out;
}

class Whois : public ::testing::Test {
protected:
    void SetUp() override { LP_SKIP_UNLESS_ROOT(); }  // port 43
};

TEST_F(Whois, SendsTheQueryLineAndShowsTheWholeAnswerWithCrLf) {
    struct Case {
        const char* field;
        const char* sent;
    };
    const Case cases[] = {
        {"example.com", "example.com\r\n"},
        {"  Jane Doe <jane@example.com> ", "jane@example.com\r\n"},
        {"http://www.example.com/index.html", "www.example.com\r\n"},
        {"", "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        lp::test::ScriptedServer server(kServerAddress, {{Step::ExpectLine(), Step::Send(kAnswer)}}, kPort);
        ASSERT_TRUE(server.Start());
        const lp::test::CliRun cli = lp::test::RunCli({"whois", "--server", kServerAddress, c.field});
        EXPECT_EQ(cli.exitCode, 0) << cli.err;
        EXPECT_EQ(cli.err, "");
        EXPECT_EQ(cli.out, "Whois\r\nQuery: " + lp::Trim(c.field) + "\r\nWhois Server: " + kServerAddress +
                               "\r\n\r\n" + CrLf(kAnswer) + "\r\n");
        ASSERT_TRUE(server.WaitForFinished(1, 5s));
        EXPECT_EQ(server.Received(0), c.sent);
    }
}

TEST_F(Whois, EngineKeepsAnswerBytesAsSent) {
    const std::string answer = std::string("mixed\r\nline\nends and binary \0\xff\n", 32);
    lp::test::ScriptedServer server(kServerAddress, {{Step::ExpectLine(), Step::Send(answer)}}, kPort);
    ASSERT_TRUE(server.Start());
    lp::CancelToken cancel;
    const lp::StreamReply reply =
        lp::whois::Lookup({lp::Target::From(kServerAddress), "example.com"}, cancel);
    ASSERT_TRUE(reply.connected);
    EXPECT_TRUE(reply.sent);
    EXPECT_FALSE(reply.cut);
    EXPECT_EQ(reply.text, answer);
    // The zero octets shown as text; 0xff, not UTF-8, read as Latin-1 (U+00FF, in UTF-8).
    EXPECT_EQ(lp::StreamReplyText(reply), "mixed\r\nline\r\nends and binary \\x00\xc3\xbf\r\n\\x00");
}

TEST_F(Whois, AServerThatNeverStopsIsCutAtTheBoundAndSaysSo) {
    lp::test::ScriptedServer server(
        kServerAddress, {{Step::ExpectLine(), Step::FloodUntilClosed(std::string(999, 'w') + "\n")}}, kPort);
    ASSERT_TRUE(server.Start());
    const lp::test::CliRun cli = lp::test::RunCli({"whois", "--server", kServerAddress, "example.com"});
    EXPECT_EQ(cli.exitCode, 0) << cli.err;
    const std::string note =
        "\r\n[The answer was cut after " + std::to_string(lp::kMaxReplyBytes) + " bytes.]\r\n";
    ASSERT_GE(cli.out.size(), note.size());
    EXPECT_EQ(cli.out.substr(cli.out.size() - note.size()), note);
    // The bound holds on the bytes received; the CR LF rule adds one CR per line.
    EXPECT_LT(cli.out.size(), lp::kMaxReplyBytes + lp::kMaxReplyBytes / 1000 + 200);
}

TEST_F(Whois, StopDuringASilentReceiveKeepsWhatArrived) {
    lp::test::ScriptedServer server(kServerAddress,
                                    {{Step::ExpectLine(), Step::Send("partial\n"), Step::Silent()}}, kPort);
    ASSERT_TRUE(server.Start());
    const auto stop = lp::test::CancelWhenReady<lp::StreamReply>(
        [&](const lp::CancelToken& cancel) {
            return lp::whois::Lookup({lp::Target::From(kServerAddress), "example.com"}, cancel);
        },
        [&] { return server.Sent(0) == 8 && server.ClientHasRead(0); });
    ASSERT_TRUE(stop.cancelled) << "the call ended before the Stop";
    const lp::StreamReply& reply = stop.status;
    EXPECT_TRUE(reply.connected);
    EXPECT_TRUE(reply.cancelled);
    EXPECT_EQ(reply.text, "partial\n");
    const auto latency = stop.latency;
    EXPECT_LT(latency, lp::test::kStopLatencyBound);
    std::printf("[ measured ] Whois: Stop during a silent receive returned after %lld us\n",
                static_cast<long long>(latency.count()));
}

TEST_F(Whois, CommandLineExitCodesAndMessages) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    };
    const std::vector<Case> cases{
        {{"whois", "--server", "  ", "example.com"}, 2, "Internet Address is Invalid.\n"},
        {{"whois", "--server", kNobodyAddress, "example.com"},
         1,
         std::string("Unable to connect to: ") + kNobodyAddress + "\n"},
        {{"whois", "--server", kNobodyAddress}, 2, "Give one query\n"},
        {{"whois", "--host", kNobodyAddress, "example.com"}, 2, "Unknown option --host\n"},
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
