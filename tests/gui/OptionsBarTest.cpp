// The window furniture: the options bar with its rollup and tool panels, the toolbar, the page buttons'
// pictures and the user guide.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "GuiEnvironment.h"
#include "app/HelpWindow.h"
#include "app/LinkproberApp.h"
#include "app/MainFrame.h"
#include "app/ToolCatalogue.h"
#include "app/ToolPanel.h"
#include "app/ToolView.h"
#include "controls/ButtonIcons.h"
#include "controls/PanelButton.h"
#include "controls/RollupCtrl.h"
#include "controls/SizingControlBar.h"
#include "framework/ToolPage.h"
#include "settings/SettingsStore.h"
#include "tools/qotd/page/QotdDlg.h"

namespace {

constexpr int kQotd = 15;
const QString kSizes = QStringLiteral("AppBar\\OpBar-SCBar-1");
const QStringList kSizeNames{"sizeHorzCX", "sizeHorzCY",  "sizeVertCX",
                             "sizeVertCY", "sizeFloatCX", "sizeFloatCY"};

SettingsStore& Profile() {
    static SettingsStore store(QStringLiteral("Quillstone"), QStringLiteral("Linkprober"));
    return store;
}

// A first start as far as the window furniture goes.
void ForgetBars() {
    for (const QString& name : kSizeNames) {
        Profile().Remove(kSizes, name);
    }
    Profile().Remove(QStringLiteral("AppBar\\Bar"), QStringLiteral("State"));
    Profile().Remove(QStringLiteral("AppBar\\Rollup"), QStringLiteral("NetTools"));
    Profile().Remove(QStringLiteral("AppBar\\Rollup"), QStringLiteral("LocalTools"));
    Profile().Sync();
}

std::vector<CPanelButton*> ButtonsTopDown(const CToolPanel& panel) {
    std::vector<CPanelButton*> buttons;
    for (const auto& [command, button] : panel.Buttons()) {
        buttons.push_back(button);
    }
    std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
    return buttons;
}

TEST(OptionsBar, AtFirstStartIsDockedLeftWithBothPanelsInCatalogueOrder) {
    ForgetBars();
    CLinkproberApp app;
    ASSERT_TRUE(app.Start());
    CMainFrame* frame = app.MainFrame();
    CSizingControlBar* bar = frame->OptionsBar();
    EXPECT_EQ(bar->windowTitle(), QStringLiteral("Options"));
    EXPECT_FALSE(bar->isFloating());
    EXPECT_EQ(frame->dockWidgetArea(bar), Qt::LeftDockWidgetArea);
    EXPECT_EQ(bar->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);

    CRollupCtrl* rollup = frame->Rollup();
    ASSERT_EQ(rollup->PageCount(), 2);
    const std::vector<std::pair<QString, bool>> pages{{QStringLiteral("Net Tools"), false},
                                                      {QStringLiteral("Local Tools"), true}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rollup->PageCaption(i), pages[i].first);
        EXPECT_TRUE(rollup->IsPageExpanded(i));
        auto* panel = qobject_cast<CToolPanel*>(rollup->PagePanel(i));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(qobject_cast<CLocalNetworkStatsDlg*>(panel) != nullptr, pages[i].second);
        std::vector<const ToolInfo*> tools;
        for (const ToolInfo& tool : ToolCatalogue()) {
            if (tool.local == pages[i].second) {
                tools.push_back(&tool);
            }
        }
        const std::vector<CPanelButton*> buttons = ButtonsTopDown(*panel);
        ASSERT_EQ(buttons.size(), tools.size());
        for (std::size_t b = 0; b < buttons.size(); ++b) {
            SCOPED_TRACE(tools[b]->menuText);
            EXPECT_EQ(buttons[b]->text(), QString::fromLatin1(tools[b]->panelText));
            EXPECT_EQ(buttons[b]->toolTip(), QString::fromLatin1(tools[b]->description));
            EXPECT_EQ(buttons[b]->isEnabled(), tools[b]->create != nullptr);
            EXPECT_EQ(buttons[b]->x(), buttons[0]->x());  // one column
            EXPECT_EQ(buttons[b]->Colour(CFlatButton::BackgroundNormal), QColor(214, 223, 247));
            EXPECT_EQ(buttons[b]->Colour(CFlatButton::BackgroundHover),
                      buttons[b]->palette().color(QPalette::Active, QPalette::Highlight));
        }
    }
}

