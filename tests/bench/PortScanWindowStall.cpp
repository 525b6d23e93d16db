// The Port Scan page scanning every port of 127.0.0.1, with a 1 ms timer on the window's event loop: the
// longest gap between two of its ticks is the longest the window stood still. The same is measured for a
// second before Go, while the page is idle: what the machine's own load costs. Run it in a fresh network
// namespace (portscan_vs_nmap.sh does), so that the loopback holds only the benchmark's listeners.
// Usage: portscan_window_stall [parallel] [first-last]
#include <QApplication>
#include <QElapsedTimer>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "controls/ResultList.h"
#include "settings/HistoryCombo.h"
#include "settings/SettingsStore.h"
#include "tools/portscan/page/PortScanDlg.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int parallel = argc > 1 ? std::atoi(argv[1]) : 64;
    const QString ports = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("1-65535");
    QTemporaryDir config;
    SettingsStore settings(config.filePath(QStringLiteral("settings.ini")));
    SettingsStore profile(config.filePath(QStringLiteral("profile.ini")));
    AppSettings stores{settings, profile};

    CPortScanDlg page(stores);
    page.resize(760, 520);
    page.show();
    page.StartBox()->setEditText(QStringLiteral("127.0.0.1"));
    page.EndBox()->setEditText(QString());
    page.StartPortBox()->setValue(ports.section(QLatin1Char('-'), 0, 0).toInt());
    page.EndPortBox()->setValue(ports.section(QLatin1Char('-'), 1, 1).toInt());
    page.ParallelBox()->setValue(parallel);

    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longest = 0;
    qint64 longestIdle = 0;
    long ticks = 0;
    bool scanning = false;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        qint64& record = scanning ? longest : longestIdle;
        record = std::max(record, now - lastTick);
        lastTick = now;
        if (!scanning) {
            return;
        }
        ++ticks;
        if (page.GetState() == CToolPage::State::Idle) {
            app.quit();
        }
    });
    QTimer::singleShot(100, [&] {
        clock.start();
        ticker.start();
    });
    QTimer::singleShot(1100, [&] {
        page.Go();
        scanning = true;
        clock.restart();
        lastTick = 0;
    });
    app.exec();
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    std::printf(
        "ports %s, parallel %d: %.2f s, %zu rows, %ld ticks, longest stall %.1f ms (idle page: %.1f ms)\n",
        ports.toLocal8Bit().constData(), parallel, seconds, page.List()->Rows().size(), ticks,
        static_cast<double>(longest) / 1e6, static_cast<double>(longestIdle) / 1e6);
    return 0;
}
