#include "tools/icmpcommon/page/EchoFields.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QSpinBox>

#include "controls/ResultList.h"
#include "settings/SettingsBinding.h"

QSpinBox* MakeEchoSpin(int minimum, int maximum, QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setRange(minimum, maximum);
    spin->setMinimumWidth(80);
    return spin;
}

void BindEchoFields(SettingsBinding& settings, const EchoFields& fields, const EchoFieldDefaults& defaults) {
    settings.Flag(QStringLiteral("NSLookup"), fields.lookup, defaults.lookup);
    settings.Number(QStringLiteral("PacketSize"), fields.packetSize, defaults.packetSize);
    settings.Number(QStringLiteral("Delay"), fields.delay, defaults.delayMs);
    settings.Number(QStringLiteral("Timeout"), fields.timeout, defaults.timeoutMs);
}

QCheckBox* MakePreferV6Box(QWidget* parent) {
    return new QCheckBox(QCoreApplication::translate("CToolPage", "Prefer IPv6"), parent);
}

void BindPreferV6(SettingsBinding& settings, QCheckBox* box) {
    settings.Flag(QStringLiteral("PreferIPv6"), box, false);
}

lp::FamilyPreference PreferenceOf(const QCheckBox* box) {
    return box->isChecked() ? lp::FamilyPreference::PreferV6 : lp::FamilyPreference::Any;
}

void FitAddressColumn(CResultList& list, const std::vector<lp::ListRow>& rows) {
    for (const lp::ListRow& row : rows) {
        if (row.size() > 1 && row[1].find(':') != std::string::npos) {
            list.FitColumnTo(1, QString::fromStdString(row[1]));
        }
    }
}
