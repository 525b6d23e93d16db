// Ping Scan without a window: the engine and linkprober-cli over hosts and routers in network namespaces,
// with an address that never answers and a net that a router says cannot be reached.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <regex>

#include "HopNetwork.h"
#include "NamespaceCli.h"
#include "core/MessageFormat.h"
#include "support/Environment.h"
#include "support/ParsedOutput.h"
#include "support/ServerProcess.h"
#include "support/StopTiming.h"
#include "support/TempDir.h"
#include "tools/pingscan/engine/PingScanEngine.h"
#include "tools/pingscan/engine/PingScanReport.h"

namespace lp::test {
namespace {

namespace ps = lp::pingscan;

struct Scan {
    ps::Result result;
    std::vector<ps::Probe> probes;
    EchoStatisticsTexts figures = EchoStatistics::ClearedTexts();
    std::uint64_t replies = 0;
    std::uint64_t roundTripSum = 0;
};

class PingScanEngine : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        LP_SKIP_UNLESS_ROOT();
        m_net = Hops();
        ASSERT_NE(m_net, nullptr);
        ASSERT_TRUE(m_net->AllowDatagramSockets(GetParam()));
    }

    Scan Run(const char* start, const char* end, std::uint32_t timeoutMs = 300,
             int parallel = ps::kDefaultParallel) {
        ps::Options options;
        options.start = Target::From(start);
        options.end = Target::From(end);
        options.timeoutMs = timeoutMs;
        options.delayMs = 0;
        options.parallel = parallel;
        return Run(options, m_never);
    }
    // rows, when given, counts the rows as they come, for another thread to watch.
    Scan Run(const ps::Options& options, const CancelToken& cancel, std::atomic<int>* rows = nullptr) {
        const NetNamespaceScope scope(m_net->client);
        EXPECT_TRUE(scope.Entered());
        Scan scan;
        const auto sink = [&scan, rows](const ps::Probe& probe, const EchoStatistics& statistics) {
            scan.probes.push_back(probe);
            scan.figures = statistics.Texts();
            scan.replies += probe.replied;
            scan.roundTripSum += probe.roundTripMs;
            if (rows != nullptr) {
                ++*rows;
            }
        };
        scan.result = ps::Scan(options, sink, cancel);
        return scan;
    }

    HopNetwork* m_net = nullptr;
    CancelToken m_never;
};

// r4's address on the destination's link, which answers for itself.
constexpr const char* kRouter4Far6 = "2001:db8:40::1";

TEST_P(PingScanEngine, OneRowPerAddressAndNoReplyForTheSilentOneInEitherFamily) {
    const struct {
        const char* far;
        const char* destination;
        const char* silent;
    } families[] = {
        {HopNetwork::kRouter4Far, HopNetwork::kDestination, HopNetwork::kSilent},
        {kRouter4Far6, HopNetwork::kDestination6, HopNetwork::kSilent6},
    };
    for (const auto& family : families) {
        SCOPED_TRACE(family.far);
        // Given from the higher end down: the range is scanned upwards all the same.
        const Scan scan = Run(family.silent, family.far);
        EXPECT_EQ(scan.result.outcome, ps::Outcome::Finished);
        ASSERT_EQ(scan.probes.size(), 3U);
        const char* addresses[] = {family.far, family.destination, family.silent};
        for (std::size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(addresses[i]);
            const ps::Probe& probe = scan.probes[i];
            EXPECT_EQ(probe.number, i + 1);
            EXPECT_EQ(probe.address.ToString(), addresses[i]);
            EXPECT_EQ(probe.replied, i < 2);
            if (probe.replied) {
                EXPECT_EQ(probe.from, probe.address);
            }
        }
        EXPECT_EQ(ps::ProbeCells(scan.probes[2]), (ListRow{" 3 ", family.silent, "", "No Reply", ""}));
        // The average is over the two replies, not the three requests.
        EXPECT_EQ(scan.figures.avg,
                  Printf("%3llu ms", static_cast<unsigned long long>(scan.roundTripSum / 2)));
        EXPECT_EQ(scan.figures.loss, "33 %");
        EXPECT_EQ(scan.figures.lost, "1");
    }
}

