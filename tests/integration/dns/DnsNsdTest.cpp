#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "NsdServer.h"
#include "core/CancelToken.h"
#include "dns/DnsFormat.h"
#include "dns/DnsRecordData.h"
#include "dns/DnsResolver.h"
#include "dns/DnsTypes.h"
#include "support/Environment.h"
#include "support/TempDir.h"
#include "tools/emailverify/engine/MailDns.h"

namespace lp {
namespace {

// The resolver against a real authoritative server, nsd, on 127.0.53.1 port 53 (so: root only).
class NsdTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        LP_SKIP_UNLESS_ROOT();
        LP_SKIP_UNLESS_INSTALLED(std::string("/usr/sbin/nsd"));
        s_nsd = new test::NsdServer();
        ASSERT_TRUE(s_nsd->Start());
        ASSERT_TRUE(WaitForZone()) << "nsd did not serve lp.test in time";
    }

    static void TearDownTestSuite() {
        delete s_nsd;
        s_nsd = nullptr;
    }

    void SetUp() override {
        if (s_nsd == nullptr) {
            GTEST_SKIP() << "nsd is not running";
        }
        ASSERT_TRUE(m_dir.Ok());
        ASSERT_TRUE(m_dir.Write("resolv.conf", "nameserver 127.0.53.1\n"));
        ASSERT_TRUE(m_dir.Write("hosts", "127.0.0.1 localhost\n"));
        m_resolver = std::make_unique<CDnsResolver>(Paths(m_dir));
    }

    static DnsPaths Paths(const test::TempDir& dir) {
        return DnsPaths{dir.File("resolv.conf"), dir.File("resolved.conf"), dir.File("hosts")};
    }

    // nsd binds its sockets before it has read the zones.
    static bool WaitForZone() {
        test::TempDir dir;
        dir.Write("resolv.conf", "nameserver 127.0.53.1\n");
        CDnsResolver resolver(Paths(dir));
        resolver.SetLimits(DnsQueryLimits{.attemptWait = std::chrono::milliseconds(100), .attempts = 1});
        CancelToken cancel;
        for (int i = 0; i < 100; ++i) {
            const DnsMessage* reply = resolver.Query("lp.test", kDnsSoa, cancel) ? resolver.Reply() : nullptr;
            if (reply != nullptr && reply->Rcode() == 0 && reply->Count(kDnsAnswer) == 1) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    const DnsMessage& Ask(const std::string& name, std::uint16_t type) {
        EXPECT_TRUE(m_resolver->Query(name, type, m_cancel)) << name;
        static const DnsMessage kNone = *DnsMessage::FromBytes(std::vector<std::uint8_t>(12, 0));
        return m_resolver->Reply() != nullptr ? *m_resolver->Reply() : kNone;
    }

    static test::NsdServer* s_nsd;
    test::TempDir m_dir;
    std::unique_ptr<CDnsResolver> m_resolver;
    CancelToken m_cancel;
};

test::NsdServer* NsdTest::s_nsd = nullptr;

struct TypeCase {
    const char* name;
    std::uint16_t type;
    const char* data;  // FormatRecordData of the first answer
};

TEST_F(NsdTest, ReadsEveryClassicType) {
    const TypeCase cases[] = {
        {"mail.lp.test", kDnsA, "IP Address: 192.0.2.25"},
        {"lp.test", kDnsNs, "Authoritative Host: ns1.lp.test"},
        {"md.lp.test", kDnsMd, "Mail Domain: mail.lp.test  ( Obsolete RR type )"},
        {"mf.lp.test", kDnsMf, "Mail Forwarding Domain: mail.lp.test ( Obsolete RR Type )"},
        {"www.lp.test", kDnsCname, "Conical Name: host.lp.test"},
        {"lp.test", kDnsSoa,
         "Name Server: ns1.lp.test   Mailbox: hostmaster.lp.test\r\nSerial: 4294967295  Refresh: 7200  "
         "Retry: 900\r\nExpire: 1209600  Minimum: 300"},
        {"mb.lp.test", kDnsMb, "Mailbox Host: mail.lp.test"},
        {"mg.lp.test", kDnsMg, "Mail Group Mailbox: user.lp.test"},
        {"mr.lp.test", kDnsMr, "Mailbox Name: user.lp.test"},
        {"null.lp.test", kDnsNull, "NULL: null!"},
        {"host.lp.test", kDnsWks,
         "IP Address: 192.0.2.10  Protocol: 6\r\nService Port Bitmap:\r\n0x0 \n0x0 0x5 0x40 "},
        {"192.0.2.10", kDnsPtr, "PTR Domain: host.lp.test"},
        {"host.lp.test", kDnsHinfo, "Host Information: CPU=x86-64, OS=Linux"},
        {"minfo.lp.test", kDnsMinfo, "Mailbox Owner: admin.lp.test   Error Mailbox: errors.lp.test"},
        {"lp.test", kDnsMx, "Preference: 10  Exchange Host: mail.lp.test"},
        {"lp.test", kDnsTxt, "v=lp test textsecond string"},  // both strings, joined
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + TypeName(c.type));
        const DnsMessage& reply = Ask(c.name, c.type);
        EXPECT_EQ(reply.Rcode(), 0u);
        EXPECT_TRUE(reply.Aa());
        const auto answer = reply.GetRecord(kDnsAnswer, 0);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->type, c.type);
        EXPECT_EQ(answer->recordClass, kDnsClassIn);
        EXPECT_EQ(answer->ttl, 3600u);
        EXPECT_EQ(FormatRecordData(reply, *answer), c.data);
    }
}

