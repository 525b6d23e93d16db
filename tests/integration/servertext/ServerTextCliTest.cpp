// What linkprober-cli writes to a terminal for each tool that shows a server's text, when the server sends
// terminal escapes, a CR alone, a zero octet and Latin-1: no raw control octet, every character kept.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/CliRunner.h"
#include "support/Environment.h"
#include "support/HostileText.h"
#include "support/ScriptedServer.h"

namespace {

using lp::test::Step;

constexpr const char* kServerAddress = "127.0.141.1";

TEST(ServerTextOnTheCommandLine, EveryStreamToolShowsHostileBytesHarmlesslyAndKeepsLatin1) {
    LP_SKIP_UNLESS_ROOT();  // the services' own ports, below 1024
    const std::string hostile = lp::test::HostileLine();
    struct Case {
        const char* tool;
        std::uint16_t port;
        lp::test::Script script;
        std::vector<std::string> args;
    };
    const std::vector<Case> cases{
        {"whois",
         43,
         {Step::ExpectLine(), Step::Send(hostile)},
         {"whois", "--server", kServerAddress, "a.test"}},
        {"finger",
         79,
         {Step::ExpectLine(), Step::Send(hostile)},
         {"finger", std::string("jo@") + kServerAddress}},
        {"qotd", 17, {Step::Send(hostile)}, {"qotd", kServerAddress}},
        {"daytime", 13, {Step::Send(hostile)}, {"daytime", kServerAddress}},
        {"echo",
         7,
         {Step::ExpectLine(), Step::Send(hostile), Step::Silent()},
         {"echo", kServerAddress, "hi"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        lp::test::ScriptedServer server(kServerAddress, {c.script}, c.port);
        ASSERT_TRUE(server.Start());
        const lp::test::CliRun run = lp::test::RunCli(c.args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(lp::test::FirstRawControl(run.out), "") << run.out;
        EXPECT_NE(run.out.find(lp::test::HostileLatin1AsUtf8()), std::string::npos) << run.out;
        for (const char* shown : lp::test::kShownEscapes) {
            EXPECT_NE(run.out.find(shown), std::string::npos) << shown;
        }
        EXPECT_NE(run.out.find(" end"), std::string::npos) << "nothing after the zero octet is lost";
    }
}

}  // namespace
