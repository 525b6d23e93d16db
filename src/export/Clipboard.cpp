#include "export/Clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>

bool CopyTextToClipboard(QWidget* owner, const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard != nullptr) {
        clipboard->setText(text, QClipboard::Clipboard);
        // The platform gives no verdict on setText; reading back tells whether the text is there.
        if (clipboard->text(QClipboard::Clipboard) == text) {
            return true;
        }
    }
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(),
                    QString::fromLatin1(kClipboardError), QMessageBox::Ok, owner);
    box.exec();
    return false;
}
