#pragma once
#include "instrument/clsInstrument.h"

#include <QString>
#include <cstdint>
#include <memory>

// The program-wide record of the settings file's gas table, used when no instrument is
// connected; made on first use, by whoever comes first: this call or the settings' first use of
// their gas table. Asking for it also hands its gas table back to the settings.
const std::shared_ptr<clsInstrument> &DefaultInstrument();

// The column title of a gas of an instrument: name, "(", full scale when asked, unit, ")".
QString GasColumnTitle(const clsInstrument &record, int16_t gasNo, bool withFullScale);
