#include "core/IpAddress.h"

#include <gtest/gtest.h>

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

// Target::From keeps IPv4 only until the tools speak IPv6; ParseV6 is asked for it explicitly.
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
        {"fe80::1%eth0", nullptr},
        {"2001:db8::1::2", nullptr},
        {"192.0.2.1", nullptr},
        {"2001:db8::12345", nullptr},
        {"", nullptr},
    };
    for (const auto& [text, shown] : cases) {
        SCOPED_TRACE(text);
        const auto address = IpAddress::ParseV6(text);
        ASSERT_EQ(address.has_value(), shown != nullptr);
        EXPECT_EQ(Target::From(text).address, IpAddress::Parse(text));  // IPv4 or nothing
        if (address) {
            EXPECT_EQ(address->GetFamily(), IpAddress::Family::V6);
            EXPECT_EQ(address->ToString(), shown);
        }
    }
    EXPECT_NE(*IpAddress::ParseV6("::1"), *IpAddress::ParseV6("::2"));
    EXPECT_NE(*IpAddress::ParseV6("::c000:201"), IpAddress::FromV4(0xC0000201));
}

}  // namespace
}  // namespace lp
