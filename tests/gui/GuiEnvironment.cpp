#include "GuiEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>

#include "controls/BalloonTip.h"
#include "core/ThreadReaper.h"

namespace lp::test {
namespace {

QTemporaryDir* g_configDir = nullptr;

class QtEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        static QTemporaryDir dir;
        g_configDir = &dir;
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "gui-tests";
        static char* argv[] = {name, nullptr};
        m_reaper = std::make_unique<ThreadReaper>();
        m_app = std::make_unique<QApplication>(argc, argv);
    }
    // As in the program's main: the window's objects, then the threads they left. (A lookup pool is a
    // test's own, made after it has set up its namespaces, which the pool's threads take from it.)
    void TearDown() override {
        m_app.reset();
        m_reaper.reset();
    }

private:
    std::unique_ptr<ThreadReaper> m_reaper;
    std::unique_ptr<QApplication> m_app;
};

[[maybe_unused]] const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

int g_storeCounter = 0;

}  // namespace

QString ConfigDir() {
    return g_configDir != nullptr ? g_configDir->path() : QString();
}

PageSettings::PageSettings()
    : m_settings(std::make_unique<SettingsStore>(
          ConfigDir() + QStringLiteral("/page-%1-settings.ini").arg(++g_storeCounter))),
      m_profile(std::make_unique<SettingsStore>(ConfigDir() +
                                                QStringLiteral("/page-%1-profile.ini").arg(g_storeCounter))),
      m_app{*m_settings, *m_profile} {}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

QStringList TakeRunErrors() {
    QStringList texts;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) {
            texts << box->windowTitle() + QStringLiteral(" | ") + box->text();
            box->close();
        }
    }
    QCoreApplication::processEvents();
    return texts;
}

QStringList BalloonTitles() {
    QStringList titles;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* balloon = qobject_cast<CBalloonTip*>(widget); balloon != nullptr && balloon->isVisible()) {
            titles << balloon->Title();
        }
    }
    return titles;
}

}  // namespace lp::test
