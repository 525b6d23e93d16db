#include "settings/ShowOnceDlg.h"

#include <QCheckBox>

#include "settings/SettingsStore.h"

namespace {
const QString kSection = QStringLiteral("Messages");
}

QString CShowOnceDlg::ValueName(unsigned number) {
    return QStringLiteral("ID%1").arg(number);
}

bool CShowOnceDlg::ShowOnce(SettingsStore& settings, unsigned number, const QString& text,
                            QMessageBox::Icon icon, QWidget* parent) {
    std::int32_t suppressed = 0;
    settings.ReadNumber(kSection, ValueName(number), suppressed);
    if (suppressed != 0) {
        return false;
    }
    QMessageBox box(icon, QStringLiteral("Linkprober"), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    auto* dontShow = new QCheckBox(QStringLiteral("Do not show this message again"));
    box.setCheckBox(dontShow);  // the box owns it
    box.exec();
    if (dontShow->isChecked()) {
        settings.WriteNumber(kSection, ValueName(number), 1);
        settings.Sync();
    }
    return true;
}
