#pragma once

#include <QString>
#include <vector>

class QWidget;

// A page that a keyboard and a screen reader can use: the tab order follows the form as it is laid out,
// every input field has a name (its caption's, or the choice beside it), and captions and choices get
// mnemonics of their own.
namespace keyboard {

// The page's widgets in the order a reader goes through them: its layouts' rows, then widgets placed by
// hand (the result control).
std::vector<QWidget*> ReadingOrder(QWidget* root);

// reserved: letters taken by the window around the page (its menus) and not to be given twice.
void PreparePage(QWidget* page, const QString& reserved);

// The letter Alt takes for text ("&Go" gives G), or none.
QChar Mnemonic(const QString& text);
// text with a mnemonic on the first free letter (word starts first), or unchanged when none is free.
QString WithMnemonic(const QString& text, QString& taken);

}  // namespace keyboard
