#include "tools/echoplus/page/EchoText.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

#include "tools/echoplus/engine/ReceivedFormat.h"

namespace echotext {
namespace {

constexpr int kDisplayBreak = 1;  // the block's user state when the break before it is only for display

void BreakForDisplay(QTextCursor& cursor) {
    cursor.insertBlock();
    cursor.block().setUserState(kDisplayBreak);
}

// Inserts text without line ends, breaking it for display where the line grows too long.
void InsertLinePart(QTextCursor& cursor, const QString& part) {
    qsizetype done = 0;
    while (done < part.size()) {
        int lineLength = cursor.block().length() - 1;
        if (lineLength >= kLineCharacters) {
            BreakForDisplay(cursor);
            lineLength = 0;
        }
        const qsizetype take = std::min<qsizetype>(part.size() - done, kLineCharacters - lineLength);
        cursor.insertText(part.mid(done, take));
        done += take;
    }
}

}  // namespace

void Append(QPlainTextEdit* edit, const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    QScrollBar* bar = edit->verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    // A cursor of its own, so that a selection the user is making survives the update.
    QTextCursor cursor(edit->document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            cursor.insertBlock();
        }
        InsertLinePart(cursor, lines[i]);
    }
    cursor.endEditBlock();
    if (atEnd) {
        bar->setValue(bar->maximum());
    }
}

QString ReportText(const QPlainTextEdit* edit) {
    QString text;
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
        if (block != edit->document()->begin() && block.userState() != kDisplayBreak) {
            text += QStringLiteral("\r\n");
        }
        text += block.text();
    }
    return text;
}

void KeepLatest(QPlainTextEdit* edit, int limit) {
    QTextDocument* document = edit->document();
    const int count = document->characterCount();
    if (count <= limit) {
        return;
    }
    QTextCursor cursor(document);
    cursor.setPosition(count - limit / 4 * 3, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.insertText(QString::fromLatin1(lp::echoplus::BoundedText::kCutNote).trimmed());
    cursor.insertBlock();
}

}  // namespace echotext
