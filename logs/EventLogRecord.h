#pragma once
#include "core/OleDate.h"
#include "logs/LogRecordSupport.h"

#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <memory>

class clsInstrument;

// The stored form of one gas column of an event log.
struct EventGasInfo {
    QString Name;
    float Full = 0;
    float Desit = 0;
    float Point = 0;  // a whole number of decimals; held as Single by the alarm-event record
    float Warn = 0;
    float Alarm = 0;
    float Max = 0;
    float Min = 0;
    float Avr = 0;
    OleDate MaxDate = kZeroDate;
    OleDate MinDate = kZeroDate;
    bool Enable = false;
    QString Unit;
};

// What the alarm-event, trouble-event and power-event records share: the header of the log,
// the gas table of the instrument's first columns, the accessors by field code, and the reload
// of a stored log's head row.
class EventLogRecord {
public:
    static constexpr int kGasEntries = 6;

    EventLogRecord(const EventLogRecord &) = delete;
    EventLogRecord &operator=(const EventLogRecord &) = delete;
    virtual ~EventLogRecord() = default;

    QString Key() const { return key_; }
    void setKey(const QString &vData) { key_ = vData; }
    int32_t SeqNo() const { return seqNo_; }
    void setSeqNo(int32_t vData) { seqNo_ = vData; }
    std::shared_ptr<clsInstrument> Instrument() const { return instrument_; }
    void setInstrument(std::shared_ptr<clsInstrument> vData) { instrument_ = std::move(vData); }

    // Gas column GasNo 0 to 4 by field code (0 Name, 1 Full, 2 Desit, 3 Point, 4 Warn, 5 Alarm,
    // 8 Max, 9 Min, 10 Avr, 11 MaxDate, 12 MinDate, 13 Enable, 14 Unit). An invalid QVariant for
    // a GasNo outside 0 to 4, a null one for any other code. Dates come as QDateTime.
    QVariant GasListInfo(int16_t GasNo, int32_t Types) const;
    // Takes a value only when it fits the field; other codes and columns are ignored.
    void setGasListInfo(int16_t GasNo, int32_t Types, const QVariant &NewValue);

    // Header by code: 0 Names, 1 Dates (QDateTime), 2 UserID, 3 StationID, 4 SerialNo, 5 FolderID,
    // 6 Interval, 7 the reserved value; an invalid QVariant for other codes.
    QVariant GasBaseInfo(int32_t Types) const;
    void setGasBaseInfo(int32_t Types, const QVariant &NewValue);

    // Reads the head row of the stored log SeqNo (header and gas columns 1 to 4). False when the
    // database or the row is missing; the header and those gas columns are then cleared, so no
    // other log's values remain. Database failures go to the caller.
    bool ReLoad();

protected:
    explicit EventLogRecord(bool pointIsSingle);

    // The header part of ClearDatas: texts empty, identity "*", gas columns unset.
    void clearHeader();
    // The instrument a store needs; VbError 5 when none was given.
    clsInstrument &requireInstrument() const;

    std::array<EventGasInfo, kGasEntries> gas_;
    QString names_;
    OleDate dates_ = kZeroDate;
    QString userID_;
    QString stationID_;
    QString serialNo_;
    QString folderID_;
    int32_t interval_ = 0;
    int16_t reserved_ = 0;

private:
    bool pointIsSingle_;
    QString key_;
    int32_t seqNo_ = 0;
    std::shared_ptr<clsInstrument> instrument_;
};
