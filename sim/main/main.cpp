// tq35x-sim [--fault NAME[:TIMES[:HEAD[:AFTER]]]]... [--power-on-delay MS] [--slow-delay MS]
// [--lines FILE] [FILE]: serves one simulated instrument on a pseudo-terminal until killed. The
// first line on stdout is the path of the terminal to open as the serial port; FILE describes the
// instrument's memory and the options make it misbehave; with --lines, standard input moves the
// cradle's modem lines (see sim/README.md). Exit code 2: a wrong command line; 1: the terminal or
// the lines file could not be made.
#include "sim/CommandLine.h"
#include "sim/Description.h"
#include "sim/Instrument.h"
#include "sim/Simulator.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStringList>
#include <cstdio>
#include <unistd.h>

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
    // The cradle holds the instrument from the start; standard input moves it.
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    if (!options.modemLineFile.isEmpty()) {
        simulator.setModemLineFile(options.modemLineFile);
        // Lines the host cannot read would never put an instrument in: better no cradle at all.
        if (!simulator.setModemLines(sim::Simulator::AllLines)) {
            std::fprintf(stderr, "tq35x-sim: %s\n", qPrintable(simulator.errorString()));
            return 1;
        }
        QObject::connect(&commands, &QSocketNotifier::activated, [&] {
            char buffer[512];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {  // the end of the input: nothing more moves the cradle
                commands.setEnabled(false);
                return;
            }
            pending.append(buffer, n);
            for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
                const QString command = QString::fromLocal8Bit(pending.left(end));
                pending.remove(0, end + 1);
                QString commandError;
                if (!sim::applyCradleCommand(command, simulator, instrument, &commandError))
                    std::fprintf(stderr, "tq35x-sim: %s\n", qPrintable(commandError));
            }
        });
    } else {
        commands.setEnabled(false);
    }
    std::printf("%s\n", qPrintable(simulator.slavePath()));
    std::fflush(stdout);
    return app.exec();
}
