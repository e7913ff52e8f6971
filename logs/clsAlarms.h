#pragma once
#include "logs/TrendCollection.h"
#include "logs/clsAlarm.h"

// The alarm trends of one "DJ,R" download, one record per record number of the lines.
class clsAlarms : public TrendCollection<clsAlarm> {
public:
    // One received line, in the test pass (TestFlag True) or the store pass. True when the
    // line is accepted; a line shorter than 20 characters is accepted and ignored. A failure
    // while a line is handled goes to the caller.
    bool SetDatas(const QString &vData, bool TestFlag);
};
