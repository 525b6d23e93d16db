#pragma once

#include <QComboBox>

class SettingsStore;

// An editable drop-down that remembers the last entries typed into an address field, stored in the
// profile under a section with values prefix0, prefix1, ... (0 the most recent) and the last text under
// the prefix itself.
class CHistoryCombo final : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kInitialLimit = 10;
    static constexpr int kPageLimit = 25;
    // No address a page takes is longer; a longer text is not kept (nor would it read back as a value).
    static constexpr int kMaxEntryBytes = 4096;

    explicit CHistoryCombo(QWidget* parent = nullptr);

    // Loads the stored entries (up to the final page limit, so that nothing saved is lost) and the last
    // text; returns the restored last text. Empty section or prefix: loads nothing. The list ends at the
    // first missing or empty entry; one that is there but unreadable (damaged), overlong or repeated is
    // passed over, so that one damaged value costs that entry, not the rest.
    QString LoadHistory(SettingsStore* profile, const QString& section, const QString& prefix,
                        bool saveRestore = true, const QString& lastKey = QString());
    void SetMaxHistoryItems(int limit);
    int MaxHistoryItems() const { return m_limit; }
    // Inserts the trimmed text at the top, drops an older equal entry (case-insensitive) and the
    // entries past the limit, and selects it. Returns 0; -1 for a blank or overlong text, which is not
    // added. A box
    // that is not stored (no section or prefix) appends the text as given and returns its index.
    int AddToHistory(const QString& text);
    // Stores the entries merged with those on disk now, which another window may have saved since this one
    // loaded: this box's entries first, then the others the file has, up to the limit.
    void SaveHistory(bool addCurrent = true);
    void ClearHistory(bool deleteStored = true);
    QStringList Entries() const;

    // Moves the entries and last text stored under one section and prefix to another, once: only while
    // the new place holds no entry, so a history already kept there is never overwritten. The old values
    // go, so that nothing is moved twice.
    // The entries stored under section and prefix, in index order, as LoadHistory reads them.
    static QStringList StoredEntries(const SettingsStore& profile, const QString& section,
                                     const QString& prefix, int limit);

    static void MoveStoredHistory(SettingsStore& profile, const QString& fromSection,
                                  const QString& fromPrefix, const QString& toSection,
                                  const QString& toPrefix);

private:
    QString LastTextKey() const;
    bool IsStored() const;
    // Index of the first entry from `from` on equal to text (whole text, case-insensitive), or -1.
    int FindEntry(const QString& text, int from) const;
    // Deletes the stored entries from index first on, those past a gap too: nothing stale can come back.
    void RemoveStoredFrom(int first);

    SettingsStore* m_profile = nullptr;
    QString m_section;
    QString m_prefix;
    QString m_lastKey;
    bool m_saveRestore = false;
    int m_limit = kInitialLimit;
};
