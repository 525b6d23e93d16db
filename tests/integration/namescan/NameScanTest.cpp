// The Name Scan engine and linkprober-cli over ranges whose names come from a hosts file and from nsd's
// reverse zone, through the system resolver inside the test's own network and mount namespace.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "SandboxedNsd.h"
#include "core/CancelToken.h"
#include "core/LookupPool.h"
#include "support/CliRunner.h"
#include "support/DnsResponder.h"
#include "support/Environment.h"
#include "support/ParsedOutput.h"
#include "support/Spawn.h"
#include "support/StopTiming.h"
#include "support/TempDir.h"
#include "tools/namescan/engine/NameScanEngine.h"
#include "tools/namescan/engine/NameScanReport.h"

namespace lp {
namespace {

using namespace std::chrono_literals;
using namescan::Outcome;

constexpr const char* kHosts =
    "127.0.0.1 localhost\n"
    "127.0.110.1 one.lp.test one\n"
    "127.0.110.3 three.lp.test\n"
    "127.0.110.4 four.lp.test\n"
    "2001:db8::a:a six.lp.test\n";
constexpr const char* kSilent = "127.0.110.2";  // a scripted name server that never answers

[[maybe_unused]] const auto* const g_nsd = testing::AddGlobalTestEnvironment(new test::SandboxedNsd(kHosts));

class NameScan : public testing::Test {
protected:
    void SetUp() override {
        LP_SKIP_UNLESS_ROOT();
        LP_SKIP_UNLESS_INSTALLED(test::kNsdProgram);
        ASSERT_TRUE(test::SandboxedNsd::Ready());
    }

    // The rows of a whole scan as "number name address".
    std::vector<std::string> Scan(const std::string& start, const std::string& end, Outcome expected,
                                  int parallel = namescan::kDefaultParallel) {
        std::vector<std::string> rows;
        const namescan::Result result = namescan::Scan(
            {Target::From(start), Target::From(end), parallel},
            [&rows](const namescan::Row& row) {
                rows.push_back(std::to_string(row.number) + " " + row.name + " " + row.address.ToString());
            },
            m_cancel);
        EXPECT_EQ(result.outcome, expected);
        return rows;
    }

    LookupPool m_lookups;
    CancelToken m_cancel;
};

struct RangeCase {
    const char* start;
    const char* end;
    std::vector<std::string> rows;
};

TEST_F(NameScan, WalksTheRangeInAscendingOrder) {
    const RangeCase cases[] = {
        {"127.0.110.5",
         "127.0.110.1",
         {"1 one.lp.test 127.0.110.1", "2 Unknown 127.0.110.2", "3 three.lp.test 127.0.110.3",
          "4 four.lp.test 127.0.110.4", "5 Unknown 127.0.110.5"}},
        {"127.0.110.254",
         "127.0.111.1",
         {"1 Unknown 127.0.110.254", "2 Unknown 127.0.110.255", "3 Unknown 127.0.111.0",
          "4 Unknown 127.0.111.1"}},
        {"127.0.110.3", "127.0.110.3", {"1 three.lp.test 127.0.110.3"}},
        {"three.lp.test", "127.0.110.4", {"1 three.lp.test 127.0.110.3", "2 four.lp.test 127.0.110.4"}},
        // PTR records of nsd's reverse zone, asked by the system resolver
        {"192.0.2.9",
         "192.0.2.11",
         {"1 Unknown 192.0.2.9", "2 host.lp.test 192.0.2.10", "3 Unknown 192.0.2.11"}},
        // IPv6: the last 16 bits stepped through, carrying within them
        {"2001:db8::a:b",
         "2001:db8::a:9",
         {"1 Unknown 2001:db8::a:9", "2 six.lp.test 2001:db8::a:a", "3 Unknown 2001:db8::a:b"}},
        // ends at the last address instead of wrapping to 0.0.0.0
        {"255.255.255.254", "255.255.255.255", {"1 Unknown 255.255.255.254", "2 Unknown 255.255.255.255"}},
    };
    // One lookup at a time and many at once give the same rows in the same order.
    for (const int parallel : {1, namescan::kDefaultParallel}) {
        for (const auto& [start, end, rows] : cases) {
            SCOPED_TRACE(std::string(start) + " - " + end + ", parallel " + std::to_string(parallel));
            EXPECT_EQ(Scan(start, end, Outcome::Finished, parallel), rows);
        }
    }
}

TEST_F(NameScan, AnEndWithoutAnAddressScansNothing) {
    for (const auto& [start, end] :
         {std::pair{"nowhere.lp.test", "127.0.110.1"}, {"127.0.110.1", "nowhere.lp.test"}}) {
        SCOPED_TRACE(std::string(start) + " - " + end);
        EXPECT_TRUE(Scan(start, end, Outcome::NotResolved).empty());
    }
}

TEST_F(NameScan, OneRunAtATimeInTheProcess) {
    std::mutex mutex;
    std::condition_variable changed;
    bool inFirstRow = false;
    bool release = false;
    auto first = std::async(std::launch::async, [&] {
        CancelToken cancel;
        return namescan::Scan(
            {Target::From("127.0.110.1"), Target::From("127.0.110.2")},
            [&](const namescan::Row&) {
                std::unique_lock lock(mutex);
                inFirstRow = true;
                changed.notify_all();
                changed.wait(lock, [&] { return release; });
            },
            cancel);
    });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 5s, [&] { return inFirstRow; }));
    }
    EXPECT_TRUE(Scan("127.0.110.1", "127.0.110.1", Outcome::Busy).empty());
    {
        const std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    EXPECT_EQ(first.get().outcome, Outcome::Finished);
    EXPECT_EQ(Scan("127.0.110.1", "127.0.110.1", Outcome::Finished).size(), 1u) << "the flag was left set";
}

