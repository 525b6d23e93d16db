#include <gtest/gtest.h>

#include "core/CancelToken.h"
#include "dns/DnsResolver.h"
#include "dns/DnsTypes.h"
#include "support/TempDir.h"

namespace lp {
namespace {

// Resolver behaviour that needs no server; queries on the wire are in tests/integration/dns.
class ResolverTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.Ok()); }

    CDnsResolver Make(const std::string& resolvConf, const std::string& hosts = "") {
        EXPECT_TRUE(m_dir.Write("resolv.conf", resolvConf));
        EXPECT_TRUE(m_dir.Write("hosts", hosts));
        return CDnsResolver(
            DnsPaths{m_dir.File("resolv.conf"), m_dir.File("resolved.conf"), m_dir.File("hosts")});
    }

    test::TempDir m_dir;
    CancelToken m_cancel;
};

TEST_F(ResolverTest, StartsWithTheFirstConfiguredServer) {
    const CDnsResolver resolver = Make("nameserver 127.0.53.201\nnameserver 127.0.53.202\n");
    EXPECT_EQ(resolver.ConfiguredServers(), (std::vector<std::string>{"127.0.53.201", "127.0.53.202"}));
    EXPECT_EQ(resolver.CurrentServer(), "127.0.53.201");
    EXPECT_EQ(resolver.Reply(), nullptr);
    EXPECT_FALSE(resolver.GetRecord(kDnsQuestion, 0).has_value());
}

TEST_F(ResolverTest, SetServerTakesADottedAddress) {
    CDnsResolver resolver = Make("");
    EXPECT_EQ(resolver.CurrentServer(), "");
    EXPECT_TRUE(resolver.SetServer("127.0.53.203", m_cancel));
    EXPECT_EQ(resolver.CurrentServer(), "127.0.53.203");
}

TEST_F(ResolverTest, WithoutAnyServerAQueryFails) {
    CDnsResolver resolver = Make("");
    EXPECT_FALSE(resolver.Query("lp.test", kDnsA, m_cancel));
    EXPECT_FALSE(resolver.QueryConfigured("lp.test", kDnsA, m_cancel));
    EXPECT_EQ(resolver.LastStatus(), DnsQueryStatus::NoServer);
    EXPECT_EQ(resolver.Reply(), nullptr);
}

TEST_F(ResolverTest, NameThatCannotBePackedFailsBeforeSending) {
    CDnsResolver resolver = Make("nameserver 127.0.53.204\n");
    EXPECT_FALSE(resolver.Query("a..b", kDnsA, m_cancel));
    EXPECT_EQ(resolver.LastStatus(), DnsQueryStatus::BadName);
    EXPECT_EQ(resolver.Reply(), nullptr);
}

TEST_F(ResolverTest, StoppedBeforeAServerIsTriedQueriesNone) {
    CDnsResolver resolver = Make("nameserver 127.0.53.205\n");
    m_cancel.Cancel();
    EXPECT_FALSE(resolver.QueryConfigured("lp.test", kDnsA, m_cancel));
    EXPECT_EQ(resolver.LastStatus(), DnsQueryStatus::Cancelled);
}

TEST_F(ResolverTest, HostsFileAnswersBeforeAnyQuery) {
    CDnsResolver resolver =
        Make("", "127.0.0.1 localhost\n192.0.2.20   Mail.LP.test  mail   # the mail host\n");
    const auto entry = resolver.GetHostByName("mail.lp.test", m_cancel);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->officialName, "Mail.LP.test");
    EXPECT_EQ(entry->aliases, std::vector<std::string>{"mail"});
    EXPECT_EQ(entry->addresses, std::vector<IpAddress>{IpAddress::FromV4(0xC0000214)});
    EXPECT_FALSE(resolver.GetHostByName("other.lp.test", m_cancel).has_value());
}

// A name's IPv4 line wins wherever it stands; a name with only an IPv6 line gets that, as an IPv6 entry.
TEST_F(ResolverTest, HostsFileGivesIpv6OnlyToANameWithoutIpv4) {
    CDnsResolver resolver = Make("", "::1 both six\n127.0.0.1 both\n");
    const auto both = resolver.GetHostByName("both", m_cancel);
    ASSERT_TRUE(both.has_value());
    EXPECT_EQ(both->addresses, std::vector<IpAddress>{IpAddress::FromV4(0x7F000001)});
    EXPECT_EQ(both->addressType, 2);
    const auto six = resolver.GetHostByName("six", m_cancel);
    ASSERT_TRUE(six.has_value());
    EXPECT_EQ(six->officialName, "both");
    EXPECT_EQ(six->addresses, std::vector<IpAddress>{*IpAddress::ParseV6("::1")});
    EXPECT_EQ(six->addressType, 10);
    EXPECT_EQ(six->addressLength, 16);
}

}  // namespace
}  // namespace lp
