// Every tool's --format json, read back by python3's json module: one object of the same shape whatever
// the tool, against the servers of this binary's world.
#include <gtest/gtest.h>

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

constexpr const char* kScripted = "127.0.142.4";

class CliEveryTool : public testing::Test {
protected:
    void SetUp() override { LP_CLI_SERVERS_READY(); }
};

// Every tool's --format json is one JSON object of the same shape. Each tool runs against a server of
// this world; the object is checked, not the run's outcome.
TEST_F(CliEveryTool, WritesOneJsonObject) {
    ScriptedServer whois(kScripted, {{Step::ExpectLine(), Step::Send("Domain: example.test\n")}}, 43);
    ScriptedServer finger(kScripted, {{Step::ExpectLine(), Step::Send("Domain: example.test\n")}}, 79);
    ASSERT_TRUE(whois.Start());
    ASSERT_TRUE(finger.Start());
    const std::string xinetd = CliServers::kXinetd;
    const std::vector<std::vector<std::string>> runs{
        {"ping", "--count", "1", xinetd},
        {"traceroute", "--max-hops", "2", xinetd},
        {"nslookup", "--type", "MX", "--server", "127.0.53.1", "lp.test"},
        {"whois", "--server", kScripted, "example.test"},
        {"time", "--protocol", "tcp", xinetd},
        {"daytime", xinetd},
        {"echo", xinetd, "hello"},
        {"emailverify", "--server", "127.0.53.1", "ann@lp.test"},
        {"finger", std::string("jo@") + kScripted},
        {"namescan", "127.0.142.1", "127.0.142.3"},
        {"pingscan", "127.0.142.1", "127.0.142.2"},
        {"portscan", "--ports", "7-9", xinetd},
        {"servicescan", "--port", "7", "--service", "Echo", xinetd},
        {"chargen", "--seconds", "1", xinetd},
        {"qotd", xinetd},
        {"throughput", "http://127.0.142.9/"},
        {"connections"},
        {"netstat"},
        {"routes"},
        {"arpscan", "127.0.0.1"},
        {"netipinfo"},
    };
    for (std::vector<std::string> args : runs) {
        const std::string tool = args.front();
        SCOPED_TRACE(tool);
        args.insert(args.begin() + 1, {"--format", "json"});
        const CliRun run = RunCli(args, 60000);
        EXPECT_NE(run.exitCode, 2) << run.err;
        EXPECT_EQ(
            JsonQuery(run.out,
                      "d['tool'], sorted(d), type(d['inputs']).__name__, "
                      "all(type(r) is dict for r in d['rows']), type(d['statistics']).__name__, "
                      "d['error'] is None or type(d['error']) is str"),
            "('" + tool + "', ['error', 'inputs', 'rows', 'statistics', 'tool'], 'dict', True, 'dict', True)")
            << run.out.substr(0, 2000) << run.err;
    }
}

}  // namespace
}  // namespace lp::test
