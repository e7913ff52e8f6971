#pragma once
// The simulated instrument on the far end of a pseudo-terminal, as the tests set it up: on the
// program's first port, its memory from a description text (the format of tq35x-sim's
// description files), and the requests it received.
#include "sim/Instrument.h"
#include "sim/Simulator.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace testsupport {

// Starts the simulator and points the program's first port at its pseudo-terminal.
void StartOnFirstPort(sim::Simulator &sim);

// An instrument on the simulator whose memory is the standard one changed by the description;
// null, with a test failure, when the description does not read.
std::unique_ptr<sim::Instrument> DescribedInstrument(sim::Simulator &sim, const QString &description);

// The requests the instrument received, by head ("DR,R,"), acknowledgements and refusals left out.
QStringList RequestHeads(const sim::Simulator &sim);

}  // namespace testsupport
