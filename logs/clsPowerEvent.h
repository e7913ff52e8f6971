#pragma once
#include "logs/EventLogRecord.h"

#include <vector>

// One power event: when the instrument was switched on or off.
struct PowerEntry {
    OleDate Dates = kZeroDate;
    bool Flags = false;  // True: power on
};

// The power-on and power-off history of the power-event download (FD lines), stored under the
// power-event log (Log_Head Types 7) of the instrument's identity, rows of Power_Event.
class clsPowerEvent : public EventLogRecord {
public:
    clsPowerEvent();

    void ClearDatas();

    // Entry Index of those held; other indexes read False and the zero date and are not written.
    bool Flags(int16_t Index) const;
    void setFlags(int16_t Index, bool vData);
    OleDate Dates(int16_t Index) const;
    void setDates(int16_t Index, OleDate vData);

    // Nothing in the program sets it; the download sequence reads it after Update.
    bool Error() const { return error_; }
    void setError(bool vData) { error_ = vData; }

    int16_t DataCount() const;
    // Keeps that many entries; added ones are power-off events at the present time.
    void setDataCount(int16_t vData);

    // Adds the entries not stored yet (same time) to the power-event log of the instrument's
    // identity, creating its head row the first time. One transaction; database failures go to
    // the caller.
    void Update();

    // One FD line: date and time at positions 5-16 (YYMMDDhhnnss), "1111" at 17-20 for power on.
    // A line whose date or time is not numeric fails in both passes and is never stored.
    bool SetDataF0(const QString &vData, bool TestFlag);

private:
    bool error_ = false;
    std::vector<PowerEntry> entries_;
};
