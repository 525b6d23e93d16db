#include "controls/LongLines.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>
#include <vector>

namespace longlines {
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

bool HasLongLine(const QString& text) {
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0) {
            end = text.size();
        }
        if (end - start > kLineCharacters) {
            return true;
        }
        start = end + 1;
    }
    return false;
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

void Replace(QPlainTextEdit* edit, const QString& text) {
    if (!HasLongLine(text)) {
        edit->setPlainText(text);
        return;
    }
    // One setPlainText costs half of what inserting block by block does; the display breaks are marked
    // afterwards, by the number of the block that follows each.
    QString shown;
    shown.reserve(text.size() + text.size() / kLineCharacters + 1);
    std::vector<int> afterBreaks;
    int block = 0;
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0) {
            end = text.size();
        }
        for (; end - start > kLineCharacters; start += kLineCharacters) {
            shown += QStringView(text).mid(start, kLineCharacters);
            shown += QLatin1Char('\n');
            afterBreaks.push_back(++block);
        }
        shown += QStringView(text).mid(start, end - start);
        if (end < text.size()) {
            shown += QLatin1Char('\n');
            ++block;
        }
        start = end + 1;
    }
    edit->setPlainText(shown);
    QTextBlock next = edit->document()->begin();
    for (const int number : afterBreaks) {
        while (next.blockNumber() < number) {
            next = next.next();
        }
        next.setUserState(kDisplayBreak);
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

void KeepLatest(QPlainTextEdit* edit, int limit, const QString& note) {
    QTextDocument* document = edit->document();
    const int count = document->characterCount();
    if (count <= limit) {
        return;
    }
    QTextCursor cursor(document);
    cursor.setPosition(count - limit / 4 * 3, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.insertText(note);
    cursor.insertBlock();
}

}  // namespace longlines
