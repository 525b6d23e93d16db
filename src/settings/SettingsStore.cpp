#include "settings/SettingsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryFile>
#include <QUuid>
#include <QVariant>
#include <cerrno>
#include <limits>
#include <optional>
#include <string_view>

#include "settings/DamagedCopy.h"
#include "settings/IniScan.h"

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

// Far more than the program ever writes; a larger file is damaged, and no more of it is read.
constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;
// What a repair keeps of the readable lines: Qt's own writing may take up to three times a line's bytes (a
// key's characters escaped as %XX), and the file the program writes must stay below the limit above, or
// every start would call it damaged again.
constexpr std::size_t kMaxRepairedBytes = kMaxFileBytes / 4;
// Another window's save takes milliseconds; one that hangs must not keep this one from saving.
constexpr int kLockWaitMs = 2000;

struct FileHead {
    QByteArray bytes;
    bool whole = true;
};

// What stands in the file's place when that is no regular file, links followed ("a named pipe"); empty
// for a regular file, and for nothing at all (the first save makes the file).
QString SpecialFileKind(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return errno == ELOOP ? QStringLiteral("a loop of links") : QString();
    }
    if (S_ISREG(info.st_mode)) {
        return QString();
    }
    if (S_ISDIR(info.st_mode)) {
        return QStringLiteral("a folder");
    }
    if (S_ISFIFO(info.st_mode)) {
        return QStringLiteral("a named pipe");
    }
    if (S_ISSOCK(info.st_mode)) {
        return QStringLiteral("a socket");
    }
    return QStringLiteral("a device");
}

// Nothing when the path is no regular file that can be read. Opened without waiting, and looked at again
// before any read: a named pipe put there meanwhile would wait for a writer, a device never ends.
std::optional<FileHead> ReadHead(const QString& path) {
    if (!SpecialFileKind(path).isEmpty()) {
        return std::nullopt;  // some devices act when opened
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat info {};
    QFile file;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    FileHead head{file.read(kMaxFileBytes + 1), true};
    if (head.bytes.size() > kMaxFileBytes) {
        head.bytes.truncate(kMaxFileBytes);
        head.whole = false;
    }
    return head;
}

lp::IniScan Scan(const QByteArray& bytes, std::size_t maxCleanBytes = lp::kUnlimitedIni) {
    return lp::ScanIni(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                       maxCleanBytes);
}

// QSettings locks "<file>.lock" while it writes; this lock spans a whole save around that.
QString SaveLockName(const QString& path) {
    return path + QStringLiteral(".save-lock");
}

// QLockFile reads a lock file it finds, to see whether it is stale: a named pipe there would keep it
// waiting for ever. Such a file is no lock of ours, and goes (an empty folder too); a lock that cannot be
// taken is not waited for.
void ClearSpecialLock(const QString& name) {
    const QString kind = SpecialFileKind(name);
    if (kind.isEmpty()) {
        return;
    }
    if (kind == QStringLiteral("a folder")) {
        QDir().rmdir(name);
    } else {
        QFile::remove(name);
    }
}

void TryLock(QLockFile& lock, const QString& name) {
    ClearSpecialLock(name);
    if (SpecialFileKind(name).isEmpty()) {
        lock.tryLock(kLockWaitMs);
    }
}

bool WriteWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// A new regular file, readable by its owner alone, renamed over the link at path: the file the link led
// to is not the program's to write (QSaveFile would write through the link).
bool ReplaceLink(const QString& path, const QByteArray& bytes) {
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0 ||
        ::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        return false;
    }
    file.setAutoRemove(false);
    return true;
}

// The file of QSettings' INI format, user scope, for the organisation and application, found without
// opening it: a QSettings made for them reads the file at once, and waits for ever on a named pipe there.
// One made for a name no file has tells the folder, QSettings::setPath included.
QString UserIniPath(const QString& organisation, const QString& application) {
    const QString probe = QStringLiteral("linkprober-") + QUuid::createUuid().toString(QUuid::Id128);
    const QString probeTail = probe + u'/' + probe + QStringLiteral(".ini");
    QString folder = QSettings(QSettings::IniFormat, QSettings::UserScope, probe, probe).fileName();
    folder.chop(probeTail.size());
    return folder + organisation + u'/' + application + QStringLiteral(".ini");
}

void Configure(QSettings& settings) {
    // One file holds everything; values from organisation-wide or system files would be surprises.
    settings.setFallbacksEnabled(false);
    // A save writes a new file and renames it over the old one, so a crash mid-save leaves the old file.
    settings.setAtomicSyncRequired(true);
}

}  // namespace

SettingsStore::SettingsStore(const QString& organisation, const QString& application)
    : SettingsStore(UserIniPath(organisation, application)) {}

SettingsStore::SettingsStore(const QString& filePath) {
    Open(filePath);
}

SettingsStore::SettingsStore(const PrivateCopy& copy) {
    OpenPrivate(copy.bytes);
    m_path = m_privateFile->fileName();
}

SettingsStore::~SettingsStore() = default;

