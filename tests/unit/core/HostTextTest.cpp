#include "core/HostText.h"

#include <gtest/gtest.h>

#include <string>

#include "core/Messages.h"

namespace lp {
namespace {

constexpr const char* kFine = nullptr;

TEST(HostTextTest, RefusesWhatNoLookupOrConnectCouldTake) {
    const std::string label63(63, 'a');
    const std::string longest = label63 + "." + label63 + "." + label63 + "." + std::string(61, 'b');  // 253
    const struct {
        std::string text;
        HostTextRules rules;
        const char* warning;
    } cases[] = {
        {"host.example", {}, kFine},
        {"host.example.", {}, kFine},  // the root's dot
        {"_sip._tcp.example", {}, kFine},
        {"localhost", {}, kFine},
        {"192.0.2.1", {}, kFine},
        {"2001:db8::1", {}, kFine},
        {"[2001:db8::1]", {}, kFine},
        {label63 + ".example", {}, kFine},
        {longest, {}, kFine},
        {longest + ".", {}, kFine},
        {"", {}, msg::kTargetRequired},
        {std::string(100 * 1024, 'a'), {}, msg::kAddressInvalid},
        {longest + "c", {}, msg::kAddressInvalid},  // 254 characters
        {label63 + "a.example", {}, msg::kAddressInvalid},
        {"a..b", {}, msg::kAddressInvalid},
        {".example", {}, msg::kAddressInvalid},
        {".", {}, msg::kAddressInvalid},
        {"host.example:80", {}, msg::kAddressInvalid},
        {"[2001:db8::1]:80", {}, msg::kAddressInvalid},
        {"2001:db8::1::2", {}, msg::kAddressInvalid},
        {"fe80::1%nosuch0", {}, msg::kAddressInvalid},
        {"host example", {}, msg::kAddressInvalid},
        {"host\x1b[2J.example", {}, msg::kAddressInvalid},
        {std::string("host\0.example", 13), {}, msg::kAddressInvalid},
        // Families: a tool that cannot use IPv6, and -4 / -6.
        {"2001:db8::1", {.acceptsV6 = false}, msg::kIpv6NotSupported},
        {"192.0.2.1", {.acceptsV6 = false}, kFine},
        {"host.example", {.acceptsV6 = false}, kFine},  // a name may still have an IPv4 address
        {"2001:db8::1", {.family = FamilyPreference::V4Only}, msg::kIpv6ButV4Only},
        {"192.0.2.1", {.family = FamilyPreference::V6Only}, msg::kIpv4ButV6Only},
        {"192.0.2.1", {.family = FamilyPreference::PreferV6}, kFine},
        {"2001:db8::1", {.family = FamilyPreference::V6Only}, kFine},
    };
    for (const auto& [text, rules, warning] : cases) {
        SCOPED_TRACE(text.substr(0, 80));
        const auto found = CheckHostText(text, rules);
        ASSERT_EQ(found.has_value(), warning != kFine) << found.value_or("");
        if (found) {
            EXPECT_EQ(*found, warning);
        }
    }
}

}  // namespace
}  // namespace lp
