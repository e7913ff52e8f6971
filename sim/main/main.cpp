// tq35x-sim: serves one simulated instrument on a pseudo-terminal until killed.
// The first line on stdout is the path of the terminal to open as the serial port.
#include "sim/Instrument.h"
#include "sim/Simulator.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    sim::Simulator simulator;
    if (!simulator.start()) {
        std::fprintf(stderr, "tq35x-sim: %s\n", qPrintable(simulator.errorString()));
        return 1;
    }
    // After "RO,W," the instrument is off until it is switched on again, as a user would.
    simulator.setPowerOnDelay(8000);
    sim::Instrument instrument(simulator);
    std::printf("%s\n", qPrintable(simulator.slavePath()));
    std::fflush(stdout);
    return app.exec();
}
