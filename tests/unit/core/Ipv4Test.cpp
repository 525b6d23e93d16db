#include "core/Ipv4.h"

#include <gtest/gtest.h>

#include <limits>

namespace lp {
namespace {

struct DottedCase {
    const char* text;
    Ipv4 address;
};

TEST(Ipv4Test, ParsesAndPrintsDottedDecimal) {
    const DottedCase cases[] = {
        {"0.0.0.0", 0x00000000},      {"255.255.255.255", 0xFFFFFFFF}, {"192.0.2.1", 0xC0000201},
        {"10.0.0.255", 0x0A0000FF},   {"127.0.0.1", 0x7F000001},       {"198.51.100.200", 0xC63364C8},
        {"1.20.100.250", 0x011464FA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = ParseDottedIpv4(c.text);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, c.address);
        EXPECT_EQ(ToDotted(c.address), c.text);
    }
}

TEST(Ipv4Test, RejectsEverythingButStrictDottedDecimal) {
    // Leading zeros are refused: inet_aton would read "01" and "010" as octal.
    const char* const cases[] = {
        "",         "1.2.3",      "1.2.3.4.5",  "256.1.1.1",  "1.2.3.256",  "1.2.3.4 ", " 1.2.3.4",
        "01.2.3.4", "1.2.3.010",  "1..3.4",     "1.2.3.",     ".1.2.3",     "a.b.c.d",  "1.2.3.-4",
        "+1.2.3.4", "0x7f.0.0.1", "1234.1.1.1", "2130706433", "1.2.3.4/24", "1,2,3,4",  "1.2.3.4\n",
    };
    for (const char* text : cases) {
        EXPECT_FALSE(ParseDottedIpv4(text).has_value()) << '"' << text << '"';
    }
}

TEST(Ipv4Test, NextCarriesIntoHigherOctets) {
    struct Case {
        const char* from;
        const char* to;
    };
    const Case cases[] = {
        {"0.0.0.0", "0.0.0.1"},
        {"10.0.0.255", "10.0.1.0"},
        {"10.0.255.255", "10.1.0.0"},
        {"10.255.255.255", "11.0.0.0"},
        {"255.255.255.254", "255.255.255.255"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        const auto next = NextIpv4(*ParseDottedIpv4(c.from));
        ASSERT_TRUE(next.has_value());
        EXPECT_EQ(ToDotted(*next), c.to);
    }
    EXPECT_FALSE(NextIpv4(0xFFFFFFFF).has_value());
}

TEST(Ipv4Test, RangeSizeCountsBothEnds) {
    EXPECT_EQ(RangeSize(0x0A000001, 0x0A000001), 1u);
    EXPECT_EQ(RangeSize(0x0A000000, 0x0A0000FF), 256u);
    EXPECT_EQ(RangeSize(0x0A000002, 0x0A000001), 0u);
    EXPECT_EQ(RangeSize(0, std::numeric_limits<Ipv4>::max()), std::uint64_t{1} << 32);
}

}  // namespace
}  // namespace lp
