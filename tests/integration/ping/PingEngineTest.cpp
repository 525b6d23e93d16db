// The Ping engine in the client namespace of the ICMP test network: the far host, a silent address, a
// host that answers late, the router's unreachable answers, with both socket kinds.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <thread>

#include "DelayedEchoResponder.h"
#include "PingNetwork.h"
#include "core/Ipv4.h"
#include "core/MessageFormat.h"
#include "support/Environment.h"
#include "support/ResolverFiles.h"
#include "support/StopTiming.h"
#include "tools/ping/engine/PingEngine.h"

namespace lp::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using ping::Outcome;
using ping::PingRow;

void Report(const std::string& what, const std::string& figure) {
    std::cout << "[ measured ] " << what << ": " << figure << "\n";
    testing::Test::RecordProperty(what, figure);
}

struct RunRecord {
    ping::RunEnd end;
    std::vector<PingRow> rows;
    EchoStatisticsTexts texts = EchoStatistics::ClearedTexts();
    bool anyLost = false;
};

ping::Options Options(const std::string& host, std::uint32_t count, std::uint32_t timeoutMs,
                      std::uint32_t delayMs = 1) {
    ping::Options options;
    options.target = Target::From(host);
    options.endless = false;
    options.numPings = count;
    options.timeoutMs = timeoutMs;
    options.delayMs = delayMs;
    return options;
}

class PingEngineTest : public testing::TestWithParam<IcmpSocketKind> {
protected:
    void SetUp() override {
        LP_SKIP_UNLESS_ROOT();
        m_net = Network();
        ASSERT_NE(m_net, nullptr);
        ASSERT_TRUE(UseSocketKind(*m_net, GetParam()));
        m_resolver = std::make_unique<ResolverFiles>(kPingHosts);
        ASSERT_TRUE(m_resolver->Ready());
    }
    void TearDown() override {
        m_resolver.reset();
        if (m_net != nullptr) {
            EXPECT_TRUE(UseSocketKind(*m_net, IcmpSocketKind::Datagram));
        }
    }

    // The run on this thread, inside the client namespace; afterRow sees each row as it comes.
    RunRecord Run(const ping::Options& options, const std::function<void(const PingRow&)>& afterRow = {}) {
        RunRecord record;
        const NetNamespaceScope scope(m_net->client);
        EXPECT_TRUE(scope.Entered());
        record.end = ping::Run(options, m_cancel, [&](const PingRow& row, const EchoStatistics& stats) {
            record.rows.push_back(row);
            record.texts = stats.Texts();
            record.anyLost = stats.AnyLost();
            if (afterRow) {
                afterRow(row);
            }
        });
        return record;
    }

    IcmpNetwork* m_net = nullptr;
    std::unique_ptr<ResolverFiles> m_resolver;
    CancelToken m_cancel;
};

TEST_P(PingEngineTest, FarHostAnswersEveryRequestWithAnyPacketSize) {
    for (const std::uint16_t size : {1, 32, 4096}) {
        SCOPED_TRACE("packet size " + std::to_string(size));
        ping::Options options = Options(IcmpNetwork::kFar, 3, 2000);
        options.packetSize = size;
        const RunRecord run = Run(options);
        EXPECT_EQ(run.end.outcome, Outcome::Finished);
        ASSERT_EQ(run.rows.size(), 3U);
        std::uint64_t sum = 0;
        for (std::size_t i = 0; i < run.rows.size(); ++i) {
            EXPECT_EQ(run.rows[i].number, i + 1);
            EXPECT_TRUE(run.rows[i].replied);
            EXPECT_EQ(run.rows[i].address, IpOf(IcmpNetwork::kFar));
            EXPECT_EQ(run.rows[i].hostName, "") << "Name Lookup is off";
            sum += run.rows[i].timeMs;
        }
        EXPECT_EQ(run.texts.lost, "0");
        EXPECT_EQ(run.texts.loss, " 0 %");
        EXPECT_FALSE(run.anyLost);
        EXPECT_EQ(run.texts.avg, Printf("%3llu ms", static_cast<unsigned long long>(sum / 3)));
    }
}

// A lost request, then a reply: the average is over the replies alone, and Min shows a measurement only
// once there is one.
TEST_P(PingEngineTest, AverageIsOverTheRepliesAndMinWaitsForAMeasurement) {
    std::unique_ptr<DelayedEchoResponder> responder;
    const RunRecord run = Run(Options(IcmpNetwork::kSlow, 2, 1000, 100), [&](const PingRow& row) {
        if (row.number == 1) {
            // The slow host's kernel is silent: the first request is lost, the second answered 60 ms late.
            responder = std::make_unique<DelayedEchoResponder>(m_net->slow, 60ms);
        }
    });
    ASSERT_TRUE(responder && responder->Started());
    ASSERT_EQ(run.rows.size(), 2U);
    EXPECT_FALSE(run.rows[0].replied);
    ASSERT_TRUE(run.rows[1].replied);
    const std::uint32_t t = run.rows[1].timeMs;
    EXPECT_GE(t, 55U) << "the responder waits 60 ms (its sleep may end up to a millisecond early)";
    const std::string shown = Printf("%3u ms", t);
    EXPECT_EQ(run.texts.min, shown);
    EXPECT_EQ(run.texts.max, shown);
    EXPECT_EQ(run.texts.avg, shown) << "one reply: its own time, not half of it";
    EXPECT_EQ(run.texts.lost, "1");
    EXPECT_EQ(run.texts.loss, "50 %");
    EXPECT_TRUE(run.anyLost);
}

