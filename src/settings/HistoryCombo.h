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

    explicit CHistoryCombo(QWidget* parent = nullptr);

    // Loads the stored entries (up to the final page limit, so that nothing saved is lost) and the last
    // text; returns the restored last text. Empty section or prefix: loads nothing.
    QString LoadHistory(SettingsStore* profile, const QString& section, const QString& prefix,
                        bool saveRestore = true, const QString& lastKey = QString());
    void SetMaxHistoryItems(int limit);
    int MaxHistoryItems() const { return m_limit; }
    // Inserts the trimmed text at the top, drops an older equal entry (case-insensitive) and the
    // entries past the limit, and selects it. Returns 0.
    int AddToHistory(const QString& text);
    void SaveHistory(bool addCurrent = true);
    void ClearHistory(bool deleteStored = true);
    QStringList Entries() const;

private:
    QString LastTextKey() const;

    SettingsStore* m_profile = nullptr;
    QString m_section;
    QString m_prefix;
    QString m_lastKey;
    bool m_saveRestore = false;
    int m_limit = kInitialLimit;
};
