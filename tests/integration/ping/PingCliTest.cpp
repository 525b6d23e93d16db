// linkprober-cli ping in the client namespace of the ICMP test network: the report, exit codes and
// messages, Ctrl+C in an endless run, and an ordinary user with and without ICMP permission.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <regex>

#include "PingNetwork.h"
#include "icmp/IcmpMessages.h"
#include "support/Command.h"
#include "support/Environment.h"
#include "support/ParsedOutput.h"
#include "support/ResolverFiles.h"
#include "support/Spawn.h"
#include "support/StopTiming.h"
#include "support/TempDir.h"

namespace lp::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string CliPath() {
    const char* binaryDir = std::getenv("LP_BINARY_DIR");
    return std::string(binaryDir != nullptr ? binaryDir : ".") + "/bin/linkprober-cli";
}

// The command through a shell that sends its standard error to errFile.
std::vector<std::string> ShellArgv(const std::vector<std::string>& command, const std::string& errFile) {
    std::string script = "exec";
    for (std::size_t i = 0; i < command.size(); ++i) {
        script += " \"${" + std::to_string(i) + "}\"";
    }
    script += " 2>" + errFile;
    std::vector<std::string> argv{"/bin/sh", "-c", script};
    argv.insert(argv.end(), command.begin(), command.end());
    return argv;
}

class PingCliTest : public testing::Test {
protected:
    void SetUp() override {
        LP_SKIP_UNLESS_ROOT();
        m_net = Network();
        ASSERT_NE(m_net, nullptr);
        ASSERT_TRUE(m_dir.Ok());
        m_resolver = std::make_unique<ResolverFiles>(kPingHosts);
        ASSERT_TRUE(m_resolver->Ready());
    }
    void TearDown() override {
        m_resolver.reset();
        if (m_net != nullptr) {
            EXPECT_TRUE(UseSocketKind(*m_net, IcmpSocketKind::Datagram));
        }
    }

    // Runs `prefix... linkprober-cli ARGS` in the client namespace.
    CliRun Cli(const std::vector<std::string>& args, const std::vector<std::string>& prefix = {},
               const std::string& program = CliPath()) {
        std::vector<std::string> command = prefix;
        command.push_back(program);
        command.insert(command.end(), args.begin(), args.end());
        const NetNamespaceScope scope(m_net->client);
        EXPECT_TRUE(scope.Entered());
        const CommandResult result = RunCommand(ShellArgv(command, m_dir.File("stderr")), 30000);
        return {result.ran ? result.exitCode : -1, result.output, m_dir.Read("stderr")};
    }

    IcmpNetwork* m_net = nullptr;
    TempDir m_dir;
    std::unique_ptr<ResolverFiles> m_resolver;
};

TEST_F(PingCliTest, PrintsThePagesReport) {
    const CliRun run =
        Cli({"ping", "--count", "2", "--delay", "1", "--timeout", "2000", "--lookup", kFarName});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string row = " \t198\\.51\\.100\\.2\tfar\\.lp\\.test\t +\\d+ ms\t\r\n";
    const std::regex report(
        "Ping\r\n"
        "Internet Address: far\\.lp\\.test\r\n"
        "Timeout: 2000 \r\n"
        "Delay: 1 \r\n"
        "Packet Size: 32 \r\n"
        "Max: +\\d+ ms\tMin: +\\d+ ms\tAvg: +\\d+ ms\tLoss:  0 %\tLost: 0\r\n"
        "\r\n"
        " # \tIP Address\tInternet Name\tResponse Time\t\r\n"
        " 1" +
        row + " 2" + row + "\r\n");
    EXPECT_TRUE(std::regex_match(run.out, report)) << run.out;
}

TEST_F(PingCliTest, ExitCodesAndMessages) {
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
        std::string outHas;
    } cases[] = {
        {{"ping"}, 2, "A target computer is required\n", ""},
        {{"ping", "   "}, 2, "A target computer is required\n", ""},
        {{"ping", "a", "b"}, 2, "Give one host\n", ""},
        {{"ping", "--count", "0", "x"}, 2, "--count must be a whole number from 1 to 999\n", ""},
        {{"ping", "--size", "4097", "x"}, 2, "--size must be a whole number from 1 to 4096\n", ""},
        {{"ping", "--timeout", "0", "x"}, 2, "--timeout must be a whole number from 1 to 32000\n", ""},
        {{"ping", "--count", "3", "--endless", "x"}, 2, "Give either --count or --endless\n", ""},
        {{"ping", kNowhereName}, 1, "Unable to resolve Internet Address: nowhere.lp.test\n", ""},
        {{"ping", "--count", "2", "--timeout", "100", "--delay", "1", IcmpNetwork::kSilent},
         1,
         "No reply from 198.51.100.9\n",
         "Loss: 100 %\tLost: 2\r\n\r\n # \tIP Address\tInternet Name\tResponse Time\t\r\n"
         " 1 \tNo Reply\t\t\t\r\n 2 \tNo Reply\t\t\t\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(JoinArgs(c.args));
        const CliRun run = Cli(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.err, c.err);
        if (c.outHas.empty()) {
            EXPECT_EQ(run.out, "");
        } else {
            EXPECT_NE(run.out.find(c.outHas), std::string::npos) << run.out;
        }
    }
}