TEST_P(PingEngineTest, EveryRequestLost) {
    const RunRecord run = Run(Options(IcmpNetwork::kSilent, 3, 150));
    EXPECT_EQ(run.end.outcome, Outcome::Finished);
    ASSERT_EQ(run.rows.size(), 3U);
    for (const PingRow& row : run.rows) {
        EXPECT_FALSE(row.replied);
        EXPECT_EQ(ping::CellsOf(row)[1], "No Reply");
    }
    EXPECT_EQ(run.texts.min, "0 ms") << "the cleared text, never the internal start value";
    EXPECT_EQ(run.texts.max, "  0 ms");
    EXPECT_EQ(run.texts.avg, "  0 ms");
    EXPECT_EQ(run.texts.lost, "3");
    EXPECT_EQ(run.texts.loss, "100 %");
}

// Name Lookup looks the first responder up once; a router's unreachable answer is a reply from the router.
TEST_P(PingEngineTest, RespondersAndTheirNames) {
    const struct {
        const char* target;
        const char* from;
        const char* name;
    } cases[] = {
        {kFarName, IcmpNetwork::kFar, kFarName},
        {IcmpNetwork::kUnroutable, IcmpNetwork::kRouter, "Unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        ping::Options options = Options(c.target, 2, 2000);
        options.nameLookup = true;
        const RunRecord run = Run(options);
        EXPECT_EQ(run.end.outcome, Outcome::Finished);
        ASSERT_EQ(run.rows.size(), 2U);
        for (const PingRow& row : run.rows) {
            EXPECT_TRUE(row.replied);
            EXPECT_EQ(row.address.ToString(), c.from);
            EXPECT_EQ(row.hostName, c.name);
        }
    }
}

// IPv6 follows IPv4's rules: a reply row per answer (a router's unreachable answer included), No Reply
// and the loss for silence, and no request to an address of the family ruled out.
TEST_P(PingEngineTest, Ipv6RowsAndStatistics) {
    const struct {
        const char* target;
        const char* from;  // nullptr: no reply
        const char* loss;
    } cases[] = {
        {IcmpNetwork::kFar6, IcmpNetwork::kFar6, " 0 %"},
        {IcmpNetwork::kUnroutable6, IcmpNetwork::kRouter6, " 0 %"},
        {IcmpNetwork::kSilent6, nullptr, "100 %"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const RunRecord run = Run(Options(c.target, 2, 300));
        EXPECT_EQ(run.end.outcome, Outcome::Finished);
        ASSERT_EQ(run.rows.size(), 2U);
        for (const PingRow& row : run.rows) {
            EXPECT_EQ(row.replied, c.from != nullptr);
            EXPECT_EQ(ping::CellsOf(row)[1], c.from != nullptr ? c.from : "No Reply");
        }
        EXPECT_EQ(run.texts.loss, c.loss);
    }
    ping::Options v4Only = Options(IcmpNetwork::kFar6, 1, 300);
    v4Only.family = FamilyPreference::V4Only;
    const std::uint64_t sent = EchoRequestsSent(m_net->client);
    EXPECT_EQ(Run(v4Only).end.outcome, Outcome::Unresolved);
    EXPECT_EQ(EchoRequestsSent(m_net->client), sent);
}

// A name pings over IPv4 while it has an IPv4 address, over IPv6 when it has none or IPv6 is preferred.
TEST_P(PingEngineTest, NamesByFamilyPreference) {
    const struct {
        const char* name;
        FamilyPreference family;
        const char* from;  // nullptr: not resolved
    } cases[] = {
        {kFar6Name, FamilyPreference::Any, IcmpNetwork::kFar6},
        {kDualName, FamilyPreference::Any, IcmpNetwork::kFar},
        {kDualName, FamilyPreference::PreferV6, IcmpNetwork::kFar6},
        {kFar6Name, FamilyPreference::PreferV6, IcmpNetwork::kFar6},
        {kFarName, FamilyPreference::PreferV6, IcmpNetwork::kFar},
        {kDualName, FamilyPreference::V6Only, IcmpNetwork::kFar6},
        {kFar6Name, FamilyPreference::V4Only, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(static_cast<int>(c.family)));
        ping::Options options = Options(c.name, 1, 1000);
        options.family = c.family;
        options.nameLookup = true;
        const RunRecord run = Run(options);
        if (c.from == nullptr) {
            EXPECT_EQ(run.end.outcome, Outcome::Unresolved);
            continue;
        }
        ASSERT_EQ(run.rows.size(), 1U);
        EXPECT_EQ(run.rows[0].address.ToString(), c.from);
        // The reverse lookup of either family finds the hosts file's first name of the address.
        EXPECT_EQ(run.rows[0].hostName, c.from == std::string(IcmpNetwork::kFar) ? kFarName : kFar6Name);
    }
}

TEST_P(PingEngineTest, UnresolvableNameSendsNothing) {
    const RunRecord run = Run(Options(kNowhereName, 3, 100));
    EXPECT_EQ(run.end.outcome, Outcome::Unresolved);
    EXPECT_TRUE(run.rows.empty());
    EXPECT_EQ(ping::FailureText(run.end, kNowhereName),
              "Unable to resolve Internet Address: nowhere.lp.test");
}

// Stop during a long time-out leaves no row for the pending request; Stop during the delay keeps the row.
TEST_P(PingEngineTest, StopEndsTheRunAtOnce) {
    const struct {
        const char* what;
        ping::Options options;
        std::size_t rows;
    } cases[] = {
        {"waiting for an answer", Options(IcmpNetwork::kSilent, 5, 10000), 0},
        {"waiting out the delay", Options(IcmpNetwork::kFar, 5, 2000, 10000), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first request has left and, with a row expected, its answer has come: the run waits.
        const std::uint64_t sent = EchoRequestsSent(m_net->client);
        std::atomic<std::size_t> rows{0};
        const auto stopped = CancelWhenReady<ping::RunEnd>(
            [&](const CancelToken& stop) {
                const NetNamespaceScope scope(m_net->client);
                return ping::Run(c.options, stop, [&](const PingRow&, const EchoStatistics&) { ++rows; });
            },
            [&] { return EchoRequestsSent(m_net->client) > sent && rows == c.rows; });
        ASSERT_TRUE(stopped.cancelled);
        Report(
            std::string("stop_") + KindName(GetParam()) + "_" + (c.rows == 0 ? "timeout" : "delay") + "_us",
            std::to_string(stopped.latency.count()));
        EXPECT_EQ(stopped.status.outcome, Outcome::Stopped);
        EXPECT_EQ(rows, c.rows);
        EXPECT_LT(stopped.latency, kStopLatencyBound);
    }
}

TEST_P(PingEngineTest, OneRunPerProcess) {
    CancelToken stop;
    std::atomic<bool> firstEnded{false};
    ping::RunEnd first;
    const std::uint64_t sent = EchoRequestsSent(m_net->client);
    std::thread other([&] {
        const NetNamespaceScope scope(m_net->client);
        first = ping::Run(Options(IcmpNetwork::kSilent, 100, 10000), stop,
                          [](const PingRow&, const EchoStatistics&) {});
        firstEnded = true;
    });
    // Its first request has left: the first run holds the process's Ping run and waits for the answer.
    ASSERT_TRUE(PollUntil([&] { return EchoRequestsSent(m_net->client) > sent || firstEnded; }));
    ASSERT_FALSE(firstEnded) << "the first run ended early";
    const auto before = Clock::now();
    const RunRecord second = Run(Options(IcmpNetwork::kFar, 1, 1000));
    EXPECT_EQ(second.end.outcome, Outcome::AlreadyRunning);
    EXPECT_TRUE(second.rows.empty());
    EXPECT_LT(Clock::now() - before, 100ms);
    stop.Cancel();
    other.join();
    EXPECT_EQ(first.outcome, Outcome::Stopped);
    EXPECT_EQ(Run(Options(IcmpNetwork::kFar, 1, 1000)).end.outcome, Outcome::Finished) << "free again";
}

TEST_P(PingEngineTest, AnotherPingProcessDoesNotMixIn) {
    LP_SKIP_UNLESS_INSTALLED("/usr/bin/ping");
    CommandResult peer;
    std::thread iputils([&] {
        peer = m_net->client.RunIn({"ping", "-n", "-c", "150", "-i", "0.01", "-W", "1", IcmpNetwork::kFar});
    });
    std::this_thread::sleep_for(100ms);
    const RunRecord silent = Run(Options(IcmpNetwork::kSilent, 4, 100));
    const RunRecord far = Run(Options(IcmpNetwork::kFar, 20, 1000, 5));
    iputils.join();
    for (const PingRow& row : silent.rows) {
        EXPECT_FALSE(row.replied) << "answer " << row.number << " to the silent address came from "
                                  << row.address.ToString();
    }
    ASSERT_EQ(far.rows.size(), 20U);
    for (const PingRow& row : far.rows) {
        EXPECT_TRUE(row.replied);
        EXPECT_EQ(row.address.ToString(), IcmpNetwork::kFar);
    }
    EXPECT_TRUE(peer.Succeeded()) << peer.output;
    EXPECT_NE(peer.output.find("150 packets transmitted, 150 received, 0% packet loss"), std::string::npos)
        << peer.output;
    EXPECT_EQ(peer.output.find("DUP!"), std::string::npos) << peer.output;
}

INSTANTIATE_TEST_SUITE_P(Sockets, PingEngineTest,
                         testing::Values(IcmpSocketKind::Datagram, IcmpSocketKind::Raw),
                         [](const auto& p) { return KindName(p.param); });

}  // namespace
}  // namespace lp::test