TEST_F(NsdTest, BothAddressesOfAHostArrive) {
    const DnsMessage& reply = Ask("host.lp.test", kDnsA);
    ASSERT_EQ(reply.Count(kDnsAnswer), 2u);
    std::vector<std::string> addresses;
    for (unsigned i = 0; i < 2; ++i) {
        addresses.push_back(ReadAddress(reply, *reply.GetRecord(kDnsAnswer, i)).value_or(""));
    }
    std::sort(addresses.begin(), addresses.end());
    EXPECT_EQ(addresses, (std::vector<std::string>{"192.0.2.10", "192.0.2.11"}));
}

TEST_F(NsdTest, AddressAsNameAsksForItsReverseName) {
    const DnsMessage& reply = Ask("192.0.2.10", kDnsA);
    const auto question = reply.GetRecord(kDnsQuestion, 0);
    ASSERT_TRUE(question.has_value());
    EXPECT_EQ(question->name, "10.2.0.192.IN-ADDR.ARPA");
    EXPECT_EQ(question->type, kDnsA);
    EXPECT_EQ(reply.Rcode(), 0u);
    EXPECT_EQ(reply.Count(kDnsAnswer), 0u);  // the name has a PTR, not an A
}

TEST_F(NsdTest, BriefReplyOfAnMxQuery) {
    Ask("lp.test", kDnsMx);
    const std::string text = FormatReply(*m_resolver, false);
    EXPECT_TRUE(
        text.starts_with("\r\nAnswer Section:\r\n"
                         "Name=lp.test  Type=MX, Class=1, TTL=3600, RDLENGTH=9\r\n"
                         "\r\nAuthority Records Section:\r\n"))
        << text;
    EXPECT_EQ(text.find("Preference"), std::string::npos);
}

TEST_F(NsdTest, VerboseReplyShowsTheHeaderAndQuestion) {
    const unsigned id = Ask("www.lp.test", kDnsCname).Id();
    const std::string text = FormatReply(*m_resolver, true);
    const std::string header = "DNS Message Header:\r\nID=" + std::to_string(id) +
                               ", QR=1, Opcode=0, RCODE=0\r\n"
                               "Authoritative Answer=Yes, Truncation=No,\n"
                               "Recursion Desired=Yes, Recursion Available=No\n"
                               "QDCOUNT=1, ANCOUNT=1, ";
    EXPECT_TRUE(text.starts_with(header)) << text;
    EXPECT_NE(text.find("\r\nQuestion Section:\r\nName=www.lp.test, QTYPE=CNAME, QCLASS=1\r\n"
                        "\r\nAnswer Section:\r\n"
                        "Name=www.lp.test  Type=CNAME, Class=1, TTL=3600, RDLENGTH=7\r\n"
                        "Conical Name: host.lp.test\r\n"),
              std::string::npos)
        << text;
}

