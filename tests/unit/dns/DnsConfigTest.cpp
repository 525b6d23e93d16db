#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dns/DnsConfig.h"
#include "dns/HostsFile.h"
#include "support/TempDir.h"

namespace lp {
namespace {

using Servers = std::vector<std::string>;

TEST(ParseResolvConf, TakesNameserverLinesOfEitherFamilyInOrder) {
    const std::pair<const char*, Servers> cases[] = {
        {"nameserver 192.0.2.1\nnameserver 192.0.2.2\n", {"192.0.2.1", "192.0.2.2"}},
        {"search lp.test\r\nnameserver\t198.51.100.7 \r\noptions ndots:2\r\n", {"198.51.100.7"}},
        {"# nameserver 192.0.2.1\n; nameserver 192.0.2.2\nnameserver 192.0.2.3 # main\n", {"192.0.2.3"}},
        {"nameserver ::1\nnameserver 2001:db8::1\nnameserver 192.0.2.9", {"::1", "2001:db8::1", "192.0.2.9"}},
        {"nameserver fe80::1%lo\nnameserver 2001:db8::1::2\nnameserver ns.lp.test\n", {"fe80::1%lo"}},
        {"nameserver\nnameservers 192.0.2.1\nNAMESERVER 192.0.2.2\nnameserver 192.0.2.256\n", {}},
        {"", {}},
    };
    for (const auto& [text, servers] : cases) {
        EXPECT_EQ(ParseResolvConf(text), servers) << text;
    }
}

class DiscoverServersTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.Ok());
        m_paths.resolvConf = m_dir.File("resolv.conf");
        m_paths.resolvedConf = m_dir.File("resolved.conf");
        m_paths.hosts = m_dir.File("hosts");
    }

    test::TempDir m_dir;
    DnsPaths m_paths;
};

TEST_F(DiscoverServersTest, UsesResolvConfAlone) {
    ASSERT_TRUE(m_dir.Write("resolv.conf", "nameserver 192.0.2.1\nnameserver 192.0.2.2\n"));
    ASSERT_TRUE(m_dir.Write("resolved.conf", "nameserver 198.51.100.1\n"));
    EXPECT_EQ(DiscoverServers(m_paths), (Servers{"192.0.2.1", "192.0.2.2"}));
}

TEST_F(DiscoverServersTest, AddsTheUpstreamsBehindTheLocalStub) {
    ASSERT_TRUE(m_dir.Write("resolv.conf", "# stub\nnameserver 127.0.0.53\noptions edns0 trust-ad\n"));
    ASSERT_TRUE(m_dir.Write("resolved.conf", "nameserver 198.51.100.1\nnameserver 198.51.100.2\n"));
    EXPECT_EQ(DiscoverServers(m_paths), (Servers{"127.0.0.53", "198.51.100.1", "198.51.100.2"}));
}

TEST_F(DiscoverServersTest, StubBesideAnotherServerIsTakenAsItStands) {
    ASSERT_TRUE(m_dir.Write("resolv.conf", "nameserver 127.0.0.53\nnameserver 192.0.2.1\n"));
    ASSERT_TRUE(m_dir.Write("resolved.conf", "nameserver 198.51.100.1\n"));
    EXPECT_EQ(DiscoverServers(m_paths), (Servers{"127.0.0.53", "192.0.2.1"}));
}

TEST_F(DiscoverServersTest, MissingFilesGiveNoServers) {
    EXPECT_TRUE(DiscoverServers(m_paths).empty());
    ASSERT_TRUE(m_dir.Write("resolv.conf", "nameserver 127.0.0.53\n"));
    EXPECT_EQ(DiscoverServers(m_paths), (Servers{"127.0.0.53"}));
}

struct HostsCase {
    const char* text;
    const char* name;
    const char* official;  // nullptr: not found
    std::vector<std::string> aliases;
    Ipv4 address;
};

