// Throughput against nginx (http and https), pyftpdlib and scripted web servers on loopback addresses.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/CliRunner.h"
#include "support/Environment.h"
#include "support/ScriptedServer.h"
#include "support/StopTiming.h"
#include "support/WebServer.h"
#include "tools/throughput/engine/CurlSession.h"
#include "tools/throughput/engine/ThroughputEngine.h"
#include "tools/throughput/engine/ThroughputReport.h"

namespace lp::throughput {
namespace {

using namespace std::chrono_literals;
using test::Script;
using test::Step;

constexpr const char* kWebAddress = "127.0.116.1";
constexpr const char* kFtpAddress = "127.0.116.2";
constexpr const char* kTlsAddress = "127.0.116.3";
constexpr const char* kScriptedAddress = "127.0.116.4";
constexpr const char* kFtpUser = "tester";
constexpr const char* kFtpPassword = "s3cret";

// A page in a subfolder that refers to its objects in every way the scan knows, one of them missing.
const char* const kPage =
    "<html><body BACKGROUND=\"bg.png\">\n"
    "<IMG SRC=/logo.png ALT=\"Logo\">\n"
    "<frame src='frame.html'>\n"
    "<applet CODEBASE=\"../classes/applet.class\">\n"
    "<div url=\"style.css\">\n"
    "<img src=\"missing.png\">\n"
    "<img src=\"data:image/png;base64,AAAA\">\n"
    "</body></html>\n";

const std::map<std::string, std::size_t> kObjects = {{"/site/dir/bg.png", 3000},
                                                     {"/logo.png", 1536},
                                                     {"/site/dir/frame.html", 100},
                                                     {"/site/classes/applet.class", 5000},
                                                     {"/site/dir/style.css", 700}};
constexpr std::size_t kLargeFile = 10 * 1024 * 1024;
constexpr std::size_t kFtpFile = 10000;  // two whole pieces of 4096 and one of 1808

std::string Bytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>('a' + i % 26);
    }
    return bytes;
}

struct Seen {
    std::vector<Row> rows;
    std::vector<FigureTexts> figures;  // after each row
    std::vector<std::string> statuses;
};

Result RunAndCollect(const Options& options, Seen& seen, const CancelToken& cancel,
                     const std::function<void()>& afterRow = {}) {
    const Events events{[&](const std::string& status) { seen.statuses.push_back(status); },
                        [&](const Row& row, const Statistics& statistics) {
                            seen.rows.push_back(row);
                            seen.figures.push_back(statistics.Texts());
                            if (afterRow) {
                                afterRow();
                            }
                        }};
    return Run(options, events, cancel);
}

class ThroughputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!test::IsExecutable(test::WebServer::kProgram)) {
            return;
        }
        web = new test::WebServer(kWebAddress, 8080);
        bool written = web->Put("site/dir/index.html", kPage) && web->Put("large.bin", Bytes(kLargeFile));
        for (const auto& [path, size] : kObjects) {
            written = written && web->Put(path.substr(1), Bytes(size));
        }
        ASSERT_TRUE(written);
        ASSERT_TRUE(web->Start());
        tls = new test::WebServer(kTlsAddress, 8443, true);
        ASSERT_TRUE(tls->Put("index.html", "<p>secure</p>"));
        ASSERT_TRUE(tls->Start());
        ftp = new test::FtpServer(kFtpAddress, 2121, kFtpUser, kFtpPassword);
        ASSERT_TRUE(ftp->Put("file.bin", Bytes(kFtpFile)));
        ASSERT_TRUE(ftp->Start());
    }
    static void TearDownTestSuite() {
        delete ftp;
        delete tls;
        delete web;
        ftp = nullptr;
        tls = nullptr;
        web = nullptr;
    }
    void SetUp() override {
        LP_SKIP_UNLESS_INSTALLED(test::WebServer::kProgram);
        ASSERT_NE(web, nullptr);
    }

    static Options OptionsFor(const std::string& typed) {
        const auto url = CheckUrl(typed);
        EXPECT_TRUE(url) << typed;
        return Options{url.value_or(Url()), "", "", ""};
    }

    static test::WebServer* web;
    static test::WebServer* tls;
    static test::FtpServer* ftp;
};

