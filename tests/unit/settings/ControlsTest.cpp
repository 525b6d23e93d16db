#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <vector>

#include "TestHelpers.h"
#include "controls/FlatButton.h"
#include "controls/RangeProgress.h"
#include "controls/ResultList.h"
#include "controls/ResultText.h"
#include "controls/ValueLabel.h"

namespace {

struct AppendCase {
    const char* name;
    std::vector<QString> chunks;
    QString shown;
};

class AppendTextTest : public testing::TestWithParam<AppendCase> {};

TEST_P(AppendTextTest, AddsNoLineBreakOfItsOwn) {
    CResultText text;
    for (const QString& chunk : GetParam().chunks) {
        text.AppendText(chunk);
    }
    EXPECT_EQ(text.toPlainText(), GetParam().shown) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, AppendTextTest,
    testing::Values(
        AppendCase{"pieces join", {"abc", "def"}, "abcdef"},
        AppendCase{"CR LF lines", {"line 1\r\n", "line 2\r\n"}, "line 1\nline 2\n"},
        AppendCase{"CR LF split between chunks", {"line 1\r", "\nline 2\r", "", "\n"}, "line 1\nline 2\n"},
        AppendCase{"LF alone", {"a\n\nb"}, "a\n\nb"}, AppendCase{"CR alone", {"a\rb\r", "c"}, "a\nb\nc"},
        AppendCase{"markup is text", {"<b>x</b> &amp;\t<a href=\"y\">"}, "<b>x</b> &amp;\t<a href=\"y\">"},
        AppendCase{"replacement characters kept",
                   {QString::fromUtf8("\xEF\xBF\xBD caf\xC3\xA9")},
                   QString::fromUtf8("\xEF\xBF\xBD caf\xC3\xA9")}));

TEST(ResultTextTest, LineFeedAfterClearIsNotTakenForAnOldCr) {
    CResultText text;
    text.AppendText(QStringLiteral("old\r"));
    text.clear();
    text.AppendText(QStringLiteral("\nnew"));
    EXPECT_EQ(text.toPlainText(), QStringLiteral("\nnew"));
}

TEST(ResultTextTest, FollowsTheEndOnlyWhenTheViewWasThere) {
    CResultText text;
    text.resize(200, 100);
    text.show();
    for (int i = 0; i < 200; ++i) {
        text.AppendText(QStringLiteral("line %1\r\n").arg(i));
    }
    QScrollBar* bar = text.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());

    bar->setValue(10);
    text.AppendText(QStringLiteral("more\r\n"));
    EXPECT_EQ(bar->value(), 10);

    bar->setValue(bar->maximum());
    const int before = bar->maximum();
    text.AppendText(QStringLiteral("and more\r\n"));
    EXPECT_GT(bar->maximum(), before);
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST(ResultTextTest, AppendingLeavesTheUsersSelection) {
    CResultText text;
    text.AppendText(QStringLiteral("select me\r\n"));
    QTextCursor selection = text.textCursor();
    selection.setPosition(0);
    selection.setPosition(6, QTextCursor::KeepAnchor);
    text.setTextCursor(selection);
    text.AppendText(QStringLiteral("arriving\r\n"));
    EXPECT_EQ(text.textCursor().selectedText(), QStringLiteral("select"));
}

TEST(ValueLabelTest, MarkupIsShownLiterally) {
    CValueLabel label(QStringLiteral("<b>x</b>"));
    EXPECT_GE(label.sizeHint().width(), label.fontMetrics().horizontalAdvance(QStringLiteral("<b>x</b>")));
}

QColor Pixel(QWidget& widget, QPoint at) {
    return widget.grab().toImage().pixelColor(at);
}

TEST(ValueLabelTest, FillsItsBackground) {
    CValueLabel label(QStringLiteral("12 ms"));
    label.resize(120, 30);
    EXPECT_EQ(Pixel(label, QPoint(1, 1)), QColor(Qt::black));
    label.SetColours(Qt::green, QColor(0, 0, 128));
    EXPECT_EQ(Pixel(label, QPoint(1, 1)), QColor(0, 0, 128));
}

class FlatButtonTest : public testing::Test {
protected:
    void SetUp() override {
        m_button.resize(80, 30);
        m_button.SetColour(CFlatButton::BackgroundNormal, kNormal);
        m_button.SetColour(CFlatButton::BackgroundHover, kHover);
        m_button.SetColour(CFlatButton::BackgroundFocus, kNormal);
    }
    QColor Inside() { return Pixel(m_button, QPoint(40, 4)); }
    QColor Corner() { return Pixel(m_button, QPoint(0, 0)); }