TEST_F(NameScan, StopDuringALookupEndsTheRunAtOnceKeepingEveryStartedRow) {
    test::DnsResponder silent(kSilent, {});
    ASSERT_TRUE(silent.Start());
    const test::ResolverPointedAt slow(kSilent, 5);
    std::mutex mutex;
    std::vector<std::string> rows;
    const auto rowCount = [&] {
        const std::lock_guard lock(mutex);
        return rows.size();
    };
    auto run = std::async(std::launch::async, [&] {
        return namescan::Scan(
            {Target::From("127.0.110.3"), Target::From("127.0.110.9")},
            [&](const namescan::Row& row) {
                const std::lock_guard lock(mutex);
                rows.push_back(std::to_string(row.number) + " " + row.name + " " + row.address.ToString());
            },
            m_cancel);
    });
    // .3 and .4 come from the hosts file, .5 waits (with others beside it when several go at once)
    ASSERT_TRUE(silent.WaitForQueries(1, 5s));
    ASSERT_TRUE(test::PollUntil([&] { return rowCount() == 2; }, 5s));
    const auto stopped = std::chrono::steady_clock::now();
    m_cancel.Cancel();
    ASSERT_EQ(run.wait_for(5s), std::future_status::ready);
    const auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stopped);
    EXPECT_EQ(run.get().outcome, Outcome::Cancelled);
    // Every address whose lookup had started keeps its row, without a name: .5 to .9 all went at once.
    EXPECT_EQ(rows, (std::vector<std::string>{"1 three.lp.test 127.0.110.3", "2 four.lp.test 127.0.110.4",
                                              "3  127.0.110.5", "4  127.0.110.6", "5  127.0.110.7",
                                              "6  127.0.110.8", "7  127.0.110.9"}));
    std::printf("[ measured ] Name Scan engine: Stop during a reverse lookup took %.2f ms\n", took.count());
    EXPECT_LT(took, lp::test::kStopLatencyBound);
}

std::size_t LiveThreads() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        ++count;
    }
    return count;
}

