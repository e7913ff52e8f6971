#pragma once
#include "core/OleDate.h"
#include "logs/LogRecordSupport.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <span>

class clsInstrument;

// What the interval-trend and alarm-trend records share: the gas definition of a log, the
// header fields and the reading of received fields.

// One gas column of a trend log. The interval trend has no levels (Warn, Alarm).
struct LogGasInfo {
    QString Name;
    float Full = 0;
    float Desit = 0;
    int16_t Point = 0;
    float Warn = 0;
    float Alarm = 0;
    float Max = 0;
    float Min = 0;
    float Avr = 0;
    OleDate MaxDate = 0;
    OleDate MinDate = 0;
    bool Enable = false;
    QString Unit;

    // Name empty and every number -101; dates, Enable and Unit stay.
    void reset();
    // The field of a GasListInfo code: 0 Name, 1 Full, 2 Desit, 3 Point, 4 Warn, 5 Alarm (only
    // with levels), 8 Max, 9 Min, 10 Avr, 11 MaxDate, 12 MinDate, 13 Enable, 14 Unit; Null else.
    QVariant field(int32_t types, bool withLevels) const;
};

// The header of a trend log, as GasBaseInfo reads and sets it.
struct LogHeader {
    QString Names;
    OleDate Dates = 0;
    QString UserID;
    QString StationID;
    QString SerialNo;
    QString FolderID;
    int32_t Interval = 0;

    // Codes 0 Names, 1 Dates, 2 UserID, 3 StationID, 4 SerialNo (through BlankToStar),
    // 5 FolderID, 6 Interval; an invalid QVariant for any other code.
    QVariant field(int32_t types) const;
    // 0 and 5 take the text, 1 only a valid date, 2 to 4 BlankToStar of the text, 6 only a
    // number (rounded half to even); False for any other code.
    bool setField(int32_t types, const QVariant &value);

    // A header line (AD or BD): yymmdd at 5, hhnnss at 11, the interval at 17-20. In the store
    // pass the parts that read are stored, then Names (prefix and "ddhhnnss") and FolderID
    // ("MM/yy", always with "/"), whatever the verdict. True when all three parts read.
    bool parseLine(const QString &line, bool testFlag, const QString &namePrefix);
};

// The record's instrument; a record without one cannot be stored or given a gas table
// (VbError 91, as an unset object reference).
const clsInstrument &InstrumentOf(const std::shared_ptr<clsInstrument> &instrument);

// A gas-table line (AC or BC, 56 characters at least): gas k = 0..3 at 5 + 13k as name (3),
// full scale (5) and resolution step (5). A name "***" or three blanks is a gas not in use;
// any other needs both numbers. The store pass sets the gases in use from the line and the
// instrument (unit by measurement type; with levels also the channel's warning and alarm).
bool ParseGasTable(const QString &line, bool testFlag, std::span<LogGasInfo> gases,
                   const std::shared_ptr<clsInstrument> &instrument, bool withLevels);

// Received fields, positions counted from 1 as in the line layouts. Numbers are read strictly
// in the C locale (blanks around, a sign and a decimal point allowed).
QString Field(const QString &line, int position, int width);
bool FieldNumber(const QString &line, int position, int width, double &value);
// A whole number (halves to even); VbError 6 beyond the 16-bit range.
bool FieldInteger(const QString &line, int position, int width, int16_t &value);
// yymmdd as the date of year 2000 + yy, month and day carrying over.
bool FieldDate(const QString &line, int position, OleDate &value);
// hhnnss as a time of day, carrying over.
bool FieldTime(const QString &line, int position, OleDate &value);

// A date moved by whole seconds.
inline OleDate AddSeconds(OleDate date, int64_t seconds) { return date + double(seconds) / 86400.0; }
// The clock second a date falls in, as its "yyyy/mm/dd hh:nn:ss" text tells it.
int64_t WholeSecond(OleDate date);
