#pragma once

#include <QString>

#include <vector>

#include "core/HostLookup.h"
#include "core/ListToText.h"

class CResultList;
class QCheckBox;
class QSpinBox;
class QWidget;
class SettingsBinding;

// Addresses are shown whole, whatever the width of their column's title.
inline const QString kWidestAddress = QStringLiteral("255.255.255.255");

// A number field of Trace Route and Ping Scan, wide enough for its largest value.
QSpinBox* MakeEchoSpin(int minimum, int maximum, QWidget* parent);

// The fields that Ping, Trace Route and Ping Scan share, stored under the same keys in each page's section.
struct EchoFields {
    QCheckBox* lookup;
    QSpinBox* packetSize;
    QSpinBox* delay;
    QSpinBox* timeout;
};

// Each tool's own defaults for them, from its engine.
struct EchoFieldDefaults {
    bool lookup;
    int packetSize;
    int delayMs;
    int timeoutMs;
};

void BindEchoFields(SettingsBinding& settings, const EchoFields& fields, const EchoFieldDefaults& defaults);

// "Prefer IPv6", off by default and kept as PreferIPv6 in the page's section: a name with addresses of both
// families is reached over IPv6 when it is ticked (a name with one family, or an address, either way).
QCheckBox* MakePreferV6Box(QWidget* parent);
void BindPreferV6(SettingsBinding& settings, QCheckBox* box);
lp::FamilyPreference PreferenceOf(const QCheckBox* box);

// The address column (the second) grows to hold the IPv6 addresses among rows.
void FitAddressColumn(CResultList& list, const std::vector<lp::ListRow>& rows);
