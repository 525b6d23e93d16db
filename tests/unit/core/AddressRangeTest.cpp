#include "core/AddressRange.h"

#include <gtest/gtest.h>

#include "cli/RangeOperands.h"

namespace lp {
namespace {

IpAddress Address(const char* text) {
    std::optional<IpAddress> address = IpAddress::Parse(text);
    if (!address) {
        address = IpAddress::ParseV6(text);
    }
    EXPECT_TRUE(address.has_value()) << text;
    return address.value_or(IpAddress());
}

TEST(AddressRange, TheLimitAndTheFamilyRulesAreCheckedInEitherOrder) {
    const struct {
        const char* a;
        const char* b;
        const char* warning;  // nullptr: a range
        std::uint32_t count;
        const char* first;
        const char* last;
    } cases[] = {
        {"198.51.100.7", "198.51.100.7", nullptr, 1, "198.51.100.7", "198.51.100.7"},
        {"198.51.100.20", "198.51.100.16", nullptr, 5, "198.51.100.16", "198.51.100.20"},
        {"127.0.0.0", "127.0.255.255", nullptr, 65536, "127.0.0.0", "127.0.255.255"},
        {"127.0.255.255", "127.0.0.0", nullptr, 65536, "127.0.0.0", "127.0.255.255"},
        {"127.0.0.0", "127.1.0.0", kRangeTooLarge, 0, nullptr, nullptr},
        {"0.0.0.0", "255.255.255.255", kRangeTooLarge, 0, nullptr, nullptr},
        {"255.255.255.255", "0.0.0.0", kRangeTooLarge, 0, nullptr, nullptr},
        {"255.255.0.0", "255.255.255.255", nullptr, 65536, "255.255.0.0", "255.255.255.255"},
        {"2001:db8::ffff", "2001:db8::", nullptr, 65536, "2001:db8::", "2001:db8::ffff"},
        {"2001:db8::1:10", "2001:db8::1:12", nullptr, 3, "2001:db8::1:10", "2001:db8::1:12"},
        {"2001:db8::1:ffff", "2001:db8::2:0", kRangeV6Rule, 0, nullptr, nullptr},
        {"2001:db8::", "2001:db9::", kRangeV6Rule, 0, nullptr, nullptr},
        {"198.51.100.1", "2001:db8::1", kRangeMixedFamilies, 0, nullptr, nullptr},
        {"::ffff:198.51.100.1", "198.51.100.1", kRangeMixedFamilies, 0, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " - " + c.b);
        const IpAddress a = Address(c.a);
        const IpAddress b = Address(c.b);
        const char* warning = RangeWarning(a, b);
        EXPECT_STREQ(warning, c.warning);
        if (warning != nullptr) {
            continue;
        }
        const AddressRange range = RangeBetween(a, b);
        EXPECT_EQ(range.count, c.count);
        EXPECT_EQ(range.first.ToString(), c.first);
        EXPECT_EQ(range.Last().ToString(), c.last);
    }
    EXPECT_EQ(std::string(kRangeTooLarge), "Range too large: at most 65536 addresses");
}

TEST(AddressRange, StepsCarryIntoHigherOctetsButNeverPastTheLast) {
    const AddressRange v4 = RangeBetween(Address("198.51.100.254"), Address("198.51.101.1"));
    ASSERT_EQ(v4.count, 4u);
    EXPECT_EQ(v4.At(1).ToString(), "198.51.100.255");
    EXPECT_EQ(v4.At(2).ToString(), "198.51.101.0");
    const AddressRange top = RangeBetween(Address("255.255.255.254"), Address("255.255.255.255"));
    EXPECT_EQ(top.count, 2u);
    EXPECT_EQ(top.Last().ToString(), "255.255.255.255");
    const AddressRange v6 = RangeBetween(Address("2001:db8::a:ff"), Address("2001:db8::a:101"));
    ASSERT_EQ(v6.count, 3u);
    EXPECT_EQ(v6.At(1).ToString(), "2001:db8::a:100");
    EXPECT_EQ(v6.At(1).GetFamily(), IpAddress::Family::V6);
}

TEST(AddressRange, CidrBlocksBecomeTheirLowestAndHighestAddress) {
    const struct {
        const char* text;
        const char* first;  // nullptr: no block
        const char* last;
    } cases[] = {
        {"198.51.100.16/28", "198.51.100.16", "198.51.100.31"},
        {"198.51.100.17/28", "198.51.100.16", "198.51.100.31"},  // the block the address is in
        {"198.51.100.9/32", "198.51.100.9", "198.51.100.9"},
        {"127.0.0.0/16", "127.0.0.0", "127.0.255.255"},
        {"10.1.2.3/0", "0.0.0.0", "255.255.255.255"},
        {"2001:db8::/112", "2001:db8::", "2001:db8::ffff"},
        {"2001:db8::1:0/120", "2001:db8::1:0", "2001:db8::1:ff"},
        {"2001:db8::/64", "2001:db8::", "2001:db8::ffff:ffff:ffff:ffff"},
        {"198.51.100.0/33", nullptr, nullptr},
        {"198.51.100.0/", nullptr, nullptr},
        {"198.51.100.0/-1", nullptr, nullptr},
        {"198.51.100.0/ 8", nullptr, nullptr},
        {"2001:db8::/129", nullptr, nullptr},
        {"host.example/24", nullptr, nullptr},
        {"198.51.100.0", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto block = ParseCidr(c.text);
        ASSERT_EQ(block.has_value(), c.first != nullptr);
        if (block) {
            EXPECT_EQ(block->first.ToString(), c.first);
            EXPECT_EQ(block->second.ToString(), c.last);
        }
    }
}

TEST(AddressRange, TheCommandLineTakesOneBlockAsItsTwoEnds) {
    const struct {
        std::vector<std::string> operands;
        cli::CidrOperand outcome;
        std::vector<std::string> after;
    } cases[] = {
        {{"198.51.100.16/28"}, cli::CidrOperand::Expanded, {"198.51.100.16", "198.51.100.31"}},
        {{"2001:db8::/120"}, cli::CidrOperand::Expanded, {"2001:db8::", "2001:db8::ff"}},
        {{"198.51.100.16/40"}, cli::CidrOperand::Invalid, {"198.51.100.16/40"}},
        {{"http://host.example/index"}, cli::CidrOperand::None, {"http://host.example/index"}},
        {{"198.51.100.16/28", "198.51.100.40"},
         cli::CidrOperand::None,
         {"198.51.100.16/28", "198.51.100.40"}},
        {{"198.51.100.16"}, cli::CidrOperand::None, {"198.51.100.16"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operands.front());
        std::vector<std::string> operands = c.operands;
        EXPECT_EQ(cli::ExpandCidr(operands), c.outcome);
        EXPECT_EQ(operands, c.after);
    }
}

}  // namespace
}  // namespace lp