TEST_F(PingCliTest, CtrlCEndsAnEndlessRunAndPrintsTheReport) {
    const std::string out = m_dir.File("stdout");
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(outFd, 0);
    const std::uint64_t sentBefore = EchoRequestsSent(m_net->client);
    SpawnResult child;
    {
        const NetNamespaceScope scope(m_net->client);
        child = Spawn({ShellArgv({CliPath(), "ping", "--endless", "--delay", "100", IcmpNetwork::kFar},
                                 m_dir.File("stderr")),
                       {},
                       {},
                       outFd});
    }
    ::close(outFd);
    ASSERT_GT(child.pid, 0) << child.error;
    // Eight requests out: about seven rows answered, well inside the range checked below.
    ASSERT_TRUE(PollUntil([&] { return EchoRequestsSent(m_net->client) >= sentBefore + 8; }));
    const auto interrupted = Clock::now();
    SignalGroup(child.pid, SIGINT);
    const int status = ReapWithin(child.pid, 5000);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - interrupted);
    std::cout << "[ measured ] ctrl_c_to_exit_ms: " << elapsed.count() << "\n";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << DescribeStatus(status);
    EXPECT_EQ(m_dir.Read("stderr"), "Stopped\n");
    const std::string report = ReadFile(out);
    EXPECT_EQ(report.rfind("Ping\r\nInternet Address: 198.51.100.2\r\n", 0), 0U) << report;
    const std::regex row(" (\\d+) \t198\\.51\\.100\\.2\t\t +\\d+ ms\t\r\n");
    const auto rows =
        std::distance(std::sregex_iterator(report.begin(), report.end(), row), std::sregex_iterator());
    EXPECT_GE(rows, 5) << report;
    EXPECT_LE(rows, 11) << report;
    EXPECT_LT(elapsed, kStopLatencyBound);
}

// "N packets transmitted, M received" of iputils' ping, as "N M".
std::string PingCounts(const std::string& output) {
    std::smatch m;
    return std::regex_search(output, m, std::regex(R"((\d+) packets transmitted, (\d+) received)"))
               ? m[1].str() + " " + m[2].str()
               : "(no summary in: " + output + ")";
}

// Over IPv6 the rows and figures are those ping -6 gives for the same requests.
TEST_F(PingCliTest, Ipv6AgreesWithPing6) {
    LP_SKIP_UNLESS_INSTALLED("/usr/bin/ping");
    const struct {
        const char* host;
        const char* counts;
    } cases[] = {{IcmpNetwork::kFar6, "3 3"}, {IcmpNetwork::kSilent6, "3 0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        const std::vector<std::string> system = {"ping", "-6",  "-n", "-c",  "3",
                                                 "-i",   "0.2", "-W", "0.3", c.host};
        const CommandResult theirs = m_net->client.RunIn(system);
        EXPECT_TRUE(theirs.ran) << theirs.Describe(system);
        EXPECT_EQ(PingCounts(theirs.output), c.counts);
        const CliRun ours = Cli({"ping", "--format", "json", "-c", "3", "-i", "0.2", "-W", "0.3", c.host});
        EXPECT_EQ(ours.exitCode, std::string(c.counts) == "3 3" ? 0 : 1) << ours.err;
        EXPECT_EQ(JsonQuery(ours.out, "f\"{d['statistics']['sent']} {d['statistics']['received']}\""),
                  c.counts);
        const std::string from = std::string(c.counts) == "3 3" ? c.host : "None";
        EXPECT_EQ(JsonQuery(ours.out, "sorted({str(r['address']) for r in d['rows']})"), "['" + from + "']");
    }
}