TEST(OptionsBar, APanelButtonTakesThePathOfItsMenuItem) {
    ForgetBars();
    CLinkproberApp app;
    ASSERT_TRUE(app.Start());
    CMainFrame* frame = app.MainFrame();
    auto* panel = qobject_cast<CToolPanel*>(frame->Rollup()->PagePanel(0));
    ASSERT_NE(panel, nullptr);
    QSignalSpy triggered(frame->ToolAction(kQotd), &QAction::triggered);
    QTest::mouseClick(panel->Button(kQotd), Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_EQ(frame->View()->CurrentCommand(), kQotd);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Linkprober - Quote of the Day"));
    // A menu action that becomes unavailable takes its button along.
    frame->ToolAction(kQotd)->setEnabled(false);
    EXPECT_FALSE(panel->Button(kQotd)->isEnabled());
}

TEST(ToolPanel, KeepsMarginsAndSpacingWhenResized) {
    CToolsDlg panel([](int) { return nullptr; });
    panel.show();
    std::vector<QRect> narrow;
    panel.resize(120, panel.heightForWidth(120));
    for (CPanelButton* button : ButtonsTopDown(panel)) {
        narrow.push_back(button->geometry());
    }
    panel.resize(300, panel.heightForWidth(300));
    const std::vector<CPanelButton*> wide = ButtonsTopDown(panel);
    ASSERT_EQ(wide.size(), 16u);
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const QRect now = wide[i]->geometry();
        EXPECT_EQ(now.top(), narrow[i].top());
        EXPECT_EQ(now.height(), narrow[i].height());
        EXPECT_EQ(now.left(), narrow[i].left());
        EXPECT_EQ(300 - now.right(), 120 - narrow[i].right());  // the right margin too
    }
    EXPECT_GT(wide[1]->y(), wide[0]->geometry().bottom());
}

