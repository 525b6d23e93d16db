#pragma once

#include <QString>

class QWidget;

inline constexpr const char* kClipboardError = "Error copying to the clipboard";

// Puts the text on the clipboard as plain text. When the clipboard does not take it, a message box
// "Error copying to the clipboard" (captioned with the application name) tells so and false comes back.
bool CopyTextToClipboard(QWidget* owner, const QString& text);
