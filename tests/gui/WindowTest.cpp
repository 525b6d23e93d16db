// The main window as a desktop program: its place remembered, legible in a light and a dark palette,
// scrolled rather than cut off when small, and usable from the keyboard alone.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <set>

#include "GuiEnvironment.h"
#include "app/DesktopPalette.h"
#include "app/LinkproberApp.h"
#include "app/MainFrame.h"
#include "app/ToolPanel.h"
#include "app/ToolView.h"
#include "app/WindowPlacement.h"
#include "controls/BalloonTip.h"
#include "controls/Contrast.h"
#include "controls/FlatButton.h"
#include "controls/PanelButton.h"
#include "controls/ResultList.h"
#include "controls/ResultText.h"
#include "controls/RollupCtrl.h"
#include "controls/SizingControlBar.h"
#include "controls/ValueLabel.h"
#include "framework/KeyboardAccess.h"
#include "framework/ToolPage.h"
#include "icmp/graph/ResponseGraph.h"
#include "settings/HistoryCombo.h"
#include "settings/SettingsStore.h"
#include "support/Environment.h"
#include "support/ScriptedServer.h"
#include "tools/qotd/page/QotdDlg.h"

namespace {

using namespace std::chrono_literals;

constexpr int kQotd = 15;
constexpr const char* kSilentQotd = "127.0.60.1";

SettingsStore& Profile() {
    static SettingsStore store(QStringLiteral("Quillstone"), QStringLiteral("Linkprober"));
    return store;
}

void ForgetPlacement() {
    for (const char* name : {"Left", "Top", "Width", "Height", "Maximized"}) {
        Profile().Remove(placement::kSection, QString::fromLatin1(name));
    }
    Profile().Sync();
}

CFlatButton* GoButtonOf(const CToolPage& page) {
    for (CFlatButton* button : page.findChildren<CFlatButton*>()) {
        if (button->text() == QStringLiteral("&Go")) {
            return button;
        }
    }
    return nullptr;
}

// Widgets a user types into, chooses from or reads results in (not the parts of one, such as a list's
// header or a drop-down's pop-up).
bool IsInputField(const QWidget* widget) {
    const QWidget* parent = widget->parentWidget();
    if (qobject_cast<const QHeaderView*>(widget) != nullptr || widget->window()->windowType() == Qt::Popup) {
        return false;
    }
    if (qobject_cast<const QComboBox*>(parent) != nullptr || qobject_cast<const QAbstractSpinBox*>(parent)) {
        return false;  // the line edit inside a box
    }
    return qobject_cast<const QComboBox*>(widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(widget) != nullptr ||
           qobject_cast<const QLineEdit*>(widget) != nullptr ||
           qobject_cast<const QAbstractItemView*>(widget) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(widget) != nullptr;
}

QString AccessibleName(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face != nullptr ? face->text(QAccessible::Name) : QString();
}

// A shown main window, active so that focus and shortcuts work.
class Window : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<CLinkproberApp>();
        ASSERT_TRUE(app->Start());
        frame = app->MainFrame();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    }
    void TearDown() override {
        lp::test::TakeRunErrors();
        app.reset();
    }
    CToolView* View() const { return frame->View(); }
    CToolPage* Show(int command) {
        View()->SwitchTool(command);
        QApplication::processEvents();
        return View()->CurrentPage();
    }
    static QWidget* Tab() {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        return QApplication::focusWidget();
    }
    // Tabs until done() holds for the focused widget; false after a whole lap of the window without it.
    static bool TabUntil(const std::function<bool(QWidget*)>& done) {
        for (int i = 0; i < 300; ++i) {
            if (QApplication::focusWidget() != nullptr && done(QApplication::focusWidget())) {
                return true;
            }
            Tab();
        }
        return false;
    }

    std::unique_ptr<CLinkproberApp> app;
    CMainFrame* frame = nullptr;
};

