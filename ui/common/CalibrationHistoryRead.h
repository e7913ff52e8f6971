#pragma once
#include <memory>

class clsHistorys;
class clsInstrument;
class uclHvif;

// Reads the instrument's latest calibration into the connected record and stores it; behind it,
// the calibration history of every channel into `histories`, each record stored for the connected
// instrument. Nothing of the history is read or stored when the latest calibration was not read.
// True when both were read completely.
bool ReadCalibrationHistory(uclHvif &link, const std::shared_ptr<clsInstrument> &connected, clsHistorys &histories);
