#include "core/LogDatabase.h"
#include "core/Messages.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

int main(int argc, char **argv) {
    QApplication app(argc, argv);

    // Every start makes sure the log database holds its tables; a file this program cannot
    // read is left as it is, reported, and the program starts anyway.
    try {
        CreateLogDatabase(LogDatabasePath());
    } catch (const DatabaseError &error) {
        QMessageBox::warning(nullptr, LoadMessage(5001), error.message());
    }

    QMainWindow window;
    window.setWindowTitle(LoadMessage(5001));
    window.show();
    return app.exec();
}
