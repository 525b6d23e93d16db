#pragma once

#include <QString>
#include <QWidget>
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

// Texts of the visible run-error message boxes, closing them.
QStringList TakeRunErrors();
// Titles of the visible balloon warnings.
QStringList BalloonTitles();

}  // namespace lp::test
