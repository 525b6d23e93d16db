// Quote of the Day without a window: the engine and linkprober-cli against a real xinetd and against
// scripted servers that flood or stall.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "support/Command.h"
#include "support/Environment.h"
#include "support/ScriptedServer.h"
#include "support/StopTiming.h"
#include "support/TempDir.h"
#include "support/XinetdServer.h"
#include "tools/qotd/engine/QotdEngine.h"

namespace {

using namespace std::chrono_literals;
using lp::test::Step;

constexpr const char* kXinetdAddress = "127.0.115.1";
constexpr const char* kScriptedAddress = "127.0.115.2";
constexpr const char* kNobodyAddress = "127.0.115.3";

std::string CrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return out;
}

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// stdout and stderr apart: the report goes to one, the message to the other.
CliRun RunCli(const std::vector<std::string>& args) {
    lp::test::TempDir dir;
    std::string command = "exec \"$0\"";
    for (std::size_t i = 0; i < args.size(); ++i) {
        command += " \"$" + std::to_string(i + 1) + "\"";
    }
    command += " 2>" + dir.File("stderr");
    const char* binaryDir = std::getenv("LP_BINARY_DIR");
    std::vector<std::string> argv{
        "/bin/sh", "-c", command,
        std::string(binaryDir != nullptr ? binaryDir : ".") + "/bin/linkprober-cli"};
    argv.insert(argv.end(), args.begin(), args.end());
    const lp::test::CommandResult result = lp::test::RunCommand(argv, 20000);
    return {result.ran ? result.exitCode : -1, result.output, dir.Read("stderr")};
}

class Qotd : public ::testing::Test {
protected:
    void SetUp() override { LP_SKIP_UNLESS_ROOT(); }  // port 17
};

TEST_F(Qotd, RealServerQuotationThroughEngineAndCommandLine) {
    LP_SKIP_UNLESS_INSTALLED(lp::test::XinetdServer::kProgram);
    lp::test::XinetdServer xinetd(kXinetdAddress);
    ASSERT_TRUE(
        xinetd.Start({lp::test::XinetdService::Program("qotd", lp::qotd::kPort, lp::test::QotdScript())}));
    const std::string quotation = lp::test::Quotation();

    lp::CancelToken cancel;
    const lp::qotd::Result result = lp::qotd::FetchQuote({lp::Target::From(kXinetdAddress)}, cancel);
    ASSERT_TRUE(result.connected);
    EXPECT_FALSE(result.cut);
    EXPECT_EQ(result.text, quotation);
    EXPECT_EQ(lp::qotd::ResultText(result), CrLf(quotation));

    const CliRun cli = RunCli({"qotd", std::string("http://") + kXinetdAddress + "/"});
    EXPECT_EQ(cli.exitCode, 0) << cli.err;
    EXPECT_EQ(cli.out, "Quote of the Day\r\nInternet Address: " + std::string(kXinetdAddress) + "\r\n\r\n" +
                           CrLf(quotation) + "\r\n");
    EXPECT_EQ(cli.err, "");
}

TEST_F(Qotd, CommandLineExitCodesAndMessages) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    };
    const std::vector<Case> cases{
        {{"qotd", "   "}, 2, "Internet Address required.\n"},
        {{"qotd", "@"}, 2, "Internet Address required.\n"},
        {{"qotd", "user@"}, 2, "Internet Address required.\n"},
        {{"qotd", kNobodyAddress}, 1, std::string("Unable to connect to: ") + kNobodyAddress + "\n"},
        {{"qotd", "--bogus", "x"}, 2, "Unknown option --bogus\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(lp::test::JoinArgs(c.args));
        const CliRun cli = RunCli(c.args);
        EXPECT_EQ(cli.exitCode, c.exitCode);
        EXPECT_EQ(cli.err, c.err);
        EXPECT_EQ(cli.out, "");
    }
}

TEST_F(Qotd, AServerThatNeverStopsIsCutAndSaysSo) {
    lp::test::ScriptedServer server(
        kScriptedAddress, {{Step::FloodUntilClosed(std::string(1000, 'q') + "\n")}}, lp::qotd::kPort);
    ASSERT_TRUE(server.Start());
    lp::CancelToken cancel;
    lp::qotd::Options options{lp::Target::From(kScriptedAddress)};
    options.maxBytes = 64 * 1024;
    const lp::qotd::Result result = lp::qotd::FetchQuote(options, cancel);
    ASSERT_TRUE(result.connected);
    EXPECT_TRUE(result.cut);
    EXPECT_EQ(result.text.size(), options.maxBytes);
    const std::string text = lp::qotd::ResultText(result);
    EXPECT_NE(text.find("\r\n[The quotation was cut after 65536 bytes.]"), std::string::npos);
}

TEST_F(Qotd, StopDuringASlowTransferKeepsWhatArrived) {
    lp::test::ScriptedServer server(
        kScriptedAddress, {{Step::Send("first\n"), Step::SendSlowly("0123456789", 100ms)}}, lp::qotd::kPort);
    ASSERT_TRUE(server.Start());
    const auto stop = lp::test::CancelWhenReady<lp::qotd::Result>(
        [&](const lp::CancelToken& cancel) {
            return lp::qotd::FetchQuote({lp::Target::From(kScriptedAddress)}, cancel);
        },
        [&] { return server.Sent(0) >= 7 && server.ClientHasRead(0); });
    ASSERT_TRUE(stop.cancelled) << "the call ended before the Stop";
    const lp::qotd::Result& result = stop.status;
    EXPECT_TRUE(result.connected);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.text.rfind("first\n0", 0), 0u) << result.text;
    EXPECT_LT(result.text.size(), std::string("first\n0123456789").size());
    EXPECT_LT(stop.latency, lp::test::kStopLatencyBound);
}

}  // namespace