TEST(FindInHosts, MatchesAnyNameOfAnIpv4Line) {
    const HostsCase cases[] = {
        {"192.0.2.5   MixedCase.LP.test    # a comment\n",
         "mixedcase.lp.test",
         "MixedCase.LP.test",
         {},
         0xC0000205},
        {"192.0.2.6\tmain.lp.test\tmain alias2\n",
         "main.lp.test",
         "main.lp.test",
         {"main", "alias2"},
         0xC0000206},
        {"192.0.2.6 main.lp.test main alias2\n", "ALIAS2", "main.lp.test", {"main", "alias2"}, 0xC0000206},
        {"  192.0.2.7 indented\r\n", "indented", "indented", {}, 0xC0000207},
        {"192.0.2.8 first\n192.0.2.9 first\n", "first", "first", {}, 0xC0000208},
        {"::1 localhost ip6-localhost\n127.0.0.1 localhost\n", "localhost", "localhost", {}, 0x7F000001},
        {"# 192.0.2.1 commented\n", "commented", nullptr, {}, 0},
        {"192.0.2.1#glued\n", "glued", nullptr, {}, 0},
        {"192.0.2.1\n", "192.0.2.1", nullptr, {}, 0},
        {"not-an-address name\n", "name", nullptr, {}, 0},
        {"192.0.2.1 name.lp.test\n", "name", nullptr, {}, 0},
    };
    for (const auto& c : cases) {
        const auto entry = FindInHosts(c.text, c.name);
        if (c.official == nullptr) {
            EXPECT_FALSE(entry.has_value()) << c.text;
            continue;
        }
        ASSERT_TRUE(entry.has_value()) << c.text;
        EXPECT_EQ(entry->officialName, c.official);
        EXPECT_EQ(entry->aliases, c.aliases);
        EXPECT_EQ(entry->addresses, std::vector<IpAddress>{IpAddress::FromV4(c.address)});
        EXPECT_EQ(entry->addressType, 2);
        EXPECT_EQ(entry->addressLength, 4);
    }
}

// IPv6 lines are read for an IPv6 lookup only, in inet_pton's forms, and give an entry of that family.
TEST(FindInHosts, MatchesAnIpv6LineForAnIpv6Lookup) {
    const struct {
        const char* text;
        const char* name;
        IpAddress::Family family;
        const char* address;  // RFC 5952; nullptr: not found
    } cases[] = {
        {"2001:DB8:0:0:0:0:0:25 mx.lp.test mx\n", "MX", IpAddress::Family::V6, "2001:db8::25"},
        {"127.0.0.1 localhost\n::1 localhost\n", "localhost", IpAddress::Family::V6, "::1"},
        {"::ffff:192.0.2.1 mapped\n", "mapped", IpAddress::Family::V6, "::ffff:192.0.2.1"},
        {"2001:db8::1 six\n2001:db8::2 six\n", "six", IpAddress::Family::V6, "2001:db8::1"},
        {"2001:db8::25 six\n", "six", IpAddress::Family::V4, nullptr},
        {"192.0.2.5 four\n", "four", IpAddress::Family::V6, nullptr},
        {"fe80::1%lo zoned\n", "zoned", IpAddress::Family::V6, nullptr},
        {"[2001:db8::1] bracketed\n", "bracketed", IpAddress::Family::V6, nullptr},
        {"2001:db8::1/64 prefixed\n", "prefixed", IpAddress::Family::V6, nullptr},
        {"2001:db8:::1 broken\n", "broken", IpAddress::Family::V6, nullptr},
    };
    for (const auto& c : cases) {
        const auto entry = FindInHosts(c.text, c.name, c.family);
        if (c.address == nullptr) {
            EXPECT_FALSE(entry.has_value()) << c.text;
            continue;
        }
        ASSERT_TRUE(entry.has_value()) << c.text;
        ASSERT_EQ(entry->addresses.size(), 1U) << c.text;
        EXPECT_EQ(entry->addresses[0].ToString(), c.address);
        EXPECT_EQ(entry->addressType, 10);
        EXPECT_EQ(entry->addressLength, 16);
    }
    const auto named = FindInHosts("2001:db8::25 mx.lp.test mx alt\n", "alt", IpAddress::Family::V6);
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(named->officialName, "mx.lp.test");
    EXPECT_EQ(named->aliases, (std::vector<std::string>{"mx", "alt"}));
}

}  // namespace
}  // namespace lp
