// Finger without a window: the engine and linkprober-cli against in.fingerd under xinetd, and against a
// scripted server that checks the exact bytes sent and floods or stalls.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/CliRunner.h"
#include "support/Command.h"
#include "support/Environment.h"
#include "support/ScriptedServer.h"
#include "support/StopTiming.h"
#include "support/XinetdServer.h"
#include "tools/finger/engine/FingerEngine.h"

namespace {

using namespace std::chrono_literals;
using lp::test::Step;
using Clock = std::chrono::steady_clock;

constexpr const char* kFingerdAddress = "127.0.109.1";
constexpr const char* kScriptedAddress = "127.0.109.2";
constexpr const char* kNobodyAddress = "127.0.109.3";  // nothing listens there
constexpr const char* kFingerd = "/usr/sbin/in.fingerd";
constexpr std::uint16_t kPort = lp::finger::kPort;

class Finger : public ::testing::Test {
protected:
    void SetUp() override { LP_SKIP_UNLESS_ROOT(); }  // port 79
};

TEST_F(Finger, RealFingerdAnswersForAUserAndForItsListOfUsers) {
    LP_SKIP_UNLESS_INSTALLED(lp::test::XinetdServer::kProgram);
    LP_SKIP_UNLESS_INSTALLED(kFingerd);
    lp::test::XinetdServer xinetd(kFingerdAddress);
    ASSERT_TRUE(xinetd.Start({lp::test::XinetdService::Program("finger", kPort, kFingerd)}));

    lp::CancelToken cancel;
    const lp::StreamReply user = lp::finger::Finger({{lp::Target::From(kFingerdAddress), "root"}}, cancel);
    ASSERT_TRUE(user.connected);
    EXPECT_NE(user.text.find("Login: root"), std::string::npos) << user.text;
    EXPECT_NE(user.text.find("Directory: /root"), std::string::npos) << user.text;

    const lp::test::CliRun cli = lp::test::RunCli({"finger", std::string("root@") + kFingerdAddress});
    EXPECT_EQ(cli.exitCode, 0) << cli.err;
    EXPECT_EQ(cli.err, "");
    const std::string head = std::string("Finger\r\nUser@Domain: root@") + kFingerdAddress + "\r\n\r\n";
    ASSERT_EQ(cli.out.rfind(head, 0), 0u) << cli.out;
    EXPECT_NE(cli.out.find("Login: root"), std::string::npos);
    EXPECT_EQ(cli.out.find("\r\r"), std::string::npos);
    for (std::size_t lf = cli.out.find('\n'); lf != std::string::npos; lf = cli.out.find('\n', lf + 1)) {
        ASSERT_EQ(cli.out[lf - 1], '\r') << "every line ends in CR LF";
    }

    // An empty query asks for the list of users: fingerd answers with it (or says no one is there).
    const lp::StreamReply list = lp::finger::Finger({{lp::Target::From(kFingerdAddress), ""}}, cancel);
    ASSERT_TRUE(list.connected);
    EXPECT_FALSE(list.text.empty());
    EXPECT_EQ(list.text.find("Login: root"), std::string::npos) << "a list, not the entry of one user";
}

TEST_F(Finger, SendsTheUserNameOrAnEmptyLineAndShowsBareLineFeedsAsCrLf) {
    struct Case {
        const char* field;
        const char* sent;
    };
    const Case cases[] = {
        {"jane@127.0.109.2", "jane\r\n"},
        {"Jane Doe <jane@127.0.109.2>", "jane\r\n"},
        {"127.0.109.2", "\r\n"},
        {"@127.0.109.2", "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        lp::test::ScriptedServer server(
            kScriptedAddress, {{Step::ExpectLine(), Step::Send("Login: jane\nPlan:\n  none\n")}}, kPort);
        ASSERT_TRUE(server.Start());
        const lp::test::CliRun cli = lp::test::RunCli({"finger", c.field});
        EXPECT_EQ(cli.exitCode, 0) << cli.err;
        EXPECT_EQ(cli.out, std::string("Finger\r\nUser@Domain: ") + c.field +
                               "\r\n\r\nLogin: jane\r\nPlan:\r\n  none\r\n\r\n");
        ASSERT_TRUE(server.WaitForFinished(1, 5s));
        EXPECT_EQ(server.Received(0), c.sent);
    }
}

TEST_F(Finger, AServerThatNeverStopsIsCutAndSaysSo) {
    lp::test::ScriptedServer server(kScriptedAddress, {{Step::ExpectLine(), Step::FloodUntilClosed("f\n")}},
                                    kPort);
    ASSERT_TRUE(server.Start());
    lp::CancelToken cancel;
    lp::finger::Options options{{lp::Target::From(kScriptedAddress), "jane"}};
    options.maxBytes = 100 * 1000;
    const lp::StreamReply reply = lp::finger::Finger(options, cancel);
    EXPECT_TRUE(reply.cut);
    EXPECT_EQ(reply.text.size(), options.maxBytes);
    const std::string text = lp::StreamReplyText(reply);
    const std::string note = "\r\n[The answer was cut after 100000 bytes.]";
    EXPECT_EQ(text.substr(text.size() - note.size()), note);
}

TEST_F(Finger, StopDuringASilentReceiveKeepsWhatArrived) {
    lp::test::ScriptedServer server(kScriptedAddress,
                                    {{Step::ExpectLine(), Step::Send("Login: "), Step::Silent()}}, kPort);
    ASSERT_TRUE(server.Start());
    const auto stop = lp::test::CancelWhenReady<lp::StreamReply>(
        [&](const lp::CancelToken& cancel) {
            return lp::finger::Finger({{lp::Target::From(kScriptedAddress), "jane"}}, cancel);
        },
        [&] { return server.Sent(0) == 7 && server.ClientHasRead(0); });
    ASSERT_TRUE(stop.cancelled) << "the call ended before the Stop";
    const lp::StreamReply& reply = stop.status;
    EXPECT_TRUE(reply.cancelled);
    EXPECT_EQ(reply.text, "Login: ");
    const auto latency = stop.latency;
    EXPECT_LT(latency, lp::test::kStopLatencyBound);
    std::printf("[ measured ] Finger: Stop during a silent receive returned after %lld us\n",
                static_cast<long long>(latency.count()));
}

TEST_F(Finger, CommandLineExitCodesAndMessages) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    };
    const std::vector<Case> cases{
        {{"finger", "  "}, 2, "Field is required\n"},
        {{"finger", "@"}, 2, "Field is required\n"},
        {{"finger", std::string("jane@") + kNobodyAddress},
         1,
         std::string("Unable to connect to: ") + kNobodyAddress + "\n"},
        {{"finger"}, 2, "Give one USER@HOST\n"},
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