TEST_F(NsdTest, NameErrorIsAnAcceptedReply) {
    const DnsMessage& reply = Ask("nothing.lp.test", kDnsA);
    EXPECT_EQ(reply.Rcode(), 3u);
    EXPECT_EQ(reply.Count(kDnsAnswer), 0u);
    const auto soa = reply.GetRecord(kDnsAuthority, 0);
    ASSERT_TRUE(soa.has_value());
    EXPECT_EQ(soa->type, kDnsSoa);
    EXPECT_FALSE(m_resolver->GetHostByName("nothing.lp.test", m_cancel).has_value());
}

// nsd answers a TXT set over 512 octets with TC over UDP; the whole set comes over TCP.
TEST_F(NsdTest, LargeTxtSetComesWholeOverTcp) {
    const DnsMessage& reply = Ask(test::NsdServer::kBigTxtName, kDnsTxt);
    EXPECT_TRUE(m_resolver->LastExchange().truncated);
    EXPECT_FALSE(reply.Tc());
    EXPECT_GT(reply.Bytes().size(), 512u);
    std::vector<std::string> heads;
    for (const DnsRecord& record : reply.Records(kDnsAnswer)) {
        const std::string text = ReadTxt(reply, record).value_or("");
        EXPECT_EQ(text.size(), static_cast<std::size_t>(test::NsdServer::kBigTxtLength));
        heads.push_back(text.substr(0, text.find('-', 4) + 1));
    }
    std::sort(heads.begin(), heads.end());
    std::vector<std::string> expected;
    for (int i = 0; i < test::NsdServer::kBigTxtRecords; ++i) {
        expected.push_back("big-" + std::to_string(i) + "-");
    }
    EXPECT_EQ(heads, expected);
}

// Email Verify's MX lookups go through the same resolver: a large MX set comes whole, over TCP.
TEST_F(NsdTest, EmailVerifyGetsALargeMxSetOverTcp) {
    emailverify::LookupCaches caches;
    emailverify::MailDns dns(Target::From(test::NsdServer::kAddress), Paths(m_dir), caches, m_cancel);
    const auto exchangers = dns.QueryMx(test::NsdServer::kBigMxName);
    ASSERT_TRUE(exchangers.has_value());
    std::vector<unsigned> preferences;
    for (const DnsMx& mx : *exchangers) {
        preferences.push_back(mx.preference);
        EXPECT_EQ(mx.exchange, "mail-" + std::to_string(mx.preference) + ".wire.test");
    }
    std::sort(preferences.begin(), preferences.end());
    ASSERT_EQ(preferences.size(), static_cast<std::size_t>(test::NsdServer::kBigMxRecords));
    EXPECT_EQ(preferences.front(), 1u);
    EXPECT_EQ(preferences.back(), static_cast<unsigned>(test::NsdServer::kBigMxRecords));
}

TEST_F(NsdTest, ZoneTransferOverTcp) {
    ASSERT_TRUE(m_resolver->Query(test::NsdServer::kWireZone, kDnsAxfr, m_cancel))
        << static_cast<int>(m_resolver->LastStatus());
    const std::vector<DnsMessage>& messages = m_resolver->Replies();
    EXPECT_GT(messages.size(), 1u) << "the zone is meant to need several messages";
    std::size_t records = 0;
    std::size_t soas = 0;
    for (const DnsMessage& message : messages) {
        EXPECT_EQ(message.Rcode(), 0u);
        for (const DnsRecord& record : message.Records(kDnsAnswer)) {
            ++records;
            soas += record.type == kDnsSoa ? 1 : 0;
        }
    }
    EXPECT_EQ(records, static_cast<std::size_t>(test::NsdServer::kWireRecords));
    EXPECT_EQ(soas, 2u);
    EXPECT_EQ(messages.front().Records(kDnsAnswer).front().type, kDnsSoa);
    EXPECT_EQ(messages.back().Records(kDnsAnswer).back().type, kDnsSoa);
}

TEST_F(NsdTest, ZoneTransferStopsAtItsSizeLimit) {
    DnsQueryLimits limits;
    limits.transferOctets = 20000;
    m_resolver->SetLimits(limits);
    EXPECT_FALSE(m_resolver->Query(test::NsdServer::kWireZone, kDnsAxfr, m_cancel));
    EXPECT_EQ(m_resolver->LastStatus(), DnsQueryStatus::TransferTooLarge);
    std::size_t octets = 0;
    for (const DnsMessage& message : m_resolver->Replies()) {
        octets += message.Bytes().size() + 2;
    }
    EXPECT_LE(octets, limits.transferOctets);
}