// Stop abandons a lookup that the system resolver cannot give up: repeated Go/Stop on a zone that never
// answers must queue such lookups on the pool's few threads, not start a thread for each.
TEST_F(NameScan, GoAndStopOnASilentZoneLeaveNoMoreThreadsThanThePool) {
    test::DnsResponder silent(kSilent, {});
    ASSERT_TRUE(silent.Start());
    const test::ResolverPointedAt slow(kSilent, 30);
    const std::size_t before = LiveThreads();
    // Each Go's lookup starts on a thread while the pool has room (threads start on demand, so the test waits
    // until it runs, not merely queued) and waits in the queue once every thread is taken; Stop takes a
    // queued one back.
    const auto asked = [&] {
        return m_lookups.Running() < m_lookups.MaxThreads() ? m_lookups.Running()
                                                            : m_lookups.Running() + m_lookups.Queued();
    };
    for (int cycle = 0; cycle < 20; ++cycle) {
        SCOPED_TRACE(cycle);
        const std::string address = "127.0.111." + std::to_string(cycle + 1);  // none in the hosts file
        const std::size_t seen = asked();
        CancelToken stop;
        auto run = std::async(std::launch::async, [&] {
            return namescan::Scan(
                {Target::From(address), Target::From(address)}, [](const namescan::Row&) {}, stop);
        });
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (asked() == seen && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_GT(asked(), seen) << "the lookup neither started nor was queued";
        stop.Cancel();
        ASSERT_EQ(run.wait_for(5s), std::future_status::ready);
        EXPECT_EQ(run.get().outcome, Outcome::Cancelled);
    }
    EXPECT_EQ(m_lookups.Running(), m_lookups.MaxThreads()) << "one abandoned lookup running on each thread";
    EXPECT_EQ(m_lookups.Queued(), 0u) << "the stopped runs took back their queued lookups";
    const std::size_t after = LiveThreads();
    std::printf("[ measured ] threads after 20 Go/Stop cycles: %zu before, %zu after (pool of %zu)\n", before,
                after, m_lookups.MaxThreads());
    EXPECT_LE(after, before + m_lookups.MaxThreads());
}

// linkprober-cli stopped by Ctrl+C while its lookup waits on a name server that never answers: the
// report is printed and the program ends at once, not when the resolver gives up 30 s later.
TEST_F(NameScan, CommandLineExitsPromptlyWithALookupPending) {
    if (!lp::LookupPool::kEndsBlockedLookups) {
        GTEST_SKIP() << "this build waits for a blocked lookup at exit instead of ending it";
    }
    test::DnsResponder silent(kSilent, {});
    ASSERT_TRUE(silent.Start());
    const test::ResolverPointedAt slow(kSilent, 30);
    test::TempDir dir;
    const int out = ::open(dir.File("out").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(out, 0);
    const char* binaryDir = std::getenv("LP_BINARY_DIR");
    const test::SpawnResult cli =
        test::Spawn({{std::string(binaryDir != nullptr ? binaryDir : ".") + "/bin/linkprober-cli", "namescan",
                      "--parallel", "1", "127.0.110.3", "127.0.110.9"},
                     {},
                     {},
                     out});
    ::close(out);
    ASSERT_GT(cli.pid, 0) << cli.error;
    // One at a time, so that .3 and .4 (from the hosts file) are done once .5 is asked of the name server.
    ASSERT_TRUE(silent.WaitForQueries(1, 5s));
    const auto interrupted = std::chrono::steady_clock::now();
    test::SignalGroup(cli.pid, SIGINT);
    const int status = test::ReapWithin(cli.pid, 10000);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - interrupted;
    std::printf("[ measured ] linkprober-cli ended %.2f ms after Ctrl+C with a lookup pending\n",
                took.count());
    EXPECT_TRUE(WIFEXITED(status)) << test::DescribeStatus(status);
    EXPECT_LT(took, 10s);
    EXPECT_NE(dir.Read("out").find(" 2 \tfour.lp.test\t127.0.110.4\t\r\n"), std::string::npos)
        << dir.Read("out");
}

TEST_F(NameScan, CommandLinePrintsTheReport) {
    const test::CliRun cli = test::RunCli({"namescan", "127.0.110.4", "one"});
    EXPECT_EQ(cli.exitCode, 0) << cli.err;
    EXPECT_EQ(cli.out,
              "Name Scan\r\nStart Address: 127.0.110.4\r\nEnd Address: one\r\n\r\n"
              " # \t Host Name \t Address\t\r\n"
              " 1 \tone.lp.test\t127.0.110.1\t\r\n"
              " 2 \tUnknown\t127.0.110.2\t\r\n"
              " 3 \tthree.lp.test\t127.0.110.3\t\r\n"
              " 4 \tfour.lp.test\t127.0.110.4\t\r\n\r\n");
    EXPECT_EQ(cli.err, "");
}

// On a terminal the run says how far it is, rewriting one line, and takes the line away at the end; the
// report is the same. Through a pipe (the test above) standard error stays empty.
TEST_F(NameScan, CommandLineShowsProgressOnATerminalUpToTheTotal) {
    const test::CliRun plain = test::RunCli({"namescan", "127.0.110.4", "one"});
    const test::CliRun shown = test::RunCliOnTerminal({"namescan", "127.0.110.4", "one"});
    EXPECT_EQ(shown.exitCode, 0);
    EXPECT_EQ(shown.out, plain.out);
    EXPECT_TRUE(shown.err.starts_with("\r\x1b[K0/4")) << shown.err;
    EXPECT_TRUE(shown.err.ends_with("\r\x1b[K4/4\r\x1b[K")) << shown.err;
}

TEST_F(NameScan, JsonAndCsvHoldTheRowsWithNumbersAsNumbers) {
    const test::CliRun json = test::RunCli({"namescan", "--format", "json", "127.0.110.4", "one"});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(test::JsonQuery(json.out, "(d['tool'], d['inputs'], d['statistics'], d['error'])"),
              "('namescan', {'start': '127.0.110.4', 'end': 'one'}, {'addresses': 4, 'named': 3}, None)");
    EXPECT_EQ(test::JsonQuery(json.out, "[(r['number'], r['address'], r['name']) for r in d['rows']]"),
              "[(1, '127.0.110.1', 'one.lp.test'), (2, '127.0.110.2', 'Unknown'), "
              "(3, '127.0.110.3', 'three.lp.test'), (4, '127.0.110.4', 'four.lp.test')]");
    const test::CliRun csv = test::RunCli({"namescan", "--format", "csv", "127.0.110.1/31"});
    EXPECT_EQ(csv.exitCode, 0) << csv.err;
    EXPECT_EQ(test::CsvQuery(csv.out, "(header, [(r['number'], r['name']) for r in rows])"),
              "(['number', 'address', 'name'], [('1', 'Unknown'), ('2', 'one.lp.test')])");
    const test::CliRun live =
        test::RunCli({"namescan", "--format", "json", "--live", "127.0.110.3", "127.0.110.4"});
    EXPECT_EQ(
        test::JsonLinesQuery(live.out, "([l['name'] for l in ls[:-1]], ls[-1]['statistics']['addresses'])"),
        "(['three.lp.test', 'four.lp.test'], 2)");
}

TEST_F(NameScan, CommandLineTakesACidrBlockAsItsTwoEnds) {
    const test::CliRun cli = test::RunCli({"namescan", "127.0.110.1/30"});
    EXPECT_EQ(cli.exitCode, 0) << cli.err;
    EXPECT_EQ(cli.out,
              "Name Scan\r\nStart Address: 127.0.110.0\r\nEnd Address: 127.0.110.3\r\n\r\n"
              " # \t Host Name \t Address\t\r\n"
              " 1 \tUnknown\t127.0.110.0\t\r\n"
              " 2 \tone.lp.test\t127.0.110.1\t\r\n"
              " 3 \tUnknown\t127.0.110.2\t\r\n"
              " 4 \tthree.lp.test\t127.0.110.3\t\r\n\r\n");
}

// Refused before anything is sent, so no server is needed for the others either.
TEST_F(NameScan, EverySweepRefusesARangeAboveTheLimitOrABadBlock) {
    const char* tooLarge = "Range too large: at most 65536 addresses\n";
    const struct {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {{"namescan", "127.0.0.0", "127.1.0.0"}, tooLarge},
        {{"namescan", "127.0.0.0/15"}, tooLarge},
        {{"pingscan", "0.0.0.0", "255.255.255.255"}, tooLarge},
        {{"pingscan", "127.255.255.255", "127.0.0.0"}, tooLarge},
        {{"portscan", "--ports", "7", "127.0.0.0/8"}, tooLarge},
        {{"servicescan", "127.0.0.0", "127.2.0.0"}, tooLarge},
        {{"pingscan", "127.0.0.0/33"}, "Internet Address is Invalid.\n"},
        {{"portscan", "127.0.0.1/"}, "Internet Address is Invalid.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        const test::CliRun cli = test::RunCli(c.args);
        EXPECT_EQ(cli.exitCode, 2);
        EXPECT_EQ(cli.err, c.err);
        EXPECT_EQ(cli.out, "");
    }
}

TEST_F(NameScan, CommandLineRefusesBadInputAndReportsAnUnresolvableEnd) {
    const struct {
        std::vector<std::string> args;
        int exitCode;
        const char* err;
    } cases[] = {
        {{"namescan", "  ", "127.0.110.1"}, 2, "Internet Address is Invalid.\n"},
        {{"namescan", "127.0.110.1", "\t"}, 2, "Internet Address is Invalid.\n"},
        {{"namescan", "127.0.110.1", "someone@"}, 2, "Internet Address required.\n"},
        {{"namescan", "127.0.110.1"}, 2, "Give a start and an end address\n"},
        {{"namescan", "127.0.110.1", "nowhere.lp.test"}, 1, "Unable to resolve Host Name or Address.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const test::CliRun cli = test::RunCli(c.args);
        EXPECT_EQ(cli.exitCode, c.exitCode);
        EXPECT_EQ(cli.err, c.err);
        EXPECT_EQ(cli.out, "");
    }
}

}  // namespace
}  // namespace lp