test::WebServer* ThroughputTest::web = nullptr;
test::WebServer* ThroughputTest::tls = nullptr;
test::FtpServer* ThroughputTest::ftp = nullptr;

TEST_F(ThroughputTest, PageAndItsObjectsInDiscoveryOrderWithTheirSizes) {
    Seen seen;
    CancelToken cancel;
    const Result result = RunAndCollect(OptionsFor(web->Url("/site/dir/index.html")), seen, cancel);
    ASSERT_EQ(result.outcome, Outcome::Done) << result.failure;

    const std::vector<std::pair<std::string, std::string>> expected = {
        {"/site/dir/index.html", std::to_string(std::string(kPage).size()) + " bytes"},
        {"bg.png", "3000 bytes"},
        {"/logo.png", "1536 bytes"},
        {"frame.html", "100 bytes"},
        {"../classes/applet.class", "5000 bytes"},
        {"style.css", "700 bytes"},
        {"missing.png", ""},
    };
    ASSERT_EQ(seen.rows.size(), expected.size());
    EXPECT_EQ(result.rows, expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ListRow cells = RowCells(seen.rows[i]);
        EXPECT_EQ(cells[0], std::to_string(i + 1));
        EXPECT_EQ(cells[1], expected[i].first);
        EXPECT_EQ(cells[3], expected[i].second) << expected[i].first;
    }
    EXPECT_EQ(RowCells(seen.rows.back())[2], "ERROR 404");
    // The 404 changes none of the figures.
    const FigureTexts& before = seen.figures[seen.figures.size() - 2];
    const FigureTexts& after = seen.figures.back();
    EXPECT_EQ(after.max, before.max);
    EXPECT_EQ(after.min, before.min);
    EXPECT_EQ(after.avg, before.avg);
    EXPECT_EQ(after.totalSize, before.totalSize);
    // The progress points of a fresh connection, in order.
    const std::vector<std::string> points = {"Resolved: 127.0.116.1", "Connecting...", "Connected...",
                                             "Sending request",       "Request sent",  "Receiving response",
                                             "Response received"};
    auto at = seen.statuses.begin();
    for (const std::string& point : points) {
        at = std::find(at, seen.statuses.end(), point);
        EXPECT_NE(at, seen.statuses.end()) << point;
    }
}

TEST_F(ThroughputTest, LargeFileIsReadToItsEnd) {
    Seen seen;
    CancelToken cancel;
    const Result result = RunAndCollect(OptionsFor(web->Url("/large.bin")), seen, cancel);
    ASSERT_EQ(result.outcome, Outcome::Done) << result.failure;
    ASSERT_EQ(seen.rows.size(), 1U);
    EXPECT_EQ(seen.rows[0].bytes, kLargeFile);
    EXPECT_EQ(seen.figures[0].totalSize, "10240.00 Kb");
}

TEST_F(ThroughputTest, FtpDownloadInPiecesOf4096Bytes) {
    Seen seen;
    CancelToken cancel;
    Options options = OptionsFor(ftp->Url("file.bin"));
    options.user = kFtpUser;
    options.password = kFtpPassword;
    const Result result = RunAndCollect(options, seen, cancel);
    ASSERT_EQ(result.outcome, Outcome::Done) << result.failure;
    ASSERT_EQ(seen.rows.size(), 3U);
    std::uint64_t total = 0;
    for (const Row& row : seen.rows) {
        EXPECT_EQ(row.name, "/file.bin");
        total += row.bytes;
    }
    EXPECT_EQ(seen.rows[0].bytes, 4096U);
    EXPECT_EQ(seen.rows[2].bytes, kFtpFile - 2 * 4096);
    EXPECT_EQ(total, kFtpFile);
    ASSERT_FALSE(seen.statuses.empty());
    EXPECT_EQ(seen.statuses.front(), "Connecting to server");
}

