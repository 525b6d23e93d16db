#include "controls/BalloonTip.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include "TestHelpers.h"

using testhelpers::WaitUntil;

namespace {

constexpr int kCloseWithinMs = 2000;  // generous: the balloon closes within 100 ms of the cause
constexpr int kStaysForMs = 350;      // several pointer checks

class BalloonTipTest : public testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&m_window);
        m_field = new QLineEdit(&m_window);
        layout->addWidget(m_field);
        m_window.setGeometry(200, 250, 300, 60);
        m_window.show();
        m_window.activateWindow();
        m_field->setFocus();
        ASSERT_TRUE(WaitUntil([this] { return QApplication::focusWidget() == m_field; }, kCloseWithinMs));
        QCursor::setPos(10, 10);
    }
    void TearDown() override {
        if (m_tip) {
            m_tip->close();
        }
        WaitUntil([this] { return m_tip.isNull(); }, kCloseWithinMs);
    }

    QPoint Anchor() const { return m_field->mapToGlobal(m_field->rect().center()); }
    void Launch(int options, int timeoutMs = 0) {
        m_tip = CBalloonTip::Launch(QStringLiteral("A target computer is required"), QString(), Anchor(),
                                    CBalloonTip::Icon::Warning, options, nullptr, timeoutMs);
    }
    bool Closes() {
        return WaitUntil([this] { return m_tip.isNull(); }, kCloseWithinMs);
    }
    bool Stays() {
        WaitUntil([] { return false; }, kStaysForMs);
        const CBalloonTip* tip = m_tip.data();
        return tip && tip->isVisible();
    }

    QWidget m_window;
    QLineEdit* m_field = nullptr;
    QPointer<CBalloonTip> m_tip;
};

TEST_F(BalloonTipTest, PointsAtTheFieldWithoutTakingTheFocus) {
    Launch(CBalloonTip::CloseOnKeyPress | CBalloonTip::CloseOnMouseMove, 10000);
    QCoreApplication::processEvents();
    const CBalloonTip* tip = m_tip.data();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_TRUE(tip->isWindow());
    EXPECT_EQ(tip->Title(), QStringLiteral("A target computer is required"));
    EXPECT_EQ(QApplication::focusWidget(), m_field);
    const QRect box = tip->geometry();
    const int tipRow = tip->TailDown() ? box.bottom() : box.top();
    EXPECT_EQ(tipRow, Anchor().y());
    EXPECT_GE(Anchor().x(), box.left());
    EXPECT_LE(Anchor().x(), box.right());
}

TEST_F(BalloonTipTest, KeyPressClosesItAndStillReachesTheField) {
    Launch(CBalloonTip::CloseOnKeyPress | CBalloonTip::CloseOnMouseMove, 10000);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(m_field, &press);
    EXPECT_TRUE(Closes());
    EXPECT_EQ(m_field->text(), QStringLiteral("a"));
}

TEST_F(BalloonTipTest, KeyPressLeavesItOpenWithoutThatOption) {
    Launch(CBalloonTip::CloseOnMouseMove, 10000);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(m_field, &press);
    EXPECT_TRUE(Stays());
}

TEST_F(BalloonTipTest, TimeoutClosesIt) {
    Launch(CBalloonTip::CloseOnKeyPress | CBalloonTip::CloseOnMouseMove, 50);
    EXPECT_TRUE(Closes());
}

struct MoveCase {
    int options;
    QPoint move;
    bool closes;
};

class BalloonMoveTest : public BalloonTipTest, public testing::WithParamInterface<MoveCase> {};

TEST_P(BalloonMoveTest, ClosesWhenThePointerMovesMoreThan3Pixels) {
    Launch(GetParam().options, 10000);
    QCursor::setPos(QCursor::pos() + GetParam().move);
    if (GetParam().closes) {
        EXPECT_TRUE(Closes());
    } else {
        EXPECT_TRUE(Stays());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BalloonMoveTest,
                         testing::Values(MoveCase{CBalloonTip::CloseOnMouseMove, QPoint(3, -3), false},
                                         MoveCase{CBalloonTip::CloseOnMouseMove, QPoint(4, 0), true},
                                         MoveCase{CBalloonTip::CloseOnMouseMove, QPoint(0, -4), true},
                                         MoveCase{CBalloonTip::CloseOnKeyPress, QPoint(50, 50), false}));

struct PlaceCase {
    const char* where;
    double x;  // fraction of the screen's available width and height
    double y;
    bool tailDown;
};

class BalloonPlaceTest : public testing::TestWithParam<PlaceCase> {};

TEST_P(BalloonPlaceTest, StaysOnTheScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint anchor(area.left() + static_cast<int>(GetParam().x * (area.width() - 1)),
                        area.top() + static_cast<int>(GetParam().y * (area.height() - 1)));
    CBalloonTip* tip = CBalloonTip::Launch(QStringLiteral("Internet Address is Invalid."),
                                           QStringLiteral("A longer body text that wraps\nonto lines"),
                                           anchor, CBalloonTip::Icon::Warning, 0, nullptr, 0);
    ASSERT_NE(tip, nullptr);
    const QRect box = tip->geometry();
    EXPECT_TRUE(area.contains(box)) << GetParam().where;
    EXPECT_EQ(tip->TailDown(), GetParam().tailDown) << GetParam().where;
    EXPECT_EQ(tip->TailDown() ? box.bottom() : box.top(), anchor.y()) << GetParam().where;
    QPointer<CBalloonTip> watch(tip);
    tip->close();
    WaitUntil([&watch] { return watch.isNull(); }, kCloseWithinMs);
}

INSTANTIATE_TEST_SUITE_P(Table, BalloonPlaceTest,
                         testing::Values(PlaceCase{"top left", 0.0, 0.0, false},
                                         PlaceCase{"top right", 1.0, 0.02, false},
                                         PlaceCase{"middle", 0.5, 0.5, true},
                                         PlaceCase{"bottom right", 1.0, 1.0, true},
                                         PlaceCase{"bottom left", 0.0, 1.0, true}));

}  // namespace
