#pragma once
#include "instrument/clsInstrument.h"

#include <QString>
#include <cstdint>
#include <memory>

// The program-wide record of the settings file's gas table, used when no instrument is
// connected; made on first use. Asking for it hands its gas table to the settings, so the
// start-up asks for it before the settings are reset and read.
const std::shared_ptr<clsInstrument> &DefaultInstrument();

// The column title of a gas of an instrument: name, "(", full scale when asked, unit, ")".
QString GasColumnTitle(const clsInstrument &record, int16_t gasNo, bool withFullScale);
