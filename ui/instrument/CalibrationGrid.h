#pragma once
// The filling of the Option page's calibration grid vfgCal and of the factory span gas values it
// shows. The Option page runs both whenever it fills itself; the calibration frame refills the
// grid when it opens.
class FlexGrid;
class clsInstrument;
class uclHvif;

// The connected instrument's settings are at hand: the link is past its reset (Status neither 0
// nor 1) and the record holds what the instrument sent.
bool InstrumentSettingsRead(const uclHvif &link, const clsInstrument &connected);

// Completes the factory span gas values of channels 0 to 3 that are unset (-101): the connected
// instrument's span gas value when it has one, else the default instrument's. Entries that hold a
// value, and entries 4 to 7, stay as they are.
void FillDefaultSpanValues(const clsInstrument &connected);

// Rebuilds vfgCal: 8 rows by 4 columns (gas, span tick, span gas value, current reading), one row
// per channel 0 to 6. Titles of the connected instrument while its settings are at hand, else of
// the default instrument's channels 0 to 3; ticks from the connected record's enables; column 2
// the factory span gas values in service mode, else the connected instrument's own while its
// settings are at hand; column 3 is left empty for the readings.
void FillCalibrationGrid(FlexGrid &vfgCal, const uclHvif &link, const clsInstrument &connected);
