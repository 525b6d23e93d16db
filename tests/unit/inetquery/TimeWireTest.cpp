// SNTP and RFC 868 answers read from their octets.
#include "tools/time/engine/TimeWire.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using lp::time::ParseSntpReply;
using lp::time::ParseTimeReply;

constexpr std::uint32_t kJanuary2024 = 3913056000U;  // 1 January 2024 00:00:00 UTC, seconds since 1900
constexpr std::int64_t kJanuary2024Unix = 1704067200;

std::vector<std::uint8_t> SntpReply(std::uint8_t first, std::uint32_t seconds, std::uint32_t fraction) {
    std::vector<std::uint8_t> reply(48, 0);
    reply[0] = first;
    reply[1] = 2;  // the stratum of a synchronised server: stratum 0 is a Kiss-o'-Death, no time
    for (int i = 0; i < 4; ++i) {
        reply[40 + i] = static_cast<std::uint8_t>(seconds >> (24 - 8 * i));
        reply[44 + i] = static_cast<std::uint8_t>(fraction >> (24 - 8 * i));
    }
    return reply;
}

TEST(SntpRequest, IsVersionOneClientModeAndZeroElsewhere) {
    const std::string request = lp::time::SntpRequest();
    ASSERT_EQ(request.size(), 48u);
    EXPECT_EQ(request[0], '\x0B');
    EXPECT_EQ(request.find_first_not_of('\0', 1), std::string::npos);
}

TEST(SntpReply, TransmitTimestampGivesSecondsAndMilliseconds) {
    struct Case {
        std::uint8_t first;
        std::uint32_t seconds;
        std::uint32_t fraction;
        std::int64_t unixSeconds;
        int milliseconds;
    };
    const Case cases[] = {
        {0x0C, kJanuary2024, 0x80000000U, kJanuary2024Unix, 500},  // version 1 answered by chronyd
        {0x24, kJanuary2024, 0, kJanuary2024Unix, 0},
        {0x1C, kJanuary2024, 0xFFFFFFFFU, kJanuary2024Unix, 999},
        {0x1C, kJanuary2024, 0x00418937U, kJanuary2024Unix, 0},  // just under 1/1000
        {0x1C, kJanuary2024, 0x00418938U, kJanuary2024Unix, 1},  // just over
        {0x1C, 2208988800U, 1, 0, 0},                            // the 1970 epoch itself
        // Era 1 (after 7 February 2036 06:28:16): seconds since 1900 wrap, the time goes on.
        {0x24, 5, 0, 2085978501, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        const auto time = ParseSntpReply(SntpReply(c.first, c.seconds, c.fraction));
        ASSERT_TRUE(time.has_value());
        EXPECT_EQ(time->unixSeconds, c.unixSeconds);
        EXPECT_EQ(time->milliseconds, c.milliseconds);
    }
}

TEST(SntpReply, WhatIsNoAnswerIsRefused) {
    auto shortReply = SntpReply(0x1C, kJanuary2024, 0);
    shortReply.pop_back();
    EXPECT_FALSE(ParseSntpReply(shortReply)) << "47 octets";
    EXPECT_FALSE(ParseSntpReply({})) << "empty";
    EXPECT_FALSE(ParseSntpReply(SntpReply(0x0B, kJanuary2024, 0))) << "our own request reflected (mode 3)";
    EXPECT_FALSE(ParseSntpReply(SntpReply(0x1C, 0, 0))) << "no transmit timestamp";
    // A longer reply (with an authenticator) is read from its first 48 octets.
    auto longer = SntpReply(0x1C, kJanuary2024, 0x80000000U);
    longer.resize(68, 0xAA);
    ASSERT_TRUE(ParseSntpReply(longer));
    EXPECT_EQ(ParseSntpReply(longer)->milliseconds, 500);
}

TEST(TimeReply, FourBigEndianOctetsSince1900) {
    const std::array<std::uint8_t, 4> january{0xE9, 0x3C, 0x7F, 0x00};  // 3,913,056,000
    const auto time = ParseTimeReply(january);
    ASSERT_TRUE(time);
    EXPECT_EQ(time->unixSeconds, kJanuary2024Unix);
    EXPECT_EQ(time->milliseconds, 0);
    const std::array<std::uint8_t, 3> three{0xE9, 0x3C, 0x7F};
    EXPECT_FALSE(ParseTimeReply(three));
}

}  // namespace
