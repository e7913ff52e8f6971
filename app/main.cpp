#include "ui/main/frmOpen.h"
#include "platform/Dialogs.h"
#include "platform/TerminationSignals.h"
#include "ui/main/StartLog.h"
#include "ui/main/frmMain.h"

#include <QApplication>
#include <QTimer>

#include <memory>

int main(int argc, char **argv) {
    // Before the first thread starts: every thread inherits the block, and a termination signal
    // is taken only by the thread that watches for it. A kind the program was started to ignore
    // stays ignored; the processes it starts get the mask it was started with.
    TerminationSignals::BlockOnEveryThread();
    QApplication app(argc, argv);

    // The splash refuses a second instance, reads the switches and, after its ticks, asks for the
    // main window: it is loaded here (start-up runs before the window is shown) and the splash
    // shows it. Once a termination signal has come the start goes no further: no main window is
    // built, and one built meanwhile is not shown but ends the program as Exit does. The main
    // window's end alone ends the event loop.
    std::unique_ptr<frmMain> mainWindow;
    frmOpen splash([&mainWindow]() -> QWidget * {
        if (TerminationSignals::Caught())
            return nullptr;
        qCInfo(lcStart, "the main window is to be built");
        mainWindow = std::make_unique<frmMain>();
        QObject::connect(mainWindow.get(), &frmMain::Ended, [] { QCoreApplication::exit(0); });
        mainWindow->Load();
        qCInfo(lcStart, "the main window is to be shown");
        if (!TerminationSignals::Caught())
            return mainWindow.get();
        frmMain::KeepEventLoopForTheEnd();
        return nullptr;
    });

    // A logout, a shutdown or Ctrl+C ends the program as its Exit button does, without asking,
    // from the moment the main window is built (it writes nothing it has not read); before, nothing
    // is open but the splash, whose wait this ends, or a box of the start, which ends with it.
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::Received, [&mainWindow](const QString &name) {
        if (mainWindow) {
            mainWindow->EndOnSignal(name);
        } else {
            EndWaitingDialogs();
            QCoreApplication::exit(0);
        }
    });

    QStringList arguments = app.arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();  // the program's own path
    if (!splash.Load(arguments))
        return 1;
    QTimer::singleShot(0, &splash, [&splash] { splash.Activate(); });
    return app.exec();
}
