#include "tools/echoplus/page/EchoSendEdit.h"

#include <QKeyEvent>
#include <QTextCursor>

#include "framework/TextConvert.h"
#include "tools/echoplus/engine/TypingEncoder.h"

namespace {

// What a key sends: Enter a carriage return, Backspace its control code, other keys their printable text;
// Escape, Tab and shortcuts send nothing and keep their usual meaning.
QString SentText(const QKeyEvent& event) {
    if (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) {
        return {};
    }
    switch (event.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return QString(QChar(lp::echoplus::TypingEncoder::kEnter));
        case Qt::Key_Backspace:
            return QStringLiteral("\b");
        default:
            break;
    }
    const QString text = event.text();
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control) {
            return {};
        }
    }
    return text;
}

}  // namespace

CEchoSendEdit::CEchoSendEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    setAcceptDrops(false);
}

void CEchoSendEdit::keyPressEvent(QKeyEvent* event) {
    const QString sent = m_session ? SentText(*event) : QString();
    if (sent.isEmpty()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    // A compressed auto-repeat holds several characters; each one goes out on its own.
    for (const char32_t c : sent.toUcs4()) {
        emit typed(ToBytes(QString::fromUcs4(&c, 1)), 1);
    }
    moveCursor(QTextCursor::End);
    QPlainTextEdit::keyPressEvent(event);
}

bool CEchoSendEdit::canInsertFromMimeData(const QMimeData* /*source*/) const {
    return false;
}

void CEchoSendEdit::insertFromMimeData(const QMimeData* /*source*/) {}
