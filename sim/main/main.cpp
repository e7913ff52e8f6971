// tq35x-sim [FILE]: serves one simulated instrument on a pseudo-terminal until killed.
// The first line on stdout is the path of the terminal to open as the serial port; FILE
// describes the instrument's memory (see sim/README.md).
#include "sim/Description.h"
#include "sim/Instrument.h"
#include "sim/Simulator.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    sim::Memory memory = sim::Memory::standard();
    const QStringList args = app.arguments();
    if (args.size() > 1) {
        QString error;
        if (!sim::loadDescription(args.at(1), memory, &error)) {
            std::fprintf(stderr, "tq35x-sim: %s\n", qPrintable(error));
            return 2;
        }
    }
    sim::Simulator simulator;
    if (!simulator.start()) {
        std::fprintf(stderr, "tq35x-sim: %s\n", qPrintable(simulator.errorString()));
        return 1;
    }
    // After "RO,W," the instrument is off until it is switched on again, as a user would.
    simulator.setPowerOnDelay(8000);
    sim::Instrument instrument(simulator, memory);
    std::printf("%s\n", qPrintable(simulator.slavePath()));
    std::fflush(stdout);
    return app.exec();
}
