#pragma once
#include "logs/GasEventRecord.h"

// One alarm event of the alarm-event download (blocks CB, CC, CD, C1 to C4), stored under the
// alarm-event log (Log_Head Types 5) of its instrument identity, rows of Alarm_Event.
class clsAlarmEvent : public GasEventRecord {
public:
    clsAlarmEvent();

    bool SetDataBC(const QString &vData, bool TestFlag) { return parseGasTable(vData, TestFlag); }
    bool SetDataBB(const QString &vData, bool TestFlag) { return parseSerialBlock(vData, TestFlag); }
    bool SetDataB0(const QString &vData, bool TestFlag) { return parseEvent(vData, TestFlag); }
    bool SetDataBD(const QString &vData, bool TestFlag) { return parseEventTime(vData, TestFlag); }
};