TEST_F(ThroughputTest, WrongFtpPasswordEndsTheRunWithItsCause) {
    Seen seen;
    CancelToken cancel;
    Options options = OptionsFor(ftp->Url("file.bin"));
    options.user = kFtpUser;
    options.password = "wrong";
    const Result result = RunAndCollect(options, seen, cancel);
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_NE(result.failure.find("530"), std::string::npos) << result.failure;
    EXPECT_TRUE(seen.rows.empty());
    EXPECT_NE(FinalStatus(result).find("Total Items: 0"), std::string::npos);
}

// A missing file is answered 550 after the active-mode step, where libcurl wrote a message of its own
// that the transfer got past: the failure is the 550's.
TEST_F(ThroughputTest, MissingFtpFileFailsWithTheServersReply) {
    Seen seen;
    CancelToken cancel;
    Options options = OptionsFor(ftp->Url("missing.bin"));
    options.user = kFtpUser;
    options.password = kFtpPassword;
    const Result result = RunAndCollect(options, seen, cancel);
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_NE(result.failure.find("550"), std::string::npos) << result.failure;
    EXPECT_EQ(result.failure.find("inet_ntop"), std::string::npos) << result.failure;
    EXPECT_TRUE(seen.rows.empty());
}

// Each object's row is its own transfer's: an FTP object that arrived is measured (its 226 is success),
// one the FTP server refuses is its 550, and an http object is its own 200 or 404, whatever the FTP
// connection answered last: the objects of four more servers fill libcurl's cache of connections, so that it
// closes the idle FTP one, whose QUIT is answered 221, at the end of an http transfer.
TEST_F(ThroughputTest, FtpObjectsAmongHttpOnesHaveTheirOwnStatus) {
    const std::string ftpBase =
        "ftp://" + std::string(kFtpUser) + ":" + kFtpPassword + "@" + kFtpAddress + ":2121/";
    std::string page = "<img src=\"" + ftpBase + "file.bin\"><img src=\"/logo.png\"><img src=\"" + ftpBase +
                       "missing.bin\"><img src=\"/none.png\">";
    std::vector<std::unique_ptr<test::ScriptedServer>> others;
    for (int i = 0; i < 4; ++i) {
        others.push_back(std::make_unique<test::ScriptedServer>(
            kScriptedAddress,
            std::vector<Script>{{Step::ExpectLine(),
                                 Step::Send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"),
                                 Step::Silent()}}));
        ASSERT_TRUE(others.back()->Start());
        page += "<img src=\"http://" + std::string(kScriptedAddress) + ":" +
                std::to_string(others.back()->Port()) + "/o.png\">";
    }
    ASSERT_TRUE(web->Put("mixed.html", page));
    Seen seen;
    CancelToken cancel;
    const Result result = RunAndCollect(OptionsFor(web->Url("/mixed.html")), seen, cancel);
    ASSERT_EQ(result.outcome, Outcome::Done) << result.failure;
    const std::pair<long, std::uint64_t> expected[] = {
        {0, page.size()}, {0, kFtpFile}, {0, 1536}, {550, 0}, {404, 0}, {0, 2}, {0, 2}, {0, 2}, {0, 2}};
    ASSERT_EQ(seen.rows.size(), std::size(expected));
    for (std::size_t i = 0; i < seen.rows.size(); ++i) {
        EXPECT_EQ(seen.rows[i].errorStatus, expected[i].first) << seen.rows[i].name;
        EXPECT_EQ(seen.rows[i].bytes, expected[i].second) << seen.rows[i].name;
    }
    EXPECT_EQ(result.documentRefused, 0);
}

// libcurl closes the connections it kept when the session ends and reports it through the status sink:
// the sink must still be there. It holds a string of its own, so that a sink already destroyed is a use
// after free that AddressSanitizer reports.
TEST_F(ThroughputTest, SessionReportsItsLastCloseToALiveStatusSink) {
    std::vector<std::string> statuses;
    CancelToken cancel;
    {
        const std::string prefix(100, '>');
        CurlSession session(
            {}, [&statuses, prefix](const std::string& status) { statuses.push_back(prefix + status); },
            cancel);
        const FetchResult fetched = session.Fetch(web->Url("/logo.png"), {});
        ASSERT_TRUE(fetched.done) << fetched.failure;
        EXPECT_EQ(fetched.status, 200);
        statuses.clear();
    }
    EXPECT_EQ(statuses, (std::vector<std::string>{std::string(100, '>') + "Closing Connection",
                                                  std::string(100, '>') + "Connection closed"}));
}

