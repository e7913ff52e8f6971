#pragma once
#include "sim/Simulator.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace sim {

// One fault asked for on tq35x-sim's command line: "--fault NAME[:TIMES[:HEAD[:AFTER]]]".
struct FaultOption {
    Fault fault = Fault::Silence;
    int times = -1;    // every answer unless a count is given
    QByteArray head;   // every command unless one is given ("DR,R")
    int after = 0;     // the answers it passes untouched before it applies
};

// What tq35x-sim's command line asks for.
struct CommandLine {
    QString descriptionFile;      // empty: the standard instrument
    QList<FaultOption> faults;
    int powerOnDelayMs = 8000;    // a switched-off instrument comes on again after this
    int slowDelayMs = -1;         // the delay of the slow fault; negative: the simulator's own
    QString modemLineFile;        // where the cradle's modem lines are written; empty: none
};

// Reads the arguments after the program's name. False with `error` saying what is wrong.
bool parseCommandLine(const QStringList &arguments, CommandLine *commandLine, QString *error);

// The faults of the command line set on the simulator, in their order, with the slow delay.
void applyFaults(const CommandLine &commandLine, Simulator &simulator);

class Instrument;

// One command of tq35x-sim's standard input, which moves the simulated cradle:
//   lines [CTS] [DSR] [CD]   the modem lines that are on (none: the instrument taken out); lines
//                            rising from none put an instrument in, which is on
//   load FILE                the instrument's memory from now on: the standard instrument changed
//                            by the description FILE (the next instrument, before it is put in)
// False with `error` saying what is wrong.
bool applyCradleCommand(const QString &command, Simulator &simulator, Instrument &instrument, QString *error);

// The usage text printed on a wrong command line.
QString usageText();

}  // namespace sim