TEST(WindowPlacement, PlaceSizeAndMaximisedStateSurviveARestart) {
    ForgetPlacement();
    // Within the offscreen platform's one screen (800 x 600), where it is not moved back onto the screen.
    const QRect placed(40, 30, 700, 520);
    {
        CLinkproberApp app;
        ASSERT_TRUE(app.Start());
        EXPECT_EQ(app.MainFrame()->size(), QSize(960, 640)) << "the size of a first start";
        app.MainFrame()->setGeometry(placed);
        ASSERT_TRUE(lp::test::WaitUntil([&] { return app.MainFrame()->geometry() == placed; }));
        app.MainFrame()->close();
    }
    std::int32_t width = 0;
    EXPECT_TRUE(Profile().ReadNumber(placement::kSection, QStringLiteral("Width"), width));
    EXPECT_EQ(width, 700);
    {
        CLinkproberApp app;
        ASSERT_TRUE(app.Start());
        EXPECT_TRUE(lp::test::WaitUntil([&] { return app.MainFrame()->geometry() == placed; }))
            << app.MainFrame()->geometry().x() << "," << app.MainFrame()->geometry().y() << " "
            << app.MainFrame()->width() << "x" << app.MainFrame()->height();
        EXPECT_FALSE(app.MainFrame()->isMaximized());
        app.MainFrame()->showMaximized();
        ASSERT_TRUE(lp::test::WaitUntil([&] { return app.MainFrame()->isMaximized(); }));
        app.MainFrame()->close();
    }
    CLinkproberApp app;
    ASSERT_TRUE(app.Start());
    EXPECT_TRUE(lp::test::WaitUntil([&] { return app.MainFrame()->isMaximized(); }));
    // Taken out of the maximised state, it goes back to where it was before.
    app.MainFrame()->showNormal();
    EXPECT_TRUE(lp::test::WaitUntil([&] { return app.MainFrame()->geometry() == placed; }))
        << app.MainFrame()->width() << "x" << app.MainFrame()->height();
}

TEST(WindowPlacement, AnUnusableStoredSizeKeepsTheFirstStartSize) {
    for (const auto& [width, height] : {std::pair{20, 600}, std::pair{800, -5}}) {
        ForgetPlacement();
        Profile().WriteNumber(placement::kSection, QStringLiteral("Width"), width);
        Profile().WriteNumber(placement::kSection, QStringLiteral("Height"), height);
        Profile().Sync();
        CLinkproberApp app;
        ASSERT_TRUE(app.Start());
        EXPECT_EQ(app.MainFrame()->size(), QSize(960, 640)) << width << "x" << height;
    }
    ForgetPlacement();
}

TEST(WindowPlacement, AStoredRectangleIsFittedOntoTheScreens) {
    const QRect one(0, 0, 1920, 1080);
    const QRect two(1920, 0, 1280, 1024);
    struct Case {
        const char* name;
        QRect wanted;
        QList<QRect> screens;
        QRect fitted;
    };
    const std::vector<Case> cases{
        {"on the screen", {100, 100, 800, 600}, {one}, {100, 100, 800, 600}},
        {"on a screen that is gone", {2500, 100, 800, 600}, {one}, {1120, 100, 800, 600}},
        {"larger than the screen", {-50, 0, 3000, 2000}, {one}, {0, 0, 1920, 1080}},
        {"above the top", {100, -40, 800, 600}, {one}, {100, 0, 800, 600}},
        {"mostly on the second screen", {1800, 50, 1000, 700}, {one, two}, {1920, 50, 1000, 700}},
        {"wholly on the second screen", {2000, 100, 800, 600}, {one, two}, {2000, 100, 800, 600}},
        {"below both", {300, 1500, 800, 600}, {one, two}, {300, 480, 800, 600}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(placement::FitOnScreens(c.wanted, c.screens), c.fitted) << c.name;
    }
}

// The colours the pages set themselves beside those of the desktop's palette, light and dark.
class Legibility : public Window, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        m_saved = QApplication::palette();
        if (GetParam()) {
            QApplication::setPalette(desktop::DarkPalette());
        }
        Window::SetUp();
        ASSERT_EQ(contrast::IsDark(frame->palette()), GetParam());
    }
    void TearDown() override {
        Window::TearDown();
        QApplication::setPalette(m_saved);
    }
    static void ExpectReadable(const QColor& text, const QColor& background, const QString& what) {
        EXPECT_GE(contrast::Ratio(text, background), contrast::kReadable)
            << what.toStdString() << ": " << text.name().toStdString() << " on "
            << background.name().toStdString();
    }
    // systemHover: under the pointer the button takes the desktop's selection colours, not ours.
    static void ExpectReadable(const CFlatButton& button, const QString& what, bool systemHover = false) {
        ExpectReadable(button.Colour(CFlatButton::TextNormal), button.Colour(CFlatButton::BackgroundNormal),
                       what + QStringLiteral(" normal"));
        if (!systemHover) {
            ExpectReadable(button.Colour(CFlatButton::TextHover), button.Colour(CFlatButton::BackgroundHover),
                           what + QStringLiteral(" under the pointer"));
        }
        ExpectReadable(button.Colour(CFlatButton::TextFocus), button.Colour(CFlatButton::BackgroundFocus),
                       what + QStringLiteral(" with the focus"));
    }

