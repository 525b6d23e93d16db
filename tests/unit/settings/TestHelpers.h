#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <cctype>
#include <memory>
#include <string>

#include "settings/SettingsStore.h"

namespace testhelpers {

// A table row's name as GoogleTest takes it: letters and digits kept, anything else an underscore.
struct RowName {
    template <typename Param>
    std::string operator()(const testing::TestParamInfo<Param>& info) const {
        std::string name;
        for (const char* c = info.param.name; *c; ++c) {
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        }
        return name;
    }
};

inline void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A store over a copy of what is on disk now: QSettings keeps a cache per file name, so a copy under a new
// name shows what a restarted program would read.
inline std::unique_ptr<SettingsStore> ReopenFromDisk(const QTemporaryDir& dir, const QString& path) {
    static int copies = 0;
    const QString copy = dir.filePath(QStringLiteral("reopened-%1.ini").arg(++copies));
    QFile::copy(path, copy);
    return std::make_unique<SettingsStore>(copy);
}

// Runs the event loop (deferred deletes included) until pred holds or ms have passed.
template <typename Pred>
bool WaitUntil(Pred pred, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > ms) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(5);
    }
    return true;
}

}  // namespace testhelpers
