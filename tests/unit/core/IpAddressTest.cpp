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

}  // namespace
}  // namespace lp
