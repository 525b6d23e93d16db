#include "settings/ShowOnceDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <optional>

#include "TestHelpers.h"
#include "settings/SettingsStore.h"

using testhelpers::ReopenFromDisk;
using testhelpers::WriteFile;

namespace {

struct SeenBox {
    QString title;
    QString text;
    QString checkBoxText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Answers the first message box that appears (ticking the check box when asked) and notes what it showed.
class BoxAnswerer {
public:
    explicit BoxAnswerer(bool tick) : m_tick(tick) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Answer(); });
        m_timer.start(10);
    }
    const std::optional<SeenBox>& Seen() const { return m_seen; }

private:
    void Answer() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible()) {
                continue;
            }
            m_timer.stop();
            m_seen = SeenBox{box->windowTitle(), box->text(),
                             box->checkBox() ? box->checkBox()->text() : QString(), box->icon()};
            if (box->checkBox()) {
                box->checkBox()->setChecked(m_tick);
            }
            box->button(QMessageBox::Ok)->click();
            return;
        }
    }

    bool m_tick;
    QTimer m_timer;
    std::optional<SeenBox> m_seen;
};

class ShowOnceTest : public testing::Test {
protected:
    QString Path() const { return m_dir.filePath(QStringLiteral("Linkprober.ini")); }
    bool Show(SettingsStore& store, bool tick, unsigned number = 1) {
        BoxAnswerer answerer(tick);
        const bool shown = CShowOnceDlg::ShowOnce(
            store, number, QStringLiteral("The <b>table</b> library is missing."), QMessageBox::Warning);
        EXPECT_EQ(shown, answerer.Seen().has_value());
        m_seen = answerer.Seen();
        return shown;
    }

    QTemporaryDir m_dir;
    std::optional<SeenBox> m_seen;
};

TEST_F(ShowOnceTest, ShowsTitledBoxWithTheCheckBox) {
    SettingsStore store(Path());
    ASSERT_TRUE(Show(store, false));
    ASSERT_TRUE(m_seen.has_value());
    EXPECT_EQ(m_seen->title, QStringLiteral("Linkprober"));
    EXPECT_EQ(m_seen->text, QStringLiteral("The <b>table</b> library is missing."));
    EXPECT_EQ(m_seen->checkBoxText, QStringLiteral("Do not show this message again"));
    EXPECT_EQ(m_seen->icon, QMessageBox::Warning);
}

TEST_F(ShowOnceTest, TickedBoxStaysSuppressedInLaterRuns) {
    {
        SettingsStore store(Path());
        EXPECT_TRUE(Show(store, true, 2));
    }
    auto later = ReopenFromDisk(m_dir, Path());
    std::int32_t stored = 0;
    EXPECT_TRUE(later->ReadNumber(QStringLiteral("Messages"), QStringLiteral("ID2"), stored));
    EXPECT_EQ(stored, 1);
    EXPECT_FALSE(Show(*later, false, 2));
    EXPECT_TRUE(Show(*later, false, 1)) << "another message number is not suppressed";
}

TEST_F(ShowOnceTest, UntickedBoxShowsAgain) {
    SettingsStore store(Path());
    EXPECT_TRUE(Show(store, false));
    EXPECT_FALSE(store.Contains(QStringLiteral("Messages"), QStringLiteral("ID1")));
    EXPECT_TRUE(Show(store, false));
}

struct StoredCase {
    const char* value;
    bool shown;
};

class ShowOnceStoredTest : public ShowOnceTest, public testing::WithParamInterface<StoredCase> {};

TEST_P(ShowOnceStoredTest, OnlyANonZeroNumberSuppresses) {
    WriteFile(Path(), QByteArray("[Messages]\nID1=") + GetParam().value + "\n");
    SettingsStore store(Path());
    EXPECT_EQ(Show(store, false), GetParam().shown) << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(Table, ShowOnceStoredTest,
                         testing::Values(StoredCase{"1", false}, StoredCase{"-1", false},
                                         StoredCase{"0", true}, StoredCase{"yes", true},
                                         StoredCase{"", true}));

}  // namespace
