#include "framework/PreferV6Box.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>

#include "settings/SettingsBinding.h"

QCheckBox* AddPreferV6Box(QGridLayout* grid, int row, SettingsBinding& binding) {
    auto* box = new QCheckBox(QCoreApplication::translate("CToolPage", "Prefer IPv6"), grid->parentWidget());
    grid->addWidget(box, row, 0, 1, grid->columnCount());
    binding.Flag(QStringLiteral("PreferIPv6"), box, false);
    return box;
}

lp::FamilyPreference FamilyChoice(const QCheckBox* box) {
    return box->isChecked() ? lp::FamilyPreference::PreferV6 : lp::FamilyPreference::Any;
}
