// --format json and csv read back as a script reads them (python3's json and csv modules): the tool, its
// inputs, rows of named fields with numbers as numbers, statistics and the error; the same rows as CSV
// under a header line; --live rows as they come.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliServers.h"
#include "SandboxedNsd.h"
#include "support/CliRunner.h"
#include "support/Environment.h"
#include "support/ParsedOutput.h"
#include "support/ScriptedServer.h"
#include "support/WebServer.h"
#include "support/XinetdServer.h"

namespace lp::test {
namespace {

constexpr const char* kScripted = "127.0.142.4";
constexpr const char* kWeb = "127.0.142.5";
constexpr const char* kAnswer = "Domain: example.test\nRegistrar: Nobody \x1b[31m\n";

class CliFormat : public testing::Test {
protected:
    void SetUp() override { LP_CLI_SERVERS_READY(); }
};

// The answer's lines, made safe, are the rows, in JSON and in CSV alike.
TEST_F(CliFormat, TextAnswersAreRowsOfLines) {
    ScriptedServer whois(kScripted, {{Step::ExpectLine(), Step::Send(kAnswer)}}, 43);
    ScriptedServer finger(kScripted, {{Step::ExpectLine(), Step::Send(kAnswer)}}, 79);
    ASSERT_TRUE(whois.Start());
    ASSERT_TRUE(finger.Start());
    const std::string answerBytes = std::to_string(std::string(kAnswer).size());
    const std::string answerRows = "['Domain: example.test', 'Registrar: Nobody \\\\x1b[31m']";
    const struct {
        std::vector<std::string> args;
        std::string inputs;
        std::string rows;
        std::string bytes;
    } cases[] = {
        {{"whois", "--server", kScripted, "example.test"},
         "{'query': 'example.test', 'server': '127.0.142.4'}",
         answerRows,
         answerBytes},
        {{"finger", std::string("jo@") + kScripted},
         "{'query': 'jo@127.0.142.4', 'server': '127.0.142.4'}",
         answerRows,
         answerBytes},
        {{"qotd", CliServers::kXinetd},
         "{'server': '127.0.142.1'}",
         "[l for l in open('" + SourceDir() + "/tests/support/servers/qotd.txt').read().splitlines()]",
         "len(open('" + SourceDir() + "/tests/support/servers/qotd.txt', 'rb').read())"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        std::vector<std::string> json = c.args;
        json.insert(json.begin() + 1, {"--format", "json"});
        const CliRun run = RunCli(json);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(JsonQuery(run.out, "d['tool'], d['error']"), "('" + c.args.front() + "', None)");
        EXPECT_EQ(JsonQuery(run.out, "d['inputs'] == " + c.inputs), "True") << run.out;
        EXPECT_EQ(JsonQuery(run.out, "[r['line'] for r in d['rows']] == " + c.rows), "True") << run.out;
        EXPECT_EQ(JsonQuery(run.out, "d['statistics'] == {'bytes': " + c.bytes + ", 'cut': False}"), "True")
            << run.out;

        std::vector<std::string> csv = c.args;
        csv.insert(csv.begin() + 1, {"--format", "csv"});
        const CliRun table = RunCli(csv);
        EXPECT_EQ(table.exitCode, 0) << table.err;
        EXPECT_EQ(CsvQuery(table.out, "header"), "['line']");
        EXPECT_EQ(CsvQuery(table.out, "[r['line'] for r in rows] == " + c.rows), "True") << table.out;
    }
}

TEST_F(CliFormat, DaytimeAndTimeGiveOneRowWithTheServersTime) {
    for (const char* protocol : {"tcp", "udp"}) {
        SCOPED_TRACE(protocol);
        std::vector<std::string> daytime{"daytime", "--format", "json", CliServers::kXinetd};
        if (std::string(protocol) == "udp") {
            daytime.insert(daytime.begin() + 1, "--udp");
        }
        const CliRun day = RunCli(daytime);
        EXPECT_EQ(day.exitCode, 0) << day.err;
        EXPECT_EQ(JsonQuery(day.out, "d['inputs']['protocol'], len(d['rows'])"),
                  "('" + std::string(protocol) + "', 1)");
        // xinetd writes ctime(3): "Sun Dec 13 07:42:45 2026".
        EXPECT_EQ(JsonQuery(day.out, "len(d['rows'][0]['text'].split())"), "5") << day.out;

        const CliRun time = RunCli({"time", "--protocol", protocol, "--format", "json", CliServers::kXinetd});
        EXPECT_EQ(time.exitCode, 0) << time.err;
        // The server is this machine: the same clock, read a moment apart.
        EXPECT_EQ(JsonQuery(time.out,
                            "type(d['rows'][0]['difference_seconds']).__name__, "
                            "abs(d['rows'][0]['difference_seconds']) <= 2, "
                            "abs(d['rows'][0]['server_unix_seconds'] - "
                            "d['rows'][0]['system_unix_seconds']) <= 2"),
                  "('int', True, True)")
            << time.out;
        EXPECT_EQ(JsonQuery(time.out, "d['statistics']['requests_sent']"),
                  protocol == std::string("udp") ? "1" : "0");
    }
}

TEST_F(CliFormat, EchoRowsAreTheReadsAndAddUpToWhatCameBack) {
    const CliRun run = RunCli({"echo", "--format", "json", CliServers::kXinetd, "hello there"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(JsonQuery(run.out,
                        "''.join(r['text'] for r in d['rows']), sum(r['bytes'] for r in d['rows']), "
                        "all(type(r['after_ms']) is int for r in d['rows'])"),
              "('hello there\\r\\n', 12, True)")
        << run.out;
    EXPECT_EQ(JsonQuery(run.out, "d['inputs']"),
              "{'server': '127.0.142.1', 'port': 7, 'protocol': 'tcp', 'text': 'hello there'}");

    // Under --live each read is a line of JSON of its own, the result without its rows the last.
    const CliRun live = RunCli({"echo", "--format", "json", "--live", CliServers::kXinetd, "hi"});
    EXPECT_EQ(live.exitCode, 0) << live.err;
    EXPECT_EQ(JsonLinesQuery(live.out, "''.join(l['text'] for l in ls[:-1]), sorted(ls[-1])"),
              "('hi\\r\\n', ['error', 'inputs', 'statistics', 'tool'])")
        << live.out;
}

TEST_F(CliFormat, CharacterGeneratorRowsAreSecondsThatAddUpToTheTotal) {
    const CliRun run = RunCli({"chargen", "--seconds", "2", "--format", "json", CliServers::kXinetd});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(JsonQuery(run.out,
                        "len(d['rows']) >= 2, "
                        "sum(r['bytes'] for r in d['rows']) == d['statistics']['total_bytes'], "
                        "d['rows'][-1]['total_bytes'] == d['statistics']['total_bytes'], "
                        "all(type(v) is int for r in d['rows'] for v in r.values()), "
                        "d['statistics']['lowest_bytes_per_second'] <= "
                        "d['statistics']['highest_bytes_per_second']"),
              "(True, True, True, True, True)")
        << run.out;

    const CliRun csv = RunCli({"chargen", "--seconds", "1", "--format", "csv", CliServers::kXinetd});
    EXPECT_EQ(csv.exitCode, 0) << csv.err;
    EXPECT_EQ(CsvQuery(csv.out, "header, int(rows[-1]['total_bytes']) > 0"),
              "(['elapsed_ms', 'bytes', 'bytes_per_second', 'total_bytes'], True)");
}

TEST_F(CliFormat, NsLookupRowsAreTheRecordsOfEachSection) {
    const CliRun run =
        RunCli({"nslookup", "--type", "A", "--server", "127.0.53.1", "--format", "json", "host.lp.test"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(JsonQuery(run.out,
                        "sorted((r['section'], r['name'], r['type'], r['class'], r['ttl'] > 0, "
                        "r['data'].split()[-1]) for r in d['rows'] if r['section'] == 'answer')"),
              "[('answer', 'host.lp.test', 'A', 1, True, '192.0.2.10'), "
              "('answer', 'host.lp.test', 'A', 1, True, '192.0.2.11')]")
        << run.out;
    EXPECT_EQ(JsonQuery(run.out, "d['statistics']['rcode'], d['statistics']['answers'], d['error']"),
              "(0, 2, None)");

    const CliRun missing =
        RunCli({"nslookup", "--type", "A", "--server", "127.0.53.1", "--format", "json", "nothing.lp.test"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(JsonQuery(missing.out, "d['statistics']['rcode'], d['error'] == '" +
                                         missing.err.substr(0, missing.err.size() - 1) + "'"),
              "(3, True)")
        << missing.out << missing.err;
}

TEST_F(CliFormat, ThroughputRowsAreTheObjectsWithTheirTimesAndSizes) {
    LP_SKIP_UNLESS_INSTALLED(WebServer::kProgram);
    WebServer web(kWeb, 80);
    const std::string page = "<html><img src=\"a.png\"><img src=\"gone.png\"></html>";
    const std::string pageBytes = std::to_string(page.size());
    ASSERT_TRUE(web.Put("index.html", page));
    ASSERT_TRUE(web.Put("a.png", std::string(3000, 'p')));
    ASSERT_TRUE(web.Start());
    const CliRun run = RunCli({"throughput", "--format", "json", web.Url("/index.html")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // A refused object has no time and no size: null, not a zero that a sum would take in.
    EXPECT_EQ(JsonQuery(run.out,
                        "[(r['number'], r['name'].split('/')[-1], r['bytes'], r['error_status'], "
                        "isinstance(r['time_ms'], (int, float))) for r in d['rows']]"),
              "[(1, 'index.html', " + pageBytes +
                  ", None, True), (2, 'a.png', 3000, None, True), "
                  "(3, 'gone.png', None, 404, False)]")
        << run.out;
    EXPECT_EQ(JsonQuery(run.out, "d['statistics']['items'], d['statistics']['total_bytes']"),
              "(2, " + std::to_string(page.size() + 3000) + ")");

    const CliRun live = RunCli({"throughput", "--format", "csv", "--live", web.Url("/index.html")});
    EXPECT_EQ(live.exitCode, 0) << live.err;
    EXPECT_EQ(CsvQuery(live.out, "header, [r['bytes'] for r in rows]"),
              "(['number', 'name', 'time_ms', 'bytes', 'error_status'], ['" + pageBytes + "', '3000', ''])");
}

}  // namespace
}  // namespace lp::test
