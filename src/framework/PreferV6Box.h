#pragma once

#include "core/HostLookup.h"

class QCheckBox;
class QGridLayout;
class QWidget;
class SettingsBinding;

// The "Prefer IPv6" box of a page that reaches a host by name: a name with addresses of both families is
// reached over IPv6 when it is ticked, over IPv4 otherwise (a name with one family is reached over that
// one either way). Off by default, kept as PreferIPv6 in the section binding adds entries to.
QCheckBox* MakePreferV6Box(QWidget* parent, SettingsBinding& binding);
// The box placed in grid's row, across the form.
QCheckBox* AddPreferV6Box(QGridLayout* grid, int row, SettingsBinding& binding);
lp::FamilyPreference FamilyChoice(const QCheckBox* box);
