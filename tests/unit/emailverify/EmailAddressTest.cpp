#include <gtest/gtest.h>

#include <string>

#include "tools/emailverify/engine/EmailAddress.h"

namespace lp::emailverify {
namespace {

TEST(EmailAddress, TypedFormsGiveTheirMailboxInLowerCase) {
    const struct {
        std::string typed;
        const char* mailbox;
    } cases[] = {
        {"Ann Example <Ann.Example@Example.TEST>", "ann.example@example.test"},
        {"\"Example, Ann\" <ann@example.test>", "ann@example.test"},
        {"mailto:ann@example.test", "ann@example.test"},
        {"To: Ann < ann@example.test >", "ann@example.test"},
        {"<ann@example.test>", "ann@example.test"},
        {"  ann@example.test  ", "ann@example.test"},
        {"ann+news@example.test", "ann+news@example.test"},
        {"o'brien.x!#$%&*/=?^_`{|}~-@mail-1.example.test", "o'brien.x!#$%&*/=?^_`{|}~-@mail-1.example.test"},
        {std::string(64, 'a') + "@example.test", nullptr},
        {"ann@" + std::string(63, 'b') + ".test", nullptr},
    };
    for (const auto& c : cases) {
        const auto address = ParseEmailAddress(c.typed);
        ASSERT_TRUE(address.has_value()) << c.typed;
        EXPECT_EQ(address->Mailbox(), c.mailbox != nullptr ? c.mailbox : c.typed) << c.typed;
    }
    const auto parts = ParseEmailAddress("Ann <ANN@Example.Test>");
    ASSERT_TRUE(parts.has_value());
    EXPECT_EQ(parts->local, "ann");
    EXPECT_EQ(parts->domain, "example.test");
}

TEST(EmailAddress, InvalidForms) {
    const std::string cases[] = {
        "",
        "ann",
        "@example.test",
        "ann@",
        "ann@@example.test",
        "ann@b@example.test",
        "ann smith@example.test",
        "ann,smith@example.test",
        "ann(x)@example.test",
        "\"ann\"@example.test",
        std::string(65, 'a') + "@example.test",
        "änn@example.test",
        // What could end a command or start another, anywhere in the text.
        "ann@example.test\r\nRCPT TO:<eve@example.test>",
        "ann\n@example.test",
        "ann@example.test\r",
        std::string("ann@exa\0mple.test", 17),
        "ann\t@example.test",
        "Ann\x7f <ann@example.test>",
        "Ann\x1b[2J <ann@example.test>",
        // Domains: letters, digits, "-" and "." in labels of 1 to 63.
        "ann@exa_mple.test",
        "ann@exa mple.test",
        "ann@example..test",
        "ann@.example.test",
        "ann@example.test.",
        "ann@[192.0.2.1]",
        "ann@" + std::string(64, 'b') + ".test",
        "ann@" + std::string(250, 'b') + ".test",
        "ann@exämple.test",
    };
    for (const std::string& typed : cases) {
        EXPECT_FALSE(ParseEmailAddress(typed).has_value()) << typed;
    }
}

// RFC 5321 4.1.3: an IPv6 address literal is the domain, kept in the RFC 5952 form with the tag as the RFC
// spells it; the ":" inside it is not a "mailto:" prefix.
TEST(EmailAddress, Ipv6AddressLiteral) {
    const struct {
        const char* typed;
        const char* mailbox;  // nullptr: invalid
    } cases[] = {
        {"jane@[IPv6:2001:db8::1]", "jane@[IPv6:2001:db8::1]"},
        {"Jane <JANE@[ipv6:2001:DB8:0:0:0:0:0:1]>", "jane@[IPv6:2001:db8::1]"},
        {"mailto:jane@[IPv6:::1]", "jane@[IPv6:::1]"},
        {"jane@[IPv6:2001:db8::1%lo]", nullptr},
        {"jane@[IPv6:192.0.2.1]", nullptr},
        {"jane@[2001:db8::1]", nullptr},
        {"jane@IPv6:2001:db8::1", nullptr},
        {"jane@[IPv6:2001:db8::1]x", nullptr},
        {"jane@[IPv6:2001:db8:::1]", nullptr},
        {"jane@[IPv6:]", nullptr},
    };
    for (const auto& c : cases) {
        const auto address = ParseEmailAddress(c.typed);
        if (c.mailbox == nullptr) {
            EXPECT_FALSE(address.has_value()) << c.typed;
            continue;
        }
        ASSERT_TRUE(address.has_value()) << c.typed;
        EXPECT_EQ(address->Mailbox(), c.mailbox);
        ASSERT_TRUE(address->literal.has_value()) << c.typed;
        EXPECT_TRUE(address->literal->IsV6());
    }
    EXPECT_FALSE(ParseEmailAddress("jane@example.test")->literal.has_value());
}

}  // namespace
}  // namespace lp::emailverify
