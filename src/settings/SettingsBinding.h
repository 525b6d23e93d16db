#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QSpinBox;
class SettingsStore;

// A page's tool settings as data: each key, the widget that shows it and its default are named once, and
// one Load and one Save read and write them all. A value that is missing, of the wrong type or out of
// range leaves the default (or, for a spin box, is brought into its range), as each kind below says.
class SettingsBinding final {
public:
    // The section of the entries added from now on.
    void SetSection(const QString& section) { m_section = section; }

    // A number in a spin box; a stored value outside the box's range is brought into it.
    void Number(const QString& key, QSpinBox* spin, int fallback);
    // 1 for checked, 0 for not; any number but 0 reads as checked. With off (the other of a pair of
    // radio buttons), 0 checks off.
    void Flag(const QString& key, QAbstractButton* on, bool fallback, QAbstractButton* off = nullptr);
    // The index of a list's entry; an index that names no entry keeps the default.
    void Index(const QString& key, QComboBox* list, int fallback);
    // Radio buttons, each with the number it stores; a number that no button has keeps the default.
    void Choice(const QString& key, std::vector<std::pair<QAbstractButton*, int>> buttons, int fallback);
    // A line of text, cut at SettingsStore::kMaxStringBytes.
    void Text(const QString& key, QLineEdit* edit, const QString& fallback = QString());

    void Load(const SettingsStore& store) const;
    void Save(SettingsStore& store) const;

private:
    struct Entry {
        std::function<void(const SettingsStore&)> load;
        std::function<void(SettingsStore&)> save;
    };
    // Reads the key's number into a copy of fallback and hands it to apply; save gives the number stored.
    void AddNumber(const QString& key, std::int32_t fallback, std::function<void(std::int32_t)> apply,
                   std::function<std::int32_t()> value);

    QString m_section;
    std::vector<Entry> m_entries;
};
