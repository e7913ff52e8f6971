#pragma once
#include "sim/Instrument.h"

#include <QString>

namespace sim {

// Reads a description of an instrument's memory (the text format of sim/README.md) into
// `memory`, on top of what it holds. False with `error` naming the line when the text is wrong.
bool readDescription(const QString &text, Memory &memory, QString *error);
bool loadDescription(const QString &path, Memory &memory, QString *error);

}  // namespace sim
