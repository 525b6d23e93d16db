// The Ping Scan page sweeping a range and holding every row, for its peak memory: the resident set at its
// highest (the kernel's own figure, getrusage) before Go, at the end of the run, and the rows it holds.
// Run it where the range is silent (pingscan_range_memory.sh does), so that every row waits out its
// time-out and the run stands for the worst case: one row per address.
// Usage: pingscan_page_memory START END [timeout-ms] [parallel]
#include <sys/resource.h>

#include <QApplication>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "controls/ResultList.h"
#include "settings/HistoryCombo.h"
#include "settings/SettingsStore.h"
#include "tools/pingscan/page/PingScanDlg.h"

namespace {

long PeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: pingscan_page_memory START END [timeout-ms] [parallel]\n");
        return 2;
    }
    QApplication app(argc, argv);
    QTemporaryDir config;
    SettingsStore settings(config.filePath(QStringLiteral("settings.ini")));
    SettingsStore profile(config.filePath(QStringLiteral("profile.ini")));
    AppSettings stores{settings, profile};

    CPingScanDlg page(stores);
    page.resize(760, 520);
    page.show();
    page.StartBox()->setEditText(QString::fromLocal8Bit(argv[1]));
    page.EndBox()->setEditText(QString::fromLocal8Bit(argv[2]));
    page.TimeoutBox()->setValue(argc > 3 ? std::atoi(argv[3]) : 200);
    page.DelayBox()->setValue(0);
    page.ParallelField()->setValue(argc > 4 ? std::atoi(argv[4]) : 256);

    long before = 0;
    bool started = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!started) {
            before = PeakKiB();
            page.Go();
            started = true;
        } else if (page.GetState() == CToolPage::State::Idle) {
            app.quit();
        }
    });
    poll.start(50);
    app.exec();
    const long peak = PeakKiB();
    std::printf("page: %d rows, peak RSS %ld KiB before Go, %ld KiB at the end\n",
                page.List()->model()->rowCount(), before, peak);
    return 0;
}
