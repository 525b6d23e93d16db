// Service Scan without a window, against real servers on their own loopback addresses: aiosmtpd, nginx,
// xinetd's echo, and scripted servers for a POP3 responder, a mail server refusing at its greeting, a
// hostile banner and silence; a stalled listener for a host that never accepts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ServiceServers.h"
#include "cli/CliCommand.h"
#include "core/Socket.h"
#include "support/CliRunner.h"
#include "support/Environment.h"
#include "support/ParsedOutput.h"
#include "support/PinnedPortRange.h"
#include "support/ScriptedServer.h"
#include "support/StalledListener.h"
#include "support/StopTiming.h"
#include "support/XinetdServer.h"
#include "tools/servicescan/engine/ServiceProbes.h"
#include "tools/servicescan/engine/ServiceScanCommand.h"
#include "tools/servicescan/engine/ServiceScanEngine.h"
#include "tools/servicescan/engine/ServiceScanReport.h"

namespace {

using namespace std::chrono_literals;
using lp::servicescan::Outcome;
using lp::servicescan::Service;
using lp::test::Step;
using Clock = std::chrono::steady_clock;

// One server per address, every one on the port the range is probed at, but echo and HTTP on theirs.
constexpr const char* kSmtp = "127.0.113.1";
constexpr const char* kRefusing = "127.0.113.2";
constexpr const char* kPop3 = "127.0.113.3";
// .4 and .5: nothing listens, so a connect is refused at once.
constexpr const char* kStalled = "127.0.113.6";
constexpr const char* kNginx = "127.0.113.10";
constexpr const char* kEcho = "127.0.113.11";
constexpr const char* kSilent = "127.0.113.12";
constexpr const char* kHostile = "127.0.113.13";
constexpr const char* kEndless = "127.0.113.14";
constexpr const char* kTabbed = "127.0.113.15";
constexpr std::uint16_t kMail = 25;
constexpr const char* kGreeting = "220 lp.test Linkprober test server\r\n";
constexpr const char* kRefusal = "554 5.3.2 lp.test takes no mail\r\n";

lp::test::Script Pop3Script() {
    return {Step::Send("+OK POP3 ready\r\n"), Step::ExpectLine(), Step::Send("+OK send PASS\r\n"),
            Step::ExpectLine(), Step::Send("+OK bye\r\n")};
}

struct Scanned {
    Outcome outcome = Outcome::Finished;
    std::vector<lp::servicescan::Row> rows;
    std::vector<std::string> checking;
};

lp::servicescan::Options Options(const char* start, const char* end, std::uint16_t port,
                                 std::optional<Service> service = std::nullopt, int parallel = 1) {
    lp::servicescan::Options options;
    options.start = lp::Target::From(start);
    options.end = lp::Target::From(end);
    options.port = port;
    options.service = service;
    options.parallel = parallel;
    // Servers that never close (echo, silence) would hold each probe for the five minutes of the real wait.
    options.replyWait = 1500ms;
    return options;
}

Scanned Scan(const lp::servicescan::Options& options, const lp::CancelToken& cancel) {
    Scanned scanned;
    const lp::servicescan::Sinks sinks{
        [&](const lp::servicescan::Row& row) { scanned.rows.push_back(row); },
        [&](const lp::servicescan::Checking& checking) {
            scanned.checking.push_back(lp::servicescan::CheckingText(checking));
        },
        {}};
    scanned.outcome = lp::servicescan::Scan(options, sinks, cancel).outcome;
    return scanned;
}

Scanned Scan(const lp::servicescan::Options& options) {
    const lp::CancelToken cancel;
    return Scan(options, cancel);
}

std::vector<std::string> Services(const Scanned& scanned) {
    std::vector<std::string> names;
    for (const auto& row : scanned.rows) {
        names.push_back(row.address.ToString() + " " +
                        std::string(lp::servicescan::ServiceName(row.service)));
    }
    return names;
}

class ServiceScan : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!lp::test::IsRoot()) {
            return;
        }
        started = testing::AssertionSuccess();
        const auto need = [](testing::AssertionResult result) {
            if (!result) {
                started = result;
            }
        };
        if (lp::test::IsExecutable("/usr/bin/python3")) {
            smtp = std::make_unique<lp::test::SmtpServer>();
            need(smtp->Start(kSmtp, kMail, 2));
        }
        if (lp::test::IsExecutable(lp::test::NginxServer::kProgram)) {
            nginx = std::make_unique<lp::test::NginxServer>();
            need(nginx->Start(kNginx, 80));
        }
        if (lp::test::IsExecutable(lp::test::XinetdServer::kProgram)) {
            xinetd = std::make_unique<lp::test::XinetdServer>(kEcho);
            need(xinetd->Start({lp::test::XinetdService::Internal("echo", lp::test::Transport::Tcp, 7)}));
        }
        refusing = std::make_unique<lp::test::ScriptedServer>(
            kRefusing, std::vector<lp::test::Script>{{Step::Send(kRefusal)}}, kMail);
        need(refusing->Start());
        pop3 = std::make_unique<lp::test::ScriptedServer>(kPop3, std::vector<lp::test::Script>{Pop3Script()},
                                                          kMail);
        need(pop3->Start());
        stalled = std::make_unique<lp::test::StalledListener>(kStalled, kMail);
        need(stalled->Start());
    }
    static void TearDownTestSuite() {
        stalled.reset();
        pop3.reset();
        refusing.reset();
        xinetd.reset();
        nginx.reset();
        smtp.reset();
    }
    void SetUp() override {
        LP_SKIP_UNLESS_ROOT();  // ports 25, 80 and 7
        LP_SKIP_UNLESS_INSTALLED(lp::test::NginxServer::kProgram);
        LP_SKIP_UNLESS_INSTALLED(lp::test::XinetdServer::kProgram);
        ASSERT_TRUE(started);
    }

    static std::unique_ptr<lp::test::SmtpServer> smtp;
    static std::unique_ptr<lp::test::NginxServer> nginx;
    static std::unique_ptr<lp::test::XinetdServer> xinetd;
    static std::unique_ptr<lp::test::ScriptedServer> refusing;
    static std::unique_ptr<lp::test::ScriptedServer> pop3;
    static std::unique_ptr<lp::test::StalledListener> stalled;
    static testing::AssertionResult started;
};