// One line of a response head without an end: libcurl stops at its limit, which is no lack of memory.
TEST_F(ThroughputTest, EndlessHeaderLineIsSaidToBeTooLong) {
    test::ScriptedServer endless(kScriptedAddress,
                                 {{Step::ExpectLine(), Step::Send("HTTP/1.1 200 OK\r\nX-Long: "),
                                   Step::FloodUntilClosed(std::string(64 * 1024, 'a'))}});
    ASSERT_TRUE(endless.Start());
    Seen seen;
    CancelToken cancel;
    const Result result = RunAndCollect(
        OptionsFor("http://" + std::string(kScriptedAddress) + ":" + std::to_string(endless.Port()) + "/"),
        seen, cancel);
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_EQ(result.failure, "The server's response header is too long");
    EXPECT_TRUE(seen.rows.empty());
}

TEST_F(ThroughputTest, HttpsWithTheServersCertificateChecked) {
    Seen seen;
    CancelToken cancel;
    Options options = OptionsFor(tls->Url("/index.html"));
    options.caFile = tls->Certificate();
    Result result = RunAndCollect(options, seen, cancel);
    ASSERT_EQ(result.outcome, Outcome::Done) << result.failure;
    ASSERT_EQ(seen.rows.size(), 1U);
    EXPECT_EQ(seen.rows[0].bytes, 13U);

    // The same server without its certificate trusted: refused, nothing measured.
    Seen untrusted;
    options.caFile.clear();
    result = RunAndCollect(options, untrusted, cancel);
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_TRUE(untrusted.rows.empty());
}

TEST_F(ThroughputTest, StopBetweenItemsEndsTheRun) {
    Seen seen;
    CancelToken cancel;
    const Result result =
        RunAndCollect(OptionsFor(web->Url("/site/dir/index.html")), seen, cancel, [&] { cancel.Cancel(); });
    EXPECT_EQ(result.outcome, Outcome::Cancelled);
    EXPECT_EQ(seen.rows.size(), 1U);
}

