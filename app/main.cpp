#include "ui/main/frmMain.h"

#include <QApplication>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    frmMain window;
    window.Load();
    window.show();
    return app.exec();
}
