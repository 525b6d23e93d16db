#pragma once

class QCheckBox;
class QSpinBox;
class SettingsBinding;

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
