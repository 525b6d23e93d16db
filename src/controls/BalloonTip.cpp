#include "controls/BalloonTip.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTimerEvent>
#include <QToolTip>
#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kMargin = 8;
constexpr int kRadius = 6;
constexpr int kTailHeight = 14;
constexpr int kTailWidth = 12;
constexpr int kTailInset = 20;  // tail tip distance from the bubble's left edge when there is room
constexpr int kGap = 6;
constexpr int kMaxTextWidth = 320;
constexpr int kMoveCheckMs = 100;
constexpr int kMoveSlack = 3;

QStyle::StandardPixmap StandardPixmap(CBalloonTip::Icon icon) {
    switch (icon) {
        case CBalloonTip::Icon::Information:
            return QStyle::SP_MessageBoxInformation;
        case CBalloonTip::Icon::Critical:
            return QStyle::SP_MessageBoxCritical;
        case CBalloonTip::Icon::Warning:
        case CBalloonTip::Icon::None:
            break;
    }
    return QStyle::SP_MessageBoxWarning;
}

QFont BoldFont(QFont font) {
    font.setBold(true);
    return font;
}

QRect TextRect(const QFont& font, const QString& text) {
    if (text.isEmpty()) {
        return QRect();
    }
    return QFontMetrics(font).boundingRect(QRect(0, 0, kMaxTextWidth, 10000), Qt::TextWordWrap, text);
}

}  // namespace

CBalloonTip::CBalloonTip(const QString& title, const QString& body, Icon icon, int options, QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      m_title(title),
      m_body(body),
      m_icon(icon),
      m_options(options) {
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setPalette(QToolTip::palette());
    setFont(QToolTip::font());
    LayOut();
}

CBalloonTip* CBalloonTip::Launch(const QString& title, const QString& body, QPoint anchor, Icon icon,
                                 int options, QWidget* parent, int timeoutMs) {
    auto* tip = new CBalloonTip(title, body, icon, options, parent);
    tip->Place(anchor);
    if (options & CloseOnKeyPress) {
        qApp->installEventFilter(tip);
    }
    if (options & CloseOnMouseMove) {
        tip->m_startCursor = QCursor::pos();
        tip->m_moveTimer = tip->startTimer(kMoveCheckMs);
    }
    if (timeoutMs > 0) {
        tip->m_closeTimer = tip->startTimer(timeoutMs);
    }
    tip->show();
    return tip;
}

void CBalloonTip::LayOut() {
    const QRect title = TextRect(BoldFont(font()), m_title);
    const QRect body = TextRect(font(), m_body);
    int iconSize = 0;
    if (m_icon != Icon::None) {
        iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    }
    const int textLeft = kMargin + (iconSize > 0 ? iconSize + kGap : 0);
    const int firstRow = std::max(iconSize, title.height());
    m_iconRect = QRect(kMargin, kMargin + (firstRow - iconSize) / 2, iconSize, iconSize);
    m_titleRect = QRect(textLeft, kMargin + (firstRow - title.height()) / 2, title.width(), title.height());
    int height = kMargin + firstRow;
    if (!body.isEmpty()) {
        m_bodyRect = QRect(textLeft, height + kGap, body.width(), body.height());
        height = m_bodyRect.bottom() + 1;
    }
    const int width = textLeft + std::max(title.width(), body.width()) + kMargin;
    m_bubbleSize = QSize(std::max(width, 2 * kTailInset), height + kMargin);
}

void CBalloonTip::Place(QPoint anchor) {
    const QScreen* screen = QGuiApplication::screenAt(anchor);
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    const QRect area = screen ? screen->availableGeometry() : QRect(anchor, m_bubbleSize * 2);
    const QSize size(m_bubbleSize.width(), m_bubbleSize.height() + kTailHeight);
    // Above the anchor like a speech balloon where there is room, otherwise below it.
    m_tailDown = anchor.y() - size.height() + 1 >= area.top();
    int top = m_tailDown ? anchor.y() - size.height() + 1 : anchor.y();
    top = std::clamp(top, area.top(), std::max(area.top(), area.bottom() + 1 - size.height()));
    int left = anchor.x() - kTailInset;
    left = std::clamp(left, area.left(), std::max(area.left(), area.right() + 1 - size.width()));
    m_tailX = std::clamp(anchor.x() - left, kRadius, size.width() - 1 - kRadius);
    setGeometry(QRect(QPoint(left, top), size));
    setMask(QRegion(Outline().toFillPolygon().toPolygon()));
}

QRect CBalloonTip::Bubble() const {
    return QRect(QPoint(0, m_tailDown ? 0 : kTailHeight), m_bubbleSize);
}

QPainterPath CBalloonTip::Outline() const {
    const QRect bubble = Bubble();
    QPainterPath path;
    path.addRoundedRect(QRectF(bubble).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    // The tail's base lies on the bubble edge towards the middle, so it stays clear of the corners.
    const bool leftHalf = m_tailX < m_bubbleSize.width() / 2;
    const int baseX = leftHalf ? std::max(m_tailX, kRadius)
                               : std::min(m_tailX, m_bubbleSize.width() - kRadius) - kTailWidth;
    const qreal edgeY = m_tailDown ? bubble.bottom() - 0.5 : bubble.top() + 1.5;
    const qreal tipY = m_tailDown ? height() - 0.5 : 0.5;
    QPainterPath tail;
    tail.moveTo(baseX, edgeY);
    tail.lineTo(m_tailX + 0.5, tipY);
    tail.lineTo(baseX + kTailWidth, edgeY);
    tail.closeSubpath();
    return path.united(tail);
}

void CBalloonTip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(palette().color(QPalette::ToolTipText));
    painter.setBrush(palette().color(QPalette::ToolTipBase));
    painter.drawPath(Outline());
    const QPoint origin = Bubble().topLeft();
    if (!m_iconRect.isEmpty()) {
        style()
            ->standardIcon(StandardPixmap(m_icon), nullptr, this)
            .paint(&painter, m_iconRect.translated(origin));
    }
    // drawText takes plain text: a title from outside is never read as markup.
    painter.setFont(BoldFont(font()));
    painter.drawText(m_titleRect.translated(origin), Qt::TextWordWrap, m_title);
    if (!m_body.isEmpty()) {
        painter.setFont(font());
        painter.drawText(m_bodyRect.translated(origin), Qt::TextWordWrap, m_body);
    }
}

bool CBalloonTip::eventFilter(QObject* watched, QEvent* event) {
    // The key still reaches its widget: the user simply goes on typing.
    if (event->type() == QEvent::KeyPress) {
        close();
    }
    return QWidget::eventFilter(watched, event);
}

void CBalloonTip::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_closeTimer) {
        close();
    } else if (event->timerId() == m_moveTimer) {
        const QPoint moved = QCursor::pos() - m_startCursor;
        if (std::abs(moved.x()) > kMoveSlack || std::abs(moved.y()) > kMoveSlack) {
            close();
        }
    } else {
        QWidget::timerEvent(event);
    }
}

void CBalloonTip::closeEvent(QCloseEvent* event) {
    qApp->removeEventFilter(this);
    if (m_moveTimer != 0) {
        killTimer(m_moveTimer);
        m_moveTimer = 0;
    }
    if (m_closeTimer != 0) {
        killTimer(m_closeTimer);
        m_closeTimer = 0;
    }
    QWidget::closeEvent(event);
}
