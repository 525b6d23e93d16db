// The main window: catalogue, switching, "LastTool", settings across a restart, closing during a run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "GuiEnvironment.h"
#include "app/AboutDlg.h"
#include "app/LinkproberApp.h"
#include "app/MainFrame.h"
#include "app/ToolCatalogue.h"
#include "app/ToolView.h"
#include "framework/ToolPage.h"
#include "settings/HistoryCombo.h"
#include "settings/SettingsStore.h"
#include "support/CliRunner.h"
#include "support/Environment.h"
#include "support/ScriptedServer.h"
#include "tools/qotd/page/QotdDlg.h"

namespace {

using namespace std::chrono_literals;
constexpr int kQotd = 15;

SettingsStore& UserSettings() {
    static SettingsStore store(QStringLiteral("Marrow Cove"), QStringLiteral("Linkprober"));
    return store;
}

void StoreLastTool(std::int32_t command) {
    UserSettings().WriteNumber(QStringLiteral("General"), QStringLiteral("LastTool"), command);
    UserSettings().Sync();
}

void ForgetLastTool() {
    UserSettings().Remove(QStringLiteral("General"), QStringLiteral("LastTool"));
    UserSettings().Sync();
}

TEST(Catalogue, HoldsTheTwentyOneToolsInMenuOrderWithUniqueCommands) {
    const auto& tools = ToolCatalogue();
    ASSERT_EQ(tools.size(), 21u);
    std::set<int> commands;
    int net = 0;
    for (const ToolInfo& tool : tools) {
        commands.insert(tool.command);
        net += tool.local ? 0 : 1;
    }
    EXPECT_EQ(commands.size(), 21u);
    EXPECT_EQ(net, 16);
    EXPECT_STREQ(FindTool(16)->pageTitle, "HTML Test");
    EXPECT_STREQ(FindTool(21)->menuText, "NetIP Infomation");
    EXPECT_EQ(FindTool(999), nullptr);
}

// Each line of `linkprober-cli --help` under "Tools:" reads "  NAME   Menu Text: what it does".
TEST(Catalogue, CommandLineHelpListsEveryBuiltToolInCatalogueOrder) {
    const lp::test::CliRun help = lp::test::RunCli({"--help"});
    ASSERT_EQ(help.exitCode, 0) << help.err;
    const std::string heading = "\nTools:\n";
    const std::size_t toolsAt = help.out.find(heading);
    ASSERT_NE(toolsAt, std::string::npos) << help.out;
    std::istringstream lines(help.out.substr(toolsAt + heading.size()));
    std::vector<int> rows;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t start = line.find_first_not_of(' ', line.find(' ', 2));
        ASSERT_NE(start, std::string::npos) << line;
        const std::string menuText = line.substr(start, line.find(':') - start);
        const auto tool = std::find_if(ToolCatalogue().begin(), ToolCatalogue().end(),
                                       [&](const ToolInfo& info) { return menuText == info.menuText; });
        ASSERT_NE(tool, ToolCatalogue().end()) << line;
        rows.push_back(tool->command);
    }
    std::vector<int> built;
    for (const ToolInfo& tool : ToolCatalogue()) {
        if (tool.create != nullptr) {
            built.push_back(tool.command);
        }
    }
    EXPECT_EQ(rows, built);
}

TEST(MainFrame, ShowsTheDefaultToolAtFirstStartAndForAnUnknownStoredTool) {
    for (std::int32_t stored : {0, 9999, -1}) {
        SCOPED_TRACE(stored);
        if (stored == 0) {
            ForgetLastTool();
        } else {
            StoreLastTool(stored);
        }
        CLinkproberApp app;
        ASSERT_TRUE(app.Start());
        CToolView* view = app.MainFrame()->View();
        ASSERT_NE(view->CurrentPage(), nullptr);
        EXPECT_EQ(view->CurrentCommand(), DefaultTool());
        EXPECT_EQ(
            app.MainFrame()->windowTitle(),
            QStringLiteral("Linkprober - %1").arg(QString::fromLatin1(FindTool(DefaultTool())->pageTitle)));
    }
}

TEST(MainFrame, MenuItemsOfToolsWithoutAPageAreDisabled) {
    CLinkproberApp app;
    ASSERT_TRUE(app.Start());
    for (const ToolInfo& tool : ToolCatalogue()) {
        QAction* action = app.MainFrame()->ToolAction(tool.command);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->isEnabled(), tool.create != nullptr) << tool.menuText;
        EXPECT_EQ(action->text(), QString::fromLatin1(tool.menuText));
        EXPECT_EQ(action->statusTip(), QString::fromLatin1(tool.description));
    }
    app.MainFrame()->ToolAction(kQotd)->trigger();
    EXPECT_EQ(app.MainFrame()->windowTitle(), QStringLiteral("Linkprober - Quote of the Day"));
}

