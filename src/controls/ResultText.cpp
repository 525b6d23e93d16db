#include "controls/ResultText.h"

#include <QFontDatabase>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>

#include "controls/LongLines.h"

CResultText::CResultText(QWidget* parent) : QPlainTextEdit(parent), m_feed(new QTimer(this)) {
    m_feed->setSingleShot(true);
    m_feed->setInterval(0);
    connect(m_feed, &QTimer::timeout, this, &CResultText::FeedPiece);
    connect(document(), &QTextDocument::contentsChange, this, [this] {
        if (!m_feeding) {
            DropPending();
        }
    });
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
    DropPending();
    m_lengthAfterCr = -1;
    m_feeding = true;
    longlines::Replace(this, text.left(kFeedCharacters));
    m_feeding = false;
    if (text.size() > kFeedCharacters) {
        m_pending = text;
        m_pendingFrom = kFeedCharacters;
        m_feed->start();
    }
}

void CResultText::FeedPiece() {
    if (!IsShowing()) {
        return;
    }
    const QString piece = m_pending.mid(m_pendingFrom, kFeedCharacters);
    m_pendingFrom += piece.size();
    m_feeding = true;
    longlines::Append(this, piece);
    m_feeding = false;
    if (IsShowing()) {
        m_feed->start();
    } else {
        DropPending();
    }
}

void CResultText::DropPending() {
    m_feed->stop();
    m_pending.clear();
    m_pendingFrom = 0;
}

QString CResultText::ReportText() const {
    QString text = longlines::ReportText(this);
    if (IsShowing()) {
        text += m_pending.mid(m_pendingFrom).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    }
    return text;
}
