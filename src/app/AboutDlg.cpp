#include "app/AboutDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

#include "core/MessageFormat.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("About Linkprober"));
    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(QStringLiteral(":/app/linkprober.svg")).pixmap(32, 32));
    auto* text = new QLabel(VersionText(), this);
    text->setTextFormat(Qt::PlainText);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addWidget(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    // The box is narrower than its title otherwise, and window managers cut the title to the box.
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) * 2 + 96);
}

QString CAboutDlg::VersionText() {
    return QString::fromStdString(lp::FormatMessage(
        "Linkprober  %1!d!.%2!d!", {std::int64_t{LP_VERSION_MAJOR}, std::int64_t{LP_VERSION_MINOR}}));
}
