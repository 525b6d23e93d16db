#include "tools/icmpcommon/page/EchoFields.h"

#include <QCheckBox>
#include <QSpinBox>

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