// The user's login goes to the document's own server only, never to a server the document names.
TEST_F(ThroughputTest, LoginGoesOnlyToTheDocumentsServer) {
    test::ScriptedServer elsewhere(
        kScriptedAddress, {{Step::ExpectLine(), Step::Sleep(50ms),
                            Step::Send("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"), Step::Close()}});
    ASSERT_TRUE(elsewhere.Start());
    const std::string reference =
        "http://" + std::string(kScriptedAddress) + ":" + std::to_string(elsewhere.Port()) + "/object.png";
    const std::string page = "<img src=\"" + reference + "\">";
    test::ScriptedServer document(
        kScriptedAddress,
        {{Step::ExpectLine(), Step::Sleep(50ms),
          Step::Send("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(page.size()) + "\r\n\r\n" + page),
          Step::Close()}});
    ASSERT_TRUE(document.Start());

    Seen seen;
    CancelToken cancel;
    Options options = OptionsFor("http://" + std::string(kScriptedAddress) + ":" +
                                 std::to_string(document.Port()) + "/index.html");
    options.user = "ann";
    options.password = "pw";
    const Result result = RunAndCollect(options, seen, cancel);
    ASSERT_EQ(result.outcome, Outcome::Done) << result.failure;
    ASSERT_EQ(seen.rows.size(), 2U);
    EXPECT_EQ(seen.rows[1].name, reference);
    ASSERT_TRUE(document.WaitForFinished(1, 5s));
    ASSERT_TRUE(elsewhere.WaitForFinished(1, 5s));
    EXPECT_NE(document.Received(0).find("Authorization: Basic YW5uOnB3"), std::string::npos);
    EXPECT_EQ(elsewhere.Received(0).find("Authorization"), std::string::npos) << elsewhere.Received(0);
}

// A redirect is not followed: its status is the row's error, and the run goes on.
TEST_F(ThroughputTest, RedirectIsTheRowsErrorNotFollowed) {
    test::ScriptedServer moved(kScriptedAddress,
                               {{Step::ExpectLine(), Step::Sleep(50ms),
                                 Step::Send("HTTP/1.0 302 Found\r\nLocation: " + web->Url("/large.bin") +
                                            "\r\nContent-Length: 0\r\n\r\n"),
                                 Step::Close()}});
    ASSERT_TRUE(moved.Start());
    Seen seen;
    CancelToken cancel;
    const Result result = RunAndCollect(
        OptionsFor("http://" + std::string(kScriptedAddress) + ":" + std::to_string(moved.Port()) + "/old"),
        seen, cancel);
    ASSERT_EQ(result.outcome, Outcome::Done) << result.failure;
    ASSERT_EQ(seen.rows.size(), 1U);
    EXPECT_EQ(RowCells(seen.rows[0])[2], "ERROR 302");
    EXPECT_EQ(moved.Accepted(), 1U);
}

TEST_F(ThroughputTest, StopEndsAWaitForASilentServerAtOnce) {
    test::ScriptedServer silent(kScriptedAddress, {{Step::Silent()}});
    ASSERT_TRUE(silent.Start());
    const Options options =
        OptionsFor("http://" + std::string(kScriptedAddress) + ":" + std::to_string(silent.Port()) + "/");
    const auto outcome = test::CancelWhenReady<Outcome>(
        [&](const CancelToken& cancel) {
            Seen seen;
            return RunAndCollect(options, seen, cancel).outcome;
        },
        [&] { return silent.Accepted() == 1 && silent.Received(0).find("\r\n\r\n") != std::string::npos; });
    ASSERT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.status, Outcome::Cancelled);
    EXPECT_LT(outcome.latency, test::kStopLatencyBound);
    test::ReportLatency("Throughput stop while waiting for a response", outcome.latency);
}

TEST_F(ThroughputTest, CommandLinePrintsTheReport) {
    // No scheme: http is taken.
    const std::string typed = std::string(kWebAddress) + ":8080/site/dir/frame.html";
    test::CliRun run = test::RunCli({"throughput", typed});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.rfind("HTML Test\r\nURL: " + typed + "\r\n", 0), 0U) << run.out;
    EXPECT_NE(run.out.find("1\t/site/dir/frame.html\t"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\t100 bytes\t\r\n"), std::string::npos);

    run = test::RunCli({"throughput", "mailto:ann@example.test"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, std::string(kInvalidUrl) + "\n");
}

// A document answered with an error is a failed run: its row in the report, the status on standard error.
TEST_F(ThroughputTest, CommandLineFailsForADocumentThatIsAnError) {
    for (const char* format : {"text", "json"}) {
        const test::CliRun run =
            test::RunCli({"throughput", "--format", format, web->Url("/no/such/page.html")});
        EXPECT_EQ(run.exitCode, 1) << format;
        EXPECT_EQ(run.err, "The document was answered with ERROR 404\n") << format;
        EXPECT_NE(run.out.find("ERROR 404"), std::string::npos) << run.out;
    }
}

// The whole-run limit ends a transfer that is receiving data: the limit is named, no silence blamed.
TEST_F(ThroughputTest, CommandLineTimeLimitDuringATransferSaysSo) {
    test::ScriptedServer trickle(
        kScriptedAddress, {{Step::ExpectLine(), Step::Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n"),
                            Step::SendSlowly(std::string(1000, 't'), 20ms)}});
    ASSERT_TRUE(trickle.Start());
    const test::CliRun run = test::RunCli(
        {"throughput", "--timeout", "1",
         "http://" + std::string(kScriptedAddress) + ":" + std::to_string(trickle.Port()) + "/slow.bin"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Time limit reached: --timeout 1\n");
}

}  // namespace
}  // namespace lp::throughput
