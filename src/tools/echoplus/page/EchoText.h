#pragma once

#include <QString>

class QPlainTextEdit;

// Text fields that a session appends to without end. A text field lays a whole line out again on every
// change, so one endless line (the generator without Enter, a server that sends no line ends) would slow
// the window to a halt: lines are broken for display every kLineCharacters characters, and those breaks
// are marked so that the report gives the text back without them.
namespace echotext {

inline constexpr int kLineCharacters = 1024;

// Appends text with "\n" line ends at the end; the view follows the end when it was there.
void Append(QPlainTextEdit* edit, const QString& text);
// The field's text with CR LF line ends and without display breaks.
QString ReportText(const QPlainTextEdit* edit);
// Keeps the field under `limit` characters: the oldest part goes, and a note says so.
void KeepLatest(QPlainTextEdit* edit, int limit);

}  // namespace echotext
