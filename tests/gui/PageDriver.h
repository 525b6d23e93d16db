#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <chrono>

#include "GuiEnvironment.h"
#include "controls/FlatButton.h"
#include "framework/ToolPage.h"

namespace lp::test {

// Processes events until the page is Idle again.
inline bool WaitIdle(const CToolPage& page, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return WaitUntil([&] { return page.GetState() == CToolPage::State::Idle; }, limit);
}

// Presses Stop on a running page and returns how long it took to come back to Idle.
inline std::chrono::milliseconds StopAndTime(CToolPage& page) {
    EXPECT_EQ(page.GetState(), CToolPage::State::Running);
    const auto start = std::chrono::steady_clock::now();
    page.Stop();
    EXPECT_TRUE(WaitIdle(page, std::chrono::seconds(5)));
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

// Idle with Go and Clear enabled and Stop disabled and released.
inline void ExpectIdleButtons(const CToolPage& page) {
    EXPECT_EQ(page.GetState(), CToolPage::State::Idle);
    for (const CFlatButton* button : page.findChildren<CFlatButton*>()) {
        if (button->text() == QStringLiteral("&Stop")) {
            EXPECT_FALSE(button->isEnabled());
            EXPECT_FALSE(button->isChecked());
        } else if (button->text() == QStringLiteral("&Go") || button->text() == QStringLiteral("&Clear")) {
            EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
        }
    }
}

inline std::string ReportOf(const CToolPage& page) {
    std::string report;
    page.GetReport(report);
    return report;
}

}  // namespace lp::test
