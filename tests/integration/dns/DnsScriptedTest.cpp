#include <gmock/gmock.h>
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
#include "support/DnsTcpResponder.h"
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
using test::DnsTcpResponder;
using test::DnsTcpStep;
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

DnsBytes MxReply(const char* exchange, unsigned id = 1, unsigned flags1 = 0x81,
                 const char* question = "lp.test") {
    return DnsMessageBuilder()
        .Id(id)
        .Flags(flags1, 0x80)
        .Question(question, kDnsMx)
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

// RFC 7766 5: after a truncated reply the same question goes to the same server over TCP, with a length
// prefix, and the TCP reply is the answer: its flags are the ones the header shows.
TEST_F(ScriptedDnsTest, TruncatedReplyIsAskedAgainOverTcp) {
    DnsTcpResponder tcp(kAddress, {DnsTcpStep::ReadQuery(), DnsTcpStep::Reply(MxReply("whole", 1, 0x85))});
    ASSERT_TRUE(tcp.Start());
    Serve({{{MxReply("cut", 1, 0x83)}}, {{MxReply("udp")}}});
    ASSERT_TRUE(m_resolver->Query("lp.test", kDnsMx, m_cancel));
    EXPECT_EQ(FirstExchange(*m_resolver), "whole.lp.test");
    EXPECT_TRUE(m_resolver->LastExchange().truncated);
    EXPECT_EQ(m_server->Queries().size(), 1u);
    ASSERT_EQ(tcp.Queries().size(), 1u);
    EXPECT_EQ(tcp.Queries()[0], m_server->Queries()[0]);  // the same question, ID and all
    const std::string header = FormatReply(*m_resolver, true);
    EXPECT_NE(header.find("Authoritative Answer=Yes, Truncation=No,"), std::string::npos) << header;
}

struct TcpFailure {
    const char* what;
    std::vector<DnsTcpStep> script;  // empty: no listener at all
    std::vector<DnsQueryStatus> status;
};

// When the TCP question fails, the whole query fails as a silent server's would: no reply is kept.
TEST_F(ScriptedDnsTest, FailedTcpRetryFailsTheQuery) {
    const DnsBytes whole = MxReply("whole");
    const DnsBytes prefixTooLarge =
        DnsWriter().U16(static_cast<unsigned>(whole.size() + 10)).Raw(whole).Bytes();
    const TcpFailure cases[] = {
        {"silent", {DnsTcpStep::ReadQuery(), DnsTcpStep::Silent()}, {DnsQueryStatus::NoReply}},
        {"closes at once", {DnsTcpStep::Close()}, {DnsQueryStatus::Closed, DnsQueryStatus::SocketError}},
        {"length prefix larger than what follows",
         {DnsTcpStep::ReadQuery(), DnsTcpStep::Raw(prefixTooLarge), DnsTcpStep::Close()},
         {DnsQueryStatus::Closed}},
        {"nobody listening", {}, {DnsQueryStatus::SocketError}},
    };
    for (const auto& [what, script, status] : cases) {
        SCOPED_TRACE(what);
        DnsTcpResponder tcp(kAddress, script);
        if (!script.empty()) {
            ASSERT_TRUE(tcp.Start());
        }
        Serve({{{MxReply("cut", 1, 0x83)}}});
        m_resolver->SetLimits(Quick());
        EXPECT_FALSE(m_resolver->Query("lp.test", kDnsMx, m_cancel));
        EXPECT_THAT(status, testing::Contains(m_resolver->LastStatus()));
        EXPECT_TRUE(m_resolver->LastExchange().truncated);
        EXPECT_EQ(m_resolver->Reply(), nullptr);
        EXPECT_EQ(FormatReply(*m_resolver, true), "Unable to lookup domain");
        EXPECT_EQ(m_server->Queries().size(), 1u);
        m_server->Stop();
    }
}

TEST_F(ScriptedDnsTest, StopEndsTheTcpWaitAtOnce) {
    DnsTcpResponder tcp(kAddress, {DnsTcpStep::ReadQuery(), DnsTcpStep::Silent()});
    ASSERT_TRUE(tcp.Start());
    Serve({{{MxReply("cut", 1, 0x83)}}});  // default limits: the TCP wait would last 10 s
    const auto stop = test::CancelWhenReady<bool>(
        [&](const CancelToken& cancel) { return m_resolver->Query("lp.test", kDnsMx, cancel); },
        [&] { return !tcp.Queries().empty(); });
    ASSERT_TRUE(stop.cancelled);
    EXPECT_FALSE(stop.status);
    EXPECT_EQ(m_resolver->LastStatus(), DnsQueryStatus::Cancelled);
    test::ReportLatency("Stop during the TCP question", stop.latency);
    EXPECT_LT(stop.latency, lp::test::kStopLatencyBound);
}

// Over TCP too, a message that answers another question is passed over and the real reply still counts.
TEST_F(ScriptedDnsTest, DecoyOverTcpIsPassedOver) {
    const DnsBytes decoy = DnsMessageBuilder()
                               .Question("evil.test", kDnsMx)
                               .Record(kDnsAnswer, DnsWriter().Pointer(12).Bytes(), kDnsMx, 300,
                                       DnsWriter().U16(10).NameThenPointer("decoy", 12).Bytes())
                               .Build();
    DnsTcpResponder tcp(
        kAddress, {DnsTcpStep::ReadQuery(), DnsTcpStep::Reply(decoy), DnsTcpStep::Reply(MxReply("wrong", 2)),
                   DnsTcpStep::Reply(MxReply("right"))});
    ASSERT_TRUE(tcp.Start());
    Serve({{{MxReply("cut", 1, 0x83)}}});
    ASSERT_TRUE(m_resolver->Query("lp.test", kDnsMx, m_cancel));
    EXPECT_EQ(FirstExchange(*m_resolver), "right.lp.test");
}

// The messages of a zone transfer: the first with the question and the opening SOA, then hosts, then the
// closing SOA. RFC 5936 2.2.1: only the first must carry the question.
struct Transfer {
    static DnsBytes Soa() {
        return DnsWriter()
            .Name("ns1.lp.test")
            .Name("hostmaster.lp.test")
            .U32(7)
            .U32(1)
            .U32(2)
            .U32(3)
            .U32(4)
            .Bytes();
    }
    static DnsBytes Host(const char* name, const char* address, unsigned id = 1) {
        return DnsMessageBuilder()
            .Id(id)
            .Flags(0x84, 0x00)
            .Record(kDnsAnswer, name, kDnsA, 60, DnsWriter().Address(address).Bytes())
            .Build();
    }
    static DnsBytes Opening(unsigned rcode = 0) {
        return DnsMessageBuilder()
            .Flags(0x84, rcode)
            .Question("lp.test", kDnsAxfr)
            .Record(kDnsAnswer, "lp.test", kDnsSoa, 60, Soa())
            .Build();
    }
    static DnsBytes Closing() {
        return DnsMessageBuilder()
            .Flags(0x84, 0x00)
            .Question("lp.test", kDnsAxfr)
            .Record(kDnsAnswer, "lp.test", kDnsSoa, 60, Soa())
            .Build();
    }
};

TEST_F(ScriptedDnsTest, ZoneTransferReadsEveryMessageUpToTheClosingSoa) {
    DnsTcpResponder tcp(
        kAddress,
        {DnsTcpStep::ReadQuery(), DnsTcpStep::Reply(Transfer::Opening()),
         DnsTcpStep::Reply(Transfer::Host("a.lp.test", "192.0.2.1")),
         DnsTcpStep::Reply(Transfer::Host("stray.lp.test", "192.0.2.99", 5)),
         DnsTcpStep::Reply(Transfer::Host("b.lp.test", "192.0.2.2")), DnsTcpStep::Reply(Transfer::Closing()),
         DnsTcpStep::Reply(Transfer::Host("after.lp.test", "192.0.2.3")), DnsTcpStep::Silent()});
    ASSERT_TRUE(tcp.Start());
    Serve({});
    ASSERT_TRUE(m_resolver->Query("lp.test", kDnsAxfr, m_cancel));
    EXPECT_EQ(m_server->Queries().size(), 0u) << "AXFR never goes over UDP";
    ASSERT_EQ(tcp.Queries().size(), 1u);
    EXPECT_EQ(WithIdOne(tcp.Queries()),
              std::vector<DnsBytes>{
                  DnsMessageBuilder().Id(1).Flags(0x01, 0x00).Question("lp.test", kDnsAxfr).Build()});
    EXPECT_EQ(m_resolver->Replies().size(), 4u);
    const std::string text = FormatReply(*m_resolver, false);
    EXPECT_EQ(text,
              "\r\nAnswer Section:\r\n"
              "Name=lp.test  Type=SOA, Class=1, TTL=60, RDLENGTH=53\r\n"
              "Name=a.lp.test  Type=A, Class=1, TTL=60, RDLENGTH=4\r\n"
              "Name=b.lp.test  Type=A, Class=1, TTL=60, RDLENGTH=4\r\n"
              "Name=lp.test  Type=SOA, Class=1, TTL=60, RDLENGTH=53\r\n"
              "\r\nAuthority Records Section:\r\n( empty )\r\n"
              "\r\nAdditional Records Section:\r\n( empty )\r\n");
    const std::string verbose = FormatReply(*m_resolver, true);
    EXPECT_NE(verbose.find("QDCOUNT=1, ANCOUNT=4, NSCOUNT=0, ARCOUNT=0\r\n\r\nQuestion Section:\r\n"
                           "Name=lp.test, QTYPE=AXFR, QCLASS=1\r\n\r\nAnswer"),
              std::string::npos)
        << verbose;
}

struct CutTransfer {
    const char* what;
    std::vector<DnsTcpStep> script;
    DnsQueryLimits limits;
    DnsQueryStatus status;
    std::size_t messages;  // kept to be shown
};

TEST_F(ScriptedDnsTest, ZoneTransferCutShortKeepsWhatCame) {
    const DnsQueryLimits normal;
    DnsQueryLimits quickTransfer;
    quickTransfer.transferWait = 300ms;
    DnsQueryLimits small;
    small.transferOctets = 100;
    const DnsTcpStep ask = DnsTcpStep::ReadQuery();
    const DnsTcpStep opening = DnsTcpStep::Reply(Transfer::Opening());
    const DnsTcpStep host = DnsTcpStep::Reply(Transfer::Host("a.lp.test", "192.0.2.1"));
    const CutTransfer cases[] = {
        {"closed after the first message",
         {ask, opening, host, DnsTcpStep::Close()},
         normal,
         DnsQueryStatus::Closed,
         2},
        {"silent after the first message",
         {ask, opening, DnsTcpStep::Silent()},
         quickTransfer,
         DnsQueryStatus::TransferTooLong,
         1},
        {"larger than the size limit",
         {ask, opening, host, host, host, DnsTcpStep::Silent()},
         small,
         DnsQueryStatus::TransferTooLarge,
         1},
        {"no SOA first",
         {ask,
          DnsTcpStep::Reply(
              DnsMessageBuilder()
                  .Flags(0x84, 0x00)
                  .Question("lp.test", kDnsAxfr)
                  .Record(kDnsAnswer, "a.lp.test", kDnsA, 60, DnsWriter().Address("192.0.2.1").Bytes())
                  .Build()),
          DnsTcpStep::Silent()},
         normal,
         DnsQueryStatus::TransferBroken,
         1},
        {"an error in a later message",
         {ask, opening, DnsTcpStep::Reply(Transfer::Opening(2)), DnsTcpStep::Silent()},
         normal,
         DnsQueryStatus::TransferBroken,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DnsTcpResponder tcp(kAddress, c.script);
        ASSERT_TRUE(tcp.Start());
        Serve({});
        m_resolver->SetLimits(c.limits);
        EXPECT_FALSE(m_resolver->Query("lp.test", kDnsAxfr, m_cancel));
        EXPECT_EQ(m_resolver->LastStatus(), c.status);
        EXPECT_EQ(m_resolver->Replies().size(), c.messages);
        m_server->Stop();
    }
}

// A refusal in the first message is the server's answer, shown as any reply is.
TEST_F(ScriptedDnsTest, RefusedZoneTransferIsAReply) {
    DnsTcpResponder tcp(
        kAddress,
        {DnsTcpStep::ReadQuery(),
         DnsTcpStep::Reply(DnsMessageBuilder().Flags(0x84, 0x05).Question("lp.test", kDnsAxfr).Build()),
         DnsTcpStep::Silent()});
    ASSERT_TRUE(tcp.Start());
    Serve({});
    ASSERT_TRUE(m_resolver->Query("lp.test", kDnsAxfr, m_cancel));
    EXPECT_EQ(m_resolver->Reply()->Rcode(), 5u);
    EXPECT_EQ(m_resolver->Replies().size(), 1u);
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
        {"the right ID for another name", MxReply("decoy", 1, 0x81, "lp.evil")},
        {"the right ID for another type",
         DnsMessageBuilder()
             .Question("lp.test", kDnsA)
             .Record(kDnsAnswer, "lp.test", kDnsA, 60, DnsWriter().Address("192.0.2.66").Bytes())
             .Build()},
        {"the right ID for another class", DnsMessageBuilder().Question("lp.test", kDnsMx, 3).Build()},
        {"the right ID without a question", DnsMessageBuilder().Flags(0x81, 0x83).Build()},
        {"the question twice",
         DnsMessageBuilder().Question("lp.test", kDnsMx).Question("lp.test", kDnsMx).Build()},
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
    EXPECT_EQ(entry->addresses,
              (std::vector<IpAddress>{IpAddress::FromV4(0xC0000250), IpAddress::FromV4(0xC0000251)}));
}

}  // namespace
}  // namespace lp