// The rows as the list shows them but for the round-trip time, which no two runs share.
std::vector<ListRow> RowsButTimes(const Scan& scan) {
    std::vector<ListRow> rows;
    for (const ps::Probe& probe : scan.probes) {
        ListRow cells = ps::ProbeCells(probe);
        if (probe.replied) {
            cells[3] = "(time)";
        }
        rows.push_back(cells);
    }
    return rows;
}

TEST_P(PingScanEngine, OneRequestAtATimeAndManyAtOnceGiveTheSameRowsAndFigures) {
    // A router, a host and a silent address. (Routers' unreachable answers are rate-limited by the
    // kernel beyond what a namespace can change, so a range of them would not answer alike twice.)
    const std::pair<const char*, const char*> ranges[] = {{HopNetwork::kRouter4Far, HopNetwork::kSilent}};
    for (const auto& [start, end] : ranges) {
        SCOPED_TRACE(std::string(start) + " - " + end);
        const Scan one = Run(start, end, 300, 1);
        const Scan many = Run(start, end, 300, ps::kDefaultParallel);
        ASSERT_EQ(one.probes.size(), 3U);
        EXPECT_EQ(RowsButTimes(one), RowsButTimes(many));
        EXPECT_EQ(one.figures.loss, many.figures.loss);
        EXPECT_EQ(one.figures.lost, many.figures.lost);
        for (const Scan* scan : {&one, &many}) {
            // The average is over the replies, whatever order they came in.
            EXPECT_EQ(
                scan->figures.avg,
                Printf("%3llu ms", static_cast<unsigned long long>(scan->roundTripSum / scan->replies)));
        }
    }
}

TEST_P(PingScanEngine, EveryRequestLostKeepsMinCleared) {
    const Scan scan = Run(HopNetwork::kSilent, HopNetwork::kSilent, 200);
    ASSERT_EQ(scan.probes.size(), 1U);
    EXPECT_EQ(scan.figures.min, "0 ms");
    EXPECT_EQ(scan.figures.max, "  0 ms");
    EXPECT_EQ(scan.figures.avg, "  0 ms");
    EXPECT_EQ(scan.figures.loss, "100 %");
    EXPECT_EQ(scan.figures.lost, "1");
}

TEST_P(PingScanEngine, ARoutersUnreachableAnswerNamesTheRouter) {
    const Scan scan = Run("203.0.113.200", "203.0.113.201");
    ASSERT_EQ(scan.probes.size(), 2U);
    for (const ps::Probe& probe : scan.probes) {
        EXPECT_TRUE(probe.replied);
        const ListRow cells = ps::ProbeCells(probe);
        EXPECT_EQ(cells[1], probe.address.ToString());
        EXPECT_EQ(cells[4], HopNetwork::kRouter2);
    }
    EXPECT_EQ(scan.figures.lost, "0");
}

TEST_P(PingScanEngine, StopDuringALongWaitEndsAtOnceWithoutARow) {
    ps::Options options;
    options.start = Target::From(HopNetwork::kDestination);
    options.end = Target::From(HopNetwork::kSilent);
    options.timeoutMs = 10000;
    options.delayMs = 0;
    // Stop once the destination's row is in and the request to the silent address has left: the scan is
    // in its wait for the answer.
    const std::uint64_t sent = EchoRequestsSent(m_net->client);
    std::atomic<int> rows{0};
    const auto stopped = CancelWhenReady<Scan>(
        [&](const CancelToken& stop) { return Run(options, stop, &rows); },
        [&] { return rows.load() >= 1 && EchoRequestsSent(m_net->client) >= sent + 2; });
    ASSERT_TRUE(stopped.cancelled);
    const Scan& scan = stopped.status;
    ReportLatency("ping scan stop", stopped.latency);
    EXPECT_LT(stopped.latency, kStopLatencyBound);
    EXPECT_EQ(scan.result.outcome, ps::Outcome::Cancelled);
    ASSERT_EQ(scan.probes.size(), 1U) << "the silent address leaves no row";
    EXPECT_EQ(scan.probes[0].address.ToString(), HopNetwork::kDestination);
}

