// The Port Scan engine and linkprober-cli against listeners on the loopback of the test's namespace, and
// a namespace host whose firewall drops all but two ports.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "ScanNetwork.h"
#include "core/CancelToken.h"
#include "support/CliRunner.h"
#include "support/Environment.h"
#include "support/ParsedOutput.h"
#include "support/PinnedPortRange.h"
#include "support/ScriptedServer.h"
#include "support/StopTiming.h"
#include "tools/portscan/engine/PortProbe.h"
#include "tools/portscan/engine/PortScanEngine.h"
#include "tools/portscan/engine/PortScanReport.h"

namespace lp {
namespace {

using namespace std::chrono_literals;
using portscan::Outcome;
using portscan::Protocol;

struct Scanned {
    Outcome outcome = Outcome::Finished;
    std::vector<std::string> rows;  // the list's cells joined by '|'
};

portscan::Options MakeOptions(const char* start, const char* end, std::uint16_t firstPort,
                              std::uint16_t lastPort, Protocol protocol = Protocol::Tcp) {
    portscan::Options options;
    options.start = Target::From(start);
    options.end = Target::From(end);
    options.firstPort = firstPort;
    options.lastPort = lastPort;
    options.protocol = protocol;
    return options;
}

std::string Joined(const ListRow& cells) {
    std::string text;
    for (const std::string& cell : cells) {
        text += (text.empty() ? "" : "|") + cell;
    }
    return text;
}

Scanned RunScan(const portscan::Options& options, const CancelToken& cancel) {
    Scanned scanned;
    portscan::Events events;
    events.open = [&](const portscan::Row& row) {
        scanned.rows.push_back(Joined(portscan::RowCells(row, options.showResponse)));
    };
    scanned.outcome = portscan::Scan(options, events, cancel).outcome;
    return scanned;
}

Scanned RunScan(const portscan::Options& options) {
    const CancelToken cancel;
    return RunScan(options, cancel);
}

class PortScan : public testing::Test {
protected:
    void SetUp() override {
        LP_SKIP_UNLESS_ROOT();
        ASSERT_NE(test::Network(), nullptr);
    }
};

TEST_F(PortScan, ListsTheOpenPortsInAddressThenPortOrder) {
    struct Case {
        const char* what;
        portscan::Options options;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"one open port among 20-25",
         MakeOptions("127.0.0.1", "127.0.0.1", 20, 25),
         {" 127.0.0.1 | 22 |ssh|"}},
        {"start above end: scanned from the lower address up",
         MakeOptions("127.0.0.2", "127.0.0.1", 21, 22),
         {" 127.0.0.1 | 22 |ssh|", " 127.0.0.2 | 22 |ssh|"}},
        {"a port without a service name",
         MakeOptions("127.0.0.1", "127.0.0.1", 2525, 2525),
         {" 127.0.0.1 | 2525 |2525|"}},
        {"ports high to low probe nothing", MakeOptions("127.0.0.1", "127.0.0.1", 25, 20), {}},
        {"UDP: the port that answers, by its name under udp",
         MakeOptions("127.0.0.1", "127.0.0.1", 510, 520, Protocol::Udp),
         {" 127.0.0.1 | 514 |syslog|"}},
        {"a host that drops all but two ports",
         MakeOptions(test::ScanNetwork::kFar, test::ScanNetwork::kFar, 1, 100),
         {" 198.51.100.2 | 22 |ssh|", " 198.51.100.2 | 80 |http|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        portscan::Options options = c.options;
        options.timeoutSeconds = 1;
        const Scanned scanned = RunScan(options);
        EXPECT_EQ(scanned.outcome, Outcome::Finished);
        EXPECT_EQ(scanned.rows, c.rows);
    }
}

TEST_F(PortScan, ResponseIsTheFirstBytesUpToAZeroMadeVisible) {
    struct Case {
        const char* what;
        std::uint16_t port;
        Protocol protocol;
        std::uint32_t timeout;
        std::string response;
    };
    const Case cases[] = {
        {"a greeting, its controls shown, not obeyed", 2525, Protocol::Tcp, 3,
         "220 lp.test \\x1b[31mready\\x0d\\x0a"},
        {"cut at the zero byte", 2526, Protocol::Tcp, 3, "abc"},
        {"at most 255 bytes", 2527, Protocol::Tcp, 3, std::string(255, 'x')},
        {"a silent service: empty, after the rest of the time-out", 22, Protocol::Tcp, 2, ""},
        {"Timeout 1: the connect used the budget, the port is still listed", 22, Protocol::Tcp, 1, ""},
        {"UDP: the answer, cut at the zero byte", 514, Protocol::Udp, 1, "pong"},
        {"UDP: an empty datagram is an answer, an empty one", 2530, Protocol::Udp, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        portscan::Options options = MakeOptions("127.0.0.1", "127.0.0.1", c.port, c.port, c.protocol);
        options.showResponse = true;
        options.timeoutSeconds = c.timeout;
        const auto start = std::chrono::steady_clock::now();
        const Scanned scanned = RunScan(options);
        const auto took = std::chrono::steady_clock::now() - start;
        ASSERT_EQ(scanned.rows.size(), 1u);
        const std::string service = c.port == 22 ? "ssh" : c.port == 514 ? "syslog" : std::to_string(c.port);
        EXPECT_EQ(scanned.rows[0],
                  " 127.0.0.1 | " + std::to_string(c.port) + " |" + service + "|" + c.response);
        if (c.port == 22 && c.timeout == 2) {
            EXPECT_GE(took, 900ms) << "the silent service's wait is the budget's second round";
        }
    }
}

TEST_F(PortScan, ParallelRunsListWhatASequentialRunLists) {
    const std::vector<std::vector<std::string>> scans = {
        {"--ports", "1-3000", "--response", "--timeout", "1", "127.0.0.1", "127.0.0.2"},
        {"--udp", "--response", "--ports", "505-525", "127.0.0.1"},
    };
    for (const auto& scan : scans) {
        std::vector<std::string> one = {"portscan", "--parallel", "1"};
        std::vector<std::string> many = {"portscan", "--parallel", "64"};
        one.insert(one.end(), scan.begin(), scan.end());
        many.insert(many.end(), scan.begin(), scan.end());
        const test::CliRun sequential = test::RunCli(one, 60000);
        const test::CliRun parallel = test::RunCli(many, 60000);
        EXPECT_EQ(sequential.exitCode, 0) << sequential.err;
        EXPECT_EQ(parallel.exitCode, 0) << parallel.err;
        EXPECT_EQ(parallel.out, sequential.out);
        EXPECT_NE(sequential.out.find("\r\n 127.0.0.1 \t"), std::string::npos) << sequential.out;
    }
    const test::CliRun tcp = test::RunCli(
        {"portscan", "--ports", "20-2526", "--response", "--timeout", "1", "127.0.0.1", "127.0.0.2"});
    EXPECT_NE(tcp.out.find("IP Number\tPort\tUsual Service Assignment\tResponse\t\r\n"
                           " 127.0.0.1 \t 22 \tssh\t\t\r\n"
                           " 127.0.0.1 \t 2525 \t2525\t\t\r\n"
                           " 127.0.0.1 \t 2526 \t2526\t\t\r\n"
                           " 127.0.0.2 \t 22 \tssh\t\t\r\n\r\n"),
              std::string::npos)
        << tcp.out;
}

TEST_F(PortScan, JsonAndCsvListTheOpenPortsWithNumbersAsNumbers) {
    const std::vector<std::string> scan{"--ports", "20-2526", "--timeout", "1", "127.0.0.1", "127.0.0.2"};
    std::vector<std::string> json{"portscan", "--format", "json"};
    json.insert(json.end(), scan.begin(), scan.end());
    const test::CliRun run = test::RunCli(json);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(test::JsonQuery(run.out,
                              "[(r['address'], r['port'], r['protocol'], r['service'], r['response']) "
                              "for r in d['rows']]"),
              "[('127.0.0.1', 22, 'tcp', 'ssh', None), ('127.0.0.1', 2525, 'tcp', '2525', None), "
              "('127.0.0.1', 2526, 'tcp', '2526', None), ('127.0.0.2', 22, 'tcp', 'ssh', None)]");
    EXPECT_EQ(
        test::JsonQuery(run.out, "(d['inputs']['first_port'], d['inputs']['last_port'], d['statistics'])"),
        "(20, 2526, {'probes': 5014, 'open': 4})");

    const test::CliRun csv = test::RunCli(
        {"portscan", "--format", "csv", "--udp", "--response", "--ports", "514-514", "127.0.0.1"});
    EXPECT_EQ(csv.exitCode, 0) << csv.err;
    EXPECT_EQ(test::CsvQuery(csv.out, "(header, [(r['port'], r['protocol'], r['response']) for r in rows])"),
              "(['address', 'port', 'protocol', 'service', 'response'], [('514', 'udp', 'pong')])");
}

// A listening socket on an IPv6 address of the scan namespace's loopback: the kernel completes each
// handshake into the backlog without an accept, which is all a port scan needs to find the port open.
class Ipv6Listener final {
public:
    Ipv6Listener(const char* address, std::uint16_t port) : m_fd(::socket(AF_INET6, SOCK_STREAM, 0)) {
        sockaddr_in6 local{};
        local.sin6_family = AF_INET6;
        local.sin6_port = htons(port);
        m_ok = m_fd >= 0 && ::inet_pton(AF_INET6, address, &local.sin6_addr) == 1 &&
               ::bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
               ::listen(m_fd, 16) == 0;
    }
    ~Ipv6Listener() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Ipv6Listener(const Ipv6Listener&) = delete;
    Ipv6Listener& operator=(const Ipv6Listener&) = delete;
    bool Ok() const { return m_ok; }

private:
    int m_fd;
    bool m_ok = false;
};

TEST_F(PortScan, FindsIpv6ListenersAcrossARangeAndOnTheLoopback) {
    ASSERT_TRUE(
        test::Network()->scan.Run({"ip", "-6", "addr", "replace", "2001:db8::5/128", "dev", "lo", "nodad"}));
    const Ipv6Listener ranged("2001:db8::5", 2528);
    const Ipv6Listener loopback("::1", 2528);
    ASSERT_TRUE(ranged.Ok());
    ASSERT_TRUE(loopback.Ok());
    const Scanned range = RunScan(MakeOptions("2001:db8::6", "2001:db8::4", 2527, 2529));
    EXPECT_EQ(range.outcome, Outcome::Finished);
    EXPECT_EQ(range.rows, std::vector<std::string>{" 2001:db8::5 | 2528 |2528|"});

    const test::CliRun run = test::RunCli({"portscan", "--format", "json", "--ports", "2528", "::1"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(test::JsonQuery(run.out, "[(r['address'], r['port']) for r in d['rows']]"), "[('::1', 2528)]");
}

TEST_F(PortScan, CommandLineTakesThePagesInputs) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
        std::string out;  // found in the report
    };
    const Case cases[] = {
        {{"portscan", ""}, 2, "Internet Address is Invalid.\n", ""},
        {{"portscan", "   "}, 2, "Internet Address is Invalid.\n", ""},
        {{"portscan", "user@"}, 2, "Internet Address required.\n", ""},
        {{"portscan", "127.0.0.1", "  "}, 2, "Internet Address is Invalid.\n", ""},
        {{"portscan", "--ports", "22-70000", "127.0.0.1"},
         2,
         "--ports takes FIRST-LAST, each 0 to 65535\n",
         ""},
        {{"portscan", "--parallel", "0", "127.0.0.1"}, 2, "", ""},
        {{"portscan", "no-such-host.invalid"}, 1, "Unable to resolve Host Name or Address.\n", ""},
        // The end left out is the start; ports given high to low are swapped.
        {{"portscan", "--ports", "23-21", "127.0.0.1"},
         0,
         "",
         "Port Scan\r\nStart Address: 127.0.0.1\r\nEnd Address: 127.0.0.1\r\n\r\nStarting Port: 21\r\n"
         "Ending Port: 23\r\nIP Number\tPort\tUsual Service Assignment\tResponse\t\r\n"
         " 127.0.0.1 \t 22 \tssh\t\t\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const test::CliRun run = test::RunCli(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        if (!c.err.empty()) {
            EXPECT_EQ(run.err, c.err);
        }
        EXPECT_EQ(run.out, c.out);
    }
}

// A Stop ends every wait at once. A port that took the connection is open, so one whose response was
// still awaited is listed, with the response cut short; a port whose connect or answer was awaited is not.
TEST_F(PortScan, StopEndsEveryWaitAtOnceAndListsThePortsThatTookTheConnection) {
    struct Case {
        const char* what;
        portscan::Options options;
        std::vector<std::string> rows;
    };
    portscan::Options connecting = MakeOptions(test::ScanNetwork::kFar, test::ScanNetwork::kFar, 23, 23);
    portscan::Options receiving = MakeOptions("127.0.0.1", "127.0.0.1", 22, 22);
    receiving.showResponse = true;
    // Both silent services are awaited side by side among ports that refuse.
    portscan::Options receivingTwo = MakeOptions("127.0.0.2", "127.0.0.1", 20, 25);
    receivingTwo.showResponse = true;
    portscan::Options answering = MakeOptions("127.0.0.1", "127.0.0.1", 520, 520, Protocol::Udp);
    const Case cases[] = {
        {"a connect the firewall drops, without a time limit", connecting, {}},
        {"the receive from a silent service, without a time limit", receiving, {" 127.0.0.1 | 22 |ssh|"}},
        {"the receives from two silent services in parallel",
         receivingTwo,
         {" 127.0.0.1 | 22 |ssh|", " 127.0.0.2 | 22 |ssh|"}},
        {"the wait for a UDP answer", answering, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        portscan::Options options = c.options;
        options.timeoutSeconds = 0;
        const auto stopped = test::CancelAfter<Scanned>(
            300ms, [&](const CancelToken& cancel) { return RunScan(options, cancel); });
        ASSERT_TRUE(stopped.cancelled);
        EXPECT_EQ(stopped.status.outcome, Outcome::Cancelled);
        EXPECT_EQ(stopped.status.rows, c.rows);
        EXPECT_LT(stopped.latency, test::kStopLatencyBound);
        test::ReportLatency(c.what, stopped.latency);
    }
}

// Nothing listens on the two ports of the namespace's ephemeral range, where a probe may be given the
// port it probes as its source and meet itself: no port is open, in either family, over TCP or UDP, from
// the engine or from the command line. The runs are repeated because UDP picks its source port at random.
TEST_F(PortScan, ProbesThatMeetThemselvesListNothing) {
    constexpr std::uint16_t kFirst = test::PinnedPortRange::kFirst;
    for (const char* address : {"127.0.0.1", "::1"}) {
        for (const Protocol protocol : {Protocol::Tcp, Protocol::Udp}) {
            SCOPED_TRACE(std::string(address) + (protocol == Protocol::Udp ? " udp" : " tcp"));
            test::PinnedPortRange pinned;
            ASSERT_TRUE(pinned.Enter());
            portscan::Options options = MakeOptions(address, address, kFirst, kFirst + 1, protocol);
            options.showResponse = true;
            options.timeoutSeconds = 1;
            for (int run = 0; run < 5; ++run) {
                const Scanned scanned = RunScan(options);
                EXPECT_EQ(scanned.outcome, Outcome::Finished);
                EXPECT_EQ(scanned.rows, std::vector<std::string>{}) << "run " << run;
            }
            if (protocol == Protocol::Tcp) {
                EXPECT_GE(pinned.SelfConnects(), 1) << "the namespace staged no self-connect";
            }
        }
    }
    for (const char* address : {"127.0.0.1", "::1"}) {
        SCOPED_TRACE(std::string("linkprober-cli portscan ") + address);
        test::PinnedPortRange pinned;
        ASSERT_TRUE(pinned.Enter());
        const test::CliRun run =
            test::RunCli({"portscan", "--format", "json", "--ports", "40000-40001", address});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(test::JsonQuery(run.out, "d['rows']"), "[]");
        EXPECT_GE(pinned.SelfConnects(), 1) << "the namespace staged no self-connect";
    }
}

// A closed UDP port answers with an ICMP port unreachable: the probe settles on it rather than waiting
// out its receive tries; a silent port gives the poll nothing to settle on.
TEST_F(PortScan, UdpProbeSettlesOnThePortUnreachable) {
    portscan::Options options = MakeOptions("127.0.0.1", "127.0.0.1", 0, 0, Protocol::Udp);
    portscan::PortProbe closed(IpAddress::FromV4(0x7F000001), 519, options);
    portscan::PortProbe silent(IpAddress::FromV4(0x7F000001), 520, options);
    ASSERT_EQ(closed.GetState(), portscan::PortProbe::State::Answering);
    pollfd fds[] = {{closed.Fd(), closed.Events(), 0}, {silent.Fd(), silent.Events(), 0}};
    ASSERT_EQ(::poll(fds, 2, 2000), 1);
    EXPECT_NE(fds[0].revents, 0);
    closed.OnReady();
    EXPECT_EQ(closed.GetState(), portscan::PortProbe::State::NotOpen);
    EXPECT_EQ(silent.GetState(), portscan::PortProbe::State::Answering);
}

// The response is a reply like any other: without a time limit of the scan's own (Timeout 0) its wait still
// ends within the reply time, and what is kept of a server that never stops sending is one receive. A scan
// that does not end by itself is stopped, and fails.
TEST_F(PortScan, AResponseWaitsNoLongerThanAReplyMay) {
    test::ScriptedServer flood("127.0.0.1", {{test::Step::FloodUntilClosed("220-flood\r\n")}});
    test::ScriptedServer trickle("127.0.0.1", {{test::Step::TrickleUntilClosed("220-trickle\r\n", 100ms)}});
    ASSERT_TRUE(flood.Start());
    ASSERT_TRUE(trickle.Start());
    struct Case {
        const char* what;
        std::uint16_t port;
        std::string response;
    };
    const Case cases[] = {
        {"a silent service", 22, ""},
        {"continuation lines without end", flood.Port(), "220-flood\\x0d\\x0a"},
        {"continuation lines trickled", trickle.Port(), "220-trickle\\x0d\\x0a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        portscan::Options options = MakeOptions("127.0.0.1", "127.0.0.1", c.port, c.port);
        options.showResponse = true;
        options.timeoutSeconds = 0;
        options.responseWait = 1s;
        const auto run = test::CancelAfter<Scanned>(
            30s, [&](const CancelToken& cancel) { return RunScan(options, cancel); });
        EXPECT_FALSE(run.cancelled) << "the scan ended by itself";
        EXPECT_EQ(run.status.outcome, Outcome::Finished);
        ASSERT_EQ(run.status.rows.size(), 1U);
        const std::string& row = run.status.rows[0];
        const std::string response = row.substr(row.rfind('|') + 1);
        EXPECT_TRUE(response.starts_with(c.response)) << response;
        // One receive of at most kResponseLimit bytes, each shown in at most four characters.
        EXPECT_LE(response.size(), 4 * portscan::kResponseLimit) << response;
    }
}

}  // namespace
}  // namespace lp
