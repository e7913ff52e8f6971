#pragma once
#include "logs/TrendCollection.h"
#include "logs/clsInterval.h"

// The interval trends of one "DR,R" download, one record per record number of the lines.
class clsIntervals : public TrendCollection<clsInterval> {
public:
    // One received line, in the test pass (TestFlag True) or the store pass. True when the
    // line is accepted; a line shorter than 20 characters is accepted and ignored. Every
    // failure while a line is handled makes it rejected.
    bool SetDatas(const QString &vData, bool TestFlag);
};
