// Trace Route without a window: the engine and linkprober-cli over a path of four routers in network
// namespaces, with a router that never answers and one that says the destination cannot be reached.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <sstream>

#include "HopNetwork.h"
#include "NamespaceCli.h"
#include "support/Environment.h"
#include "support/ParsedOutput.h"
#include "support/StopTiming.h"
#include "tools/traceroute/engine/TraceRouteEngine.h"
#include "tools/traceroute/engine/TraceRouteReport.h"

namespace lp::test {
namespace {

namespace tr = lp::traceroute;

struct Trace {
    tr::Result result;
    std::vector<tr::Hop> hops;
};

// The addresses of the hops, "" for a hop without an answer.
std::vector<std::string> Path(const std::vector<tr::Hop>& hops) {
    std::vector<std::string> path;
    for (const tr::Hop& hop : hops) {
        path.push_back(hop.replied ? hop.address.ToString() : "");
    }
    return path;
}

class TraceRouteEngine : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        LP_SKIP_UNLESS_ROOT();
        m_net = Hops();
        ASSERT_NE(m_net, nullptr);
        // Datagram sockets where the range allows them; root falls back to a raw socket otherwise.
        ASSERT_TRUE(m_net->AllowDatagramSockets(GetParam()));
    }

    Trace Run(const char* host, int maxHops, std::uint32_t timeoutMs = 300) {
        tr::Options options;
        options.target = Target::From(host);
        options.maxHops = maxHops;
        options.timeoutMs = timeoutMs;
        return Run(options, m_never);
    }
    Trace Run(const tr::Options& options, const CancelToken& cancel) {
        const NetNamespaceScope scope(m_net->client);
        EXPECT_TRUE(scope.Entered());
        Trace trace;
        trace.result = tr::Trace(
            options, [&trace](const tr::Hop& hop) { trace.hops.push_back(hop); }, cancel);
        return trace;
    }

    HopNetwork* m_net = nullptr;
    CancelToken m_never;
};

TEST_P(TraceRouteEngine, EachRouterInTurnThenTheDestination) {
    const Trace trace = Run(HopNetwork::kDestination, 30);
    EXPECT_EQ(trace.result.outcome, tr::Outcome::Finished);
    EXPECT_TRUE(trace.result.reached);
    EXPECT_EQ(Path(trace.hops), (std::vector<std::string>{HopNetwork::kRouter1, HopNetwork::kRouter2, "",
                                                          HopNetwork::kRouter4, HopNetwork::kDestination}));
    for (std::size_t i = 0; i < trace.hops.size(); ++i) {
        EXPECT_EQ(trace.hops[i].number, static_cast<int>(i + 1));
        EXPECT_LT(trace.hops[i].roundTripMs, 300U);
        EXPECT_EQ(trace.hops[i].name, "") << "no name without Name Lookup";
    }
    // The silent hop's row as the list shows it.
    EXPECT_EQ(tr::HopCells(trace.hops[2]), (ListRow{" 3 ", "", "No Reply", ""}));
    const ListRow first = tr::HopCells(trace.hops[0]);
    EXPECT_EQ(first[1], HopNetwork::kRouter1);
    EXPECT_TRUE(std::regex_match(first[3], std::regex(" +[0-9]+ ms"))) << first[3];
}

