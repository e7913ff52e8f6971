// tq35x-sim [--fault NAME[:TIMES[:HEAD[:AFTER]]]]... [--power-on-delay MS] [--slow-delay MS] [FILE]: serves one simulated
// instrument on a pseudo-terminal until killed. The first line on stdout is the path of the
// terminal to open as the serial port; FILE describes the instrument's memory and the options
// make it misbehave (see sim/README.md).
#include "sim/CommandLine.h"
#include "sim/Description.h"
#include "sim/Instrument.h"
#include "sim/Simulator.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    sim::CommandLine options;
    QString error;
    if (!sim::parseCommandLine(args, &options, &error)) {
        std::fprintf(stderr, "tq35x-sim: %s\n%s", qPrintable(error), qPrintable(sim::usageText()));
        return 2;
    }
    sim::Memory memory = sim::Memory::standard();
    if (!options.descriptionFile.isEmpty() && !sim::loadDescription(options.descriptionFile, memory, &error)) {
        std::fprintf(stderr, "tq35x-sim: %s\n", qPrintable(error));
        return 2;
    }
    sim::Simulator simulator;
    if (!simulator.start()) {
        std::fprintf(stderr, "tq35x-sim: %s\n", qPrintable(simulator.errorString()));
        return 1;
    }
    // After "RO,W," the instrument is off until it is switched on again, as a user would.
    simulator.setPowerOnDelay(options.powerOnDelayMs);
    sim::applyFaults(options, simulator);
    sim::Instrument instrument(simulator, memory);
    std::printf("%s\n", qPrintable(simulator.slavePath()));
    std::fflush(stdout);
    return app.exec();
}
