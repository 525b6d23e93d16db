#pragma once

#include <QString>
#include <cstdint>
#include <memory>

class QSettings;

// One persistent key/value store kept as an INI file: sections of named values, each a 32-bit number or
// a short string. Missing or unreadable values leave the caller's default alone; writes are saved
// atomically (a whole new file replaces the old one).
class SettingsStore final {
public:
    // The file of QSettings' INI format, user scope, for the given organisation and application.
    SettingsStore(const QString& organisation, const QString& application);
    explicit SettingsStore(const QString& filePath);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    QString FilePath() const;

    // True only when the value exists and has the right type; value untouched otherwise.
    bool ReadNumber(const QString& section, const QString& name, std::int32_t& value) const;
    static constexpr int kMaxStringBytes = 255;
    static constexpr int kNoCut = -1;

    // Strings are cut at maxBytes bytes of UTF-8 (on a character boundary) as read; kNoCut keeps them
    // whole (history entries, which may be long URLs).
    bool ReadString(const QString& section, const QString& name, QString& value,
                    int maxBytes = kMaxStringBytes) const;
    void WriteNumber(const QString& section, const QString& name, std::int32_t value);
    void WriteString(const QString& section, const QString& name, const QString& value);
    bool Contains(const QString& section, const QString& name) const;
    void Remove(const QString& section, const QString& name);
    // Writes pending changes to disk now.
    void Sync();

private:
    std::unique_ptr<QSettings> m_settings;
};

// The two stores of the program: tool settings ("Marrow Cove"/"Linkprober", which also holds "LastTool")
// and the profile ("Quillstone"/"Linkprober": history boxes, bar state).
struct AppSettings {
    SettingsStore& settings;
    SettingsStore& profile;
};