// Stores the given values, loads them into a bar and gives back the three sizes.
TEST(SizingControlBar, LoadsEachStoredSizeButNeverBelowTheMinimum) {
    struct Case {
        const char* name;
        std::vector<std::pair<QString, QString>> stored;
        QSize horizontal;
        QSize vertical;
        QSize floating;
    };
    const QSize h(200, 100), v(150, 400), f(160, 400);  // the bar's sizes before loading
    const std::vector<Case> cases{
        {"nothing stored", {}, h, v, f},
        {"all six",
         {{"sizeHorzCX", "300"},
          {"sizeHorzCY", "90"},
          {"sizeVertCX", "250"},
          {"sizeVertCY", "500"},
          {"sizeFloatCX", "222"},
          {"sizeFloatCY", "333"}},
         {300, 90},
         {250, 500},
         {222, 333}},
        {"below the minimum",
         {{"sizeVertCX", "10"}, {"sizeFloatCY", "-4"}, {"sizeHorzCY", "0"}},
         {200, 32},
         {80, 400},
         {160, 80}},
        {"one of a pair", {{"sizeFloatCY", "300"}}, h, v, {160, 300}},
        {"unreadable", {{"sizeVertCX", "wide"}, {"sizeVertCY", "99999999999"}}, h, v, f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsStore store(lp::test::ConfigDir() + QStringLiteral("/bar-%1.ini").arg(&c - cases.data()));
        const QString section = CSizingControlBar::SectionName(QStringLiteral("AppBar\\OpBar"), 7);
        EXPECT_EQ(section, QStringLiteral("AppBar\\OpBar-SCBar-7"));
        for (const auto& [name, value] : c.stored) {
            store.WriteString(section, name, value);
        }
        CSizingControlBar bar(QStringLiteral("Options"), 7);
        bar.LoadState(store, QStringLiteral("AppBar\\OpBar"));
        EXPECT_EQ(bar.StateSize(CSizingControlBar::Horizontal), c.horizontal);
        EXPECT_EQ(bar.StateSize(CSizingControlBar::Vertical), c.vertical);
        EXPECT_EQ(bar.StateSize(CSizingControlBar::Floating), c.floating);
    }
}

TEST(OptionsBar, SizesAndPanelStatesSurviveARestart) {
    ForgetBars();
    {
        CLinkproberApp app;
        ASSERT_TRUE(app.Start());
        CMainFrame* frame = app.MainFrame();
        frame->resizeDocks({frame->OptionsBar()}, {260}, Qt::Horizontal);
        ASSERT_TRUE(lp::test::WaitUntil([&] { return frame->OptionsBar()->width() == 260; }));
        frame->Rollup()->ExpandPage(1, false);
        frame->close();
    }
    std::int32_t stored = 0;
    EXPECT_TRUE(Profile().ReadNumber(kSizes, QStringLiteral("sizeVertCX"), stored));
    EXPECT_EQ(stored, 260);
    {
        CLinkproberApp app;
        ASSERT_TRUE(app.Start());
        CMainFrame* frame = app.MainFrame();
        CSizingControlBar* bar = frame->OptionsBar();
        EXPECT_TRUE(lp::test::WaitUntil([&] { return bar->width() == 260; })) << bar->width();
        EXPECT_TRUE(frame->Rollup()->IsPageExpanded(0));
        EXPECT_FALSE(frame->Rollup()->IsPageExpanded(1));
        // Floating it brings the floating size; the docked width is kept apart.
        bar->setFloating(true);
        ASSERT_TRUE(lp::test::WaitUntil([&] { return bar->isFloating() && bar->isVisible(); }));
        QTest::qWait(50);
        bar->resize(310, 420);
        ASSERT_TRUE(lp::test::WaitUntil(
            [&] { return bar->StateSize(CSizingControlBar::Floating) == QSize(310, 420); }));
        EXPECT_EQ(bar->StateSize(CSizingControlBar::Vertical).width(), 260);
        frame->Rollup()->ExpandAllPages(true);
        frame->close();
    }
    CLinkproberApp app;
    ASSERT_TRUE(app.Start());
    CSizingControlBar* bar = app.MainFrame()->OptionsBar();
    EXPECT_TRUE(lp::test::WaitUntil([&] { return bar->isFloating() && bar->size() == QSize(310, 420); }))
        << bar->isFloating() << " " << bar->width() << "x" << bar->height();
    EXPECT_TRUE(app.MainFrame()->Rollup()->IsPageExpanded(1));
    // Docked again, it takes the docked width it had.
    bar->setFloating(false);
    EXPECT_TRUE(lp::test::WaitUntil([&] { return !bar->isFloating() && bar->width() == 260; }))
        << bar->width();
}

TEST(RollupCtrl, CaptionsAndTheRightClickMenuExpandAndCollapse) {
    CRollupCtrl rollup;
    auto* first = new QWidget;
    first->setMinimumHeight(100);
    auto* second = new QWidget;
    rollup.InsertPage(QStringLiteral("Net Tools"), first);
    rollup.InsertPage(QStringLiteral("Local Tools"), second);
    rollup.resize(160, 400);
    QSignalSpy changes(&rollup, &CRollupCtrl::pageExpandedChanged);

    QTest::mouseClick(rollup.PageCaptionButton(0), Qt::LeftButton);
    EXPECT_FALSE(rollup.IsPageExpanded(0));
    EXPECT_TRUE(first->isHidden());
    QTest::mouseClick(rollup.PageCaptionButton(0), Qt::LeftButton);
    EXPECT_TRUE(rollup.IsPageExpanded(0));
    EXPECT_EQ(changes.count(), 2);

    const auto items = [&] {
        QStringList texts;
        std::unique_ptr<QMenu> menu = rollup.CreateContextMenu();
        for (QAction* action : menu->actions()) {
            texts << (action->isSeparator()
                          ? QStringLiteral("-")
                          : action->text() + (action->isChecked() ? QStringLiteral(" [x]") : ""));
        }
        return texts;
    };
    const auto choose = [&](const QString& text) {
        std::unique_ptr<QMenu> menu = rollup.CreateContextMenu();
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                action->trigger();
            }
        }
    };
    EXPECT_EQ(items(), (QStringList{"Expand all", "Collapse all", "-", "Net Tools [x]", "Local Tools [x]"}));
    choose(QStringLiteral("Collapse all"));
    EXPECT_EQ(items(), (QStringList{"Expand all", "Collapse all", "-", "Net Tools", "Local Tools"}));
    choose(QStringLiteral("Local Tools"));
    EXPECT_EQ(items(), (QStringList{"Expand all", "Collapse all", "-", "Net Tools", "Local Tools [x]"}));
    choose(QStringLiteral("Local Tools"));
    choose(QStringLiteral("Expand all"));
    EXPECT_EQ(items(), (QStringList{"Expand all", "Collapse all", "-", "Net Tools [x]", "Local Tools [x]"}));
}