std::unique_ptr<lp::test::SmtpServer> ServiceScan::smtp;
std::unique_ptr<lp::test::NginxServer> ServiceScan::nginx;
std::unique_ptr<lp::test::XinetdServer> ServiceScan::xinetd;
std::unique_ptr<lp::test::ScriptedServer> ServiceScan::refusing;
std::unique_ptr<lp::test::ScriptedServer> ServiceScan::pop3;
std::unique_ptr<lp::test::StalledListener> ServiceScan::stalled;
testing::AssertionResult ServiceScan::started = testing::AssertionFailure() << "the servers were not started";

TEST_F(ServiceScan, CheckAllOnAMailServerGivesOneSmtpRowWithTheWholeDialogue) {
    auto options = Options(kSmtp, kSmtp, kMail);
    options.replyWait = lp::kReplyLimits.time;  // the server drops idle clients
    const Scanned scanned = Scan(options);
    EXPECT_EQ(scanned.outcome, Outcome::Finished);
    ASSERT_EQ(Services(scanned), std::vector<std::string>{"127.0.113.1 SMTP"});
    EXPECT_EQ(scanned.rows[0].log, std::string(kGreeting) +
                                       "HELO Linkprober\r\n250 lp.test\r\nRSET\r\n250 OK\r\n" +
                                       "QUIT\r\n221 Bye\r\n");
    EXPECT_EQ(scanned.checking.front(), "Checking: 127.0.113.1 for: SMTP on port: 25");
    EXPECT_EQ(scanned.checking.back(), "Checking: 127.0.113.1 for: Echo on port: 25");
}

