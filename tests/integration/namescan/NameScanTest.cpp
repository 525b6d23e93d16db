// The Name Scan engine and linkprober-cli over ranges whose names come from a hosts file and from nsd's
// reverse zone, through the system resolver inside the test's own network and mount namespace.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <mutex>
#include <thread>

#include "SandboxedNsd.h"
#include "core/CancelToken.h"
#include "support/CliRunner.h"
#include "support/DnsResponder.h"
#include "support/Environment.h"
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
    "127.0.110.4 four.lp.test\n";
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
    std::vector<std::string> Scan(const std::string& start, const std::string& end, Outcome expected) {
        std::vector<std::string> rows;
        const namescan::Result result = namescan::Scan(
            {start, end},
            [&rows](const namescan::Row& row) {
                rows.push_back(std::to_string(row.number) + " " + row.name + " " + ToDotted(row.address));
            },
            m_cancel);
        EXPECT_EQ(result.outcome, expected);
        return rows;
    }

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
        // ends at the last address instead of wrapping to 0.0.0.0
        {"255.255.255.254", "255.255.255.255", {"1 Unknown 255.255.255.254", "2 Unknown 255.255.255.255"}},
    };
    for (const auto& [start, end, rows] : cases) {
        SCOPED_TRACE(std::string(start) + " - " + end);
        EXPECT_EQ(Scan(start, end, Outcome::Finished), rows);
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
            {"127.0.110.1", "127.0.110.2"},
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

TEST_F(NameScan, StopDuringALookupEndsTheRunAtOnceKeepingTheRowsSoFar) {
    test::DnsResponder silent(kSilent, {});
    ASSERT_TRUE(silent.Start());
    const test::ResolverPointedAt slow(kSilent, 5);
    auto run = std::async(std::launch::async,
                          [&] { return Scan("127.0.110.3", "127.0.110.9", Outcome::Cancelled); });
    ASSERT_TRUE(silent.WaitForQueries(1, 5s));  // .3 and .4 come from the hosts file, .5 waits
    const auto stopped = std::chrono::steady_clock::now();
    m_cancel.Cancel();
    ASSERT_EQ(run.wait_for(5s), std::future_status::ready);
    const auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stopped);
    EXPECT_EQ(run.get(),
              (std::vector<std::string>{"1 three.lp.test 127.0.110.3", "2 four.lp.test 127.0.110.4"}));
    std::printf("[ measured ] Name Scan engine: Stop during a reverse lookup took %.2f ms\n", took.count());
    EXPECT_LT(took.count(), 500.0);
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
