#include "controls/PanelButton.h"

#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace {
constexpr qreal kCornerRadius = 8;
}

CPanelButton::CPanelButton(const QString& text, QWidget* parent) : CFlatButton(text, parent) {
    // The rollup around the panels shows a hand for drag scrolling; a button is a button.
    setCursor(Qt::ArrowCursor);
}

void CPanelButton::SetRounded(bool rounded) {
    m_rounded = rounded;
    update();
}

bool CPanelButton::Highlighted() const {
    return isEnabled() && (IsHovered() || isDown());
}

void CPanelButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    const bool highlighted = Highlighted();
    const bool focused = hasFocus();
    const QColor background =
        Colour(highlighted ? BackgroundHover : (focused ? BackgroundFocus : BackgroundNormal));
    QColor text = Colour(highlighted ? TextHover : (focused ? TextFocus : TextNormal));
    if (!isEnabled()) {
        text = palette().color(QPalette::Disabled, QPalette::ButtonText);
    }
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(palette().color(QPalette::Dark));
    painter.setBrush(background);
    if (m_rounded) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawRoundedRect(outline, kCornerRadius, kCornerRadius);
        painter.setRenderHint(QPainter::Antialiasing, false);
    } else {
        painter.drawRect(outline);
    }
    QStyleOptionButton option;
    option.initFrom(this);
    const bool showMnemonic = style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this);
    painter.setPen(text);
    painter.drawText(rect().adjusted(4, 2, -4, -2),
                     Qt::AlignCenter | (showMnemonic ? Qt::TextShowMnemonic : Qt::TextHideMnemonic),
                     this->text());
    if (focused) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(3, 3, -3, -3);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}
