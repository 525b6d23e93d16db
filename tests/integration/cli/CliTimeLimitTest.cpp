// The whole-run limit of the stream tools: a server that says nothing, or trickles for ever, ends the run
// when --timeout says, with exit 1, the reason on standard error and what had arrived on standard output.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "CliServers.h"
#include "SandboxedNsd.h"
#include "support/CliRunner.h"
#include "support/Environment.h"
#include "support/ParsedOutput.h"
#include "support/ScriptedServer.h"

namespace lp::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kSilent = "127.0.142.2";
constexpr const char* kTrickling = "127.0.142.3";
// A byte every 150 ms: the first words are out well within the limit, the line never ends before it.
constexpr const char* kTrickle = "first words, then a line that takes far longer than any limit given";

struct StreamTool {
    const char* name;
    std::uint16_t port;
    bool readsRequest;              // the server reads a request line before it answers
    std::vector<std::string> args;  // HOST stands for the server's address
};

const std::vector<StreamTool>& StreamTools() {
    static const std::vector<StreamTool> tools{
        {"whois", 43, true, {"whois", "--server", "HOST", "example.test"}},
        {"finger", 79, true, {"finger", "jo@HOST"}},
        {"qotd", 17, false, {"qotd", "HOST"}},
        {"daytime", 13, false, {"daytime", "HOST"}},
    };
    return tools;
}

std::vector<std::string> ArgsFor(const StreamTool& tool, const std::string& host,
                                 const std::vector<std::string>& extra) {
    std::vector<std::string> args;
    for (std::string arg : tool.args) {
        if (const auto at = arg.find("HOST"); at != std::string::npos) {
            arg.replace(at, 4, host);
        }
        args.push_back(arg);
    }
    args.insert(args.begin() + 1, extra.begin(), extra.end());
    return args;
}

Script ServerScript(const StreamTool& tool, bool trickling) {
    Script script;
    if (tool.readsRequest) {
        script.push_back(Step::ExpectLine());
    }
    script.push_back(trickling ? Step::SendSlowly(kTrickle, 150ms) : Step::Silent());
    script.push_back(Step::Silent());
    return script;
}

class CliTimeLimit : public testing::Test {
protected:
    void SetUp() override { LP_CLI_SERVERS_READY(); }
};

TEST_F(CliTimeLimit, SilentAndTricklingServersEndAtTheLimitWithWhatArrived) {
    for (const StreamTool& tool : StreamTools()) {
        SCOPED_TRACE(tool.name);
        ScriptedServer silent(kSilent, {ServerScript(tool, false)}, tool.port);
        ScriptedServer trickling(kTrickling, {ServerScript(tool, true)}, tool.port);
        ASSERT_TRUE(silent.Start());
        ASSERT_TRUE(trickling.Start());
        for (const char* host : {kSilent, kTrickling}) {
            SCOPED_TRACE(host);
            const auto start = std::chrono::steady_clock::now();
            const CliRun run = RunCli(ArgsFor(tool, host, {"--timeout", "2"}), 30000);
            const auto took = std::chrono::steady_clock::now() - start;
            EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
            EXPECT_EQ(run.err, "Time limit reached: --timeout 2\n");
            // Not before the limit, and not at the far end of a wait of its own.
            EXPECT_GE(took, 1900ms);
            EXPECT_LT(took, 6s);
            if (std::string(host) == kTrickling) {
                EXPECT_NE(run.out.find("first words"), std::string::npos) << run.out;
                EXPECT_EQ(run.out.find("any limit"), std::string::npos) << run.out;
            }
        }
    }
}

TEST_F(CliTimeLimit, StructuredOutputOfARunCutByTheLimitNamesItsError) {
    const StreamTool& whois = StreamTools().front();
    ScriptedServer trickling(kTrickling, {ServerScript(whois, true)}, whois.port);
    ASSERT_TRUE(trickling.Start());
    const CliRun json = RunCli(ArgsFor(whois, kTrickling, {"--timeout", "1", "--format", "json"}), 30000);
    EXPECT_EQ(json.exitCode, 1) << json.err;
    EXPECT_EQ(JsonQuery(json.out, "d['error']"), "Time limit reached: --timeout 1");
    EXPECT_EQ(JsonQuery(json.out, "d['rows'][0]['line'].startswith('first')"), "True") << json.out;
    EXPECT_EQ(JsonQuery(json.out, "d['statistics']['bytes'] > 0 and not d['statistics']['cut']"), "True");
}

TEST_F(CliTimeLimit, BadLimitsAreBadInput) {
    for (const char* limit : {"0", "-1", "2.5", "soon", ""}) {
        SCOPED_TRACE(limit);
        const CliRun run = RunCli({"qotd", "--timeout", limit, kSilent});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err, "");
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
}  // namespace lp::test