TEST(MainFrame, SettingsSurviveARestart) {
    ForgetLastTool();
    {
        CLinkproberApp app;
        ASSERT_TRUE(app.Start());
        app.MainFrame()->View()->SwitchTool(kQotd);
        auto* page = qobject_cast<CQotdDlg*>(app.MainFrame()->View()->Page(kQotd));
        ASSERT_NE(page, nullptr);
        page->AddressBox()->ClearHistory(true);
        for (int i = 1; i <= 25; ++i) {
            page->AddressBox()->AddToHistory(QStringLiteral("host%1.example").arg(i));
        }
        // Typed but never used with Go: saved as the newest entry at exit.
        page->AddressBox()->setEditText(QStringLiteral("typed.example"));
        app.MainFrame()->close();
    }
    CLinkproberApp app;
    ASSERT_TRUE(app.Start());
    EXPECT_EQ(app.MainFrame()->View()->CurrentCommand(), kQotd);
    auto* page = qobject_cast<CQotdDlg*>(app.MainFrame()->View()->Page(kQotd));
    ASSERT_NE(page, nullptr);
    const QStringList entries = page->AddressBox()->Entries();
    ASSERT_EQ(entries.size(), 25);
    EXPECT_EQ(entries.front(), QStringLiteral("typed.example"));
    EXPECT_EQ(entries.back(), QStringLiteral("host2.example"));
    EXPECT_EQ(page->AddressBox()->currentText(), QStringLiteral("typed.example"));
}

TEST(MainFrame, ClosingDuringABlockedRunEndsPromptly) {
    LP_SKIP_UNLESS_ROOT();  // port 17
    lp::test::ScriptedServer server("127.0.15.9", {{lp::test::Step::Silent()}}, 17);
    ASSERT_TRUE(server.Start());
    auto app = std::make_unique<CLinkproberApp>();
    ASSERT_TRUE(app->Start());
    app->MainFrame()->View()->SwitchTool(kQotd);
    auto* page = qobject_cast<CQotdDlg*>(app->MainFrame()->View()->Page(kQotd));
    ASSERT_NE(page, nullptr);
    page->AddressBox()->setEditText(QStringLiteral("127.0.15.9"));
    page->Go();
    ASSERT_TRUE(lp::test::WaitUntil([&] { return server.Accepted() == 1; }));

    const auto start = std::chrono::steady_clock::now();
    app->MainFrame()->close();
    app.reset();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(elapsed, 1s) << std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() << " ms";
}

// The icon is drawn from the SVG the installed hicolor icons come from (a missing resource or SVG plugin
// gives an empty or stand-in icon), and the desktop entry a compositor matches the window with exists.
TEST(MainFrame, ShowsTheProgramsIconAndNamesItsDesktopEntry) {
    CLinkproberApp app;
    ASSERT_TRUE(app.Start());
    const QImage image = app.MainFrame()->windowIcon().pixmap(256, 256).toImage();
    ASSERT_EQ(image.width(), 256);
    EXPECT_EQ(image.pixelColor(64, 128), QColor(Qt::white));  // the probe
    EXPECT_GT(image.pixelColor(128, 30).blue(), 150);         // the tile
    EXPECT_GT(image.pixelColor(201, 128).green(), 180);       // the host that answers
    EXPECT_EQ(image.pixelColor(2, 2).alpha(), 0);             // the rounded corner
    const QString entry = QStringLiteral("%1/resources/desktop/%2.desktop")
                              .arg(qEnvironmentVariable("LP_SOURCE_DIR"), QGuiApplication::desktopFileName());
    EXPECT_TRUE(QFile::exists(entry)) << entry.toStdString();
}

QString ProfilePath() {
    return lp::test::ConfigDir() + QStringLiteral("/Quillstone/Linkprober.ini");
}

QStringList DamagedCopies() {
    return QDir(lp::test::ConfigDir() + QStringLiteral("/Quillstone"))
        .entryList({QStringLiteral("Linkprober.ini.damaged-*")}, QDir::Files);
}

// The texts of the visible message boxes of that name, closing them.
QStringList TakeBoxes(const QString& name) {
    QStringList texts;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box != nullptr && box->isVisible() && box->objectName() == name) {
            texts << box->text();
            box->close();
        }
    }
    return texts;
}