TEST(RollupCtrl, TheWheelAndALeftDragScrollWhenThePagesAreTaller) {
    CRollupCtrl rollup;
    auto* panel = new CToolsDlg([](int) { return nullptr; });
    rollup.InsertPage(QStringLiteral("Net Tools"), panel);
    rollup.resize(160, 1000);
    rollup.show();
    EXPECT_EQ(rollup.ScrollRange(), 0);
    EXPECT_NE(rollup.cursor().shape(), Qt::OpenHandCursor);

    rollup.resize(160, 150);
    ASSERT_GT(rollup.ScrollRange(), 0);
    EXPECT_EQ(rollup.cursor().shape(), Qt::OpenHandCursor);
    EXPECT_EQ(panel->Button(1)->cursor().shape(), Qt::ArrowCursor);

    const QPointF inside(40, 60);
    QWheelEvent down(inside, rollup.mapToGlobal(inside), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(&rollup, &down);
    const int afterWheel = rollup.ScrollPosition();
    EXPECT_GT(afterWheel, 0);

    // A press on the panel drags the stack, also on a disabled button (all are here): the window
    // system's pick of the widget under the pointer passes through it to the panel.
    const QPoint onPanel = panel->Button(1)->geometry().center();
    EXPECT_EQ(panel->childAt(onPanel), nullptr);
    QMouseEvent press(QEvent::MouseButtonPress, onPanel, panel->mapToGlobal(onPanel), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &press);
    EXPECT_EQ(rollup.cursor().shape(), Qt::ClosedHandCursor);
    const QPoint start = panel->mapTo(&rollup, onPanel);
    const QPoint moved = start - QPoint(0, 30);
    QMouseEvent move(QEvent::MouseMove, moved, rollup.mapToGlobal(moved), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&rollup, &move);
    EXPECT_EQ(rollup.ScrollPosition(), std::min(afterWheel + 30, rollup.ScrollRange()));
    QMouseEvent release(QEvent::MouseButtonRelease, moved, rollup.mapToGlobal(moved), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&rollup, &release);
    EXPECT_EQ(rollup.cursor().shape(), Qt::OpenHandCursor);

    rollup.ScrollTo(100000);
    EXPECT_EQ(rollup.ScrollPosition(), rollup.ScrollRange());
    // Every button can be brought into view: the last one's bottom meets the control's bottom or above.
    EXPECT_LE(panel->Button(16)->mapTo(&rollup, QPoint(0, panel->Button(16)->height())).y(), rollup.height());
}

TEST(ToolBar, HoldsCopySendPrintAndHelpWithTheirTexts) {
    CLinkproberApp app;
    ASSERT_TRUE(app.Start());
    CMainFrame* frame = app.MainFrame();
    auto* toolbar = frame->findChild<QToolBar*>(QStringLiteral("Standard"));
    ASSERT_NE(toolbar, nullptr);
    QStringList items;
    for (QAction* action : toolbar->actions()) {
        items << (action->isSeparator()
                      ? QStringLiteral("-")
                      : action->text() + " | " + action->toolTip() + " | " + action->statusTip());
    }
    EXPECT_EQ(items, (QStringList{"&Copy | Copy | Copy the selection and put it on the Clipboard", "-",
                                  "Send... | Send via email | Send the active tool's output via email",
                                  "Print... | Print tool results | Print the active tool's output", "-",
                                  "&Help Topics | Help Topics | List Help topics"}));
    for (QAction* action : toolbar->actions()) {
        EXPECT_TRUE(action->isSeparator() || !action->icon().isNull()) << action->text().toStdString();
    }
}

// A page that shows what SetupButton gives each picture.
class ButtonPage final : public CToolPage {
public:
    explicit ButtonPage(AppSettings& settings) : CToolPage(QStringLiteral("Buttons"), settings) {}
    void GetReport(std::string&) const override {}
    void SaveSettings() override {}
    using CToolPage::ClearButton;
    using CToolPage::GoButton;
    using CToolPage::MakeClearHistoryButton;
    using CToolPage::SetupButton;
    using CToolPage::StopButton;

protected:
    void OnGo() override {}
    void OnClear() override {}
    void SetInputsEnabled(bool) override {}
};

TEST(PageButtons, ShowTheirPictureAndToolTip) {
    lp::test::PageSettings settings;
    ButtonPage page(settings.Get());
    auto* setTime = new CFlatButton(QStringLiteral("Set Time"), &page);
    page.SetupButton(setTime, ButtonIcon::SetTime);
    const std::vector<std::pair<CFlatButton*, QString>> buttons{
        {page.GoButton(), "Start the test"},
        {page.StopButton(), "Stop the test"},
        {page.ClearButton(), "Clear the results"},
        {page.MakeClearHistoryButton(), "Clear the history"},
        {setTime, "Sycronize the system time to the Time server"},
    };
    for (const auto& [button, tip] : buttons) {
        SCOPED_TRACE(tip.toStdString());
        EXPECT_EQ(button->toolTip(), tip);
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->Colour(CFlatButton::BackgroundHover), QColor(214, 223, 247));
    }
    EXPECT_EQ(page.GoButton()->text(), QStringLiteral("&Go"));
}

