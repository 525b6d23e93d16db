#pragma once

#include <QString>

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