    const QColor kNormal{200, 0, 0};
    const QColor kHover{0, 0, 200};
    CFlatButton m_button{QStringLiteral("&Stop")};
};

TEST_F(FlatButtonTest, PaintsTheHoverColourWhileThePointerIsOver) {
    EXPECT_EQ(Inside(), kNormal);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&m_button, &enter);
    EXPECT_EQ(Inside(), kHover);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&m_button, &leave);
    EXPECT_EQ(Inside(), kNormal);
}

TEST_F(FlatButtonTest, LatchedStopLooksPressed) {
    EXPECT_EQ(Corner(), kNormal) << "flat while released";
    m_button.SetCheck(true);
    EXPECT_TRUE(m_button.isChecked());
    EXPECT_NE(Corner(), kNormal) << "a sunken edge while latched";
    m_button.SetCheck(false, false);
    EXPECT_FALSE(m_button.isChecked());
    EXPECT_EQ(Corner(), kNormal);
}

// The list reads its cells from the compact store: what the view shows is what Rows and the report give,
// bytes that are not UTF-8 shown as replacement characters, and an address column widens for an IPv6
// address rather than cutting it.
TEST(ResultList, ShowsTheStoredCellsAndWidensAnAddressColumn) {
    CResultList list(CResultList::ColumnsOf({" # ", "IP Address", "Name"}, {16, 16, 100}));
    list.SetAddressColumns({1});
    const int narrow = list.columnWidth(1);
    const std::vector<CResultList::Row> rows{{" 1 ", "198.51.100.1", "a.example"},
                                             {" 2 ", "2001:db8:aaaa:bbbb:cccc:dddd:eeee:ffff", "bad \xff"},
                                             {" 3 ", "198.51.100.3"}};
    list.AppendRows(rows);
    ASSERT_EQ(list.RowCount(), 3);
    EXPECT_EQ(list.model()->index(0, 2).data().toString(), QStringLiteral("a.example"));
    EXPECT_EQ(list.model()->index(1, 2).data().toString(), QStringLiteral("bad \uFFFD"));
    EXPECT_EQ(list.model()->index(2, 2).data().toString(), QString());
    EXPECT_EQ(list.Rows()[1], rows[1]);
    EXPECT_EQ(list.Rows()[2], (CResultList::Row{" 3 ", "198.51.100.3", ""}));
    EXPECT_GT(list.columnWidth(1), narrow);
    EXPECT_GE(list.columnWidth(1), list.fontMetrics().horizontalAdvance(QString::fromStdString(rows[1][1])));
    EXPECT_EQ(list.columnWidth(2), QFontMetrics(list.header()->font()).horizontalAdvance("Name") + 100)
        << "only the address column grows";
    list.clear();
    EXPECT_EQ(list.RowCount(), 0);
    EXPECT_TRUE(list.Rows().empty());
}

TEST(RangeProgress, ShowsDoneOfTotalUntilReset) {
    CRangeProgress bar;
    EXPECT_TRUE(bar.format().isEmpty());
    bar.Show(0, 4'294'967'296ULL * 2);  // addresses times ports can pass what an int holds
    EXPECT_EQ(bar.value(), 0);
    bar.Show(4'294'967'296ULL, 4'294'967'296ULL * 2);
    EXPECT_EQ(bar.value(), bar.maximum() / 2);
    EXPECT_TRUE(bar.format().startsWith(QStringLiteral("4294967296/8589934592")))
        << bar.format().toStdString();
    bar.Show(3, 3);
    EXPECT_EQ(bar.format(), QStringLiteral("3/3"));
    EXPECT_EQ(bar.value(), bar.maximum());
    bar.Reset();
    EXPECT_TRUE(bar.format().isEmpty());
    EXPECT_EQ(bar.value(), 0);
}

}  // namespace
