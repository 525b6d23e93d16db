#include <QApplication>

#include "app/LinkproberApp.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    CLinkproberApp app;
    if (!app.Start()) {
        return 1;
    }
    return QApplication::exec();
}
