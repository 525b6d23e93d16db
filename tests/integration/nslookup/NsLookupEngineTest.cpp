// The NS Lookup engine against nsd, scripted DNS servers and a hosts file, inside the test's own network
// and mount namespace.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>

#include "SandboxedNsd.h"
#include "core/CancelToken.h"
#include "core/LookupPool.h"
#include "dns/DnsResolver.h"
#include "dns/DnsTypes.h"
#include "support/DnsResponder.h"
#include "support/DnsTcpResponder.h"
#include "support/DnsWireBuilder.h"
#include "support/Environment.h"
#include "support/StopTiming.h"
#include "support/TempDir.h"
#include "tools/nslookup/engine/NsLookupEngine.h"

namespace lp {
namespace {

using namespace std::chrono_literals;
using nslookup::Outcome;
using test::DnsBytes;
using test::DnsMessageBuilder;
using test::DnsResponder;
using test::DnsResponderStep;

constexpr const char* kHosts =
    "127.0.0.1 localhost\n"
    "127.0.103.7 alpha.lp.test alpha a7  # two aliases\n"
    "127.0.103.8 beta.lp.test\n"
    "127.0.53.1 dns.lp.test\n";
constexpr const char* kRecorder = "127.0.103.2";  // a scripted server that records what it is asked
constexpr const char* kSilent = "127.0.103.3";    // a scripted server that never answers

[[maybe_unused]] const auto* const g_nsd = testing::AddGlobalTestEnvironment(new test::SandboxedNsd(kHosts));

class NsLookupEngine : public testing::Test {
protected:
    void SetUp() override {
        LP_SKIP_UNLESS_ROOT();
        LP_SKIP_UNLESS_INSTALLED(test::kNsdProgram);
        ASSERT_TRUE(test::SandboxedNsd::Ready());
        ASSERT_TRUE(m_dir.Ok());
        ASSERT_TRUE(
            m_dir.Write("resolv.conf", std::string("nameserver ") + test::NsdServer::kAddress + "\n"));
        m_resolver = std::make_unique<CDnsResolver>(
            DnsPaths{m_dir.File("resolv.conf"), m_dir.File("resolved.conf"), m_dir.File("hosts")});
    }

    nslookup::Result Run(const std::string& address, int searchType, bool verbose = true,
                         const std::string& server = test::NsdServer::kAddress) {
        return nslookup::Lookup({Target::From(address), searchType, Target::From(server), verbose},
                                *m_resolver, m_cancel);
    }

