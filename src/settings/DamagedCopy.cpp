#include "settings/DamagedCopy.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QStringList CopiesOf(const QFileInfo& file) {
    // The date in the name sorts the copies oldest first.
    return file.dir().entryList({file.fileName() + QStringLiteral(".damaged-*")}, QDir::Files, QDir::Name);
}

bool SameBytes(const QString& path, qint64 size, const QByteArray& head) {
    QFile file(path);
    return file.size() == size && file.open(QIODevice::ReadOnly) && file.read(head.size()) == head;
}

QString FreeName(const QFileInfo& file) {
    const QString base = file.filePath() + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    QString name = base;
    for (int n = 2; QFileInfo::exists(name); ++n) {
        name = base + QStringLiteral("-%1").arg(n);
    }
    return name;
}

}  // namespace

std::optional<DamagedCopy> KeepDamagedCopy(const QString& filePath, const QByteArray& head) {
    const QFileInfo file(filePath);
    const qint64 size = file.size();
    QStringList copies = CopiesOf(file);
    for (const QString& copy : copies) {
        if (SameBytes(file.dir().filePath(copy), size, head)) {
            return DamagedCopy{file.dir().filePath(copy), false};
        }
    }
    const QString name = FreeName(file);
    // A copy, not a link: whatever writes the file in place later must not change what was kept.
    if (!QFile::copy(filePath, name)) {
        return std::nullopt;
    }
    copies = CopiesOf(file);
    copies.removeAll(QFileInfo(name).fileName());
    for (qsizetype i = 0; i + kMaxDamagedCopies - 1 < copies.size(); ++i) {
        QFile::remove(file.dir().filePath(copies[i]));
    }
    return DamagedCopy{name, true};
}
