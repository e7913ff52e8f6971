#pragma once
#include "logs/TrendLog.h"
#include "platform/Database.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <span>

// Storing and reloading what the two trend records share: the Log_Head row of a trend.

// True when Log_Head holds a log of that type with the same start and identity.
bool TrendAlreadyStored(Database &db, const LogHeader &header, int32_t types);
// The same test on the database file when there is one; never creates it.
bool TrendStoredInFile(const LogHeader &header, int32_t types);

// Inserts the Log_Head row of a trend (types 1 interval, 2 alarm) and returns its SeqNo: the
// header columns, then per gas 1..4 Name, Full, Desit, Enable, Point, Unit, Max, Avr, Min,
// MaxDate, MinDate and, for an alarm trend, Warn and Alarm. Empty texts go in as one blank,
// except the unit of an interval trend.
int32_t InsertTrendHead(Database &db, const LogHeader &header, int32_t types, int32_t romNumber, int32_t dcount,
                        std::span<const LogGasInfo> gases);

// Reading a Log_Head row back, every Null column giving its default.
void ReadTrendHeader(const DatabaseRow &row, LogHeader &header);
void ReadTrendGas(const DatabaseRow &row, int gasColumn, LogGasInfo &gas, bool withLevels);

// Binds a date in its stored text form.
void BindDate(Database::Statement &statement, int index, OleDate date);

// A stored date, or the current date and time when the column is Null.
OleDate DateOrNow(const QVariant &value);

// The number of detail rows a record takes: all of them when they fit, else the capacity, the
// rows left out being reported as a warning.
int32_t FittingRows(size_t rows, int32_t capacity, int32_t seqNo, const QString &table);
