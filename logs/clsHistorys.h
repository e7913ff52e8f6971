#pragma once
#include "logs/LogCollection.h"
#include "logs/clsHistory.h"

// The calibration-history download ("IH,R,n," for the channels 1 to 7): every line of every
// channel goes to the one record "01 L". It writes neither FailLine nor MessageString.
class clsHistorys : public LogCollection<clsHistory> {
public:
    // One history line of gas channel GasNo: the date and time YYMMDDhhnnss at positions 3-14,
    // the readings before (15-19) and after (20-24) the calibration. True when the line is
    // longer than 20 characters and its date and time are numeric. The store pass (TestFlag
    // False) adds the entry to the record also when they are not (dated the zero date, or
    // midnight when only the time is wrong).
    bool SetDatas(int16_t GasNo, const QString &vData, bool TestFlag);
};
