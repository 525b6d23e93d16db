#include "framework/PreferV6Box.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>

#include "settings/SettingsBinding.h"

QCheckBox* MakePreferV6Box(QWidget* parent, SettingsBinding& binding) {
    auto* box = new QCheckBox(QCoreApplication::translate("CToolPage", "Prefer IPv6"), parent);
    binding.Flag(QStringLiteral("PreferIPv6"), box, false);
    return box;
}

QCheckBox* AddPreferV6Box(QGridLayout* grid, int row, SettingsBinding& binding) {
    QCheckBox* box = MakePreferV6Box(grid->parentWidget(), binding);
    grid->addWidget(box, row, 0, 1, grid->columnCount());
    return box;
}

lp::FamilyPreference FamilyChoice(const QCheckBox* box) {
    return box->isChecked() ? lp::FamilyPreference::PreferV6 : lp::FamilyPreference::Any;
}
