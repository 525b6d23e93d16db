#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "dns/DnsName.h"
#include "support/DnsWireBuilder.h"

namespace lp {
namespace {

using test::AsString;
using test::DnsBytes;
using test::DnsWriter;
using test::WireName;

struct PackCase {
    const char* text;
    std::string wire;
};

void PrintTo(const PackCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class PackNameValid : public testing::TestWithParam<PackCase> {};

TEST_P(PackNameValid, WritesLengthPrefixedLabels) {
    const auto wire = PackName(GetParam().text);
    ASSERT_TRUE(wire.has_value()) << GetParam().text;
    EXPECT_EQ(*wire, GetParam().wire);
}

const std::string kLabel63(63, 'x');

INSTANTIATE_TEST_SUITE_P(
    Names, PackNameValid,
    testing::Values(PackCase{"example.com", AsString(WireName("example.com"))},
                    PackCase{"example.com.", AsString(WireName("example.com"))},
                    PackCase{".", std::string(1, '\0')}, PackCase{"", std::string(1, '\0')},
                    PackCase{"\\065b", AsString(DnsWriter().U8(2).Chars("Ab").U8(0).Bytes())},
                    PackCase{"a\\.b.c",
                             AsString(DnsWriter().U8(3).Chars("a.b").U8(1).Chars("c").U8(0).Bytes())},
                    PackCase{"\\\\x", AsString(DnsWriter().U8(2).Chars("\\x").U8(0).Bytes())},
                    PackCase{"\\000", AsString(DnsWriter().U8(1).U8(0).U8(0).Bytes())},
                    PackCase{"a\\.", AsString(DnsWriter().U8(2).Chars("a.").U8(0).Bytes())}));

TEST(PackName, AcceptsA63OctetLabel) {
    const auto wire = PackName(kLabel63 + ".com");
    ASSERT_TRUE(wire.has_value());
    EXPECT_EQ(*wire, AsString(WireName(kLabel63 + ".com")));
}

// 3 labels of 63 and one of 61: 3 * 64 + 62 + the zero octet = 255.
TEST(PackName, AcceptsA255OctetNameAndRefusesOneMore) {
    const std::string base = kLabel63 + "." + kLabel63 + "." + kLabel63 + ".";
    const auto longest = PackName(base + std::string(61, 'y'));
    ASSERT_TRUE(longest.has_value());
    EXPECT_EQ(longest->size(), 255u);
    EXPECT_FALSE(PackName(base + std::string(62, 'y')).has_value());
}

class PackNameInvalid : public testing::TestWithParam<std::string> {};

TEST_P(PackNameInvalid, IsRefused) {
    EXPECT_FALSE(PackName(GetParam()).has_value()) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Names, PackNameInvalid,
                         testing::Values("a..b", ".a", "..", "a.b..", kLabel63 + "x.com", "\\256", "\\1a",
                                         "\\12", "a\\", "\\99"));

// A message whose header is 12 zero octets, followed by `tail`.
DnsBytes Message(const DnsBytes& tail) {
    return DnsWriter().Raw(DnsBytes(12, 0)).Raw(tail).Bytes();
}

TEST(ExpandName, ReadsPlainAndCompressedNames) {
    const DnsBytes message =
        Message(DnsWriter().Name("example.com").NameThenPointer("www", 12).Pointer(12).Bytes());
    const auto plain = ExpandName(message, 12);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->text, "example.com");
    EXPECT_EQ(plain->length, 13u);

    const auto prefixed = ExpandName(message, 25);
    ASSERT_TRUE(prefixed.has_value());
    EXPECT_EQ(prefixed->text, "www.example.com");
    EXPECT_EQ(prefixed->length, 6u);  // the label and the pointer, not what the pointer leads to
    EXPECT_EQ(NameLength(message, 25), 6u);

    const auto pointer = ExpandName(message, 31);
    ASSERT_TRUE(pointer.has_value());
    EXPECT_EQ(pointer->text, "example.com");
    EXPECT_EQ(pointer->length, 2u);
}

TEST(ExpandName, FollowsAChainOfBackwardPointers) {
    // "a" at 12; "b" + pointer to 12 at 15; "c" + pointer to 15 at 19.
    const DnsBytes message =
        Message(DnsWriter().Name("a").NameThenPointer("b", 12).NameThenPointer("c", 15).Bytes());
    const auto name = ExpandName(message, 19);
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(name->text, "c.b.a");
}

TEST(ExpandName, RootIsTheEmptyText) {
    const auto name = ExpandName(Message({0}), 12);
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(name->text, "");
    EXPECT_EQ(name->length, 1u);
}

TEST(ExpandName, EscapesSpecialAndUnprintableOctets) {
    const DnsBytes label = DnsWriter().Chars("a.\"$;@\\( ").U8(0x7F).U8(0).U8(200).Bytes();
    const DnsBytes message =
        Message(DnsWriter().U8(static_cast<unsigned>(label.size())).Raw(label).U8(0).Bytes());
    const auto name = ExpandName(message, 12);
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(name->text, "a\\.\\\"\\$\\;\\@\\\\(\\032\\127\\000\\200");
}

TEST(ExpandName, EscapedFullStopRoundTrips) {
    const auto wire = PackName("a\\.b.c");
    ASSERT_TRUE(wire.has_value());
    const auto name = ExpandName(Message(test::AsBytes(*wire)), 12);
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(name->text, "a\\.b.c");
}

struct BadName {
    const char* what;
    DnsBytes tail;  // after the 12-octet header; the name starts at offset 12
};

void PrintTo(const BadName& c, std::ostream* os) {
    *os << c.what;
}

class ExpandNameInvalid : public testing::TestWithParam<BadName> {};

TEST_P(ExpandNameInvalid, FailsWithoutReadingPastTheMessage) {
    const DnsBytes message = Message(GetParam().tail);
    EXPECT_FALSE(ExpandName(message, 12).has_value()) << GetParam().what;
    EXPECT_FALSE(NameLength(message, 12).has_value()) << GetParam().what;
}

DnsBytes LongName(int labels, int lastLength) {
    DnsWriter writer;
    for (int i = 0; i < labels; ++i) {
        writer.U8(63).Chars(std::string(63, 'x'));
    }
    return writer.U8(static_cast<unsigned>(lastLength))
        .Chars(std::string(static_cast<std::size_t>(lastLength), 'y'))
        .U8(0)
        .Bytes();
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, ExpandNameInvalid,
    testing::Values(BadName{"pointer to itself", DnsWriter().Pointer(12).Bytes()},
                    BadName{"label then pointer back to its own start",
                            DnsWriter().NameThenPointer("a", 12).Bytes()},
                    BadName{"two names pointing at each other", DnsWriter().Pointer(14).Pointer(12).Bytes()},
                    BadName{"forward pointer", DnsWriter().Pointer(14).Name("a").Bytes()},
                    BadName{"pointer past the end", DnsWriter().Pointer(0x3FFF).Bytes()},
                    BadName{"pointer cut short", DnsWriter().U8(0xC0).Bytes()},
                    BadName{"reserved label type 01", DnsWriter().U8(0x41).Chars("a").U8(0).Bytes()},
                    BadName{"reserved label type 10", DnsWriter().U8(0x81).Chars("a").U8(0).Bytes()},
                    BadName{"label running past the end", DnsWriter().U8(5).Chars("ab").Bytes()},
                    BadName{"no zero octet", DnsWriter().U8(1).Chars("a").Bytes()},
                    BadName{"empty", DnsBytes{}}, BadName{"256 octets", LongName(3, 62)}));

TEST(ExpandName, Accepts255OctetsExactly) {
    const auto name = ExpandName(Message(LongName(3, 61)), 12);
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(name->length, 255u);
}

// Each piece alone is short; only following the pointers makes the name too long.
TEST(ExpandName, CountsOctetsReachedThroughPointers) {
    DnsWriter writer;
    writer.U8(63).Chars(std::string(63, 'a')).U8(0);  // at 12
    unsigned previous = 12;
    for (int i = 0; i < 3; ++i) {
        const unsigned here = 12 + static_cast<unsigned>(writer.Size());
        writer.U8(63).Chars(std::string(63, 'b')).Pointer(previous);
        previous = here;
    }
    EXPECT_FALSE(ExpandName(Message(writer.Bytes()), previous).has_value());
}

TEST(ExpandName, CapsThePointerChain) {
    const auto chain = [](int jumps) {
        DnsWriter writer;
        writer.Name("a");  // at 12
        unsigned previous = 12;
        for (int i = 0; i < jumps; ++i) {
            const unsigned here = 12 + static_cast<unsigned>(writer.Size());
            writer.Pointer(previous);
            previous = here;
        }
        return std::make_pair(Message(writer.Bytes()), previous);
    };
    const auto [allowed, allowedStart] = chain(127);
    const auto name = ExpandName(allowed, allowedStart);
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(name->text, "a");
    const auto [tooLong, tooLongStart] = chain(128);
    EXPECT_FALSE(ExpandName(tooLong, tooLongStart).has_value());
}

TEST(ExpandName, StartOutsideTheMessageFails) {
    const DnsBytes message = Message(WireName("a"));
    EXPECT_FALSE(ExpandName(message, message.size()).has_value());
}

}  // namespace
}  // namespace lp