TEST_F(ServiceScan, EachServerIsRecognisedForWhatItIs) {
    const struct {
        const char* name;
        const char* address;
        std::uint16_t port;
        std::optional<Service> service;
        std::vector<std::string> rows;
        std::string log;  // of the first row
    } cases[] = {
        {"a refusing greeting is still SMTP", kRefusing, kMail, std::nullopt, {"127.0.113.2 SMTP"}, kRefusal},
        {"POP3 responder",
         kPop3,
         kMail,
         Service::Pop3,
         {"127.0.113.3 POP3"},
         "+OK POP3 ready\r\nUSER Linkprober\r\n+OK send PASS\r\nQUIT\r\n"},
        {"nginx, every probe", kNginx, 80, std::nullopt, {"127.0.113.10 HTML"}, ""},
        {"echo, every probe",
         kEcho,
         7,
         std::nullopt,
         {"127.0.113.11 HTML", "127.0.113.11 Echo"},
         "HEAD / HTTP/1.0\r\n\r\nHEAD / HTTP/1.0\r\n\r\n"},
        {"echo, Echo alone",
         kEcho,
         7,
         Service::Echo,
         {"127.0.113.11 Echo"},
         "EchoEchoEcho\r\nEchoEchoEcho\r\n"},
        {"nothing listening", "127.0.113.4", kMail, std::nullopt, {}, ""},
    };
    for (const auto& c : cases) {
        const Scanned scanned = Scan(Options(c.address, c.address, c.port, c.service));
        EXPECT_EQ(Services(scanned), c.rows) << c.name;
        if (!scanned.rows.empty() && !c.log.empty()) {
            EXPECT_EQ(scanned.rows[0].log, c.log) << c.name;
        }
    }
    const Scanned nginxScan = Scan(Options(kNginx, kNginx, 80, Service::Html));
    ASSERT_EQ(nginxScan.rows.size(), 1U);
    EXPECT_TRUE(nginxScan.rows[0].log.starts_with("HEAD / HTTP/1.0\r\n\r\nHTTP/1.1 200 OK\r\n"))
        << nginxScan.rows[0].log;
    EXPECT_TRUE(nginxScan.rows[0].log.ends_with("\r\n\r\n")) << "read up to the header's end";
}

TEST_F(ServiceScan, AHostThatNeverAcceptsGivesNoRowOnceItsFiveRoundsAreSpent) {
    const auto begun = Clock::now();
    const Scanned scanned = Scan(Options(kStalled, kStalled, kMail));
    const auto took = Clock::now() - begun;
    EXPECT_EQ(scanned.outcome, Outcome::Finished);
    EXPECT_TRUE(scanned.rows.empty());
    // The four services share the five rounds: the first spends them, the others wait no more.
    EXPECT_GE(took, 4500ms);
    EXPECT_LT(took, lp::servicescan::kConnectRounds * lp::servicescan::kRound + 2s);
    EXPECT_EQ(scanned.checking.size(), 1U) << "no service was tried once the rounds were spent";
}

// Nothing listens on the ports of the namespace's ephemeral range, where a connect may be given the port
// it probes as its source and meet itself; its Echo probe would then hear its own words. No service is
// there, in either family, from the engine or from the command line.
TEST_F(ServiceScan, AConnectThatMeetsItselfIsNoService) {
    constexpr std::uint16_t kFirst = lp::test::PinnedPortRange::kFirst;
    for (const char* address : {"127.0.0.1", "::1"}) {
        SCOPED_TRACE(address);
        {
            lp::test::PinnedPortRange pinned;
            ASSERT_TRUE(pinned.Enter());
            for (const std::uint16_t port : {kFirst, static_cast<std::uint16_t>(kFirst + 1)}) {
                const Scanned scanned = Scan(Options(address, address, port, Service::Echo));
                EXPECT_EQ(scanned.outcome, Outcome::Finished);
                EXPECT_EQ(Services(scanned), std::vector<std::string>{}) << "port " << port;
            }
            EXPECT_GE(pinned.SelfConnects(), 1) << "the namespace staged no self-connect";
        }
        lp::test::PinnedPortRange pinned;
        ASSERT_TRUE(pinned.Enter());
        const lp::test::CliRun run = lp::test::RunCli({"servicescan", "--format", "json", "--port",
                                                       std::to_string(kFirst), "--service", "Echo", address});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(lp::test::JsonQuery(run.out, "d['rows']"), "[]");
        EXPECT_GE(pinned.SelfConnects(), 1) << "the namespace staged no self-connect";
    }
}

