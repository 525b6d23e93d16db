#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

class QLockFile;
class QSettings;
class QTemporaryFile;

// One persistent key/value store kept as an INI file: sections of named values, each a 32-bit number or
// a short string. Missing or unreadable values leave the caller's default alone; writes are saved
// atomically (a whole new file replaces the old one).
//
// A damaged file is never written over unseen: when it opens, the store keeps the original beside it
// (DamagedCopy.h) and goes on with the lines that could be read. Where no copy can be kept, the store
// reads those lines from a private copy and leaves the file alone. A repair replaces a link by a file of
// its own; an ordinary save writes through a link to a sound file.
//
// Only a regular file (links followed) is read or written: anything else in its place (a folder, a named
// pipe, a device) leaves the store with its defaults, writing nothing there.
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
    // The names of a section's values.
    QStringList Keys(const QString& section) const;
    // Writes pending changes to disk now.
    void Sync();

    // The damage found when the file was opened: keptAs names the copy of the original made this time
    // (empty when none could be made, and the file is then left as it is). Nothing when the file was
    // whole, or when the same damage had been kept before.
    struct Damage {
        QString keptAs;
        QString replacedLink;  // the target of the link the repair replaced by a file of its own, if any
    };
    const std::optional<Damage>& DamageFound() const { return m_damage; }
    // What stood in the file's place when it opened, when that was no regular file ("a named pipe", "a
    // device", "a folder"); empty otherwise. Such a store reads and saves nothing, and reports no save
    // problem either: this is to be told once, at start.
    const QString& NotAFile() const { return m_notAFile; }
    // Why changes could not be saved to the file, in words; empty while every save has reached it.
    const QString& SaveProblem() const { return m_saveProblem; }

    // The file as it is on disk now, which another window may have written since this one read it: within
    // a SaveSession the copy read when the session began, otherwise a copy read at the call.
    std::shared_ptr<const SettingsStore> DiskNow() const;

    // A save that no other window's save can come between: the file is locked beside it, read as it is now
    // (DiskNow), and written when the session ends.
    class SaveSession final {
    public:
        explicit SaveSession(SettingsStore& store);
        ~SaveSession();
        SaveSession(const SaveSession&) = delete;
        SaveSession& operator=(const SaveSession&) = delete;

    private:
        SettingsStore& m_store;
        std::unique_ptr<QLockFile> m_lock;
    };

private:
    struct PrivateCopy {
        QByteArray bytes;
    };
    // A store over its own temporary copy of the given INI text: the damaged file's readable lines, or
    // another window's file read for a merge. Nothing it writes reaches the user's file.
    explicit SettingsStore(const PrivateCopy& copy);

    void Open(const QString& filePath);
    void OpenPrivate(const QByteArray& bytes);
    std::shared_ptr<const SettingsStore> ReadDisk() const;
    QString DescribeSaveProblem() const;

    QString m_path;
    QString m_notAFile;
    QString m_blockedReason;                        // why this store never writes its file, when it does not
    std::unique_ptr<QTemporaryFile> m_privateFile;  // set when the store does not write to m_path
    std::unique_ptr<QSettings> m_settings;
    std::optional<Damage> m_damage;
    QString m_saveProblem;
    bool m_dirty = false;
    std::shared_ptr<const SettingsStore> m_sessionDisk;
};

// The two stores of the program: tool settings ("Marrow Cove"/"Linkprober", which also holds "LastTool")
// and the profile ("Quillstone"/"Linkprober": history boxes, bar state).
struct AppSettings {
    SettingsStore& settings;
    SettingsStore& profile;
};
