#include "core/LogDatabase.h"
#include "core/Messages.h"
#include "core/frmOpen.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <memory>

int main(int argc, char **argv) {
    QApplication app(argc, argv);

    std::unique_ptr<QMainWindow> mainWindow;
    frmOpen splash([&mainWindow]() -> QWidget * {
        // Every start makes sure the log database holds its tables; a file this program cannot
        // read is left as it is, reported, and the program starts anyway.
        try {
            CreateLogDatabase(LogDatabasePath());
        } catch (const DatabaseError &error) {
            MsgBox(error.message(), MsgButtons::OK, MsgIcon::Exclamation, LoadMessage(5001));
        }
        mainWindow = std::make_unique<QMainWindow>();
        mainWindow->setWindowTitle(LoadMessage(5001));
        return mainWindow.get();
    });

    QStringList arguments = app.arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();  // the program's own path
    if (!splash.Load(arguments))
        return 1;
    QTimer::singleShot(0, &splash, [&splash] { splash.Activate(); });
    return app.exec();
}
