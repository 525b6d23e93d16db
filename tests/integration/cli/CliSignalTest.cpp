// Ctrl+C, SIGTERM and SIGHUP in the middle of a run, on every kind of tool: what was found is printed,
// "Stopped" goes to standard error and the exit status is the shell's for the signal (128 + its number).
// A run its whole-run limit ends names the limit. Each tool is held mid-run by a server that answers in
// part and then says nothing, or by a neighbour that never answers.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CliServers.h"
#include "SandboxedNsd.h"
#include "StagedNetwork.h"
#include "support/CliRunner.h"
#include "support/Environment.h"
#include "support/ParsedOutput.h"
#include "support/ScriptedServer.h"
#include "support/StalledListener.h"
#include "support/StopTiming.h"

namespace lp::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kFirst = "127.0.142.3";
constexpr const char* kSecond = "127.0.142.4";
// One kind of tool held mid-run: its command line, how the test knows the run is under way and has
// found something, and what it found.
struct Stage {
    std::vector<std::string> args;
    std::function<bool(const CliProcess&)> midRun;
    std::string found;  // empty: nothing is found before the wait the signal cuts
    std::vector<std::unique_ptr<ScriptedServer>> servers;
    std::unique_ptr<StalledListener> stalled;
};

ScriptedServer* AddServer(Stage& stage, const std::string& address, std::uint16_t port, Script script) {
    stage.servers.push_back(
        std::make_unique<ScriptedServer>(address, std::vector<Script>{std::move(script)}, port));
    return stage.servers.back().get();
}

ScriptedServer* AddServer(Stage& stage, const std::string& address, std::uint16_t port,
                          std::vector<Script> scripts) {
    stage.servers.push_back(std::make_unique<ScriptedServer>(address, std::move(scripts), port));
    return stage.servers.back().get();
}

Stage StreamTool() {
    Stage stage;
    ScriptedServer* whois = AddServer(
        stage, kSecond, 43, {Step::ExpectLine(), Step::Send("Domain: partial.test\r\n"), Step::Silent()});
    stage.args = {"whois", "--server", kSecond, "example.test"};
    stage.midRun = [whois](const CliProcess&) { return whois->Sent(0) > 0 && whois->ClientHasRead(0); };
    stage.found = "Domain: partial.test";
    return stage;
}

// Port 2001 answers and closes; 2002 never completes its connect.
Stage PortSweep() {
    Stage stage;
    ScriptedServer* open = AddServer(stage, kSecond, 2001, {Step::Send("banner of 2001\r\n"), Step::Close()});
    stage.stalled = std::make_unique<StalledListener>(kSecond, 2002);
    StalledListener* stalled = stage.stalled.get();
    stage.args = {"portscan", "--response", "--timeout", "60", "--ports", "2001-2002", kSecond};
    stage.midRun = [open, stalled](const CliProcess&) {
        return open->WaitForFinished(1, 0ms) && stalled->HangingConnects() >= 1;
    };
    stage.found = "banner of 2001";
    return stage;
}

// The first address speaks SMTP to its end; the second accepts and says nothing.
Stage ServiceSweep() {
    Stage stage;
    AddServer(
        stage, kFirst, 2525,
        {Step::Send("220 ready here\r\n"), Step::ExpectLine(), Step::Send("250 hi\r\n"), Step::ExpectLine(),
         Step::Send("250 reset\r\n"), Step::ExpectLine(), Step::Send("221 bye\r\n"), Step::Close()});
    ScriptedServer* silent = AddServer(stage, kSecond, 2525, {Step::Silent()});
    // Rows go out as they come: the server being done says nothing of whether the client has read its end.
    stage.args = {"servicescan", "--live", "--service", "SMTP", "--port", "2525", kFirst, kSecond};
    stage.midRun = [silent](const CliProcess& cli) {
        return cli.OutSoFar().find("220 ready here") != std::string::npos && silent->Accepted() >= 1;
    };
    stage.found = "220 ready here";
    return stage;
}

// The link's own address answers at once; the absent neighbour is awaited. Rows go out as they come,
// which is how the test knows the first one is in.
Stage PingSweep() {
    Stage stage;
    stage.args = {"pingscan", "--live", "--delay", "0", "--timeout", "30000", kLinkAddress, kAbsentNeighbour};
    stage.midRun = [](const CliProcess& cli) {
        return cli.OutSoFar().find(kLinkAddress) != std::string::npos &&
               StagedNetwork::Resolving(kAbsentNeighbour);
    };
    stage.found = kLinkAddress;
    return stage;
}

Stage LocalTool() {
    Stage stage;
    stage.args = {"arpscan", "--best-interface", kAbsentNeighbour};
    stage.midRun = [](const CliProcess&) { return StagedNetwork::Resolving(kAbsentNeighbour); };
    return stage;
}

// The document comes whole; the request for its object is never answered.
Stage Throughput() {
    static const std::string body = "<html><body><img src=\"slow.png\"></body></html>";
    Stage stage;
    ScriptedServer* web = AddServer(
        stage, kSecond, 8080,
        std::vector<Script>{{Step::ExpectLine(),
                             Step::Send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                                        std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body),
                             Step::Close()},
                            {Step::ExpectLine(), Step::Silent()}});
    stage.args = {"throughput", std::string("http://") + kSecond + ":8080/"};
    stage.midRun = [web](const CliProcess&) { return web->Accepted() >= 2 && !web->Received(1).empty(); };
    stage.found = std::to_string(body.size()) + " bytes";
    return stage;
}

