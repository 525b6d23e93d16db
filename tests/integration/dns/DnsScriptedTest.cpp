#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <set>

#include "core/CancelToken.h"
#include "dns/DnsFormat.h"
#include "dns/DnsRecordData.h"
#include "dns/DnsResolver.h"
#include "dns/DnsTypes.h"
#include "support/DnsResponder.h"
#include "support/DnsWireBuilder.h"
#include "support/Environment.h"
#include "support/StopTiming.h"
#include "support/TempDir.h"

namespace lp {
namespace {

using namespace std::chrono_literals;
using test::DnsBytes;
using test::DnsMessageBuilder;
using test::DnsResponder;
using test::DnsResponderStep;
using test::DnsWriter;

// The query the resolver must send for "lp.test" MX, byte for byte but for its random ID, here 1.
DnsBytes MxQuery() {
    return DnsMessageBuilder().Id(1).Flags(0x01, 0x00).Question("lp.test", kDnsMx).Build();
}

unsigned IdOf(const DnsBytes& message) {
    return message.size() >= 2 ? static_cast<unsigned>(message[0] << 8 | message[1]) : 0x10000;
}

// The queries as sent, each with its ID replaced by 1.
std::vector<DnsBytes> WithIdOne(std::vector<DnsBytes> queries) {
    for (DnsBytes& query : queries) {
        if (query.size() >= 2) {
            query[0] = 0;
            query[1] = 1;
        }
    }
    return queries;
}

DnsBytes MxReply(const char* exchange, unsigned id = 1, unsigned flags1 = 0x81) {
    return DnsMessageBuilder()
        .Id(id)
        .Flags(flags1, 0x80)
        .Question("lp.test", kDnsMx)
        .Record(kDnsAnswer, DnsWriter().Pointer(12).Bytes(), kDnsMx, 300,
                DnsWriter().U16(10).NameThenPointer(exchange, 12).Bytes())
        .Build();
}

std::string FirstExchange(const CDnsResolver& resolver) {
    const auto record = resolver.GetRecord(kDnsAnswer, 0);
    if (resolver.Reply() == nullptr || !record) {
        return "(no reply)";
    }
    const auto mx = ReadMx(*resolver.Reply(), *record);
    return mx ? mx->exchange : "(unreadable)";
}

// The resolver against a scripted UDP server for what nsd will not stage. Port 53 needs root.
class ScriptedDnsTest : public testing::Test {
protected:
    void SetUp() override {
        LP_SKIP_UNLESS_ROOT();
        ASSERT_TRUE(m_dir.Ok());
        ASSERT_TRUE(m_dir.Write("resolv.conf", ""));
        m_resolver = std::make_unique<CDnsResolver>(
            DnsPaths{m_dir.File("resolv.conf"), m_dir.File("resolved.conf"), m_dir.File("hosts")});
    }

    // Starts the responder and points the resolver at it.
    void Serve(std::vector<DnsResponderStep> steps) {
        m_server = std::make_unique<DnsResponder>(kAddress, std::move(steps));
        ASSERT_TRUE(m_server->Start());
        ASSERT_TRUE(m_resolver->SetServer(kAddress, m_cancel));
    }

    // Short waits, so that silence costs milliseconds rather than the real 10 s per attempt.
    static DnsQueryLimits Quick() {
        DnsQueryLimits limits;
        limits.attemptWait = 50ms;
        return limits;
    }

