#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

#include "settings/SettingsStore.h"

namespace lp::test {

// The settings folder of this test process ($XDG_CONFIG_HOME, set before Qt first reads it).
QString ConfigDir();

// A pair of stores in files of their own, for tests of one page.
class PageSettings final {
public:
    PageSettings();
    AppSettings& Get() { return m_app; }

private:
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<SettingsStore> m_profile;
    AppSettings m_app;
};

// Processes events until done() holds or the time runs out; returns done().
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));

// The longest gap between the event loop's turns while it runs: a timer asks for a turn every 5 ms.
class StallMeter final {
public:
    StallMeter() {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_clock.restart()); });
        m_clock.start();
        m_timer.start();
    }
    qint64 LongestMs() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// Texts of the visible run-error message boxes, closing them.
QStringList TakeRunErrors();
// Titles of the visible balloon warnings.
QStringList BalloonTitles();

}  // namespace lp::test
