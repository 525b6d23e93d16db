#include "settings/SettingsStore.h"

#include <QSettings>
#include <QVariant>
#include <limits>
#include <optional>

namespace {

// A backslash in a section ("AppBar\OpBar") is QSettings' group separator too, so such a section is kept
// as a subsection, just as the registry keeps it as a subkey.
QString Key(const QString& section, const QString& name) {
    return section + u'/' + name;
}

// The INI file keeps no types: a number written in this run is an int in QSettings' cache, the same value
// read back from disk is text. Both are accepted; lists, byte arrays and other variants are not.
std::optional<QString> ValueText(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::QString:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return value.toString();
        default:
            return std::nullopt;
    }
}

QString CutUtf8(const QString& text, int maxBytes) {
    const QByteArray utf8 = text.toUtf8();
    if (maxBytes < 0 || utf8.size() <= maxBytes) {
        return text;
    }
    qsizetype end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) {
        --end;  // do not split a multi-byte character
    }
    return QString::fromUtf8(utf8.left(end));
}

void Configure(QSettings& settings) {
    // One file holds everything; values from organisation-wide or system files would be surprises.
    settings.setFallbacksEnabled(false);
    // A save writes a new file and renames it over the old one, so a crash mid-save leaves the old file.
    settings.setAtomicSyncRequired(true);
}

}  // namespace

SettingsStore::SettingsStore(const QString& organisation, const QString& application)
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, organisation,
                                             application)) {
    Configure(*m_settings);
}

SettingsStore::SettingsStore(const QString& filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {
    Configure(*m_settings);
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::FilePath() const {
    return m_settings->fileName();
}

bool SettingsStore::ReadNumber(const QString& section, const QString& name, std::int32_t& value) const {
    const std::optional<QString> text = ValueText(m_settings->value(Key(section, name)));
    if (!text) {
        return false;
    }
    bool ok = false;
    const qlonglong number = text->toLongLong(&ok, 10);
    if (!ok || number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    value = static_cast<std::int32_t>(number);
    return true;
}

bool SettingsStore::ReadString(const QString& section, const QString& name, QString& value,
                               int maxBytes) const {
    const std::optional<QString> text = ValueText(m_settings->value(Key(section, name)));
    if (!text) {
        return false;
    }
    value = CutUtf8(*text, maxBytes);
    return true;
}

void SettingsStore::WriteNumber(const QString& section, const QString& name, std::int32_t value) {
    m_settings->setValue(Key(section, name), static_cast<int>(value));
}

void SettingsStore::WriteString(const QString& section, const QString& name, const QString& value) {
    m_settings->setValue(Key(section, name), value);
}

bool SettingsStore::Contains(const QString& section, const QString& name) const {
    return m_settings->contains(Key(section, name));
}

void SettingsStore::Remove(const QString& section, const QString& name) {
    m_settings->remove(Key(section, name));
}

void SettingsStore::Sync() {
    m_settings->sync();
}
