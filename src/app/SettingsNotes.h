#pragma once

#include <QString>

struct AppSettings;

// What the user is told about the settings files, in sentences; empty when there is nothing to tell.
// Damage found when the stores opened (once per damage: the store reports only a copy it made this time),
// and a file in place of either that is no regular file.
QString SettingsDamageNote(const AppSettings& settings);
// Saves that did not reach their file (a read-only file or folder, a folder in the file's place).
QString SettingsSaveNote(const AppSettings& settings);