void SettingsStore::Open(const QString& filePath) {
    m_path = filePath;
    m_notAFile = SpecialFileKind(filePath);
    if (!m_notAFile.isEmpty()) {
        // Nothing is read from it and nothing written there; the window tells the user once.
        OpenPrivate(QByteArray());
        return;
    }
    // QSettings locks the file whenever it writes, which it does by itself once a value has changed.
    ClearSpecialLock(filePath + QStringLiteral(".lock"));
    if (const QString lock = SpecialFileKind(filePath + QStringLiteral(".lock")); !lock.isEmpty()) {
        m_blockedReason = lock + QStringLiteral(" is in place of its lock file");
        const std::optional<FileHead> head = ReadHead(filePath);
        OpenPrivate(head ? QByteArray::fromStdString(Scan(head->bytes).clean) : QByteArray());
        return;
    }
    if (!QFileInfo(filePath).isFile()) {
        m_settings = std::make_unique<QSettings>(filePath, QSettings::IniFormat);
        Configure(*m_settings);
        return;
    }
    // Two windows starting on one damaged file keep one copy of it.
    QLockFile lock(SaveLockName(filePath));
    TryLock(lock, SaveLockName(filePath));
    const std::optional<FileHead> head = ReadHead(filePath);
    if (!head) {
        // What cannot be read cannot be kept either; saving would write over it.
        m_blockedReason = QStringLiteral("the file cannot be read");
        OpenPrivate(QByteArray());
        return;
    }
    const lp::IniScan scan = Scan(head->bytes);
    QByteArray clean = QByteArray::fromStdString(scan.clean);
    if (scan.Damaged() || !head->whole) {
        clean = QByteArray::fromStdString(Scan(head->bytes, kMaxRepairedBytes).clean);
        const std::optional<DamagedCopy> copy = KeepDamagedCopy(filePath, head->bytes);
        if (!copy) {
            m_damage = Damage{};
            m_blockedReason = QStringLiteral("the file is damaged and no copy of it could be kept beside it");
            OpenPrivate(clean);
            return;
        }
        const QFileInfo file(filePath);
        const QString linkTarget = file.isSymLink() ? file.symLinkTarget() : QString();
        if (copy->isNew) {
            m_damage = Damage{copy->path, linkTarget};
        }
        const bool rewritten = linkTarget.isEmpty() ? file.isWritable() && WriteWhole(filePath, clean)
                                                    : ReplaceLink(filePath, clean);
        if (!rewritten) {
            OpenPrivate(clean);
            return;
        }
    }
    m_settings = std::make_unique<QSettings>(filePath, QSettings::IniFormat);
    Configure(*m_settings);
}

void SettingsStore::OpenPrivate(const QByteArray& bytes) {
    m_privateFile = std::make_unique<QTemporaryFile>();
    if (m_privateFile->open()) {
        m_privateFile->write(bytes);
        m_privateFile->close();
    }
    m_settings = std::make_unique<QSettings>(m_privateFile->fileName(), QSettings::IniFormat);
    Configure(*m_settings);
}

QString SettingsStore::FilePath() const {
    return m_path;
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
    m_dirty = true;
    m_settings->setValue(Key(section, name), static_cast<int>(value));
}

void SettingsStore::WriteString(const QString& section, const QString& name, const QString& value) {
    m_dirty = true;
    m_settings->setValue(Key(section, name), value);
}

bool SettingsStore::Contains(const QString& section, const QString& name) const {
    return m_settings->contains(Key(section, name));
}

void SettingsStore::Remove(const QString& section, const QString& name) {
    m_dirty = true;
    m_settings->remove(Key(section, name));
}

QStringList SettingsStore::Keys(const QString& section) const {
    m_settings->beginGroup(section);
    QStringList keys = m_settings->childKeys();
    m_settings->endGroup();
    return keys;
}

void SettingsStore::Sync() {
    if (!m_notAFile.isEmpty()) {
        return;  // told when the store opened; there is nothing to save to
    }
    m_settings->sync();
    if (!m_dirty) {
        return;
    }
    // QSettings keeps the first error it met, reading included, so a folder in the file's place shows
    // as an access error from the start; isWritable covers the rest.
    if (m_privateFile || m_settings->status() == QSettings::AccessError || !m_settings->isWritable()) {
        m_saveProblem = DescribeSaveProblem();
        return;
    }
    m_dirty = false;
}

QString SettingsStore::DescribeSaveProblem() const {
    if (!m_blockedReason.isEmpty()) {
        return m_blockedReason;
    }
    const QFileInfo file(m_path);
    if (file.exists() && !file.isWritable()) {
        return QStringLiteral("the file is read-only");
    }
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir()) {
        return QStringLiteral("its folder could not be made");
    }
    if (!folder.isWritable()) {
        return QStringLiteral("its folder is read-only");
    }
    return QStringLiteral("the file could not be written");
}

std::shared_ptr<const SettingsStore> SettingsStore::DiskNow() const {
    return m_sessionDisk ? m_sessionDisk : ReadDisk();
}

std::shared_ptr<const SettingsStore> SettingsStore::ReadDisk() const {
    const std::optional<FileHead> head = ReadHead(m_path);
    const QByteArray clean = head ? QByteArray::fromStdString(Scan(head->bytes).clean) : QByteArray();
    return std::shared_ptr<const SettingsStore>(new SettingsStore(PrivateCopy{clean}));
}

SettingsStore::SaveSession::SaveSession(SettingsStore& store) : m_store(store) {
    if (!store.m_notAFile.isEmpty()) {
        return;  // nothing is saved there
    }
    m_lock = std::make_unique<QLockFile>(SaveLockName(store.m_path));
    // Saving beats losing: without the lock (a read-only folder, a window hung in its save) the save goes
    // on unguarded.
    TryLock(*m_lock, SaveLockName(store.m_path));
    m_store.m_sessionDisk = m_store.ReadDisk();
}

SettingsStore::SaveSession::~SaveSession() {
    m_store.Sync();
    m_store.m_sessionDisk.reset();
}