TEST_F(PingCliTest, FamiliesShortFormsAndStructuredOutput) {
    const CliRun report =
        Cli({"ping", "-c", "2", "-i", "0.01", "-s", "100", "[" + std::string(IcmpNetwork::kFar6) + "]"});
    EXPECT_EQ(report.exitCode, 0) << report.err;
    const std::string row = " \t2001:db8:100::2\t\t +\\d+ ms\t\r\n";
    EXPECT_TRUE(
        std::regex_match(report.out, std::regex("Ping\r\nInternet Address: 2001:db8:100::2\r\n"
                                                "Timeout: 1000 \r\nDelay: 10 \r\nPacket Size: 100 \r\n"
                                                "[^\n]*\n\r\n[^\n]*\n 1" +
                                                row + " 2" + row + "\r\n")))
        << report.out;

    const CliRun csv = Cli({"ping", "--format", "csv", "-c", "2", "-i", "0.01", IcmpNetwork::kFar});
    EXPECT_EQ(csv.exitCode, 0) << csv.err;
    EXPECT_EQ(CsvQuery(csv.out, "[(r['number'], r['replied'], r['address']) for r in rows]"),
              "[('1', 'true', '198.51.100.2'), ('2', 'true', '198.51.100.2')]");

    const struct {
        std::vector<std::string> args;
        std::string err;
    } refused[] = {
        {{"ping", "-4", IcmpNetwork::kFar6}, "An IPv6 address cannot be used with IPv4 only (-4).\n"},
        {{"ping", "-6", IcmpNetwork::kFar}, "An IPv4 address cannot be used with IPv6 only (-6).\n"},
        {{"ping", "-i", "0.0001", IcmpNetwork::kFar}, "-i takes seconds from 0.001 to 32\n"},
        {{"ping", "-W", "1e3", IcmpNetwork::kFar}, "-W takes seconds from 0.001 to 32\n"},
        {{"ping", "-i", "1", "--delay", "5", IcmpNetwork::kFar}, "Give -i or --delay, -W or --timeout\n"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(JoinArgs(c.args));
        const CliRun run = Cli(c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
}

// --live writes each row when its answer comes, long before the run ends, and the figures last.
TEST_F(PingCliTest, LiveRowsArriveAsTheRunGoes) {
    const std::string out = m_dir.File("stdout");
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(outFd, 0);
    SpawnResult child;
    {
        const NetNamespaceScope scope(m_net->client);
        child = Spawn({ShellArgv({CliPath(), "ping", "--live", "--format", "json", "--endless", "--delay",
                                  "100", IcmpNetwork::kFar6},
                                 m_dir.File("stderr")),
                       {},
                       {},
                       outFd});
    }
    ::close(outFd);
    ASSERT_GT(child.pid, 0) << child.error;
    // Two rows written while the endless run still goes on.
    ASSERT_TRUE(PollUntil([&] { return ReadFile(out).find("\"number\": 2,") != std::string::npos; }));
    SignalGroup(child.pid, SIGINT);
    const int status = ReapWithin(child.pid, 5000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << DescribeStatus(status);
    const std::string lines = ReadFile(out);
    EXPECT_EQ(
        JsonLinesQuery(lines, "all(r['replied'] and r['address'] == '2001:db8:100::2' for r in ls[:-1])"),
        "True")
        << lines;
    EXPECT_EQ(JsonLinesQuery(
                  lines, "(ls[-1]['tool'], ls[-1]['statistics']['sent'] == len(ls) - 1, 'rows' in ls[-1])"),
              "('ping', True, False)")
        << lines;
}

// An ordinary user: the datagram socket where ping_group_range admits the user, the message otherwise.
TEST_F(PingCliTest, UnprivilegedUser) {
    ::chmod(m_dir.Path().c_str(), 0755);
    const std::string cli = m_dir.File("linkprober-cli");
    std::filesystem::copy_file(CliPath(), cli);
    const std::vector<std::string> nobody = {"setpriv", "--reuid=nobody", "--regid=nogroup",
                                             "--clear-groups"};

    ASSERT_TRUE(m_net->client.SetSysctl("net.ipv4.ping_group_range", "0 2147483647"));
    const CliRun allowed = Cli({"ping", "--count", "1", "--delay", "1", IcmpNetwork::kFar}, nobody, cli);
    EXPECT_EQ(allowed.exitCode, 0) << allowed.err;
    EXPECT_NE(allowed.out.find(" 1 \t198.51.100.2\t\t"), std::string::npos) << allowed.out;
    const CliRun allowed6 = Cli({"ping", "--count", "1", "--delay", "1", IcmpNetwork::kFar6}, nobody, cli);
    EXPECT_EQ(allowed6.exitCode, 0) << allowed6.err;
    EXPECT_NE(allowed6.out.find(" 1 \t2001:db8:100::2\t\t"), std::string::npos) << allowed6.out;

    ASSERT_TRUE(m_net->client.SetSysctl("net.ipv4.ping_group_range", "1 0"));
    for (const char* host : {IcmpNetwork::kFar, IcmpNetwork::kFar6}) {
        const CliRun refused = Cli({"ping", "--count", "1", host}, nobody, cli);
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_EQ(refused.err, IcmpNotPermittedText(cli));
        EXPECT_EQ(refused.out, "");
    }
}

}  // namespace
}  // namespace lp::test
