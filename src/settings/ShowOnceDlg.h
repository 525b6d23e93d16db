#pragma once

#include <QMessageBox>
#include <QString>

class SettingsStore;
class QWidget;

// A numbered message with a "Do not show this message again" check box; the choice is kept as
// "ID<number>" in section "Messages" of the settings store.
class CShowOnceDlg final {
public:
    // Returns true when the message was shown.
    static bool ShowOnce(SettingsStore& settings, unsigned number, const QString& text,
                         QMessageBox::Icon icon, QWidget* parent = nullptr);
    static QString ValueName(unsigned number);
};
