#include "core/frmOpen.h"
#include "ui/main/frmMain.h"

#include <QApplication>
#include <QTimer>

#include <memory>

int main(int argc, char **argv) {
    QApplication app(argc, argv);

    std::unique_ptr<frmMain> mainWindow;
    // The main window's start-up (with an automatic-mode run when automatic download is on)
    // happens while the splash is still on screen; the splash then shows the window.
    frmOpen splash([&mainWindow]() -> QWidget * {
        mainWindow = std::make_unique<frmMain>();
        mainWindow->Load();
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