private:
    QPalette m_saved;
};

TEST_P(Legibility, TextOnThePagesOwnColoursAndOnThePalettesReads) {
    for (const auto& [command, page] : View()->Pages()) {
        Show(command);
        const QString name = page->objectName() + QStringLiteral(": ");
        // The page paints its background in the palette's button colour; its captions and choices sit on it.
        // (Greyed text of a disabled field need not stand out.)
        const QColor pageBackground = page->palette().color(QPalette::Button);
        for (const QLabel* label : page->findChildren<QLabel*>()) {
            if (qobject_cast<const CValueLabel*>(label) == nullptr && !label->text().isEmpty() &&
                label->isEnabled()) {
                ExpectReadable(label->palette().color(QPalette::WindowText), pageBackground,
                               name + label->text());
            }
        }
        for (const QAbstractButton* choice : page->findChildren<QAbstractButton*>()) {
            if ((qobject_cast<const QCheckBox*>(choice) != nullptr ||
                 qobject_cast<const QRadioButton*>(choice) != nullptr) &&
                choice->isEnabled()) {
                ExpectReadable(choice->palette().color(QPalette::WindowText), pageBackground,
                               name + choice->text());
            }
        }
        for (const CValueLabel* value : page->findChildren<CValueLabel*>()) {
            ExpectReadable(value->palette().color(QPalette::WindowText),
                           value->palette().color(QPalette::Window), name + QStringLiteral("value label"));
        }
        for (const CResultList* list : page->findChildren<CResultList*>()) {
            for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
                ExpectReadable(list->palette().color(group, QPalette::Text),
                               list->palette().color(group, QPalette::Base),
                               name + QStringLiteral("result list"));
            }
        }
        for (const CResultText* text : page->findChildren<CResultText*>()) {
            ExpectReadable(text->palette().color(QPalette::Text), text->palette().color(QPalette::Base),
                           name + QStringLiteral("result text"));
        }
        for (const CFlatButton* button : page->findChildren<CFlatButton*>()) {
            ExpectReadable(*button, name + button->text() + button->toolTip());
        }
        // The graph as drawn: its frame against its background.
        for (const CResponseGraph* graph : page->findChildren<CResponseGraph*>()) {
            const QImage drawn = graph->Composite();
            ASSERT_FALSE(drawn.isNull());
            ExpectReadable(drawn.pixelColor(graph->PlotArea().topLeft()), drawn.pixelColor(1, 1),
                           name + QStringLiteral("graph frame"));
        }
    }
    for (int i = 0; i < frame->Rollup()->PageCount(); ++i) {
        for (const CPanelButton* button : frame->Rollup()->PagePanel(i)->findChildren<CPanelButton*>()) {
            ExpectReadable(*button, QStringLiteral("panel button ") + button->text(), true);
        }
    }
    auto* page = qobject_cast<CQotdDlg*>(Show(kQotd));
    ASSERT_NE(page, nullptr);
    page->AddressBox()->setEditText(QString());
    page->Go();  // no address: the balloon warning
    const auto balloons = QApplication::topLevelWidgets();
    int shown = 0;
    for (QWidget* widget : balloons) {
        if (auto* balloon = qobject_cast<CBalloonTip*>(widget); balloon != nullptr && balloon->isVisible()) {
            ++shown;
            ExpectReadable(balloon->palette().color(QPalette::ToolTipText),
                           balloon->palette().color(QPalette::ToolTipBase), QStringLiteral("balloon"));
            balloon->close();
        }
    }
    EXPECT_EQ(shown, 1);
}

