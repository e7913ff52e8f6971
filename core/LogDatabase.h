#pragma once
#include "core/OleDate.h"
#include "platform/Database.h"

#include <QString>

// The log database "TQ-35X.mdb" in the program folder.
QString LogDatabasePath();

// Makes sure the log database at path holds its nine tables and their indexes. A missing or
// empty (0-byte) file is made anew under a temporary name and renamed into place, so an
// interrupted creation never leaves a half-made file. A path that is a link stays one: the file it
// names is made or completed, and a link whose target is missing makes nothing. A file holding
// some of the tables gets what it lacks, in one transaction, every stored row kept. Throws
// DatabaseError when the file cannot be created or written, when a link's target is missing (the
// message names it), or when it is not a database this program can read or holds only tables of
// another program (it is then left untouched).
void CreateLogDatabase(const QString &path);

// Opens the log database for one operation. Writers pass true: a missing or empty file is first
// created with its tables. Readers pass false and get a DatabaseError for a missing file.
Database OpenLogDatabase(bool createIfMissing);

// Column values of a stored row, `ifNull` for a Null column. A number or date column that does
// not hold a number or the database's date form is VbError 13.
QString TextColumn(const DatabaseRow &row, const QString &column, const QString &ifNull);
double NumberColumn(const DatabaseRow &row, const QString &column, double ifNull);
OleDate DateColumn(const DatabaseRow &row, const QString &column, OleDate ifNull);

// The query of every row of `table` (events or calibrations) that belongs to the log whose head
// is the bound RelNo, newest first and, of one second, the later stored first: the one order
// in which every summary, table, export and report lists a log's rows.
QString NewestFirstRowsQuery(const QString &table);

// "?,?,...,?" for `count` bound values.
QString Placeholders(qsizetype count);
