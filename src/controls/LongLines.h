#pragma once

#include <QString>

class QPlainTextEdit;

// Text fields that hold what a server sent. A text field lays a whole line out again on every change, and
// one line of megabytes (a server that sends no line ends, the generator without Enter) would stall the
// window for minutes: lines are broken for display every kLineCharacters characters, and those breaks are
// marked so that the report gives the text back without them.
namespace longlines {

inline constexpr int kLineCharacters = 1024;

// Appends text with "\n" line ends at the end; the view follows the end when it was there.
void Append(QPlainTextEdit* edit, const QString& text);
// Replaces the field's text, as Append into an empty field, and shows its beginning.
void Replace(QPlainTextEdit* edit, const QString& text);
// The field's text with CR LF line ends and without display breaks.
QString ReportText(const QPlainTextEdit* edit);
// Keeps the field under `limit` characters: the oldest part goes, and `note` (a line of its own) says so.
void KeepLatest(QPlainTextEdit* edit, int limit, const QString& note);

}  // namespace longlines
