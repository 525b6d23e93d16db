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

// The index of an entry's value name (prefix and a decimal number, as EntryName writes it), or -1.
int EntryIndex(const QString& name, const QString& prefix) {
    if (!name.startsWith(prefix)) {
        return -1;
    }
    const QStringView digits = QStringView(name).mid(prefix.size());
    if (digits.isEmpty() || (digits.size() > 1 && digits.front() == u'0')) {
        return -1;
    }
    bool ok = false;
    const int index = digits.toInt(&ok);
    return ok && index >= 0 && index < kMaxStoredIndex ? index : -1;
}

// Stored indices of the entries under prefix, gaps and all.
QList<int> EntryIndices(const SettingsStore& profile, const QString& section, const QString& prefix) {
    QList<int> indices;
    for (const QString& name : profile.Keys(section)) {
        if (const int index = EntryIndex(name, prefix); index >= 0) {
            indices.append(index);
        }
    }
    return indices;
}

bool Fits(const QString& entry) {
    return entry.size() <= CHistoryCombo::kMaxEntryBytes &&
           entry.toUtf8().size() <= CHistoryCombo::kMaxEntryBytes;
}

bool Holds(const QStringList& entries, const QString& entry) {
    return entries.contains(entry, Qt::CaseInsensitive);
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
    addItems(StoredEntries(*m_profile, m_section, m_prefix, qMax(m_limit, kPageLimit)));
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
    if (entry.isEmpty() || !Fits(entry)) {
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
    QStringList entries = Entries().mid(0, m_limit);
    const QStringList others = StoredEntries(*m_profile->DiskNow(), m_section, m_prefix, kMaxStoredIndex);
    for (const QString& entry : others) {
        if (entries.size() >= m_limit) {
            break;
        }
        if (!Holds(entries, entry)) {
            entries.append(entry);
        }
    }
    for (int i = 0; i < entries.size(); ++i) {
        m_profile->WriteString(m_section, EntryName(m_prefix, i), entries[i]);
    }
    RemoveStoredFrom(static_cast<int>(entries.size()));
    if (m_saveRestore) {
        if (Fits(currentText())) {
            m_profile->WriteString(m_section, LastTextKey(), currentText());
        } else {
            m_profile->Remove(m_section, LastTextKey());
        }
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

QStringList CHistoryCombo::StoredEntries(const SettingsStore& profile, const QString& section,
                                         const QString& prefix, int limit) {
    QStringList entries;
    for (int i = 0; i < kMaxStoredIndex && entries.size() < limit; ++i) {
        const QString name = EntryName(prefix, i);
        QString entry;
        if (!profile.ReadString(section, name, entry, SettingsStore::kNoCut)) {
            if (!profile.Contains(section, name)) {
                break;
            }
            continue;  // there, but of another type: damage that costs this entry alone
        }
        if (entry.isEmpty()) {
            break;
        }
        if (Fits(entry) && !Holds(entries, entry)) {
            entries.append(entry);
        }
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
    // Past gaps too, so that no entry beyond one stays in the file for good.
    for (const int index : EntryIndices(*m_profile, m_section, m_prefix)) {
        if (index >= first) {
            m_profile->Remove(m_section, EntryName(m_prefix, index));
        }
    }
}
