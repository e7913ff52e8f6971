// The baseline of the start benchmark: a bare Qt window of the main window's size, shown at once.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare window"));
    window.resize(776, 550);
    window.show();
    return app.exec();
}
