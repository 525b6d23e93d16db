#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Copies of a damaged settings file kept beside it as "<file>.damaged-<date and time>", so that nothing the
// user had is written over unseen. One copy per damage: the same damaged bytes found again (a file that
// could not be rewritten) make no new copy. At most kMaxDamagedCopies are kept; the oldest make room.
struct DamagedCopy {
    QString path;
    bool isNew = false;
};

inline constexpr int kMaxDamagedCopies = 3;

// Keeps the file at filePath, whose first bytes are `head` (all of it, unless it is larger than the store
// reads), beside it. Empty when no copy could be made (a read-only folder).
std::optional<DamagedCopy> KeepDamagedCopy(const QString& filePath, const QByteArray& head);
