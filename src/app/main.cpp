#include <QApplication>

#include "app/DesktopPalette.h"
#include "app/LinkproberApp.h"
#include "core/LookupPool.h"
#include "core/ThreadReaper.h"

int main(int argc, char** argv) {
    // Both outlive the window: the pages' workers are gone before the reaper joins what is left of them,
    // and the lookups those workers abandoned are ended last.
    const lp::LookupPool lookups;
    const lp::ThreadReaper reaper;
    QApplication application(argc, argv);
    const CColourSchemeFollower colours;
    CLinkproberApp app;
    if (!app.Start()) {
        return 1;
    }
    return QApplication::exec();
}
