#include <QFile>
#include <cstdio>

#include "app/HelpWindow.h"

// Writes the user guide that Help shows as one HTML file, so the installed copy is the program's own.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: linkprober-guide FILE\n", stderr);
        return 2;
    }
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(CHelpWindow::GuideHtml().toUtf8()) < 0 || !out.flush()) {
        std::fprintf(stderr, "linkprober-guide: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
