#include "core/IpAddress.h"

#include <net/if.h>

#include <gtest/gtest.h>

#include <string>

namespace lp {
namespace {

TEST(IpAddress, ParsesStrictDottedTextOnceAndGivesItBack) {
    const struct {
        const char* text;
        std::optional<Ipv4> v4;
    } cases[] = {
        {"192.0.2.7", 0xC0000207u},     {"0.0.0.0", 0u},         {"255.255.255.255", 0xFFFFFFFFu},
        {"010.0.0.1", std::nullopt},  // octal to inet_aton: refused, not given a second meaning
        {"256.0.0.1", std::nullopt},    {"1.2.3", std::nullopt}, {" 1.2.3.4", std::nullopt},
        {"host.lp.test", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [text, v4] : cases) {
        SCOPED_TRACE(text);
        const auto address = IpAddress::Parse(text);
        ASSERT_EQ(address.has_value(), v4.has_value());
        const Target target = Target::From(text);
        EXPECT_EQ(target.text, text);
        EXPECT_EQ(target.address, address);
        if (address) {
            EXPECT_EQ(address->GetFamily(), IpAddress::Family::V4);
            EXPECT_EQ(address->V4(), *v4);
            EXPECT_EQ(address->ToString(), text);
            EXPECT_EQ(*address, IpAddress::FromV4(*v4));
        }
    }
    EXPECT_NE(IpAddress::FromV4(0x7F000001), IpAddress::FromV4(0x7F000002));
}

TEST(IpAddress, ParsesIpv6TextAndWritesItInItsRfc5952Form) {
    const struct {
        const char* text;
        const char* shown;  // nullptr: refused
    } cases[] = {
        {"2001:db8::1", "2001:db8::1"},
        {"2001:DB8:0:0:1:0:0:1", "2001:db8::1:0:0:1"},     // the first of two equal zero runs is cut
        {"2001:db8:0:1:1:1:1:1", "2001:db8:0:1:1:1:1:1"},  // a single zero group stays
        {"0:0:0:0:0:0:0:0", "::"},
        {"::ffff:192.0.2.1", "::ffff:192.0.2.1"},
        {"fe80::1%lo", nullptr},  // a zone is ParseAny's
        {"[2001:db8::1]", nullptr},
        {"2001:db8::1::2", nullptr},
        {"192.0.2.1", nullptr},
        {"2001:db8::12345", nullptr},
        {"", nullptr},
    };
    for (const auto& [text, shown] : cases) {
        SCOPED_TRACE(text);
        const auto address = IpAddress::ParseV6(text);
        ASSERT_EQ(address.has_value(), shown != nullptr);
        if (address) {
            EXPECT_EQ(Target::From(text).address, address);
        }
        if (address) {
            EXPECT_EQ(address->GetFamily(), IpAddress::Family::V6);
            EXPECT_EQ(address->ToString(), shown);
        }
    }
    EXPECT_NE(*IpAddress::ParseV6("::1"), *IpAddress::ParseV6("::2"));
    EXPECT_NE(*IpAddress::ParseV6("::c000:201"), IpAddress::FromV4(0xC0000201));
}

// What a user types into an address box or a URL: brackets, and a zone kept as the interface's index.
TEST(IpAddress, ParseAnyTakesBracketsAndZones) {
    const std::uint32_t lo = ::if_nametoindex("lo");
    ASSERT_NE(lo, 0u);
    const struct {
        const char* text;
        const char* shown;  // nullptr: refused
        std::uint32_t scope;
    } cases[] = {
        {"192.0.2.7", "192.0.2.7", 0},
        {"[2001:db8::1]", "2001:db8::1", 0},
        {"fe80::1%lo", "fe80::1%lo", lo},
        {"[fe80::1%lo]", "fe80::1%lo", lo},
        {"fe80::1%nosuch0", nullptr, 0},  // no such interface: refused, never sent out of another link
        {"fe80::1%", nullptr, 0},
        {"fe80::1%01", nullptr, 0},
        {"192.0.2.7%lo", nullptr, 0},
        {"[192.0.2.7]", nullptr, 0},  // brackets hold IPv6 only (RFC 3986 3.2.2)
        {"[2001:db8::1", nullptr, 0},
        {"2001:db8::1]", nullptr, 0},
        {"[]", nullptr, 0},
    };
    for (const auto& [text, shown, scope] : cases) {
        SCOPED_TRACE(text);
        const auto address = IpAddress::ParseAny(text);
        EXPECT_EQ(Target::From(text).address, address);
        ASSERT_EQ(address.has_value(), shown != nullptr);
        if (address) {
            EXPECT_EQ(address->ToString(), shown);
            EXPECT_EQ(address->ScopeId(), scope);
        }
    }
    // A zone given by the interface's index is the same address as by its name.
    EXPECT_EQ(IpAddress::ParseAny("fe80::1%" + std::to_string(lo)), IpAddress::ParseAny("fe80::1%lo"));
    EXPECT_NE(*IpAddress::ParseAny("fe80::1%lo"), *IpAddress::ParseAny("fe80::1"));
    EXPECT_EQ(Target::From("[2001:db8::1]").text, "[2001:db8::1]");  // the text stays as typed
}

}  // namespace
}  // namespace lp