INSTANTIATE_TEST_SUITE_P(Palettes, Legibility, ::testing::Values(false, true),
                         [](const auto& palette) { return palette.param ? "Dark" : "Light"; });

TEST_F(Window, ASmallWindowScrollsEachPageAndTabbingReachesItsGoButton) {
    frame->resize(380, 300);
    QScrollArea* scroller = View()->PageScroller();
    for (const auto& [command, page] : View()->Pages()) {
        SCOPED_TRACE(page->objectName().toStdString());
        Show(command);
        ASSERT_TRUE(lp::test::WaitUntil(
            [&] { return page->size() == page->size().expandedTo(scroller->viewport()->size()); }));
        // Never squeezed below what its fields need: what does not fit is scrolled to.
        const QSize least = page->minimumSizeHint();
        EXPECT_GE(page->width(), least.width());
        EXPECT_GE(page->height(), least.height());
        EXPECT_EQ(scroller->horizontalScrollBar()->isVisible(),
                  least.width() > scroller->viewport()->width());
        EXPECT_TRUE(scroller->verticalScrollBar()->isVisible() ||
                    scroller->horizontalScrollBar()->isVisible());
        CFlatButton* go = GoButtonOf(*page);
        ASSERT_NE(go, nullptr);
        page->setFocus();
        ASSERT_TRUE(TabUntil([&](QWidget* focused) { return focused == go; }));
        const QRect seen(go->mapTo(scroller->viewport(), QPoint(0, 0)), go->size());
        EXPECT_TRUE(scroller->viewport()->rect().contains(seen))
            << seen.x() << "," << seen.y() << " in " << scroller->viewport()->width() << "x"
            << scroller->viewport()->height();
    }
    // Room enough again: the page fills the area and nothing scrolls.
    frame->resize(1400, 1000);
    Show(kQotd);
    ASSERT_TRUE(
        lp::test::WaitUntil([&] { return View()->CurrentPage()->size() == scroller->viewport()->size(); }));
    EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scroller->verticalScrollBar()->isVisible());
}

TEST_F(Window, EveryFieldAndButtonOfEveryPageIsReachedByTabAndNamed) {
    for (const auto& [command, page] : View()->Pages()) {
        SCOPED_TRACE(page->objectName().toStdString());
        Show(command);
        std::vector<QWidget*> visited;
        QWidget* first = nullptr;
        ASSERT_TRUE(TabUntil([&](QWidget* focused) { return page->isAncestorOf(focused); }));
        first = QApplication::focusWidget();
        for (QWidget* focused = first; visited.size() < 300;) {
            if (page->isAncestorOf(focused)) {
                visited.push_back(focused);
            }
            focused = Tab();
            if (focused == first) {
                break;
            }
        }
        for (QWidget* widget : page->findChildren<QWidget*>()) {
            if (!widget->isVisible() || !widget->isEnabled() || (widget->focusPolicy() & Qt::TabFocus) == 0 ||
                widget->focusProxy() != nullptr) {
                continue;
            }
            const QString what =
                widget->metaObject()->className() + QStringLiteral(" ") + AccessibleName(widget);
            EXPECT_NE(std::find(visited.begin(), visited.end(), widget), visited.end())
                << "not reached by Tab: " << what.toStdString();
            EXPECT_FALSE(AccessibleName(widget).trimmed().isEmpty())
                << "no name: " << widget->metaObject()->className();
        }
        for (QWidget* widget : page->findChildren<QWidget*>()) {
            if (IsInputField(widget)) {
                EXPECT_FALSE(AccessibleName(widget).trimmed().isEmpty())
                    << "no name: " << widget->metaObject()->className();
            }
        }
        // Read as laid out: the target field before Go.
        const auto at = [&](const QWidget* widget) {
            return std::find(visited.begin(), visited.end(), widget);
        };
        const auto* box = page->findChild<CHistoryCombo*>();
        if (box != nullptr && box->isEnabled()) {
            EXPECT_LT(at(box), at(GoButtonOf(*page)));
        }
    }
}