TEST_F(ServiceScan, RowsAndOrderAreTheSameWhateverTheParallelCount) {
    // .1 SMTP, .2 refusing SMTP, .3 POP3, .4 and .5 refused, .6 never accepts.
    const Scanned one = Scan(Options(kSmtp, kStalled, kMail, std::nullopt, 1));
    const Scanned many =
        Scan(Options(kStalled, kSmtp, kMail, std::nullopt, lp::servicescan::kDefaultParallel));
    const std::vector<std::string> expected{"127.0.113.1 SMTP", "127.0.113.2 SMTP", "127.0.113.3 POP3"};
    EXPECT_EQ(Services(one), expected);
    EXPECT_EQ(Services(many), expected);
    ASSERT_EQ(one.rows.size(), many.rows.size());
    for (std::size_t i = 0; i < one.rows.size(); ++i) {
        EXPECT_EQ(one.rows[i].log, many.rows[i].log) << i;
    }
}

TEST_F(ServiceScan, StopEndsAReceiveAndAConnectAtOnce) {
    lp::test::ScriptedServer silent(kSilent, {{Step::Silent()}}, kMail);
    ASSERT_TRUE(silent.Start());
    const auto inReceive = lp::test::CancelWhenReady<Outcome>(
        [](const lp::CancelToken& cancel) { return Scan(Options(kSilent, kSilent, kMail), cancel).outcome; },
        [&] { return silent.Accepted() >= 1 && silent.ClientHasRead(0); });
    ASSERT_TRUE(inReceive.cancelled);
    EXPECT_EQ(inReceive.status, Outcome::Cancelled);
    EXPECT_LT(inReceive.latency, lp::test::kStopLatencyBound);
    lp::test::ReportLatency("Service Scan blocked in a receive", inReceive.latency);

    const int hangingBefore = stalled->HangingConnects();
    const auto inConnect = lp::test::CancelWhenReady<Outcome>(
        [](const lp::CancelToken& cancel) {
            return Scan(Options(kStalled, kStalled, kMail), cancel).outcome;
        },
        [&] { return stalled->HangingConnects() > hangingBefore; });
    ASSERT_TRUE(inConnect.cancelled);
    EXPECT_EQ(inConnect.status, Outcome::Cancelled);
    EXPECT_LT(inConnect.latency, lp::test::kStopLatencyBound);
    lp::test::ReportLatency("Service Scan in a connect round", inConnect.latency);
}

// A Stop while the first connects are being started (here from the sink that announces each) ends the run
// as a Stop, not as a socket that could not be made.
TEST_F(ServiceScan, StopWhileTheConnectsStartIsAStop) {
    lp::CancelToken cancel;
    const lp::servicescan::Sinks sinks{{}, [&](const lp::servicescan::Checking&) { cancel.Cancel(); }, {}};
    EXPECT_EQ(lp::servicescan::Scan(Options(kStalled, kStalled, kMail), sinks, cancel).outcome,
              Outcome::Cancelled);
}

