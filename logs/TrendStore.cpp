/*
 * Storage of trend logs in the log database. It checks whether a log is already stored, inserts
 * its Log_Head row with four gas column groups, and reads header and gas fields back from a row
 * with fallback values. Identity texts are written and matched through BlankToStar, and dates
 * through OleDateToIso, so lookups compare the same forms the insert wrote. Missing numeric
 * columns read back as -101, the marker LogGasInfo::reset uses. FittingRows limits how many rows a
 * caller loads to its capacity.
 */
#include "logs/TrendStore.h"

#include "core/LogDatabase.h"
#include "core/Numbers.h"
#include "core/TextHelpers.h"

#include <QFileInfo>
#include <QStringList>
#include <QtGlobal>

bool TrendAlreadyStored(Database &db, const LogHeader &header, int32_t types) {
    // A log counts as stored when any row of that kind has the same date and identity. The date is
    // compared as OleDateToIso text, the form InsertTrendHead writes.
    return !db.query(QStringLiteral("SELECT SeqNo FROM Log_Head WHERE Dates = ? AND UserID = ? AND StationID = ? "
                                    "AND SerialNo = ? AND Types = ? LIMIT 1"),
                     {OleDateToIso(header.Dates), BlankToStar(header.UserID), BlankToStar(header.StationID),
                      BlankToStar(header.SerialNo), types})
                .empty();
}

bool TrendStoredInFile(const LogHeader &header, int32_t types) {
    // With no database file, nothing can have been stored, so the file is not opened.
    if (!QFileInfo::exists(LogDatabasePath()))
        return false;
    Database db = OpenLogDatabase(false);
    return TrendAlreadyStored(db, header, types);
}


int32_t InsertTrendHead(Database &db, const LogHeader &header, int32_t types, int32_t romNumber, int32_t dcount,
                        std::span<const LogGasInfo> gases) {
    const bool alarmTrend = types == 2;
    // The order of the names must match the order of values below, position for position.
    QStringList columns{"SeqNo", "Names",    "Dates",   "UserID",   "StationID", "SerialNo",
                        "Types", "RomNum",   "Interval", "FolderID", "Dcount"};
    QStringList gasColumns{"Name", "Full", "Desit", "Enable", "Point", "Unit",
                           "Max",  "Avr",  "Min",   "MaxDate", "MinDate"};
    // An alarm trend (types 2) gets 13 columns per gas instead of 11, so 11 + 4*13 = 63 columns
    // instead of 55.
    if (alarmTrend)
        gasColumns << "Warn" << "Alarm";
    for (int n = 1; n <= 4; ++n)
        for (const QString &column : gasColumns)
            columns << QStringLiteral("Gas%1%2").arg(n).arg(column);

    const int32_t headSeq = db.nextSeqNo(QStringLiteral("Log_Head"));
    QVariantList values{headSeq,
                        BlankIfEmpty(header.Names),
                        OleDateToIso(header.Dates),
                        BlankToStar(header.UserID),
                        BlankToStar(header.StationID),
                        BlankToStar(header.SerialNo),
                        types,
                        romNumber,
                        header.Interval,
                        BlankIfEmpty(header.FolderID),
                        dcount};
    // gases must hold at least four entries; gases[g] is not checked.
    for (int g = 0; g < 4; ++g) {
        const LogGasInfo &gas = gases[g];
        // Values follow gasColumns order, and Enable is stored as 0 or 1. Only the alarm trend
        // pads an empty Unit to one blank.
        values << BlankIfEmpty(gas.Name) << SingleToDouble(gas.Full) << SingleToDouble(gas.Desit) << int(gas.Enable)
               << gas.Point << (alarmTrend ? BlankIfEmpty(gas.Unit) : gas.Unit) << SingleToDouble(gas.Max)
               << SingleToDouble(gas.Avr) << SingleToDouble(gas.Min) << OleDateToIso(gas.MaxDate)
               << OleDateToIso(gas.MinDate);
        if (alarmTrend)
            values << SingleToDouble(gas.Warn) << SingleToDouble(gas.Alarm);
    }
    // The column list and the values are built in step, so a new column needs its value at the
    // same position.
    db.exec(QStringLiteral("INSERT INTO Log_Head (%1) VALUES (%2)").arg(columns.join(", "), Placeholders(columns.size())),
            values);
    return headSeq;
}

namespace {
// A missing column reads as -101, the unset marker.
float floatOr(const DatabaseRow &row, const QString &column) { return float(NumberColumn(row, column, -101)); }
}  // namespace

void BindDate(Database::Statement &statement, int index, OleDate date) {
    char text[19];
    // The 19-character text is bound when OleDateToIsoText fills it; otherwise the QString form
    // from OleDateToIso is used.
    if (OleDateToIsoText(date, text))
        statement.bind(index, QUtf8StringView(text, sizeof text));
    else
        statement.bind(index, OleDateToIso(date));
}

OleDate DateOrNow(const QVariant &value) {
    OleDate date = 0;
    // A Null or unparsable value gives the current time.
    return !value.isNull() && OleDateFromIso(value.toString(), date) ? date : OleNow();
}

void ReadTrendHeader(const DatabaseRow &row, LogHeader &header) {
    header.Names = TextColumn(row, "Names", QStringLiteral("Name None"));
    header.Dates = DateColumn(row, "Dates", OleNow());
    // The identity texts fall back to one blank and are then passed through BlankToStar, matching
    // how they were written.
    header.UserID = BlankToStar(TextColumn(row, "UserID", QStringLiteral(" ")));
    header.StationID = BlankToStar(TextColumn(row, "StationID", QStringLiteral(" ")));
    header.SerialNo = BlankToStar(TextColumn(row, "SerialNo", QStringLiteral(" ")));
    header.Interval = ToLong(NumberColumn(row, "Interval", 0));
    header.FolderID = TextColumn(row, "FolderID", QStringLiteral("00/00"));
}

void ReadTrendGas(const DatabaseRow &row, int gasColumn, LogGasInfo &gas, bool withLevels) {
    auto column = [gasColumn](const char *name) { return QStringLiteral("Gas%1%2").arg(gasColumn).arg(name); };
    gas.Name = TextColumn(row, column("Name"), QString());
    gas.Full = floatOr(row, column("Full"));
    gas.Desit = floatOr(row, column("Desit"));
    gas.Point = ToInteger(NumberColumn(row, column("Point"), -101));
    if (withLevels) {
        gas.Warn = floatOr(row, column("Warn"));
        gas.Alarm = floatOr(row, column("Alarm"));
    }
    gas.Avr = floatOr(row, column("Avr"));
    gas.Max = floatOr(row, column("Max"));
    gas.Min = floatOr(row, column("Min"));
    // A missing date reads as kUnsetDate, not the current time as in the header.
    gas.MaxDate = DateColumn(row, column("MaxDate"), kUnsetDate);
    gas.MinDate = DateColumn(row, column("MinDate"), kUnsetDate);
    // A missing Enable column reads as enabled.
    gas.Enable = NumberColumn(row, column("Enable"), 1) != 0;
    gas.Unit = TextColumn(row, column("Unit"), QString());
}

int32_t FittingRows(size_t rows, int32_t capacity, int32_t seqNo, const QString &table) {
    // Example: 800 rows with capacity 1000 gives 800; 1200 rows gives 1000 plus a warning.
    if (rows <= size_t(capacity))
        return static_cast<int32_t>(rows);
    qWarning("Log %d has %zu rows in %s; the first %d were loaded, the rest left out", seqNo, rows,
             qUtf8Printable(table), capacity);
    return capacity;
}
