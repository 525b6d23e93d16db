// The running figures and their texts: rates without overflow far past 4.3 million bytes, times with
// three digits of milliseconds, the cleared texts and the report.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "tools/chargen/engine/CharGenEngine.h"
#include "tools/chargen/engine/CharGenText.h"

namespace {

using namespace lp::chargen;

TEST(CharGenFigures, RatesStayRightPastWhere32BitsOverflow) {
    struct Case {
        std::uint64_t total;
        std::uint64_t elapsedMs;
        std::uint64_t rate;
    };
    const Case cases[] = {
        {512, 1, 512000},
        {512, 0, 512000},                         // no time yet counts as 1 ms
        {4'300'000, 1000, 4'300'000},             // total * 1000 passes 32 bits here
        {5'000'000'000ULL, 100'000, 50'000'000},  // past 4 GB received
        {std::numeric_limits<std::uint64_t>::max(), 1000,
         std::numeric_limits<std::uint64_t>::max() / 1000 * 1000 +
             std::numeric_limits<std::uint64_t>::max() % 1000},
        {7, 3, 2333},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BytesPerSecond(c.total, c.elapsedMs), c.rate) << c.total << " in " << c.elapsedMs << " ms";
    }
}

TEST(CharGenFigures, HighestAndLowestFollowTheRunningAverage) {
    Figures figures;
    AddReceive(figures, 1000, 1);   // 1,000,000 bps
    AddReceive(figures, 1000, 4);   // 2000 in 4 ms: 500,000
    AddReceive(figures, 6000, 4);   // 8000 in 4 ms: 2,000,000
    AddReceive(figures, 2000, 10);  // 10000 in 10 ms: 1,000,000
    EXPECT_EQ(figures.totalBytes, 10000u);
    EXPECT_EQ(figures.elapsedMs, 10u);
    EXPECT_EQ(figures.averageRate, 1'000'000u);
    EXPECT_EQ(figures.highestRate, 2'000'000u);
    EXPECT_EQ(figures.lowestRate, 500'000u);
}

TEST(CharGenFigures, ALongFastRunCountsEveryByte) {
    Figures figures;
    const std::uint64_t receives = 20'000'000;  // 10 GB in chunks of 512
    for (std::uint64_t i = 1; i <= receives; ++i) {
        AddReceive(figures, 512, i / 200 + 1);
    }
    EXPECT_EQ(figures.totalBytes, receives * 512);
    EXPECT_EQ(figures.averageRate, BytesPerSecond(receives * 512, receives / 200 + 1));
    EXPECT_EQ(TextsOf(figures).total, "10240000000 bytes");
}

TEST(CharGenText, TimeReadsSecondsPointAndThreeDigitsOfMilliseconds) {
    const struct {
        std::uint64_t ms;
        const char* text;
    } cases[] = {{0, "0.000 sec"},    {7, "0.007 sec"},      {1005, "1.005 sec"},
                 {2045, "2.045 sec"}, {60000, "60.000 sec"}, {86'400'123, "86400.123 sec"}};
    for (const auto& c : cases) {
        EXPECT_EQ(TimeText(c.ms), c.text);
    }
}

TEST(CharGenText, ClearedTextsUntilSomethingArrivesThenTheFigures) {
    const FigureTexts cleared = TextsOf(Figures{});
    EXPECT_EQ(cleared.total, "0 Bytes");
    EXPECT_EQ(cleared.time, "0.0 sec");
    EXPECT_EQ(cleared.average, "0 bps");
    EXPECT_EQ(cleared.highest, "0 bps");
    EXPECT_EQ(cleared.lowest, "0 bps");

    Figures figures;
    AddReceive(figures, 74, 1005);
    const FigureTexts shown = TextsOf(figures);
    EXPECT_EQ(shown.total, "74 bytes");
    EXPECT_EQ(shown.time, "1.005 sec");
    EXPECT_EQ(shown.average, "73 bps");
    EXPECT_EQ(shown.highest, "73 bps");
    EXPECT_EQ(shown.lowest, "73 bps");
}

TEST(CharGenText, ReportListsTheFiguresThenTheTextWithCrLf) {
    const FigureTexts texts{"1024 bytes", "2.045 sec", "500 bps", "900 bps", "100 bps"};
    EXPECT_EQ(
        Report("host.example", texts, ResultText("line one\nline two\r")),
        "Character Generator\r\nInternet Address: host.example\r\nTotal: 1024 bytes\r\nTime: 2.045 sec\r\n"
        "Avg: 500 bps\r\nMax: 900 bps\r\nMin: 100 bps\r\n\r\nline one\r\nline two\r\n\r\n");
}

}  // namespace