// No descriptor left for a socket: the run ends as a failure with the system's reason, which the command
// line writes on standard error with exit 1, never as a scan that went to its end. The limit is lowered in
// this process to its next free descriptor, so the scan's first socket is the one refused. The command line
// runs once first with descriptors to spare: UndefinedBehaviorSanitizer needs a pipe to check an object's
// type the first time it meets it, which a full descriptor table would refuse.
TEST_F(ServiceScan, NoDescriptorLeftIsAFailureWithItsReason) {
    const lp::CancelToken cancel;
    const std::vector<std::string> args{"--port", "25", "--service", "SMTP", kSmtp};
    std::ostringstream spareOut;
    std::ostringstream spareErr;
    lp::cli::Io spare{spareOut, spareErr};
    ASSERT_EQ(lp::servicescan::CliCommand().run(args, spare, cancel), 0) << spareErr.str();

    std::ostringstream out;
    std::ostringstream err;
    lp::cli::Io io{out, err};
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int next = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(next, 0);
    ::close(next);
    rlimit low = saved;
    low.rlim_cur = static_cast<rlim_t>(next);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    const lp::servicescan::Result result = lp::servicescan::Scan(Options(kSmtp, kSmtp, kMail), {}, cancel);
    const int exitCode = lp::servicescan::CliCommand().run(args, io, cancel);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_EQ(result.outcome, Outcome::SocketFailed);
    EXPECT_EQ(result.socketError, EMFILE);
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(err.str(), lp::ErrorText(EMFILE) + "\n");
    EXPECT_NE(out.str().find("Service Scan"), std::string::npos) << out.str();
}

// The log is the list's cell, its control characters made visible in JSON and CSV alike.
TEST_F(ServiceScan, JsonAndCsvHoldTheRowsAsTheListShowsThem) {
    const std::vector<Step> dialogue{
        Step::Send("220 \x1b[2J mx\r\n"), Step::ExpectLine(), Step::Send("250 mx\r\n"), Step::ExpectLine(),
        Step::Send("250 OK\r\n"),         Step::ExpectLine(), Step::Send("221 bye\r\n")};
    lp::test::ScriptedServer mail(kHostile, {dialogue, dialogue}, kMail);
    ASSERT_TRUE(mail.Start());
    const std::vector<std::string> scan{"--port", "25", "--service", "SMTP", "--parallel", "1", kHostile};
    std::vector<std::string> json{"servicescan", "--format", "json"};
    json.insert(json.end(), scan.begin(), scan.end());
    const lp::test::CliRun run = lp::test::RunCli(json);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(lp::test::JsonQuery(run.out, "(d['inputs']['port'], d['inputs']['service'], d['statistics'])"),
              "(25, 'SMTP', {'addresses': 1, 'services': 1})");
    EXPECT_EQ(
        lp::test::JsonQuery(run.out, "[(r['address'], r['host_name'], r['service']) for r in d['rows']]"),
        "[('127.0.113.13', None, 'SMTP')]");
    EXPECT_EQ(
        lp::test::JsonQuery(run.out, R"(d['rows'][0]['log'].startswith(r'220 \x1b[2J mx\x0d\x0aHELO'))"),
        "True");
    std::vector<std::string> csv{"servicescan", "--format", "csv"};
    csv.insert(csv.end(), scan.begin(), scan.end());
    const lp::test::CliRun table = lp::test::RunCli(csv);
    EXPECT_EQ(lp::test::CsvQuery(table.out, "(header, [r['service'] for r in rows])"),
              "(['address', 'host_name', 'service', 'log'], ['SMTP'])");
    EXPECT_EQ(table.out.find('\x1b'), std::string::npos) << "no control character reaches a terminal";
}

