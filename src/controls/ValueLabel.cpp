#include "controls/ValueLabel.h"

CValueLabel::CValueLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    // Figures and status texts may quote what a server sent: never read them as markup.
    setTextFormat(Qt::PlainText);
    setText(text);
    SetColours(Qt::white, Qt::black);
}

void CValueLabel::SetColours(const QColor& text, const QColor& background) {
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, text);
    colours.setColor(QPalette::Window, background);
    setPalette(colours);
    setAutoFillBackground(true);
}
