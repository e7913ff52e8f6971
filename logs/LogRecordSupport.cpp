/*
 * Shared helpers for the log records: finding the Log_Head row kept for an instrument identity,
 * building a log's name and folder text from its date, reading runs of two-character numeric
 * fields, and turning QVariant values given to field setters into numbers and dates. The functions
 * keep no state of their own, and only the identity lookup touches the database.
 */
#include "logs/LogRecordSupport.h"

#include "core/DateText.h"
#include "core/Numbers.h"
#include "core/TextHelpers.h"
#include "platform/Database.h"

#include <QDateTime>
#include <cmath>

int32_t FindIdentityHead(Database &db, const QString &userID, const QString &stationID,
                         const QString &serialNo, int32_t types) {
    // The identity texts go through BlankToStar, the same form InsertTrendHead writes. When
    // several rows share an identity, ORDER BY SeqNo picks the lowest.
    auto rows = db.query(QStringLiteral("SELECT SeqNo FROM Log_Head WHERE UserID = ? AND StationID = ? "
                                        "AND SerialNo = ? AND Types = ? ORDER BY SeqNo LIMIT 1"),
                         {BlankToStar(userID), BlankToStar(stationID), BlankToStar(serialNo), types});
    return rows.empty() ? -1 : rows.front().value(QStringLiteral("SeqNo")).toInt();
}

QString LogName(const QString &prefix, OleDate dates) {
    return prefix + OleDateToDateTime(dates).toString(QStringLiteral("ddHHmmss"));
}

QString LogFolderID(OleDate dates) {
    QDateTime when = OleDateToDateTime(dates);
    // This uses the system's date separator, while LogHeader::parseLine always writes "/".
    return when.toString(QStringLiteral("MM")) + DateSeparator() + when.toString(QStringLiteral("yy"));
}

bool ReadNumberPairs(const QString &line, int first, int count, int *values) {
    for (int i = 0; i < count; ++i) {
        double number = 0;
        // Field i starts at first + 2i, so first 4 and count 3 read mid(4,2), mid(6,2) and
        // mid(8,2).
        if (!ParseInstrumentNumber(line.mid(first + 2 * i, 2), number))
            return false;
        values[i] = ToInteger(number);
    }
    return true;
}

bool VariantNumber(const QVariant &value, double &number) {
    // Text goes through the instrument number reader, not QVariant's own conversion.
    if (value.typeId() == QMetaType::QString)
        return ParseInstrumentNumber(value.toString(), number);
    bool ok = false;
    double converted = value.toDouble(&ok);
    if (!ok || value.typeId() == QMetaType::Bool || !std::isfinite(converted))
        return false;
    number = converted;
    return true;
}

bool VariantDate(const QVariant &value, OleDate &date) {
    if (value.typeId() == QMetaType::QDateTime) {
        date = OleDateFromDateTime(value.toDateTime());
        return true;
    }
    if (value.typeId() == QMetaType::QDate) {
        // A plain QDate is taken as midnight UTC.
        date = OleDateFromDateTime(QDateTime(value.toDate(), QTime(0, 0), Qt::UTC));
        return true;
    }
    return false;
}