TEST_F(ServiceScan, CommandLinePrintsTheReportWithAHostileBannerMadeVisible) {
    lp::test::ScriptedServer hostile(
        kHostile,
        {{Step::Send("220 \x1b[2J\x1b]0;owned\x07 mx\r\n"), Step::ExpectLine(), Step::Send("250 mx\r\n"),
          Step::ExpectLine(), Step::Send("250 OK\r\n"), Step::ExpectLine(), Step::Send("221 bye\r\n")}},
        kMail);
    ASSERT_TRUE(hostile.Start());
    const lp::test::CliRun run =
        lp::test::RunCli({"servicescan", "--port", "25", "--service", "SMTP", "--parallel", "1", kHostile});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "Service Scan\r\nStart Address: 127.0.113.13\r\nEnd Address: 127.0.113.13\r\n"
              "Service Port: 25\r\n\r\n Address\t Host Name \tService\tLog...\t\r\n"
              " 127.0.113.13 \t\tSMTP\t220 \\x1b[2J\\x1b]0;owned\\x07 mx\\x0d\\x0aHELO Linkprober\\x0d\\x0a"
              "250 mx\\x0d\\x0aRSET\\x0d\\x0a250 OK\\x0d\\x0aQUIT\\x0d\\x0a221 bye\\x0d\\x0a\t\r\n\r\n");

    const struct {
        std::vector<std::string> args;
        const char* message;
    } bad[] = {
        {{"servicescan", "   "}, "Internet Address is Invalid."},
        {{"servicescan", "--service", "FTP", kHostile}, "--service takes SMTP, POP3, HTML or Echo"},
    };
    for (const auto& c : bad) {
        const lp::test::CliRun refused = lp::test::RunCli(c.args);
        EXPECT_EQ(refused.exitCode, 2) << c.message;
        EXPECT_EQ(refused.err, std::string(c.message) + "\n");
    }
}