TEST_P(TraceRouteEngine, MaximumHopsEndsTheTraceShort) {
    const struct {
        int maxHops;
        std::size_t rows;
    } cases[] = {{0, 0}, {1, 1}, {3, 3}, {4, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE("Maximum Hops " + std::to_string(c.maxHops));
        const Trace trace = Run(HopNetwork::kDestination, c.maxHops);
        EXPECT_EQ(trace.result.outcome, tr::Outcome::Finished);
        EXPECT_FALSE(trace.result.reached);
        ASSERT_EQ(trace.hops.size(), c.rows);
        if (c.rows > 0) {
            EXPECT_EQ(trace.hops[0].address.ToString(), HopNetwork::kRouter1);
        }
    }
}

// The trace ends where a router says the destination cannot be reached: every further hop would show
// that router again under a hop number it does not have.
TEST_P(TraceRouteEngine, AnUnreachableAnswerEndsTheTraceAtThatRouter) {
    const Trace trace = Run(HopNetwork::kUnreachable, 30);
    EXPECT_EQ(trace.result.outcome, tr::Outcome::Finished);
    EXPECT_FALSE(trace.result.reached);
    EXPECT_TRUE(trace.result.unreachable);
    EXPECT_EQ(Path(trace.hops), (std::vector<std::string>{HopNetwork::kRouter1, HopNetwork::kRouter2}));
    EXPECT_EQ(tr::UnreachableNote(trace.result, HopNetwork::kUnreachable),
              std::string(HopNetwork::kRouter2) + " reports that " + HopNetwork::kUnreachable +
                  " cannot be reached");
}

// A request larger than the narrow link between r2 and r3: r2 answers "fragmentation needed", which tells
// the kernel the path's MTU, and the trace asks that hop again, fragmented, and goes on to the host.
TEST_P(TraceRouteEngine, ALargeRequestPassesTheRouterOfANarrowerLink) {
    ASSERT_TRUE(m_net->client.Run({"ip", "route", "flush", "cache"}));  // forget what an earlier run learnt
    tr::Options options;
    options.target = lp::Target::From(HopNetwork::kDestination);
    options.timeoutMs = 300;
    options.packetSize = 1400;
    const Trace trace = Run(options, m_never);
    EXPECT_EQ(trace.result.outcome, tr::Outcome::Finished);
    EXPECT_TRUE(trace.result.reached);
    EXPECT_FALSE(trace.result.unreachable);
    EXPECT_EQ(Path(trace.hops), (std::vector<std::string>{HopNetwork::kRouter1, HopNetwork::kRouter2, "",
                                                          HopNetwork::kRouter4, HopNetwork::kDestination}));
}

TEST_P(TraceRouteEngine, StopDuringASilentHopFinishesItsRowAsNoReply) {
    tr::Options options;
    options.target = lp::Target::From(HopNetwork::kDestination);
    options.timeoutMs = 10000;
    // Hops 1 and 2 answer at once, one request each; Stop once the third request has left, while hop 3
    // waits for its whole time-out.
    const std::uint64_t sent = EchoRequestsSent(m_net->client);
    const auto stopped = CancelWhenReady<Trace>([&](const CancelToken& stop) { return Run(options, stop); },
                                                [&] { return EchoRequestsSent(m_net->client) >= sent + 3; });
    ASSERT_TRUE(stopped.cancelled);
    const Trace& trace = stopped.status;
    ReportLatency("trace route stop", stopped.latency);
    EXPECT_LT(stopped.latency, kStopLatencyBound);
    EXPECT_EQ(trace.result.outcome, tr::Outcome::Cancelled);
    EXPECT_EQ(Path(trace.hops), (std::vector<std::string>{HopNetwork::kRouter1, HopNetwork::kRouter2, ""}));
}

// The same path over IPv6: hop limit for time-to-live, ICMPv6's time exceeded, no route and packet too big.
TEST_P(TraceRouteEngine, Ipv6HopsTheirErrorsAndANarrowerLink) {
    const Trace reached = Run(HopNetwork::kDestination6, 30);
    EXPECT_EQ(reached.result.outcome, tr::Outcome::Finished);
    EXPECT_TRUE(reached.result.reached);
    EXPECT_EQ(Path(reached.hops),
              (std::vector<std::string>{HopNetwork::kRouter1_6, HopNetwork::kRouter2_6, "",
                                        HopNetwork::kRouter4_6, HopNetwork::kDestination6}));

    const Trace unreachable = Run(HopNetwork::kUnreachable6, 30);
    EXPECT_TRUE(unreachable.result.unreachable);
    EXPECT_EQ(Path(unreachable.hops),
              (std::vector<std::string>{HopNetwork::kRouter1_6, HopNetwork::kRouter2_6}));
    EXPECT_EQ(tr::UnreachableNote(unreachable.result, HopNetwork::kUnreachable6),
              std::string(HopNetwork::kRouter2_6) + " reports that " + HopNetwork::kUnreachable6 +
                  " cannot be reached");

    // r2 answers the request at hop 3, too large for its link to r3, with "packet too big"; the kernel
    // fragments the request asked again, and the trace goes on. IPv6 routers never fragment, so the
    // destination's first answer is too large for the way back, r3 tells it so, and only its second
    // answer arrives: hop 5 shows no reply, as traceroute -6 shows a star.
    ASSERT_TRUE(m_net->client.Run({"ip", "-6", "route", "flush", "cache"}));
    ASSERT_TRUE(m_net->destination.Run({"ip", "-6", "route", "flush", "cache"}));
    tr::Options large;
    large.target = Target::From(HopNetwork::kDestination6);
    large.timeoutMs = 300;
    large.packetSize = 1400;
    const Trace narrow = Run(large, m_never);
    EXPECT_TRUE(narrow.result.reached);
    EXPECT_EQ(Path(narrow.hops),
              (std::vector<std::string>{HopNetwork::kRouter1_6, HopNetwork::kRouter2_6, "",
                                        HopNetwork::kRouter4_6, "", HopNetwork::kDestination6}));

    tr::Options v4Only = large;
    v4Only.family = FamilyPreference::V4Only;
    EXPECT_EQ(Run(v4Only, m_never).result.outcome, tr::Outcome::NotResolved);
}

INSTANTIATE_TEST_SUITE_P(Sockets, TraceRouteEngine, testing::Values(true, false),
                         [](const auto& p) { return p.param ? "Datagram" : "Raw"; });

// The address column of each row of our report.
std::vector<std::string> ReportPath(const std::string& report) {
    std::vector<std::string> path;
    const std::regex row(R"(^ (\d+) \t([0-9a-f.:]*)\t)");
    std::istringstream lines(report);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (std::regex_search(line, m, row)) {
            path.push_back(m[2]);
        }
    }
    return path;
}