TEST_F(Window, MnemonicsOfAPageAreItsOwnAndAltTakesEachToItsField) {
    QString menus;
    for (const QAction* menu : frame->menuBar()->actions()) {
        menus += keyboard::Mnemonic(menu->text()).toUpper();
    }
    ASSERT_EQ(menus, QStringLiteral("FEKH"));
    for (const auto& [command, page] : View()->Pages()) {
        SCOPED_TRACE(page->objectName().toStdString());
        Show(command);
        std::map<QChar, QString> taken;
        const auto take = [&](const QString& text) {
            const QChar letter = keyboard::Mnemonic(text).toUpper();
            if (letter.isNull()) {
                return;
            }
            EXPECT_FALSE(menus.contains(letter)) << text.toStdString() << " takes a menu's letter";
            const auto [it, fresh] = taken.emplace(letter, text);
            EXPECT_TRUE(fresh) << text.toStdString() << " and " << it->second.toStdString();
        };
        std::vector<QLabel*> captions;
        for (QLabel* label : page->findChildren<QLabel*>()) {
            if (label->buddy() != nullptr) {
                take(label->text());
                captions.push_back(label);
            }
        }
        for (const QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
            take(button->text());
        }
        for (QLabel* caption : captions) {
            QWidget* field = caption->buddy();
            const QChar letter = keyboard::Mnemonic(caption->text());
            if (letter.isNull() || !field->isVisible() || !field->isEnabled()) {
                continue;
            }
            page->setFocus();
            QTest::keyClick(frame, letter.toLower().toLatin1(), Qt::AltModifier);
            QWidget* focused = QApplication::focusWidget();
            EXPECT_TRUE(focused == field || field->isAncestorOf(focused) || focused->focusProxy() == field)
                << "Alt+" << QString(letter).toStdString() << " for " << caption->text().toStdString();
        }
    }
}

TEST_F(Window, AToolIsChosenFilledInRunAndStoppedFromTheKeyboardAlone) {
    LP_SKIP_UNLESS_ROOT();  // port 17
    lp::test::ScriptedServer server(kSilentQotd, {{lp::test::Step::Silent()}}, 17);
    ASSERT_TRUE(server.Start());
    auto* page = qobject_cast<CQotdDlg*>(View()->Page(kQotd));
    ASSERT_NE(page, nullptr);
    Show(1);
    frame->OptionsBar()->setFloating(false);  // as an earlier test may have left it
    frame->Rollup()->ExpandAllPages(true);
    // The tool's button in the options bar, pressed with the space bar.
    ASSERT_TRUE(
        TabUntil([](QWidget* focused) { return focused->objectName() == QStringLiteral("Q.O.T.D."); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_EQ(View()->CurrentPage(), page);
    ASSERT_TRUE(TabUntil([&](QWidget* focused) { return focused == page->AddressBox(); }));
    page->AddressBox()->clearEditText();
    QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(kSilentQotd));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(page->GetState(), CToolPage::State::Running);
    ASSERT_TRUE(lp::test::WaitUntil([&] { return server.Accepted() == 1; }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(lp::test::WaitUntil([&] { return page->GetState() == CToolPage::State::Idle; }, 5s));
    EXPECT_EQ(page->AddressBox()->currentText(), QString::fromLatin1(kSilentQotd));
}

TEST(KeyboardAccess, AMnemonicGoesOnTheFirstFreeLetterWordStartsFirst) {
    struct Case {
        const char* text;
        const char* taken;
        const char* marked;
        char letter;  // what Alt then takes; 0 for none
    };
    const std::vector<Case> cases{
        {"Number of Pings:", "", "&Number of Pings:", 'N'},
        {"Number of Pings:", "N", "Number &of Pings:", 'O'},
        {"Number of Pings:", "NOP", "N&umber of Pings:", 'U'},
        {"Q&A ( TCP )", "Q", "Q&&&A ( TCP )", 'A'},  // a literal & stays one
        {"ms", "MS", "ms", 0},
    };
    for (const Case& c : cases) {
        QString taken = QString::fromLatin1(c.taken);
        const QString marked = keyboard::WithMnemonic(QString::fromLatin1(c.text), taken);
        EXPECT_EQ(marked, QString::fromLatin1(c.marked)) << c.text << " with " << c.taken << " taken";
        EXPECT_EQ(keyboard::Mnemonic(marked).toUpper(), QChar::fromLatin1(c.letter)) << c.text;
        EXPECT_EQ(taken.endsWith(QChar::fromLatin1(c.letter)), c.letter != 0) << c.text;
    }
}

}  // namespace