// A reply that never ends, flooded or trickled a line at a time, is cut at its bound: the run ends, the
// dialogue counts as not recognised, and nothing after the cut reply is sent. A scan that does not end by
// itself is stopped, and fails, after a bound that the fault exceeds without end.
TEST_F(ServiceScan, AReplyThatNeverEndsIsCutAndTheRunEnds) {
    const struct {
        const char* what;
        Service service;
        Step endless;
    } cases[] = {
        {"continuation lines flooded", Service::Smtp, Step::FloodUntilClosed("220-flood\r\n")},
        {"continuation lines trickled", Service::Smtp, Step::TrickleUntilClosed("220-trickle\r\n", 100ms)},
        {"header lines flooded", Service::Html, Step::FloodUntilClosed("X-Flood: y\r\n")},
        {"header lines trickled", Service::Html, Step::TrickleUntilClosed("X-Trickle: y\r\n", 100ms)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lp::test::Script script;
        if (c.service == Service::Html) {
            script = {Step::ExpectLine(), Step::ExpectLine(), Step::Send("HTTP/1.0 200 OK\r\n")};
        }
        script.push_back(c.endless);
        lp::test::ScriptedServer endless(kEndless, {script}, kMail);
        ASSERT_TRUE(endless.Start());
        const auto run = lp::test::CancelAfter<Scanned>(30s, [&](const lp::CancelToken& cancel) {
            return Scan(Options(kEndless, kEndless, kMail, c.service), cancel);
        });
        EXPECT_FALSE(run.cancelled) << "the scan ended by itself";
        EXPECT_EQ(run.status.outcome, Outcome::Finished);
        EXPECT_TRUE(run.status.rows.empty());
        endless.Stop();
        EXPECT_EQ(endless.Received(0),
                  c.service == Service::Html ? std::string(lp::servicescan::kHttpHead) : "")
            << "the cut greeting was not answered";
    }
}

// A dialogue that ends, but with a header longer than the log keeps, is recognised; its log is cut with a
// note.
TEST_F(ServiceScan, TheLogKeepsItsLimitAndSaysWhereItWasCut) {
    std::string header = "HTTP/1.0 200 OK\r\n";
    for (int i = 0; i < 60; ++i) {
        header += "X-Long-" + std::to_string(i) + ": " + std::string(180, 'v') + "\r\n";
    }
    lp::test::ScriptedServer server(
        kEndless, {{Step::ExpectLine(), Step::ExpectLine(), Step::Send(header + "\r\n")}}, kMail);
    ASSERT_TRUE(server.Start());
    const Scanned scanned = Scan(Options(kEndless, kEndless, kMail, Service::Html));
    ASSERT_EQ(Services(scanned), std::vector<std::string>{"127.0.113.14 HTML"});
    const std::string note = "[The log was cut at " + std::to_string(lp::servicescan::kLogLimit) + " bytes.]";
    const std::string& log = scanned.rows[0].log;
    EXPECT_EQ(log.size(), lp::servicescan::kLogLimit + note.size());
    EXPECT_TRUE(log.starts_with(std::string(lp::servicescan::kHttpHead) + "HTTP/1.0 200 OK\r\n")) << log;
    EXPECT_TRUE(log.ends_with(note)) << log;
}

// The same on the command line, for either probe: it ends at once with no row, not a hang that grows.
TEST_F(ServiceScan, CommandLineEndsOnAReplyThatNeverEnds) {
    lp::test::ScriptedServer endless(
        kEndless,
        {{Step::FloodUntilClosed("220-flood\r\n")},
         {Step::ExpectLine(), Step::ExpectLine(), Step::Send("HTTP/1.0 200 OK\r\n"),
          Step::FloodUntilClosed("X-Flood: y\r\n")}},
        kMail);
    ASSERT_TRUE(endless.Start());
    for (const char* service : {"SMTP", "HTML"}) {
        SCOPED_TRACE(service);
        const lp::test::CliRun run = lp::test::RunCli(
            {"servicescan", "--format", "json", "--port", "25", "--service", service, kEndless});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(lp::test::JsonQuery(run.out, "(d['rows'], d['statistics'])"),
                  "([], {'addresses': 1, 'services': 0})");
    }
}

// A tab in a server's line stays inside the log's cell in the report text, CSV and JSON alike.
TEST_F(ServiceScan, ATabFromTheServerOpensNoColumn) {
    const std::vector<Step> dialogue{
        Step::Send("220 mx\tready\r\n"), Step::ExpectLine(), Step::Send("250 mx\r\n"), Step::ExpectLine(),
        Step::Send("250 OK\tdone\r\n"),  Step::ExpectLine(), Step::Send("221 bye\r\n")};
    lp::test::ScriptedServer tabbed(kTabbed, {dialogue}, kMail);
    ASSERT_TRUE(tabbed.Start());
    const std::vector<std::string> scan{"servicescan", "--port", "25", "--service", "SMTP", kTabbed};
    const std::string log = R"(220 mx\x09ready\x0d\x0aHELO Linkprober\x0d\x0a250 mx\x0d\x0aRSET\x0d\x0a)"
                            R"(250 OK\x09done\x0d\x0aQUIT\x0d\x0a221 bye\x0d\x0a)";

    const lp::test::CliRun text = lp::test::RunCli(scan);
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("\r\n 127.0.113.15 \t\tSMTP\t" + log + "\t\r\n\r\n"), std::string::npos)
        << text.out;

    std::vector<std::string> csv = scan;
    csv.insert(csv.begin() + 1, {"--format", "csv"});
    const lp::test::CliRun table = lp::test::RunCli(csv);
    EXPECT_EQ(table.exitCode, 0) << table.err;
    EXPECT_EQ(lp::test::CsvQuery(table.out, "[(len(r), r['log']) for r in rows] == [(4, r'" + log + "')]"),
              "True")
        << table.out;
    EXPECT_EQ(table.out.find('\t'), std::string::npos) << table.out;

    std::vector<std::string> json = scan;
    json.insert(json.begin() + 1, {"--format", "json"});
    const lp::test::CliRun document = lp::test::RunCli(json);
    EXPECT_EQ(document.exitCode, 0) << document.err;
    EXPECT_EQ(lp::test::JsonQuery(document.out, "[r['log'] for r in d['rows']] == [r'" + log + "']"), "True")
        << document.out;
}

}  // namespace