// A separate ping process floods one of the scanned hosts meanwhile: its answers never show up as the
// scan's, and the silent address stays silent.
TEST_P(PingScanEngine, AnotherPingProcessesAnswersAreNotTakenForTheScans) {
    LP_SKIP_UNLESS_INSTALLED("/usr/bin/ping");
    TempDir dir;
    ServerOptions flood;
    flood.argv = m_net->client.Command({"ping", "-q", "-i", "0.002", HopNetwork::kDestination});
    flood.logFile = dir.File("ping.log");
    ServerProcess ping;
    ASSERT_TRUE(ping.Start(flood));
    for (int round = 0; round < 5; ++round) {
        const Scan scan = Run(HopNetwork::kRouter4Far, HopNetwork::kSilent, 200);
        ASSERT_EQ(scan.probes.size(), 3U);
        EXPECT_EQ(scan.probes[0].from.ToString(), HopNetwork::kRouter4Far);
        EXPECT_EQ(scan.probes[1].from.ToString(), HopNetwork::kDestination);
        EXPECT_FALSE(scan.probes[2].replied);
    }
}

INSTANTIATE_TEST_SUITE_P(Sockets, PingScanEngine, testing::Values(true, false),
                         [](const auto& p) { return p.param ? "Datagram" : "Raw"; });

class PingScanCommandLine : public testing::Test {
protected:
    void SetUp() override {
        LP_SKIP_UNLESS_ROOT();
        m_net = Hops();
        ASSERT_NE(m_net, nullptr);
        ASSERT_TRUE(m_net->AllowDatagramSockets(true));
        ASSERT_TRUE(m_cli.Ok());
    }

    HopNetwork* m_net = nullptr;
    NamespaceCli m_cli;
};

