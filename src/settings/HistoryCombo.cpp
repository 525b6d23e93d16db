#include "settings/HistoryCombo.h"

#include "settings/SettingsStore.h"

namespace {

// Stored entries are numbered 0 to 999 at most; deleting stops at the first gap.
constexpr int kMaxStoredIndex = 1000;

bool SameEntry(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString EntryName(const QString& prefix, int index) {
    return prefix + QString::number(index);
}

}  // namespace

CHistoryCombo::CHistoryCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    // The program adds entries itself (at Go and at exit), never the combo on Enter.
    setInsertPolicy(QComboBox::NoInsert);
    // Inline completion would turn a typed "192.0.2.1" into a stored "192.0.2.10" and Go would use that.
    setCompleter(nullptr);
}

QString CHistoryCombo::LoadHistory(SettingsStore* profile, const QString& section, const QString& prefix,
                                   bool saveRestore, const QString& lastKey) {
    m_profile = profile;
    m_section = section;
    m_prefix = prefix;
    m_saveRestore = saveRestore;
    m_lastKey = lastKey;
    if (!m_profile || m_section.isEmpty() || m_prefix.isEmpty()) {
        return QString();
    }
    // Pages raise the limit only after loading; reading just the initial 10 would drop the rest at the
    // next save.
    const int readLimit = qMax(m_limit, kPageLimit);
    for (int i = 0; i < readLimit; ++i) {
        QString entry;
        if (!m_profile->ReadString(m_section, EntryName(m_prefix, i), entry, SettingsStore::kNoCut) ||
            entry.isEmpty()) {
            break;
        }
        addItem(entry);
    }
    if (!m_saveRestore) {
        return QString();
    }
    QString last;
    m_profile->ReadString(m_section, LastTextKey(), last, SettingsStore::kNoCut);
    if (!last.isEmpty()) {
        const int index = FindEntry(last, 0);
        if (index >= 0) {
            setCurrentIndex(index);
        } else {
            setEditText(last);
        }
    }
    return last;
}

void CHistoryCombo::SetMaxHistoryItems(int limit) {
    m_limit = limit;
    while (count() > m_limit) {
        removeItem(count() - 1);
    }
}

int CHistoryCombo::AddToHistory(const QString& text) {
    if (m_section.isEmpty() || m_prefix.isEmpty()) {
        addItem(text);
        return count() - 1;
    }
    const QString entry = text.trimmed();
    // An empty entry would end the stored list at load time and hide every older entry.
    if (entry.isEmpty()) {
        return -1;
    }
    insertItem(0, entry);
    const int older = FindEntry(entry, 1);
    if (older >= 0) {
        removeItem(older);
    }
    while (count() > m_limit) {
        removeItem(m_limit);
    }
    setCurrentIndex(0);
    return 0;
}

void CHistoryCombo::SaveHistory(bool addCurrent) {
    if (!IsStored()) {
        return;
    }
    if (addCurrent) {
        const QString current = currentText().trimmed();
        if (!current.isEmpty()) {
            AddToHistory(current);
        }
    }
    const int n = qMin(count(), m_limit);
    for (int i = 0; i < n; ++i) {
        m_profile->WriteString(m_section, EntryName(m_prefix, i), itemText(i));
    }
    RemoveStoredFrom(n);
    if (m_saveRestore) {
        m_profile->WriteString(m_section, LastTextKey(), currentText());
    }
}

void CHistoryCombo::ClearHistory(bool deleteStored) {
    clear();
    if (!IsStored() || !deleteStored) {
        return;
    }
    RemoveStoredFrom(0);
    m_profile->Remove(m_section, LastTextKey());
    // At once, so that a crash afterwards does not bring the entries back.
    m_profile->Sync();
}

QStringList CHistoryCombo::Entries() const {
    QStringList entries;
    entries.reserve(count());
    for (int i = 0; i < count(); ++i) {
        entries.append(itemText(i));
    }
    return entries;
}

void CHistoryCombo::MoveStoredHistory(SettingsStore& profile, const QString& fromSection,
                                      const QString& fromPrefix, const QString& toSection,
                                      const QString& toPrefix) {
    QString entry;
    if (profile.ReadString(toSection, EntryName(toPrefix, 0), entry, SettingsStore::kNoCut) &&
        !entry.isEmpty()) {
        return;
    }
    bool moved = false;
    for (int i = 0; i < kMaxStoredIndex; ++i) {
        const QString from = EntryName(fromPrefix, i);
        if (!profile.ReadString(fromSection, from, entry, SettingsStore::kNoCut) || entry.isEmpty()) {
            break;
        }
        profile.WriteString(toSection, EntryName(toPrefix, i), entry);
        profile.Remove(fromSection, from);
        moved = true;
    }
    // The last text is kept under the prefix itself.
    if (profile.ReadString(fromSection, fromPrefix, entry, SettingsStore::kNoCut)) {
        profile.WriteString(toSection, toPrefix, entry);
        profile.Remove(fromSection, fromPrefix);
        moved = true;
    }
    if (moved) {
        profile.Sync();
    }
}

QString CHistoryCombo::LastTextKey() const {
    if (!m_lastKey.isEmpty()) {
        return m_lastKey;
    }
    return m_prefix.isEmpty() ? QStringLiteral("Last") : m_prefix;
}

bool CHistoryCombo::IsStored() const {
    return m_profile && !m_section.isEmpty() && !m_prefix.isEmpty();
}

int CHistoryCombo::FindEntry(const QString& text, int from) const {
    for (int i = from; i < count(); ++i) {
        if (SameEntry(itemText(i), text)) {
            return i;
        }
    }
    return -1;
}

void CHistoryCombo::RemoveStoredFrom(int first) {
    for (int i = first; i < kMaxStoredIndex; ++i) {
        const QString name = EntryName(m_prefix, i);
        QString entry;
        if (!m_profile->ReadString(m_section, name, entry, SettingsStore::kNoCut) || entry.isEmpty()) {
            break;
        }
        m_profile->Remove(m_section, name);
    }
}
