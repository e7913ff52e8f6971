/*
 * Keeps the shared header, identity and gas table of an event log record, and lets callers read or
 * write any field by a numeric code. The getters and setters convert between QVariant and the
 * stored float, integer, text and OleDate forms, and a setter accepts a value only when it
 * converts. ReLoad fills the same fields from the stored Log_Head row chosen by the record's
 * SeqNo. clearHeader resets them to the unset state that ReLoad also uses for absent columns.
 */
#include "logs/EventLogRecord.h"

#include "core/LogDatabase.h"
#include "core/Numbers.h"
#include "core/TextHelpers.h"
#include "core/VbError.h"
#include "instrument/clsInstrument.h"
#include "platform/Database.h"

#include <QDateTime>
#include <QFileInfo>

// pointIsSingle_ decides only how Point is handed back and reloaded: as a float for records built
// with true, as an integer otherwise.
EventLogRecord::EventLogRecord(bool pointIsSingle) : pointIsSingle_(pointIsSingle) {}

void EventLogRecord::clearHeader() {
    names_.clear();
    folderID_.clear();
    interval_ = 0;
    reserved_ = 0;
    userID_ = stationID_ = serialNo_ = BlankToStar(QString());
    for (EventGasInfo &gas : gas_) {
        gas.Name.clear();
        // -101 marks a numeric gas field as unset, and ReLoad uses the same fallback for a column
        // without a value, so cleared columns and never-stored columns look alike; Enable, Unit
        // and the two dates keep their values.
        gas.Full = gas.Desit = gas.Point = -101;
        gas.Warn = gas.Alarm = gas.Max = gas.Min = gas.Avr = -101;
    }
}

clsInstrument &EventLogRecord::requireInstrument() const {
    // Throws rather than handing back a null reference, so no caller dereferences a missing
    // instrument.
    if (!instrument_)
        throw VbError(VbError::InvalidCall, QStringLiteral("No instrument record is given"));
    return *instrument_;
}

QVariant EventLogRecord::GasListInfo(int16_t GasNo, int32_t Types) const {
    if (GasNo < 0 || GasNo > 4)
        return {};
    const EventGasInfo &gas = gas_[GasNo];
    switch (Types) {
    case 0: return gas.Name;
    case 1: return gas.Full;
    case 2: return gas.Desit;
    // int() truncates toward zero, so a stored 2.0 comes back as the integer 2 for records that do
    // not hold Point as Single.
    case 3: return pointIsSingle_ ? QVariant(gas.Point) : QVariant(int(gas.Point));
    case 4: return gas.Warn;
    case 5: return gas.Alarm;
    case 8: return gas.Max;
    case 9: return gas.Min;
    case 10: return gas.Avr;
    case 11: return DateVariant(gas.MaxDate);
    case 12: return DateVariant(gas.MinDate);
    case 13: return gas.Enable;
    case 14: return gas.Unit;
    // Codes 6 and 7 have no gas field and fall here, returning a null QVariant.
    default: return VariantNull();
    }
}

void EventLogRecord::setGasListInfo(int16_t GasNo, int32_t Types, const QVariant &NewValue) {
    if (GasNo < 0 || GasNo > 4)
        return;
    EventGasInfo &gas = gas_[GasNo];
    double number = 0;
    OleDate date = 0;
    switch (Types) {
    case 0: gas.Name = NewValue.toString(); return;
    case 13: gas.Enable = NewValue.toBool(); return;
    case 14: gas.Unit = NewValue.toString(); return;
    case 11:
    case 12:
        // A date field changes only when NewValue converts to a date; otherwise the old date
        // stays.
        if (VariantDate(NewValue, date))
            (Types == 11 ? gas.MaxDate : gas.MinDate) = date;
        return;
    default: break;
    }
    // Every numeric code needs a value that converts to a number, so text such as "abc" leaves the
    // field unchanged; unknown codes pass this test but match no case below.
    if (!VariantNumber(NewValue, number))
        return;
    switch (Types) {
    case 1: gas.Full = float(number); break;
    case 2: gas.Desit = float(number); break;
    // Point goes through ToInteger even when the record hands it back as float, so a value set
    // here is a whole number.
    case 3: gas.Point = ToInteger(number); break;
    case 4: gas.Warn = float(number); break;
    case 5: gas.Alarm = float(number); break;
    case 8: gas.Max = float(number); break;
    case 9: gas.Min = float(number); break;
    case 10: gas.Avr = float(number); break;
    default: break;
    }
}