// The mail host greets and then never answers HELO.
Stage EmailVerify() {
    Stage stage;
    ScriptedServer* mail =
        AddServer(stage, kMailHost, 25,
                  {Step::Send("220 mail.lp.test greets you\r\n"), Step::ExpectLine(), Step::Silent()});
    stage.args = {"emailverify", "--verbose", "--server", "127.0.53.1", "ann@lp.test"};
    stage.midRun = [mail](const CliProcess&) { return mail->ClientHasRead(0) && !mail->Received(0).empty(); };
    stage.found = "greets you";
    return stage;
}

struct Kind {
    const char* name;
    Stage (*make)();
};

const Kind kKinds[] = {
    {"stream tool", &StreamTool},   {"port sweep", &PortSweep}, {"service sweep", &ServiceSweep},
    {"ping sweep", &PingSweep},     {"local tool", &LocalTool}, {"throughput", &Throughput},
    {"email verify", &EmailVerify},
};

testing::AssertionResult StartAll(Stage& stage) {
    for (const auto& server : stage.servers) {
        if (auto started = server->Start(); !started) {
            return started;
        }
    }
    return stage.stalled ? stage.stalled->Start() : testing::AssertionSuccess();
}

class CliSignal : public testing::Test {
protected:
    void SetUp() override {
        LP_CLI_SERVERS_READY();
        ASSERT_TRUE(m_network.Create());
    }

    // Runs the stage's tool, and once it is mid-run sends the signal; the run as it ended.
    static CliRun RunUntilSignal(Stage& stage, int signal, const std::vector<std::string>& extra = {}) {
        StagedNetwork::ForgetNeighbours();
        std::vector<std::string> args = stage.args;
        args.insert(args.begin() + 1, extra.begin(), extra.end());
        CliProcess cli(args);
        if (!cli.StartError().empty()) {
            return {-1, "", cli.StartError()};
        }
        if (!PollUntil([&] { return stage.midRun(cli); }, 20s)) {
            CliRun early = cli.Wait(0ms);
            early.err = "not mid-run: " + early.err;
            return early;
        }
        cli.Signal(signal);
        return cli.Wait(20s);
    }

private:
    StagedNetwork m_network;
};

TEST_F(CliSignal, EachSignalEndsEveryKindOfToolWithWhatItFound) {
    const struct {
        int signal;
        int exitCode;
    } signals[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
    for (const Kind& kind : kKinds) {
        for (const auto& s : signals) {
            SCOPED_TRACE(std::string(kind.name) + ", signal " + std::to_string(s.signal));
            Stage stage = kind.make();
            ASSERT_TRUE(StartAll(stage));
            const CliRun run = RunUntilSignal(stage, s.signal);
            EXPECT_EQ(run.exitCode, s.exitCode) << run.out << run.err;
            EXPECT_TRUE(run.err.ends_with("Stopped\n")) << run.err;
            EXPECT_NE(run.out.find(stage.found), std::string::npos) << run.out;
        }
    }
}

TEST_F(CliSignal, StructuredOutputOfAStoppedRunHoldsItsRowsAndSaysStopped) {
    Stage stage = PortSweep();
    ASSERT_TRUE(StartAll(stage));
    const CliRun json = RunUntilSignal(stage, SIGINT, {"--format", "json"});
    EXPECT_EQ(json.exitCode, 130) << json.err;
    EXPECT_EQ(JsonQuery(json.out,
                        "d['error'], [r['port'] for r in d['rows']][:1], "
                        "d['rows'][0]['response'].startswith('banner of 2001')"),
              "('Stopped', [2001], True)")
        << json.out;
}

// A sweep that its limit ends says which limit, as the stream tools do, and keeps what it found.
TEST_F(CliSignal, ARunItsTimeLimitEndsNamesTheLimit) {
    Stage stage = ServiceSweep();
    ASSERT_TRUE(StartAll(stage));
    const CliRun run = RunCli(
        {"servicescan", "--time-limit", "1", "--service", "SMTP", "--port", "2525", kFirst, kSecond}, 30000);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Time limit reached: --time-limit 1\n");
    EXPECT_NE(run.out.find("220 ready here"), std::string::npos) << run.out;
}

// What ends each tool's run without --time-limit is in its --help: a default limit, or its own settings.
TEST_F(CliSignal, EveryToolSaysWhatEndsItsRun) {
    const CliRun list = RunCli({"--help"});
    const std::size_t tools = list.out.find("Tools:\n");
    ASSERT_NE(tools, std::string::npos) << list.out;
    int checked = 0;
    for (std::size_t at = list.out.find("\n  ", tools); at != std::string::npos;
         at = list.out.find("\n  ", at + 1)) {
        const std::string name = list.out.substr(at + 3, list.out.find(' ', at + 3) - at - 3);
        SCOPED_TRACE(name);
        const CliRun help = RunCli({name, "--help"});
        EXPECT_TRUE(help.out.find("\nWhole run: at most ") != std::string::npos ||
                    help.out.find("\nWhole run: bounded by ") != std::string::npos)
            << help.out;
        ++checked;
    }
    EXPECT_EQ(checked, 21);
    EXPECT_NE(RunCli({"servicescan", "--help"}).out.find("Whole run: at most 3600 s"), std::string::npos);
}

}  // namespace
}  // namespace lp::test
