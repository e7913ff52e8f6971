/*
 * Field access for trend gas columns and log headers, the parsing of header (AD/BD) and gas-table
 * (AC/BC) lines, and the positional field readers both parsers use. Each parser runs twice per
 * line. With testFlag set it only reports whether the line reads; without it, it writes into
 * LogHeader or LogGasInfo. The gas table asks the record's instrument for units and, with levels,
 * for warning and alarm values. Positions count from 1 and become QString's 0-based index inside
 * Field and the date and time readers.
 */
#include "logs/TrendLog.h"

#include "core/Numbers.h"
#include "core/Readings.h"
#include "core/TextHelpers.h"
#include "core/VbError.h"
#include "instrument/clsInstrument.h"

#include <QDateTime>
#include <cmath>

void LogGasInfo::reset() {
    Name.clear();
    // -101 marks a value never set; ReadTrendGas falls back to the same value for missing columns.
    Full = Desit = Warn = Alarm = Max = Min = Avr = -101;
    Point = -101;
}

QVariant LogGasInfo::field(int32_t types, bool withLevels) const {
    switch (types) {
    case 0: return Name;
    case 1: return Full;
    case 2: return Desit;
    case 3: return Point;
    // Without levels, codes 4 and 5 give Null, as do 6, 7 and any code past 14.
    case 4: return withLevels ? QVariant(Warn) : VariantNull();
    case 5: return withLevels ? QVariant(Alarm) : VariantNull();
    case 8: return Max;
    case 9: return Min;
    case 10: return Avr;
    case 11: return DateVariant(MaxDate);
    case 12: return DateVariant(MinDate);
    case 13: return Enable;
    case 14: return Unit;
    default: return VariantNull();
    }
}

QVariant LogHeader::field(int32_t types) const {
    switch (types) {
    case 0: return Names;
    case 1: return DateVariant(Dates);
    case 2: return BlankToStar(UserID);
    case 3: return BlankToStar(StationID);
    case 4: return BlankToStar(SerialNo);
    case 5: return FolderID;
    case 6: return Interval;
    default: return QVariant();
    }
}

bool LogHeader::setField(int32_t types, const QVariant &value) {
    double number = 0;
    switch (types) {
    case 0: Names = value.toString(); return true;
    // An unreadable date leaves Dates as it was but still returns True. Only an unknown code
    // returns False.
    case 1: VariantDate(value, Dates); return true;
    case 2: UserID = BlankToStar(value.toString()); return true;
    case 3: StationID = BlankToStar(value.toString()); return true;
    case 4: SerialNo = BlankToStar(value.toString()); return true;
    case 5: FolderID = value.toString(); return true;
    case 6:
        if (VariantNumber(value, number))
            Interval = ToLong(number);
        return true;
    default: return false;
    }
}

bool LogHeader::parseLine(const QString &line, bool testFlag, const QString &namePrefix) {
    OleDate date = 0, time = 0;
    double interval = 0;
    // All three parts are read before the test-pass return, so the verdict covers every one. For
    // example, "240131" at positions 5-10 becomes the date 2024-01-31.
    bool dateOk = FieldDate(line, 5, date);
    bool timeOk = FieldTime(line, 11, time);
    bool intervalOk = FieldNumber(line, 17, 4, interval);
    bool valid = dateOk && timeOk && intervalOk;
    if (testFlag)
        return valid;
    if (dateOk)
        Dates = date;
    if (timeOk)
        Dates += time;
    if (intervalOk)
        Interval = ToLong(interval);
    // Names and FolderID are rebuilt even when a part failed, from whatever Dates now holds.
    Names = LogName(namePrefix, Dates);
    // Always "/": stored folder keys must not depend on the user's settings.
    FolderID = OleDateToDateTime(Dates).toString(QStringLiteral("MM'/'yy"));
    return valid;
}

const clsInstrument &InstrumentOf(const std::shared_ptr<clsInstrument> &instrument) {
    if (!instrument)
        throw VbError(VbError::ObjectNotSet);
    return *instrument;
}

bool ParseGasTable(const QString &line, bool testFlag, std::span<LogGasInfo> gases,
                   const std::shared_ptr<clsInstrument> &instrument, bool withLevels) {
    // The last gas (k = 3) starts at 44, and its step field covers 52-56, so 56 characters are
    // needed.
    if (line.size() < 56)
        return false;
    bool valid = true;
    for (int16_t k = 0; k < 4; ++k) {
        const int position = 5 + 13 * k;
        const QString name = Field(line, position, 3);
        LogGasInfo &gas = gases[k];
        if (name == QStringLiteral("***") || name == QStringLiteral("   ")) {
            // Only Enable is cleared for an unused gas; its other fields keep their values.
            if (!testFlag)
                gas.Enable = false;
            continue;
        }
        const QString fullText = Field(line, position + 3, 5);
        const QString stepText = Field(line, position + 8, 5);
        double ignored = 0;
        if (!ParseInstrumentNumber(fullText, ignored) || !ParseInstrumentNumber(stepText, ignored)) {
            // A bad number fails the line, but the loop goes on, so the store pass still sets the
            // other gases.
            valid = false;
            continue;
        }
        if (testFlag)
            continue;
        // This is reached only in the store pass for a gas in use. Without an instrument it throws
        // error 91.
        const clsInstrument &owner = InstrumentOf(instrument);
        gas.Enable = true;
        gas.Name = name;
        gas.Full = ParseReading(fullText);
        gas.Desit = ParseReading(stepText);
        gas.Point = DecimalPlaces(stepText);
        gas.Unit = LogColumnUnit(owner.MeasType(), k);
        if (withLevels) {
            const int16_t channel = LogColumnChannel(owner.MeasType(), k);
            gas.Warn = owner.Warning(channel);
            gas.Alarm = owner.Alarm(channel);
        }
    }
    return valid;
}

// Field(line, 5, 3) is line.mid(4, 3). Past the end of the line, the text comes back shorter.
QString Field(const QString &line, int position, int width) { return line.mid(position - 1, width); }

bool FieldNumber(const QString &line, int position, int width, double &value) {
    return ParseInstrumentNumber(Field(line, position, width), value);
}

bool FieldInteger(const QString &line, int position, int width, int16_t &value) {
    double number = 0;
    if (!FieldNumber(line, position, width, number))
        return false;
    value = ToInteger(number);
    return true;
}

bool FieldDate(const QString &line, int position, OleDate &value) {
    int parts[3];
    if (!ReadNumberPairs(line, position - 1, 3, parts))
        return false;
    // A two-digit year is read as 2000 + yy.
    value = DateSerial(2000 + parts[0], parts[1], parts[2]);
    return true;
}

bool FieldTime(const QString &line, int position, OleDate &value) {
    int parts[3];
    if (!ReadNumberPairs(line, position - 1, 3, parts))
        return false;
    value = TimeSerial(parts[0], parts[1], parts[2]);
    return true;
}

int64_t WholeSecond(OleDate date) {
    double day = std::trunc(date);
    // The day part counts whole days, and the fraction is taken as positive time within that day.
    // Example: 1.5 gives 86400 + 43200 = 129600. For a negative date, -1.25 gives -86400 + 21600.
    return int64_t(day) * 86400 + std::llround(std::fabs(date - day) * 86400);
}