QVariant EventLogRecord::GasBaseInfo(int32_t Types) const {
    switch (Types) {
    case 0: return names_;
    case 1: return DateVariant(dates_);
    // Identity fields pass through BlankToStar both when stored and when read, so a blank value
    // reads back as the same substitute whichever path set it.
    case 2: return BlankToStar(userID_);
    case 3: return BlankToStar(stationID_);
    case 4: return BlankToStar(serialNo_);
    case 5: return folderID_;
    case 6: return interval_;
    case 7: return reserved_;
    default: return {};
    }
}

void EventLogRecord::setGasBaseInfo(int32_t Types, const QVariant &NewValue) {
    double number = 0;
    switch (Types) {
    case 0: names_ = NewValue.toString(); break;
    case 1: VariantDate(NewValue, dates_); break;
    case 2: userID_ = BlankToStar(NewValue.toString()); break;
    case 3: stationID_ = BlankToStar(NewValue.toString()); break;
    case 4: serialNo_ = BlankToStar(NewValue.toString()); break;
    case 5: folderID_ = NewValue.toString(); break;
    case 6:
        // Interval and the reserved value change only when NewValue converts to a number;
        // reserved_ is narrowed by ToInteger to its 16-bit field.
        if (VariantNumber(NewValue, number))
            interval_ = ToLong(number);
        break;
    case 7:
        if (VariantNumber(NewValue, number))
            reserved_ = ToInteger(number);
        break;
    default: break;
    }
}

bool EventLogRecord::ReLoad() {
    std::vector<DatabaseRow> rows;
    // Without the database file no query runs, so a missing file ends the same way as a missing
    // row.
    if (QFileInfo::exists(LogDatabasePath())) {
        Database db = OpenLogDatabase(false);
        rows = db.query(QStringLiteral("SELECT * FROM Log_Head WHERE SeqNo = ?"), {seqNo_});
    }
    // clearHeader leaves dates_ alone, so it is zeroed here as well.
    if (rows.empty()) {
        clearHeader();
        dates_ = kZeroDate;
        return false;
    }
    // Only the first returned row is read.
    const DatabaseRow &row = rows.front();
    // The third argument of each column reader is the fallback for a column without a stored
    // value: a log without a date takes the present time, and blank identity columns read as a
    // space before BlankToStar.
    names_ = TextColumn(row, QStringLiteral("Names"), QStringLiteral("Name None"));
    dates_ = DateColumn(row, QStringLiteral("Dates"), OleNow());
    userID_ = BlankToStar(TextColumn(row, QStringLiteral("UserID"), QStringLiteral(" ")));
    stationID_ = BlankToStar(TextColumn(row, QStringLiteral("StationID"), QStringLiteral(" ")));
    serialNo_ = BlankToStar(TextColumn(row, QStringLiteral("SerialNo"), QStringLiteral(" ")));
    interval_ = ToLong(NumberColumn(row, QStringLiteral("Interval"), 0));
    folderID_ = TextColumn(row, QStringLiteral("FolderID"), QStringLiteral("00/00"));
    // Only the Gas1 to Gas4 columns are read; gas_ entries 4 and 5 keep whatever they held.
    for (int g = 0; g < 4; ++g) {
        EventGasInfo &gas = gas_[g];
        // For g 0 and the field "Full" the column name is "Gas1Full".
        auto column = [g](const char *field) { return QStringLiteral("Gas%1%2").arg(g + 1).arg(QLatin1String(field)); };
        gas.Name = TextColumn(row, column("Name"), QString());
        gas.Full = float(NumberColumn(row, column("Full"), -101));
        gas.Desit = float(NumberColumn(row, column("Desit"), -101));
        double point = NumberColumn(row, column("Point"), -101);
        // Point is read as a double, kept fractional for float records and narrowed through
        // ToInteger for the others.
        gas.Point = pointIsSingle_ ? float(point) : ToInteger(point);
        gas.Warn = float(NumberColumn(row, column("Warn"), -101));
        gas.Alarm = float(NumberColumn(row, column("Alarm"), -101));
        gas.Avr = float(NumberColumn(row, column("Avr"), -101));
        gas.Max = float(NumberColumn(row, column("Max"), -101));
        gas.Min = float(NumberColumn(row, column("Min"), -101));
        gas.MaxDate = DateColumn(row, column("MaxDate"), kUnsetDate);
        gas.MinDate = DateColumn(row, column("MinDate"), kUnsetDate);
        // A null Enable column counts as enabled; any nonzero value enables and 0 disables.
        gas.Enable = row.isNull(column("Enable")) ? true : row.value(column("Enable")).toInt() != 0;
    }
    return true;
}
