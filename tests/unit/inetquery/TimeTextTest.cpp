// The Time page's texts: local times, the difference in its two forms, the report.
#include "tools/time/engine/TimeText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

using namespace std::chrono_literals;

// A zone of its own for one test (POSIX form, needs no zone files); the old one comes back after.
class ZoneScope final {
public:
    explicit ZoneScope(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            m_old = old;
        }
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ZoneScope() {
        if (m_old) {
            ::setenv("TZ", m_old->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    std::optional<std::string> m_old;
};

constexpr std::int64_t kJanuary2024Unix = 1704067200;

TEST(TimeText, ServerTimeIsShownInLocalTime) {
    {
        ZoneScope zone("UTC0");
        EXPECT_EQ(lp::time::FormatLocalTime(kJanuary2024Unix), "01/01/2024 00:00:00");
    }
    {
        ZoneScope zone("XYZ-2");  // two hours east of UTC
        EXPECT_EQ(lp::time::FormatLocalTime(kJanuary2024Unix), "01/01/2024 02:00:00");
    }
    {
        ZoneScope zone("ABC+5");
        EXPECT_EQ(lp::time::FormatLocalTime(kJanuary2024Unix + 59), "12/31/2023 19:00:59");
    }
}

TEST(TimeText, DifferenceInBothForms) {
    struct Case {
        std::int64_t seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, "00:00:00"},
        {1, "00:00:01"},
        {3599, "00:59:59"},
        {86399, "23:59:59"},
        {86400, "1 days 00:00:00"},
        {86400 + 3 * 3600 + 4 * 60 + 5, "1 days 03:04:05"},
        {40 * 86400 + 7, "40 days 00:00:07"},
        // The server ahead of this computer: the same forms with a "-".
        {-5, "-00:00:05"},
        {-(86400 + 5), "-1 days 00:00:05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(lp::time::FormatDifference(c.seconds), c.text);
    }
}

TEST(TimeText, DifferenceIsThatOfTheTwoTimesAsShown) {
    const lp::time::ServerTime server{kJanuary2024Unix, 500};
    const lp::time::TimePoint at = lp::time::TimePoint(std::chrono::seconds(kJanuary2024Unix));
    EXPECT_EQ(lp::time::DifferenceSeconds(at + 999ms, server), 0);
    EXPECT_EQ(lp::time::DifferenceSeconds(at + 1000ms, server), 1);
    EXPECT_EQ(lp::time::DifferenceSeconds(at - 1ms, server), -1);
    EXPECT_EQ(lp::time::DifferenceSeconds(at + 24h + 2s, server), 86402);
    EXPECT_EQ(lp::time::ToTimePoint(server), at + 500ms);
}

TEST(TimeText, ReportPutsEachValueRightAfterItsLabel) {
    EXPECT_EQ(lp::time::Report({"time.example", "01/01/2024 00:00:05", "01/01/2024 00:00:00", "00:00:05"}),
              "Time\r\nTime Server:time.example\r\nSystem:01/01/2024 00:00:05\r\n"
              "Time Server:01/01/2024 00:00:00\r\nDifference:00:00:05\r\n");
}

}  // namespace