TEST(MainFrame, DamagedSettingsAreToldOnceWithWhereTheOriginalIs) {
    ASSERT_TRUE(QDir().mkpath(lp::test::ConfigDir() + QStringLiteral("/Quillstone")));
    for (const QString& copy : DamagedCopies()) {
        QFile::remove(lp::test::ConfigDir() + QStringLiteral("/Quillstone/") + copy);
    }
    // An unmatched quote inside the history: Qt alone reads the rest of the file as that one value.
    const QByteArray original =
        "[QOTD]\nS0=q1.example\nS1=\"unclosed\nS2=q2.example\n[Whois]\nS0=w.example\n";
    {
        QFile file(ProfilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(original);
    }
    {
        CLinkproberApp app;
        ASSERT_TRUE(app.Start());
        const QStringList told = TakeBoxes(QStringLiteral("SettingsDamaged"));
        ASSERT_EQ(told.size(), 1);
        ASSERT_EQ(DamagedCopies().size(), 1);
        const QString copy = lp::test::ConfigDir() + QStringLiteral("/Quillstone/") + DamagedCopies()[0];
        EXPECT_TRUE(told[0].contains(copy)) << told[0].toStdString();
        QFile kept(copy);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), original);
        auto* page = qobject_cast<CQotdDlg*>(app.MainFrame()->View()->Page(kQotd));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->AddressBox()->Entries(), (QStringList{"q1.example", "q2.example"}));
        app.MainFrame()->close();
    }
    CLinkproberApp again;
    ASSERT_TRUE(again.Start());
    EXPECT_TRUE(TakeBoxes(QStringLiteral("SettingsDamaged")).isEmpty());
    EXPECT_EQ(DamagedCopies().size(), 1);
}

// The boxes told at start and at exit of one run of the window.
struct Told {
    QStringList atStart;
    QStringList atExit;
};

Told RunWindowOnce() {
    Told told;
    CLinkproberApp app;
    EXPECT_TRUE(app.Start());
    told.atStart = TakeBoxes(QStringLiteral("SettingsDamaged"));
    // The box waits for the user inside the close; this answers it.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout,
                     [&] { told.atExit << TakeBoxes(QStringLiteral("SettingsNotSaved")); });
    answer.start(10);
    app.MainFrame()->close();
    return told;
}

TEST(MainFrame, SettingsThatCannotBeSavedAreToldOnceAtExit) {
    // A file where the profile's folder should be: the folder cannot be made.
    const QString folder = lp::test::ConfigDir() + QStringLiteral("/Quillstone");
    const QString aside = folder + QStringLiteral(".aside");
    QDir(aside).removeRecursively();
    ASSERT_TRUE(!QFileInfo::exists(folder) || QDir().rename(folder, aside));
    {
        QFile file(folder);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const Told told = RunWindowOnce();
    QFile::remove(folder);
    ASSERT_TRUE(!QFileInfo::exists(aside) || QDir().rename(aside, folder));
    EXPECT_TRUE(told.atStart.isEmpty());
    ASSERT_EQ(told.atExit.size(), 1);
    EXPECT_EQ(told.atExit[0],
              QStringLiteral("Linkprober could not save its settings in %1: its folder could not be made.")
                  .arg(ProfilePath()));
}

// Anything but a regular file in the profile's place (links followed) is told once, when the window opens:
// it runs with its defaults and saves nothing there, so there is nothing more to tell at exit.
TEST(MainFrame, NoRegularFileInPlaceOfTheSettingsIsToldOnceAtStart) {
    const struct {
        const char* found;
        bool (*make)(const QString& path);
    } cases[] = {
        {"a named pipe",
         [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
        {"a folder", [](const QString& path) { return QDir().mkpath(path); }},
    };
    ASSERT_TRUE(QDir().mkpath(lp::test::ConfigDir() + QStringLiteral("/Quillstone")));
    for (const auto& c : cases) {
        QFile::remove(ProfilePath());
        ASSERT_TRUE(c.make(ProfilePath())) << c.found;
        const Told told = RunWindowOnce();
        EXPECT_FALSE(QFileInfo(ProfilePath()).isFile());
        if (QFileInfo(ProfilePath()).isDir()) {
            QDir(ProfilePath()).removeRecursively();
        }
        QFile::remove(ProfilePath());
        ASSERT_EQ(told.atStart.size(), 1) << c.found;
        EXPECT_EQ(told.atStart[0],
                  QStringLiteral("The settings file is not a regular file but %1:\n%2\n\n"
                                 "Linkprober runs with its default settings and saves nothing "
                                 "there.")
                      .arg(QString::fromUtf8(c.found), ProfilePath()));
        EXPECT_TRUE(told.atExit.isEmpty()) << told.atExit.join(u'\n').toStdString();
    }
}

TEST(AboutBox, ShowsTheProductVersion) {
    EXPECT_EQ(CAboutDlg::VersionText(), QStringLiteral("Linkprober  2.1"));
}

}  // namespace
