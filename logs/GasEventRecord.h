#pragma once
#include "logs/EventLogRecord.h"

#include <array>

// One event of an alarm-event or trouble-event log.
struct EventEntry {
    int32_t SeqNo = 0;
    int16_t GasNo = 0;  // 0-based gas column; in a trouble event 4 stands for the instrument body
    OleDate Dates = kZeroDate;
    int16_t Events = 0;    // a status code
    int16_t NowEvent = 0;  // 1: the event was still active when logged
    int16_t NowCalib = 0;  // 1: the event occurred during calibration
};

// The alarm-event and trouble-event records: one event of the instrument with the identity,
// event time and gas table of its blocks, stored under the one event log of its identity.
class GasEventRecord : public EventLogRecord {
public:
    static constexpr int kEventEntries = 121;

    void ClearDatas();

    // Fields of event entry Index 0 to 119; other indexes read 0 (Dates: the present time) and
    // are not written.
    OleDate Dates(int16_t Index) const { return entryField(&EventEntry::Dates, Index, OleNow()); }
    void setDates(int16_t Index, OleDate vData) { setEntryField(&EventEntry::Dates, Index, vData); }
    int16_t Events(int16_t Index) const { return entryField<int16_t>(&EventEntry::Events, Index, 0); }
    void setEvents(int16_t Index, int16_t vData) { setEntryField(&EventEntry::Events, Index, vData); }
    int16_t GasNo(int16_t Index) const { return entryField<int16_t>(&EventEntry::GasNo, Index, 0); }
    void setGasNo(int16_t Index, int16_t vData) { setEntryField(&EventEntry::GasNo, Index, vData); }
    int16_t NowEvent(int16_t Index) const { return entryField<int16_t>(&EventEntry::NowEvent, Index, 0); }
    void setNowEvent(int16_t Index, int16_t vData) { setEntryField(&EventEntry::NowEvent, Index, vData); }
    int16_t NowCalib(int16_t Index) const { return entryField<int16_t>(&EventEntry::NowCalib, Index, 0); }
    void setNowCalib(int16_t Index, int16_t vData) { setEntryField(&EventEntry::NowCalib, Index, vData); }

    int16_t DataCount() const;
    // Values of 120 and above store 120.
    void setDataCount(int16_t vData);

    // Adds the record's event to the stored log of its identity, creating the log's head row the
    // first time; an event already stored (same gas and time) is not added again. Does nothing
    // when no event block was parsed. One transaction; database failures go to the caller.
    void Update();

protected:
    struct Kind {
        int32_t types;        // Log_Head.Types of the log
        QString headName;     // Log_Head.Names of the log
        QString table;        // the event table
        QString namePrefix;   // start of the record's own log name
        int lastGasDigit;     // highest gas digit of an event block
        bool troubleRecord;   // event dates set by ClearDatas, "Body" for gas 4 and up, Integer decimals
    };
    explicit GasEventRecord(Kind kind);

    // The block parsers; vData is a received line without its unprintable characters.
    bool parseSerialBlock(const QString &vData, bool TestFlag);
    bool parseGasTable(const QString &vData, bool TestFlag);
    bool parseEvent(const QString &vData, bool TestFlag);
    bool parseEventTime(const QString &vData, bool TestFlag);

    static bool inEventRange(int16_t Index) { return Index >= 0 && Index < kEventEntries - 1; }

private:
    template <typename T>
    T entryField(T EventEntry::*field, int16_t Index, T outside) const {
        return inEventRange(Index) ? events_[Index].*field : outside;
    }
    template <typename T>
    void setEntryField(T EventEntry::*field, int16_t Index, T value) {
        if (inEventRange(Index))
            events_[Index].*field = value;
    }
    QString eventGasName(int16_t gasNo) const;

    Kind kind_;
    int32_t dataCount_ = 0;
    bool eventParsed_ = false;
    std::array<EventEntry, kEventEntries> events_;
};
