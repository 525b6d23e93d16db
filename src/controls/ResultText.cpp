#include "controls/ResultText.h"

#include <QFontDatabase>
#include <QScrollBar>
#include <QTextCursor>

#include "controls/LongLines.h"

CResultText::CResultText(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    // Appends by the program are not the user's edits; recording them for undo grows memory without end.
    setUndoRedoEnabled(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SetColours(Qt::black, QColor(255, 254, 217));
}

void CResultText::SetColours(const QColor& text, const QColor& background) {
    QPalette colours = palette();
    colours.setColor(QPalette::Text, text);
    colours.setColor(QPalette::Base, background);
    setPalette(colours);
}

void CResultText::AppendText(const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    QString chunk = text;
    // A document cleared or replaced since the CR makes the remembered CR stale.
    if (m_lengthAfterCr == document()->characterCount() && chunk.startsWith(u'\n')) {
        chunk.remove(0, 1);
    }
    m_lengthAfterCr = -1;
    if (chunk.isEmpty()) {
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    // A cursor of its own, so that a selection the user is making survives the update.
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(chunk);
    if (chunk.endsWith(u'\r')) {
        m_lengthAfterCr = document()->characterCount();
    }
    if (atEnd) {
        bar->setValue(bar->maximum());
    }
}

void CResultText::UseFixedPitchFont() {
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

void CResultText::ShowLongText(const QString& text) {
    m_lengthAfterCr = -1;
    longlines::Replace(this, text);
}

QString CResultText::ReportText() const {
    return longlines::ReportText(this);
}
