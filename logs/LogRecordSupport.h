#pragma once
#include "core/OleDate.h"

#include <QString>
#include <QVariant>
#include <cstdint>

class Database;

// What the log records (trends, event logs, calibration history) share.

// The SeqNo of the one Log_Head row of kind `types` kept for an instrument identity, or -1.
// The identity texts are looked up in their BlankToStar form.
int32_t FindIdentityHead(Database &db, const QString &userID, const QString &stationID,
                         const QString &serialNo, int32_t types);

// A downloaded log's name: the prefix and its time as day, hour, minute and second, two digits
// each ("ae31235959").
QString LogName(const QString &prefix, OleDate dates);
// A downloaded log's folder: two-digit month, the system's date separator, two-digit year.
QString LogFolderID(OleDate dates);

// `count` two-character fields from the 0-based position `first` on, each a number taken as a
// whole number. False as soon as one of them is not numeric.
bool ReadNumberPairs(const QString &line, int first, int count, int *values);

// A value given to a record's field accessors: a finite number (or a text that reads as one)
// and a date (a QDateTime or QDate). False when the value is not of that kind.
bool VariantNumber(const QVariant &value, double &number);
bool VariantDate(const QVariant &value, OleDate &date);

// Variant results: Empty is an invalid QVariant, Null a valid variant holding no value.
// Dates travel as QDateTime (a plain calendar date and clock time, see OleDateToDateTime).
// Stored text columns hold one blank, never an empty text.
inline QString BlankIfEmpty(const QString &text) { return text.isEmpty() ? QStringLiteral(" ") : text; }

inline QVariant VariantEmpty() { return QVariant(); }
inline QVariant VariantNull() { return QVariant::fromValue(nullptr); }
inline QVariant DateVariant(OleDate value) { return OleDateToDateTime(value); }

