#include "controls/FlatButton.h"

#include <qdrawutil.h>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include <algorithm>

CFlatButton::CFlatButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    const QPalette& colours = palette();
    m_colours[BackgroundNormal] = colours.color(QPalette::Button);
    m_colours[BackgroundFocus] = colours.color(QPalette::Button);
    m_colours[BackgroundHover] = colours.color(QPalette::Midlight);
    m_colours[TextNormal] = colours.color(QPalette::ButtonText);
    m_colours[TextFocus] = colours.color(QPalette::ButtonText);
    m_colours[TextHover] = colours.color(QPalette::ButtonText);
}

void CFlatButton::SetColour(ColourRole role, const QColor& colour, bool repaint) {
    m_colours[role] = colour;
    if (repaint) {
        update();
    }
}

QColor CFlatButton::Colour(ColourRole role) const {
    return m_colours[role];
}

void CFlatButton::SetCheck(bool checked, bool repaint) {
    setCheckable(true);
    setChecked(checked);
    if (repaint) {
        QWidget::repaint();
    }
}

void CFlatButton::enterEvent(QEnterEvent* event) {
    m_hover = true;
    update();
    QPushButton::enterEvent(event);
}

void CFlatButton::leaveEvent(QEvent* event) {
    m_hover = false;
    update();
    QPushButton::leaveEvent(event);
}

void CFlatButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    const bool sunken = isDown() || isChecked();
    ColourRole background = BackgroundNormal;
    ColourRole text = TextNormal;
    if (m_hover && isEnabled()) {
        background = BackgroundHover;
        text = TextHover;
    } else if (hasFocus()) {
        background = BackgroundFocus;
        text = TextFocus;
    }
    painter.fillRect(rect(), m_colours[background]);
    if (sunken) {
        qDrawShadePanel(&painter, rect(), palette(), true, 1);
    } else if (m_hover && isEnabled()) {
        qDrawShadePanel(&painter, rect(), palette(), false, 1);
    }
    QRect content = rect().adjusted(3, 3, -3, -3);
    if (sunken) {
        content.translate(1, 1);
    }
    DrawContent(painter, content,
                isEnabled() ? m_colours[text] : palette().color(QPalette::Disabled, QPalette::ButtonText));
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(2, 2, -2, -2);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

void CFlatButton::DrawContent(QStylePainter& painter, const QRect& area, const QColor& textColour) {
    QRect textArea = area;
    if (!icon().isNull()) {
        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        const QPixmap pixmap = icon().pixmap(iconSize(), devicePixelRatio(), mode);
        const int textWidth = text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(text()) + 4;
        const int left = area.left() + std::max(0, (area.width() - iconSize().width() - textWidth) / 2);
        const QRect iconRect(QPoint(left, area.top() + (area.height() - iconSize().height()) / 2),
                             iconSize());
        painter.drawPixmap(iconRect, pixmap);
        textArea.setLeft(iconRect.right() + 5);
    }
    if (text().isEmpty()) {
        return;
    }
    QStyleOptionButton option;
    option.initFrom(this);
    const bool showMnemonic = style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this);
    const int flags = (icon().isNull() ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter) |
                      (showMnemonic ? Qt::TextShowMnemonic : Qt::TextHideMnemonic);
    painter.setPen(textColour);
    painter.drawText(textArea, flags, text());
}
