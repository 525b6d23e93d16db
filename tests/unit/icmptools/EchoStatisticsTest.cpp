#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "tools/icmpcommon/EchoStatistics.h"

namespace lp {
namespace {

constexpr std::optional<std::uint32_t> kLost = std::nullopt;

TEST(EchoStatistics, FiguresAfterEachRunOfRequests) {
    const struct {
        const char* name;
        std::vector<std::optional<std::uint32_t>> outcomes;
        EchoStatisticsTexts expected;
    } cases[] = {
        {"nothing sent yet", {}, {"0 ms", "0 ms", "0 ms", "0 %", "0"}},
        // The average is over the replies: a lost request has no time to count.
        {"a lost request, then 40 ms", {kLost, 40}, {" 40 ms", " 40 ms", " 40 ms", "50 %", "1"}},
        // Min keeps its cleared text until there is a reply to measure.
        {"every request lost", {kLost, kLost}, {"  0 ms", "0 ms", "  0 ms", "100 %", "2"}},
        {"three replies", {10, 30, 21}, {" 30 ms", " 10 ms", " 20 ms", " 0 %", "0"}},
        {"one lost in three, remainder dropped", {5, kLost, 6}, {"  6 ms", "  5 ms", "  5 ms", "33 %", "1"}},
        {"a reply of 0 ms is a minimum", {7, 0}, {"  7 ms", "  0 ms", "  3 ms", " 0 %", "0"}},
        {"times past three digits", {32000, 1234}, {"32000 ms", "1234 ms", "16617 ms", " 0 %", "0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EchoStatistics statistics;
        for (const auto& outcome : c.outcomes) {
            statistics.Add(outcome);
        }
        const EchoStatisticsTexts texts = statistics.Texts();
        EXPECT_EQ(texts.max, c.expected.max);
        EXPECT_EQ(texts.min, c.expected.min);
        EXPECT_EQ(texts.avg, c.expected.avg);
        EXPECT_EQ(texts.loss, c.expected.loss);
        EXPECT_EQ(texts.lost, c.expected.lost);
    }
}

TEST(EchoStatistics, SumsOfAWholeAddressSpaceDoNotWrap) {
    EchoStatistics statistics;
    // 200000 replies of 32000 ms add up past 2^32 ms.
    for (int i = 0; i < 200000; ++i) {
        statistics.Add(32000);
    }
    EXPECT_EQ(statistics.Texts().avg, "32000 ms");
}

}  // namespace
}  // namespace lp
