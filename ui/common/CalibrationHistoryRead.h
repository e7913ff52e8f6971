#pragma once
#include <functional>
#include <memory>

class clsHistorys;
class clsInstrument;
class uclHvif;

// Reads the instrument's latest calibration into the connected record; behind it, the calibration
// history of every channel into `histories`; then stores the latest calibration and each history
// record for the connected instrument. Nothing of the history is read or stored when the latest
// calibration was not read. `mayStore`, when given, is asked once after the reads: False stores
// nothing. True when both were read completely and stored.
bool ReadCalibrationHistory(uclHvif &link, const std::shared_ptr<clsInstrument> &connected, clsHistorys &histories,
                            const std::function<bool()> &mayStore = {});