// lp.test allows no transfer: nsd refuses it over TCP (over UDP it would not even try: NOTIMP).
TEST_F(NsdTest, ZoneTransferNotAllowedIsRefused) {
    const DnsMessage& reply = Ask("lp.test", kDnsAxfr);
    EXPECT_EQ(reply.Rcode(), 5u);
    EXPECT_EQ(reply.Count(kDnsAnswer), 0u);
}

TEST_F(NsdTest, GetHostByNameFollowsTheCname) {
    const auto entry = m_resolver->GetHostByName("www.lp.test", m_cancel);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->officialName, "host.lp.test");
    EXPECT_EQ(entry->aliases, std::vector<std::string>{"www.lp.test"});
    std::vector<std::string> addresses;
    for (const IpAddress& address : entry->addresses) {
        addresses.push_back(address.ToString());
    }
    std::sort(addresses.begin(), addresses.end());
    EXPECT_EQ(addresses, (std::vector<std::string>{"192.0.2.10", "192.0.2.11"}));
}

// A name with only AAAA records gets them, as an IPv6 entry; one with A records gets those alone.
TEST_F(NsdTest, GetHostByNameAsksForAaaaWhenANameHasNoIpv4Address) {
    const auto six = m_resolver->GetHostByName("v6.types.test", m_cancel);
    ASSERT_TRUE(six.has_value());
    EXPECT_EQ(six->officialName, "v6.types.test");
    EXPECT_EQ(six->addressType, 10);
    EXPECT_EQ(six->addressLength, 16);
    std::vector<std::string> addresses;
    for (const IpAddress& address : six->addresses) {
        EXPECT_TRUE(address.IsV6());
        addresses.push_back(address.ToString());
    }
    std::sort(addresses.begin(), addresses.end());
    EXPECT_EQ(addresses, (std::vector<std::string>{"2001:db8::1", "2001:db8::1:0:0:1", "::ffff:192.0.2.1"}));

    const auto four = m_resolver->GetHostByName("ns1.types.test", m_cancel);
    ASSERT_TRUE(four.has_value());
    EXPECT_EQ(four->addressType, 2);
    EXPECT_EQ(four->addresses, std::vector<IpAddress>{*IpAddress::Parse("192.0.2.53")});
}

TEST_F(NsdTest, HostsFileWinsOverDns) {
    ASSERT_TRUE(m_dir.Write("hosts", "127.0.0.99 host.lp.test\n"));
    const auto entry = m_resolver->GetHostByName("HOST.lp.test", m_cancel);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->addresses, std::vector<IpAddress>{IpAddress::FromV4(0x7F000063)});
}

TEST_F(NsdTest, QueryConfiguredMovesPastADeadServer) {
    // Nothing listens on 127.0.53.9: the refused port ends that query at once.
    ASSERT_TRUE(m_dir.Write("resolv.conf", "nameserver 127.0.53.9\nnameserver 127.0.53.1\n"));
    CDnsResolver resolver(Paths(m_dir));
    ASSERT_EQ(resolver.CurrentServer(), "127.0.53.9");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(resolver.QueryConfigured("lp.test", kDnsMx, m_cancel));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ASSERT_NE(resolver.Reply(), nullptr);
    EXPECT_EQ(resolver.Reply()->Count(kDnsAnswer), 1u);
    EXPECT_EQ(resolver.CurrentServer(), "127.0.53.9");  // QueryConfigured leaves it alone
    EXPECT_FALSE(resolver.Query("lp.test", kDnsMx, m_cancel));
    EXPECT_EQ(resolver.LastStatus(), DnsQueryStatus::SocketError);
    EXPECT_EQ(resolver.Reply(), nullptr);
}

TEST_F(NsdTest, SetServerPointsTheQueries) {
    ASSERT_TRUE(m_dir.Write("resolv.conf", "nameserver 127.0.53.9\n"));
    CDnsResolver resolver(Paths(m_dir));
    ASSERT_TRUE(resolver.SetServer(test::NsdServer::kAddress, m_cancel));
    EXPECT_TRUE(resolver.Query("host.lp.test", kDnsHinfo, m_cancel));
}

}  // namespace
}  // namespace lp
