#include "tools/icmpcommon/page/EchoFieldSettings.h"

#include <QCheckBox>
#include <QSpinBox>

#include "settings/SettingsBinding.h"

void BindEchoFields(SettingsBinding& settings, const EchoFields& fields, const EchoFieldDefaults& defaults) {
    settings.Flag(QStringLiteral("NSLookup"), fields.lookup, defaults.lookup);
    settings.Number(QStringLiteral("PacketSize"), fields.packetSize, defaults.packetSize);
    settings.Number(QStringLiteral("Delay"), fields.delay, defaults.delayMs);
    settings.Number(QStringLiteral("Timeout"), fields.timeout, defaults.timeoutMs);
}
