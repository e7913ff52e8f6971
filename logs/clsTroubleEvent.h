#pragma once
#include "logs/GasEventRecord.h"

// One trouble event of the trouble-event download (blocks DB, DC, DD, D1 to D5; gas digit 5 is
// the instrument body), stored under the trouble-event log (Log_Head Types 6) of its instrument
// identity, rows of Trouble_Event.
class clsTroubleEvent : public GasEventRecord {
public:
    clsTroubleEvent();

    // The event time of entry Index 0 to 119; the zero date outside.
    OleDate DateTimes(int16_t Index) const { return inEventRange(Index) ? Dates(Index) : kZeroDate; }
    void setDateTimes(int16_t Index, OleDate vData) { setDates(Index, vData); }

    bool SetDataDC(const QString &vData, bool TestFlag) { return parseGasTable(vData, TestFlag); }
    bool SetDataDB(const QString &vData, bool TestFlag) { return parseSerialBlock(vData, TestFlag); }
    bool SetDataD0(const QString &vData, bool TestFlag) { return parseEvent(vData, TestFlag); }
    bool SetDataDD(const QString &vData, bool TestFlag) { return parseEventTime(vData, TestFlag); }
};
