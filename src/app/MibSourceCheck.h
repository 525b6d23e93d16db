#pragma once

class QWidget;
class SettingsStore;

// The start-up check of the local tables' sources: a source that cannot be read is named in a message the
// user can silence for good, one for the tables and one for the ARP table. The pages exist either way.
void CheckMibSources(SettingsStore& settings, QWidget* parent);