// The hops of `traceroute -I -n`, "" where it printed a star.
std::vector<std::string> SystemTraceroutePath(const std::string& output) {
    std::vector<std::string> path;
    std::istringstream lines(output);
    std::string line;
    const std::regex hop(R"(^\s*(\d+)\s+(\S+))");
    while (std::getline(lines, line)) {
        std::smatch m;
        if (std::regex_search(line, m, hop)) {
            path.push_back(m[2] == "*" ? "" : m[2].str());
        }
    }
    return path;
}

class TraceRouteCommandLine : public testing::Test {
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

TEST_F(TraceRouteCommandLine, AgreesWithTheSystemTraceroute) {
    LP_SKIP_UNLESS_INSTALLED("/usr/sbin/traceroute");
    const CommandResult system = m_net->client.RunIn(
        {"traceroute", "-I", "-n", "-q", "1", "-w", "0.5", "-m", "10", HopNetwork::kDestination});
    ASSERT_TRUE(system.Succeeded()) << system.output;
    const CliRun ours =
        m_cli.Run(m_net->client, {"traceroute", "--timeout", "500", HopNetwork::kDestination});
    ASSERT_EQ(ours.exitCode, 0) << ours.err;
    const std::vector<std::string> path = ReportPath(ours.out);
    EXPECT_EQ(path.size(), 5U) << ours.out;
    EXPECT_EQ(path, SystemTraceroutePath(system.output)) << system.output << "\n" << ours.out;
}

TEST_F(TraceRouteCommandLine, AgreesWithTheSystemTracerouteOverIpv6) {
    LP_SKIP_UNLESS_INSTALLED("/usr/sbin/traceroute");
    const CommandResult system = m_net->client.RunIn(
        {"traceroute", "-6", "-I", "-n", "-q", "1", "-w", "0.5", "-m", "10", HopNetwork::kDestination6});
    ASSERT_TRUE(system.Succeeded()) << system.output;
    const CliRun ours =
        m_cli.Run(m_net->client, {"traceroute", "-w", "0.5", "-m", "10", HopNetwork::kDestination6});
    ASSERT_EQ(ours.exitCode, 0) << ours.err;
    EXPECT_EQ(ReportPath(ours.out).size(), 5U) << ours.out;
    EXPECT_EQ(ReportPath(ours.out), SystemTraceroutePath(system.output)) << system.output << "\n" << ours.out;
}

// Scripts read the trace as JSON or CSV: python's own modules parse what we write.
TEST_F(TraceRouteCommandLine, StructuredOutputOverBothFamilies) {
    const CliRun json = m_cli.Run(m_net->client, {"traceroute", "--format", "json", "-w", "0.3",
                                                  "[" + std::string(HopNetwork::kDestination6) + "]"});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(
        JsonQuery(json.out,
                  "[(h['hop'], h['replied'], h['address'], type(h['time_ms']).__name__) for h in d['rows']]"),
        "[(1, True, '2001:db8:1::1', 'int'), (2, True, '2001:db8:10::2', 'int'), (3, False, None, "
        "'NoneType'), (4, True, '2001:db8:30::2', 'int'), (5, True, '2001:db8:40::2', 'int')]");
    EXPECT_EQ(JsonQuery(json.out, "(d['tool'], d['inputs']['max_hops'], d['statistics'], d['error'])"),
              "('traceroute', 30, {'destination': '2001:db8:40::2', 'reached': True, 'hops': 5}, None)");

    const CliRun csv = m_cli.Run(m_net->client, {"traceroute", "--format", "csv", "-4", "-w", "0.3", "-m",
                                                 "3", HopNetwork::kUnreachable});
    EXPECT_EQ(csv.exitCode, 1);
    EXPECT_EQ(csv.err, std::string(HopNetwork::kRouter2) + " reports that " + HopNetwork::kUnreachable +
                           " cannot be reached\n");
    EXPECT_EQ(CsvQuery(csv.out, "[(r['hop'], r['address'], r['unreachable']) for r in rows]"),
              "[('1', '192.0.2.1', 'false'), ('2', '198.51.100.2', 'true')]");

    const CliRun clash = m_cli.Run(m_net->client, {"traceroute", "-4", HopNetwork::kDestination6});
    EXPECT_EQ(clash.exitCode, 2);
    EXPECT_EQ(clash.err, "An IPv6 address cannot be used with IPv4 only (-4).\n");
}

TEST_F(TraceRouteCommandLine, PrintsThePagesReportText) {
    const CliRun run =
        m_cli.Run(m_net->client, {"traceroute", "--max-hops", "3", "--timeout", "200", "--size", "100",
                                  "http://" + std::string(HopNetwork::kDestination) + "/"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, std::string(HopNetwork::kDestination) + " did not answer within 3 hops\n");
    const std::regex report(
        "Trace Route\r\n"
        "Internet Address: 203\\.0\\.113\\.2\r\n"
        "Timeout: 200 \r\nDelay: 1000 \r\nPacket Size: 100 \r\nMaximum Hops: 3 \r\n\r\n"
        " # \tIP Address\tInternet Name\tResponse Time\t\r\n"
        " 1 \t192\\.0\\.2\\.1\t\t +[0-9]+ ms\t\r\n"
        " 2 \t198\\.51\\.100\\.2\t\t +[0-9]+ ms\t\r\n"
        " 3 \t\tNo Reply\t\t\r\n"
        "\r\n");
    EXPECT_TRUE(std::regex_match(run.out, report)) << run.out;
}

TEST_F(TraceRouteCommandLine, NameLookupNamesEachAnsweringHop) {
    NamespaceNames names(m_net->client, "198.51.100.2 r2.hops.test\n203.0.113.2 far.hops.test\n");
    ASSERT_TRUE(names.Ok());
    const CliRun run =
        m_cli.Run(m_net->client, {"traceroute", "--lookup", "--timeout", "200", HopNetwork::kDestination});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::regex rows(
        "[^]*\r\n"
        " 1 \t192\\.0\\.2\\.1\tUnknown\t +[0-9]+ ms\t\r\n"
        " 2 \t198\\.51\\.100\\.2\tr2\\.hops\\.test\t +[0-9]+ ms\t\r\n"
        " 3 \t\tNo Reply\t\t\r\n"
        " 4 \t198\\.51\\.100\\.130\tUnknown\t +[0-9]+ ms\t\r\n"
        " 5 \t203\\.0\\.113\\.2\tfar\\.hops\\.test\t +[0-9]+ ms\t\r\n"
        "\r\n");
    EXPECT_TRUE(std::regex_match(run.out, rows)) << run.out;
}

TEST_F(TraceRouteCommandLine, ExitCodesAndMessages) {
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    } cases[] = {
        {{"traceroute", "  "}, 2, "A target computer is required\n"},
        {{"traceroute", "--max-hops", "256", HopNetwork::kDestination},
         2,
         "--max-hops must be a whole number from 0 to 255\n"},
        {{"traceroute", "no-such-host.invalid"},
         1,
         "Unable to resolve Internet Address: no-such-host.invalid\n"},
        {{"traceroute", "--timeout", "200", HopNetwork::kUnreachable},
         1,
         std::string(HopNetwork::kRouter2) + " reports that " + HopNetwork::kUnreachable +
             " cannot be reached\n"},
    };
    NamespaceNames names(m_net->client, "");
    ASSERT_TRUE(names.Ok());
    for (const auto& c : cases) {
        SCOPED_TRACE(JoinArgs(c.args));
        const CliRun run = m_cli.Run(m_net->client, c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.err, c.err);
    }
}

// An ordinary user: a datagram socket where ping_group_range allows it, the way to allow it where not.
TEST_F(TraceRouteCommandLine, AnOrdinaryUserTracesWithADatagramSocketOrIsToldHowToAllowIt) {
    const CliRun allowed =
        m_cli.Run(m_net->client, {"traceroute", "--timeout", "200", HopNetwork::kDestination}, true);
    EXPECT_EQ(allowed.exitCode, 0) << allowed.err;
    EXPECT_NE(allowed.out.find(" 5 \t203.0.113.2\t"), std::string::npos) << allowed.out;
    const CliRun allowed6 =
        m_cli.Run(m_net->client, {"traceroute", "--timeout", "200", HopNetwork::kDestination6}, true);
    EXPECT_EQ(allowed6.exitCode, 0) << allowed6.err;
    EXPECT_EQ(ReportPath(allowed6.out),
              (std::vector<std::string>{HopNetwork::kRouter1_6, HopNetwork::kRouter2_6, "",
                                        HopNetwork::kRouter4_6, HopNetwork::kDestination6}))
        << allowed6.out;

    ASSERT_TRUE(m_net->AllowDatagramSockets(false));
    const CliRun refused = m_cli.Run(m_net->client, {"traceroute", HopNetwork::kDestination}, true);
    ASSERT_TRUE(m_net->AllowDatagramSockets(true));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err.rfind("ICMP is not permitted for this user", 0), 0U) << refused.err;
    EXPECT_NE(refused.err.find("ping_group_range"), std::string::npos) << refused.err;
}

}  // namespace
}  // namespace lp::test