TEST_F(PingScanCommandLine, PrintsThePagesReportText) {
    NamespaceNames names(m_net->client, "203.0.113.2 far.hops.test\n");
    ASSERT_TRUE(names.Ok());
    const CliRun run = m_cli.Run(m_net->client, {"pingscan", "--timeout", "200", "--delay", "0", "--size",
                                                 "64", "--lookup", "203.0.113.1", "203.0.113.3"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::regex report(
        "Ping Scan\r\n"
        "Start Address: 203\\.0\\.113\\.1\r\nEnd Address: 203\\.0\\.113\\.3\r\n"
        "Timeout: 200 \r\nDelay: 0 \r\nPacket Size: 64 \r\n"
        "Max: +[0-9]+ ms\tMin: +[0-9]+ ms\tAvg: +[0-9]+ ms\tLoss: 33 %\tLost: 1\r\n\r\n"
        " # \tIP Address\tInternet Name\tResponse Time\tResponding Address\t\r\n"
        " 1 \t203\\.0\\.113\\.1\tUnknown\t +[0-9]+ ms\t203\\.0\\.113\\.1\t\r\n"
        " 2 \t203\\.0\\.113\\.2\tfar\\.hops\\.test\t +[0-9]+ ms\t203\\.0\\.113\\.2\t\r\n"
        " 3 \t203\\.0\\.113\\.3\tUnknown\tNo Reply\t\t\r\n"
        "\r\n");
    EXPECT_TRUE(std::regex_match(run.out, report)) << run.out;
}

TEST_F(PingScanCommandLine, JsonCsvAndLiveRowsWithNumbersAsNumbers) {
    NamespaceNames names(m_net->client, "");
    ASSERT_TRUE(names.Ok());
    const auto scan = [&](std::vector<std::string> options) {
        std::vector<std::string> args{"pingscan", "--timeout", "200", "--delay", "0"};
        args.insert(args.end(), options.begin(), options.end());
        return m_cli.Run(m_net->client, args);
    };
    const CliRun json = scan({"--format", "json", "203.0.113.1", "203.0.113.3"});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(
        JsonQuery(json.out,
                  "[(r['number'], r['address'], r['replied'], r['from'], r['name']) "
                  "for r in d['rows']]"),
        "[(1, '203.0.113.1', True, '203.0.113.1', None), (2, '203.0.113.2', True, '203.0.113.2', None), "
        "(3, '203.0.113.3', False, None, None)]");
    EXPECT_EQ(JsonQuery(json.out, "[type(r['time_ms']).__name__ for r in d['rows']]"),
              "['int', 'int', 'NoneType']");
    EXPECT_EQ(JsonQuery(json.out,
                        "(d['tool'], d['inputs']['timeout_ms'], d['statistics']['sent'], "
                        "d['statistics']['lost'], d['statistics']['loss_percent'], d['error'])"),
              "('pingscan', 200, 3, 1, 33, None)");

    const CliRun csv = scan({"--format", "csv", "203.0.113.3/31"});
    EXPECT_EQ(csv.exitCode, 0) << csv.err;
    EXPECT_EQ(CsvQuery(csv.out, "(header, [(r['address'], r['replied']) for r in rows])"),
              "(['number', 'address', 'name', 'replied', 'time_ms', 'from'], [('203.0.113.2', 'true'), "
              "('203.0.113.3', 'false')])");

    const CliRun live = scan({"--format", "json", "--live", "203.0.113.2", "203.0.113.3"});
    EXPECT_EQ(JsonLinesQuery(live.out, "([l['address'] for l in ls[:-1]], ls[-1]['statistics']['lost'])"),
              "(['203.0.113.2', '203.0.113.3'], 1)");
}

TEST_F(PingScanCommandLine, ExitCodesAndMessages) {
    NamespaceNames names(m_net->client, "");
    ASSERT_TRUE(names.Ok());
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    } cases[] = {
        {{"pingscan", ""}, 2, "A target computer is required\n"},
        {{"pingscan", "203.0.113.1", "   "}, 2, "Internet Address is Invalid.\n"},
        {{"pingscan", "--timeout", "0", "203.0.113.1"},
         2,
         "--timeout must be a whole number from 1 to 32000\n"},
        {{"pingscan", "203.0.113.1", "no-such-host.invalid"}, 1, "Unable to resolve Host Name or Address.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(JoinArgs(c.args));
        const CliRun run = m_cli.Run(m_net->client, c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(PingScanCommandLine, AnOrdinaryUserScansWithADatagramSocketOrIsToldHowToAllowIt) {
    const CliRun allowed = m_cli.Run(
        m_net->client, {"pingscan", "--timeout", "200", "--delay", "0", HopNetwork::kDestination}, true);
    EXPECT_EQ(allowed.exitCode, 0) << allowed.err;
    EXPECT_NE(allowed.out.find(" 1 \t203.0.113.2\t\t"), std::string::npos) << allowed.out;
    EXPECT_NE(allowed.out.find("\t203.0.113.2\t\r\n"), std::string::npos) << allowed.out;

    ASSERT_TRUE(m_net->AllowDatagramSockets(false));
    const CliRun refused = m_cli.Run(m_net->client, {"pingscan", HopNetwork::kDestination}, true);
    ASSERT_TRUE(m_net->AllowDatagramSockets(true));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err.rfind("ICMP is not permitted for this user", 0), 0U) << refused.err;
}

}  // namespace
}  // namespace lp::test