    LookupPool m_lookups;
    test::TempDir m_dir;
    std::unique_ptr<CDnsResolver> m_resolver;
    CancelToken m_cancel;
};

struct HostCase {
    const char* address;
    const char* text;
};

TEST_F(NsLookupEngine, SystemLookupShowsOfficialNameAliasesAndAddresses) {
    const char* alpha =
        "Official "
        "Name:\r\n\talpha.lp.test\r\nAlias(es):\r\n\talpha\r\n\ta7\r\nAddress(es):\r\n\t127.0.103.7\r\n";
    const HostCase cases[] = {
        {"127.0.103.7", alpha},
        {"a7", alpha},
        {"127.0.103.8",
         "Official Name:\r\n\tbeta.lp.test\r\nAlias(es):\r\n\t(none)\r\nAddress(es):\r\n\t127.0.103.8\r\n"},
    };
    for (const auto& [address, text] : cases) {
        SCOPED_TRACE(address);
        const nslookup::Result result = Run(address, 0);
        EXPECT_EQ(result.outcome, Outcome::Done);
        EXPECT_EQ(result.text, text);
    }
}

TEST_F(NsLookupEngine, SystemLookupFollowsACnameThroughDns) {
    const HostEntryLookup entry = LookupHostEntry("www.lp.test", m_cancel);
    ASSERT_EQ(entry.status, LookupStatus::Ok);
    EXPECT_EQ(entry.officialName, "host.lp.test");
    EXPECT_EQ(entry.aliases, std::vector<std::string>{"www.lp.test"});
    std::vector<std::string> addresses;
    for (const IpAddress& address : entry.addresses) {
        addresses.push_back(address.ToString());
    }
    std::sort(addresses.begin(), addresses.end());
    EXPECT_EQ(addresses, (std::vector<std::string>{"192.0.2.10", "192.0.2.11"}));
    const nslookup::Result result = Run("www.lp.test", 0);
    EXPECT_TRUE(
        result.text.starts_with("Official Name:\r\n\thost.lp.test\r\nAlias(es):\r\n\twww.lp.test\r\n"
                                "Address(es):\r\n\t192.0.2.1"))
        << result.text;
}

TEST_F(NsLookupEngine, SystemLookupThatFindsNothingHasNoText) {
    for (const char* address : {"127.0.103.99", "nothing.lp.test"}) {
        SCOPED_TRACE(address);
        const nslookup::Result result = Run(address, 0);
        EXPECT_EQ(result.outcome, Outcome::NotResolved);
        EXPECT_EQ(result.text, "");
    }
}

TEST_F(NsLookupEngine, EachSearchTypeSendsItsQueryType) {
    // Index and the QTYPE it must send (RFC 1035 3.2.2, 3.2.3); AXFR goes over TCP (RFC 5936 4.2).
    const std::pair<int, unsigned> cases[] = {{1, 1},   {2, 2},    {3, 3},    {4, 4},    {5, 5},
                                              {6, 6},   {7, 7},    {8, 8},    {9, 9},    {10, 10},
                                              {11, 11}, {12, 12},  {13, 13},  {14, 14},  {15, 15},
                                              {16, 16}, {17, 252}, {18, 253}, {19, 254}, {20, 255}};
    // Each query is answered "no such name" to its own question.
    std::vector<DnsResponderStep> steps;
    for (const auto& [index, qtype] : cases) {
        if (qtype != kDnsAxfr) {
            steps.push_back({{DnsMessageBuilder().Flags(0x81, 0x83).Question("lp.test", qtype).Build()}});
        }
    }
    DnsResponder recorder(kRecorder, steps);
    ASSERT_TRUE(recorder.Start());
    test::DnsTcpResponder tcp(
        kRecorder, {test::DnsTcpStep::ReadQuery(),
                    test::DnsTcpStep::Reply(
                        DnsMessageBuilder().Flags(0x84, 0x83).Question("lp.test", kDnsAxfr).Build())});
    ASSERT_TRUE(tcp.Start());
    for (const auto& [index, qtype] : cases) {
        SCOPED_TRACE(index);
        const std::size_t before = recorder.Queries().size() + tcp.Queries().size();
        const nslookup::Result result = Run("lp.test", index, false, kRecorder);
        EXPECT_EQ(result.outcome, Outcome::NoAnswer);
        EXPECT_EQ(result.status, "Name does not exist (NXDOMAIN)");
        const std::vector<DnsBytes> queries = qtype == kDnsAxfr ? tcp.Queries() : recorder.Queries();
        ASSERT_EQ(recorder.Queries().size() + tcp.Queries().size(), before + 1);
        const DnsBytes expected = DnsMessageBuilder().Flags(0x01, 0x00).Question("lp.test", qtype).Build();
        DnsBytes sent = queries.back();
        ASSERT_EQ(sent.size(), expected.size());
        EXPECT_TRUE(std::equal(sent.begin() + 2, sent.end(), expected.begin() + 2));  // all but the ID
    }
}

TEST_F(NsLookupEngine, AnAddressAsksForItsReverseName) {
    const nslookup::Result ptr = Run("192.0.2.10", 12);
    EXPECT_EQ(ptr.outcome, Outcome::Done);
    EXPECT_NE(ptr.text.find("Name=10.2.0.192.IN-ADDR.ARPA, QTYPE=PTR, QCLASS=1\r\n"), std::string::npos)
        << ptr.text;
    EXPECT_NE(ptr.text.find("PTR Domain: host.lp.test\r\n"), std::string::npos) << ptr.text;
    const nslookup::Result a = Run("192.0.2.10", 1);
    EXPECT_NE(
        a.text.find("Name=10.2.0.192.IN-ADDR.ARPA, QTYPE=A, QCLASS=1\r\n\r\nAnswer Section:\r\n( empty )"),
        std::string::npos)
        << a.text;
}

TEST_F(NsLookupEngine, BriefTextHasSectionsAndSummaryLinesOnly) {
    const nslookup::Result result = Run("host.lp.test", 1, false);
    EXPECT_EQ(result.outcome, Outcome::Done);
    EXPECT_TRUE(
        result.text.starts_with("\r\nAnswer Section:\r\n"
                                "Name=host.lp.test  Type=A, Class=1, TTL=3600, RDLENGTH=4\r\n"
                                "Name=host.lp.test  Type=A, Class=1, TTL=3600, RDLENGTH=4\r\n"
                                "\r\nAuthority Records Section:\r\n"))
        << result.text;
    EXPECT_NE(result.text.find("\r\nAdditional Records Section:\r\n"), std::string::npos);
    EXPECT_EQ(result.text.find("IP Address:"), std::string::npos);
    EXPECT_EQ(result.text.find("DNS Message Header"), std::string::npos);
}

TEST_F(NsLookupEngine, ErrorReplyIsShownWithItsRcode) {
    const nslookup::Result result = Run("nothing.lp.test", 1);
    EXPECT_EQ(result.outcome, Outcome::NoAnswer);
    EXPECT_EQ(result.status, "Name does not exist (NXDOMAIN)");
    EXPECT_NE(result.text.find(", QR=1, Opcode=0, RCODE=3\r\n"), std::string::npos) << result.text;
    EXPECT_NE(result.text.find("Answer Section:\r\n( empty )\r\n"), std::string::npos);
}

// What a run came to, in the words of the status line and the command line's error output.
TEST_F(NsLookupEngine, OutcomeIsNamed) {
    DnsQueryLimits quick;
    quick.attemptWait = 100ms;
    quick.attempts = 2;
    m_resolver->SetLimits(quick);
    DnsResponder silent(kSilent, {});
    ASSERT_TRUE(silent.Start());
    struct Case {
        const char* name;
        int searchType;
        const char* server;
        Outcome outcome;
        const char* status;  // a regular expression: the time waited is measured
    };
    const Case cases[] = {
        {"host.lp.test", 1, test::NsdServer::kAddress, Outcome::Done, "Answer: 2 records"},
        {"big.wire.test", 16, test::NsdServer::kAddress, Outcome::Done,
         "Answer: 8 records \\(truncated over UDP, retried over TCP\\)"},
        {"host.lp.test", 15, test::NsdServer::kAddress, Outcome::NoAnswer,
         "No data of that type \\(NODATA\\)"},
        {"lp.test", 17, test::NsdServer::kAddress, Outcome::NoAnswer, "Refused \\(REFUSED\\)"},
        {"lp.test", 1, kSilent, Outcome::QueryFailed, "No answer within 0\\.[2-9] s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const nslookup::Result result = Run(c.name, c.searchType, false, c.server);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_THAT(result.status, testing::MatchesRegex(c.status));
    }
}

// A transfer cut at its size limit shows the records that came and says why the rest did not.
TEST_F(NsLookupEngine, ZoneTransferAtItsLimitSaysSo) {
    DnsQueryLimits limits;
    limits.transferOctets = 20000;
    m_resolver->SetLimits(limits);
    const nslookup::Result result = Run("wire.test", 17, false);
    EXPECT_EQ(result.outcome, Outcome::QueryFailed);
    EXPECT_EQ(result.status, "Zone transfer stopped at its size limit (20000 octets)");
    EXPECT_TRUE(result.text.starts_with("\r\nAnswer Section:\r\nName=wire.test  Type=SOA, Class=1, TTL=600"))
        << result.text.substr(0, 200);
    EXPECT_TRUE(
        result.text.ends_with("( empty )\r\n\r\nZone transfer stopped at its size limit (20000 octets)\r\n"))
        << result.text.substr(result.text.size() - 200);
}

TEST_F(NsLookupEngine, ServerByNameIsLookedUpFirst) {
    const nslookup::Result result = Run("lp.test", 15, true, "dns.lp.test");
    EXPECT_EQ(result.outcome, Outcome::Done);
    EXPECT_NE(result.text.find("Preference: 10  Exchange Host: mail.lp.test\r\n"), std::string::npos)
        << result.text;
    EXPECT_EQ(m_resolver->CurrentServer(), test::NsdServer::kAddress);
}

// The named server cannot be found: the run fails rather than asking the current server in its place.
TEST_F(NsLookupEngine, UnresolvableServerFailsTheRun) {
    DnsResponder current(kRecorder, {{{DnsMessageBuilder().Question("lp.test", 15).Build()}}});
    ASSERT_TRUE(current.Start());
    ASSERT_TRUE(m_resolver->SetServer(kRecorder, m_cancel));
    const nslookup::Result result = Run("lp.test", 15, true, "nowhere.lp.test");
    EXPECT_EQ(result.outcome, Outcome::QueryFailed);
    EXPECT_EQ(result.text, "Unable to lookup domain");
    EXPECT_FALSE(current.WaitForQueries(1, 200ms));
    EXPECT_EQ(m_resolver->CurrentServer(), kRecorder);
}

TEST_F(NsLookupEngine, StopDuringAQueryToASilentServerEndsItAtOnce) {
    DnsResponder silent(kSilent, {});
    ASSERT_TRUE(silent.Start());
    auto run = std::async(std::launch::async, [&] { return Run("lp.test", 1, true, kSilent); });
    ASSERT_TRUE(silent.WaitForQueries(1, 5s));
    const auto stopped = std::chrono::steady_clock::now();
    m_cancel.Cancel();
    ASSERT_EQ(run.wait_for(5s), std::future_status::ready);
    const auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stopped);
    const nslookup::Result result = run.get();
    EXPECT_EQ(result.outcome, Outcome::Cancelled);
    EXPECT_EQ(result.text, "Unable to lookup domain");
    std::printf("[ measured ] NS Lookup engine: Stop during a DNS query took %.2f ms\n", took.count());
    EXPECT_LT(took, lp::test::kStopLatencyBound);
}

TEST_F(NsLookupEngine, StopDuringASystemLookupShowsNothing) {
    DnsResponder silent(kSilent, {});
    ASSERT_TRUE(silent.Start());
    const test::ResolverPointedAt slow(kSilent, 5);
    auto run = std::async(std::launch::async, [&] { return Run("slow.lp.test", 0); });
    ASSERT_TRUE(silent.WaitForQueries(1, 5s));
    const auto stopped = std::chrono::steady_clock::now();
    m_cancel.Cancel();
    ASSERT_EQ(run.wait_for(5s), std::future_status::ready);
    const auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stopped);
    const nslookup::Result result = run.get();
    EXPECT_EQ(result.outcome, Outcome::Cancelled);
    EXPECT_EQ(result.text, "");
    std::printf("[ measured ] NS Lookup engine: Stop during a system lookup took %.2f ms\n", took.count());
    EXPECT_LT(took, lp::test::kStopLatencyBound);
}

}  // namespace
}  // namespace lp