TEST(PageButtons, TheQuoteOfTheDayGoKeepsItsTextAlone) {
    lp::test::PageSettings settings;
    CQotdDlg page(settings.Get());
    const auto buttons = page.findChildren<CFlatButton*>();
    const auto go = std::find_if(buttons.begin(), buttons.end(),
                                 [](CFlatButton* b) { return b->text() == QStringLiteral("&Go"); });
    ASSERT_NE(go, buttons.end());
    EXPECT_TRUE((*go)->icon().isNull());
    EXPECT_TRUE((*go)->toolTip().isEmpty());
    for (CFlatButton* button : buttons) {
        if (button != *go) {
            EXPECT_FALSE(button->icon().isNull()) << button->text().toStdString();
        }
    }
}

TEST(ButtonIcons, TheProgramsOwnDrawingsLoadAtAnySize) {
    for (ButtonIcon icon :
         {ButtonIcon::Go, ButtonIcon::Stop, ButtonIcon::Clear, ButtonIcon::ClearHistory, ButtonIcon::SetTime,
          ButtonIcon::Copy, ButtonIcon::Send, ButtonIcon::Print, ButtonIcon::HelpTopics}) {
        SCOPED_TRACE(static_cast<int>(icon));
        for (int size : {16, 48}) {
            const QImage image = FallbackButtonIcon(icon).pixmap(size, size).toImage();
            ASSERT_EQ(image.width(), size);
            int painted = 0;
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
                }
            }
            EXPECT_GT(painted, size * size / 10);
        }
    }
}

TEST(Help, TopicsShowTheCommonPartAndASectionPerBuiltTool) {
    CLinkproberApp app;
    ASSERT_TRUE(app.Start());
    CMainFrame* frame = app.MainFrame();
    frame->HelpTopicsAction()->trigger();
    CHelpWindow* help = frame->HelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    const QString text = help->Browser()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Working with the tool pages")));
    EXPECT_TRUE(text.contains(QStringLiteral("Ctrl+Insert")));
    const QString html = CHelpWindow::GuideHtml();
    for (const ToolInfo& tool : ToolCatalogue()) {
        SCOPED_TRACE(tool.menuText);
        const QString anchor = QStringLiteral("name=\"%1\"").arg(CHelpWindow::SectionAnchor(tool));
        EXPECT_EQ(html.contains(anchor), tool.create != nullptr);
    }
    // The Quote of the Day section is the guide's own text, not only the catalogue's description.
    EXPECT_TRUE(text.contains(QStringLiteral("linkprober-cli qotd HOST")));
    EXPECT_EQ(CHelpWindow::SectionName(*FindTool(21)), QStringLiteral("netip-infomation"));
}

}  // namespace