    static constexpr const char* kAddress = "127.0.53.2";
    test::TempDir m_dir;
    std::unique_ptr<CDnsResolver> m_resolver;
    std::unique_ptr<DnsResponder> m_server;
    CancelToken m_cancel;
};

TEST_F(ScriptedDnsTest, SendsTheQueryExactly) {
    Serve({{{MxReply("mail")}}});
    ASSERT_TRUE(m_resolver->Query("lp.test.", kDnsMx, m_cancel));
    EXPECT_EQ(WithIdOne(m_server->Queries()), std::vector<DnsBytes>{MxQuery()});
    EXPECT_EQ(FirstExchange(*m_resolver), "mail.lp.test");
}

// RFC 5452 9.2: an off-path sender has to guess the ID, so every query draws a new one.
TEST_F(ScriptedDnsTest, EveryQueryCarriesAFreshId) {
    Serve({{{MxReply("mail")}}});
    constexpr int kQueries = 10;
    for (int i = 0; i < kQueries; ++i) {
        ASSERT_TRUE(m_resolver->Query("lp.test", kDnsMx, m_cancel));
        EXPECT_EQ(m_resolver->Reply()->Id(), IdOf(m_server->Queries().back()));
    }
    std::set<unsigned> ids;
    for (const DnsBytes& query : m_server->Queries()) {
        ids.insert(IdOf(query));
    }
    // Ten draws of 16 bits: two equal pairs among them happen about once in a million runs.
    EXPECT_GE(ids.size(), kQueries - 1u);
}

TEST_F(ScriptedDnsTest, ReadsAFullAnyAnswer) {
    DnsMessageBuilder reply;
    reply.Flags(0x85, 0x80).Question("lp.test", kDnsAll);
    const DnsBytes owner = DnsWriter().Pointer(12).Bytes();
    const DnsBytes name = DnsWriter().NameThenPointer("mail", 12).Bytes();
    const std::pair<std::uint16_t, DnsBytes> records[] = {
        {kDnsA, DnsWriter().Address("192.0.2.1").Bytes()},
        {kDnsNs, name},
        {kDnsMd, name},
        {kDnsMf, name},
        {kDnsCname, name},
        {kDnsSoa, DnsWriter().Raw(name).Raw(name).U32(1).U32(2).U32(3).U32(4).U32(5).Bytes()},
        {kDnsMb, name},
        {kDnsMg, name},
        {kDnsMr, name},
        {kDnsNull, DnsWriter().Chars("raw").Bytes()},
        {kDnsWks, DnsWriter().Address("192.0.2.1").U8(6).U8(0x40).Bytes()},
        {kDnsPtr, name},
        {kDnsHinfo, DnsWriter().CharString("cpu").CharString("os").Bytes()},
        {kDnsMinfo, DnsWriter().Raw(name).Raw(name).Bytes()},
        {kDnsMx, DnsWriter().U16(5).Raw(name).Bytes()},
        {kDnsTxt, DnsWriter().CharString(std::string(160, 't')).Bytes()},
    };
    for (const auto& [type, rdata] : records) {
        reply.Record(kDnsAnswer, owner, type, 60, rdata);
    }
    const DnsBytes bytes = reply.Build();
    ASSERT_LE(bytes.size(), 512u);
    ASSERT_GT(bytes.size(), 400u);
    Serve({{{bytes}}});
    ASSERT_TRUE(m_resolver->Query("lp.test", kDnsAll, m_cancel));
    ASSERT_EQ(m_resolver->Reply()->Count(kDnsAnswer), 16u);
    for (unsigned i = 0; i < 16; ++i) {
        const auto record = m_resolver->GetRecord(kDnsAnswer, i);
        ASSERT_TRUE(record.has_value()) << i;
        EXPECT_EQ(record->type, i + 1);
    }
    const std::string text = FormatReply(*m_resolver, true);
    EXPECT_NE(text.find("Preference: 5  Exchange Host: mail.lp.test\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string(160, 't') + "\r\n\r\nAuthority Records Section:\r\n( empty )\r\n"),
              std::string::npos);
}

TEST_F(ScriptedDnsTest, TruncatedReplyIsAskedAgain) {
    Serve({{{MxReply("cut", 1, 0x83)}}, {{MxReply("whole")}}});
    ASSERT_TRUE(m_resolver->Query("lp.test", kDnsMx, m_cancel));
    EXPECT_EQ(FirstExchange(*m_resolver), "whole.lp.test");
    const std::vector<DnsBytes> queries = m_server->Queries();
    EXPECT_EQ(WithIdOne(queries), (std::vector<DnsBytes>{MxQuery(), MxQuery()}));
    ASSERT_EQ(queries.size(), 2u);
    EXPECT_EQ(queries[0], queries[1]);  // the same question again, ID and all
}

TEST_F(ScriptedDnsTest, OnlyTruncatedRepliesEndTheQuery) {
    Serve({{{MxReply("cut", 1, 0x83)}}});
    EXPECT_FALSE(m_resolver->Query("lp.test", kDnsMx, m_cancel));
    EXPECT_EQ(m_resolver->LastStatus(), DnsQueryStatus::Truncated);
    EXPECT_EQ(m_resolver->Reply(), nullptr);
    EXPECT_EQ(FormatReply(*m_resolver, true), "Unable to lookup domain");
    EXPECT_EQ(m_server->Queries().size(), 3u);
}

struct StrayCase {
    const char* what;
    DnsBytes datagram;
};

// Datagrams that are not the reply are passed over and the wait goes on for the real one.
TEST_F(ScriptedDnsTest, DatagramsThatAreNotTheReplyAreIgnored) {
    const StrayCase cases[] = {
        {"another ID", MxReply("wrong", 2)},
        {"a query, not a response", MxReply("query", 1, 0x01)},
        {"shorter than a header", {0x00, 0x01, 0x81, 0x80, 0x00}},
        {"empty", {}},
    };
    for (const auto& [what, datagram] : cases) {
        SCOPED_TRACE(what);
        Serve({{{datagram, MxReply("right")}}});
        ASSERT_TRUE(m_resolver->Query("lp.test", kDnsMx, m_cancel));
        EXPECT_EQ(FirstExchange(*m_resolver), "right.lp.test");
        EXPECT_EQ(m_server->Queries().size(), 1u);
        m_server->Stop();
    }
}

// A flood of wrong replies ends the attempt once the stray limit is reached, long before its wait would:
// without the limit the query would run into its own deadline instead.
TEST_F(ScriptedDnsTest, FloodOfStraysEndsTheAttemptEarly) {
    Serve({{std::vector<DnsBytes>(20, MxReply("wrong", 2))}});
    DnsQueryLimits limits;
    limits.attemptWait = 30s;
    limits.queryWait = 10s;
    limits.attempts = 2;
    limits.straysPerAttempt = 10;
    m_resolver->SetLimits(limits);
    EXPECT_FALSE(m_resolver->Query("lp.test", kDnsMx, m_cancel));
    EXPECT_EQ(m_resolver->LastStatus(), DnsQueryStatus::NoReply);
    // The second attempt can end on the first flood's leftovers before the server has logged its query.
    EXPECT_TRUE(m_server->WaitForQueries(2, 5s));
    EXPECT_EQ(m_server->Queries().size(), 2u);
}

TEST_F(ScriptedDnsTest, WrongIdOnlyIsNoReply) {
    Serve({{{MxReply("wrong", 0x1234)}}});
    m_resolver->SetLimits(Quick());
    EXPECT_FALSE(m_resolver->Query("lp.test", kDnsMx, m_cancel));
    EXPECT_EQ(m_resolver->LastStatus(), DnsQueryStatus::NoReply);
    EXPECT_EQ(m_server->Queries().size(), 5u);
}

TEST_F(ScriptedDnsTest, SilentServerIsAskedFiveTimes) {
    Serve({});
    m_resolver->SetLimits(Quick());
    EXPECT_FALSE(m_resolver->Query("lp.test", kDnsMx, m_cancel));
    EXPECT_EQ(m_resolver->LastStatus(), DnsQueryStatus::NoReply);
    EXPECT_EQ(WithIdOne(m_server->Queries()), std::vector<DnsBytes>(5, MxQuery()));
}

TEST_F(ScriptedDnsTest, TimeOutBudgetEndsTheQuery) {
    Serve({});
    DnsQueryLimits limits;
    limits.attemptWait = 100ms;
    limits.queryWait = 120ms;  // one whole attempt and a little of the next
    m_resolver->SetLimits(limits);
    EXPECT_FALSE(m_resolver->Query("lp.test", kDnsMx, m_cancel));
    EXPECT_EQ(m_resolver->LastStatus(), DnsQueryStatus::BudgetSpent);
    EXPECT_EQ(m_server->Queries().size(), 2u);
}

TEST_F(ScriptedDnsTest, StopEndsTheWaitAtOnce) {
    Serve({});  // default limits: this query would wait 50 s
    auto query =
        std::async(std::launch::async, [&] { return m_resolver->Query("lp.test", kDnsMx, m_cancel); });
    ASSERT_TRUE(m_server->WaitForQueries(1, 5s));
    const auto stopped = std::chrono::steady_clock::now();
    m_cancel.Cancel();
    ASSERT_EQ(query.wait_for(5s), std::future_status::ready);
    const auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stopped);
    EXPECT_FALSE(query.get());
    EXPECT_EQ(m_resolver->LastStatus(), DnsQueryStatus::Cancelled);
    std::printf("Stop to end of query: %.2f ms\n", took.count());
    EXPECT_LT(took, lp::test::kStopLatencyBound);
}

TEST_F(ScriptedDnsTest, OversizeDatagramFailsTheQuery) {
    DnsBytes big = MxReply("mail");
    big.resize(600, 0);
    Serve({{{big}}});
    EXPECT_FALSE(m_resolver->Query("lp.test", kDnsMx, m_cancel));
    EXPECT_EQ(m_resolver->LastStatus(), DnsQueryStatus::Oversize);
}

TEST_F(ScriptedDnsTest, ReplyOfExactly512OctetsIsAccepted) {
    DnsBytes full = MxReply("mail");
    full.resize(512, 0);  // trailing octets after the records
    Serve({{{full}}});
    ASSERT_TRUE(m_resolver->Query("lp.test", kDnsMx, m_cancel));
    EXPECT_EQ(m_resolver->Reply()->Bytes().size(), 512u);
}

TEST_F(ScriptedDnsTest, HostEntryFromCnameAndAddresses) {
    ASSERT_TRUE(m_dir.Write("resolv.conf", std::string("nameserver ") + kAddress + "\n"));
    CDnsResolver resolver(
        DnsPaths{m_dir.File("resolv.conf"), m_dir.File("resolved.conf"), m_dir.File("hosts")});
    const DnsBytes reply = DnsMessageBuilder()
                               .Question("www.lp.test", kDnsA)
                               .Record(kDnsAnswer, DnsWriter().Pointer(12).Bytes(), kDnsCname, 60,
                                       DnsWriter().NameThenPointer("web", 16).Bytes())
                               .Record(kDnsAnswer, DnsWriter().NameThenPointer("web", 16).Bytes(), kDnsA, 60,
                                       DnsWriter().Address("192.0.2.80").Bytes())
                               .Record(kDnsAnswer, DnsWriter().NameThenPointer("web", 16).Bytes(), kDnsA, 60,
                                       DnsWriter().Address("192.0.2.81").Bytes())
                               .Record(kDnsAnswer, DnsWriter().NameThenPointer("web", 16).Bytes(), kDnsA, 60,
                                       DnsWriter().U16(1).Bytes())
                               .Build();
    m_server = std::make_unique<DnsResponder>(kAddress, std::vector<DnsResponderStep>{{{reply}}});
    ASSERT_TRUE(m_server->Start());
    const auto entry = resolver.GetHostByName("www.lp.test", m_cancel);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->officialName, "web.lp.test");
    EXPECT_EQ(entry->aliases, std::vector<std::string>{"www.lp.test"});
    EXPECT_EQ(entry->addresses, (std::vector<Ipv4>{0xC0000250, 0xC0000251}));
}

}  // namespace
}  // namespace lp
