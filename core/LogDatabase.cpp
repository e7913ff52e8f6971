#include "core/LogDatabase.h"

#include "core/FileReplacement.h"
#include "core/ProgramFolder.h"
#include "core/VbError.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace {

// Column types. Dates are ISO text "yyyy-MM-dd HH:mm:ss", Booleans 1/0; text columns compare
// without regard to case and refuse a value longer than their width.
QString Integer(const QString &name) { return name + QStringLiteral(" INTEGER"); }
QString Float(const QString &name) { return name + QStringLiteral(" REAL"); }
QString Date(const QString &name) { return name + QStringLiteral(" TEXT"); }
QString YesNo(const QString &name) { return name + QStringLiteral(" INTEGER"); }
QString Varchar(const QString &name, int width) {
    return QStringLiteral("%1 TEXT COLLATE NOCASE CHECK(length(%1) <= %2)").arg(name).arg(width);
}

QString Gas(int channel, const char *column) { return QStringLiteral("Gas%1%2").arg(channel).arg(QLatin1String(column)); }

// How the detail rows of a table are looked up: by their head, or by their head and date (the
// duplicate test of the calibration history and the event logs).
enum class Details { None, ByHead, ByHeadAndDate };

struct Table {
    QString name;
    QStringList columns;  // after SeqNo
    Details details;
};

std::vector<Table> LogTables() {
    QStringList head{Varchar("Names", 40),     Varchar("UserID", 20), Varchar("StationID", 20),
                     Varchar("SerialNo", 20),  Integer("RomNum"),     Integer("Types"),
                     Integer("Dcount"),        Varchar("FolderID", 10), Date("Dates"),
                     Integer("Interval")};
    for (int n = 1; n <= 7; ++n)
        head << Varchar(Gas(n, "Name"), 4) << Float(Gas(n, "Full")) << Float(Gas(n, "Desit"))
             << YesNo(Gas(n, "Enable")) << Integer(Gas(n, "Point")) << Varchar(Gas(n, "Unit"), 5)
             << Float(Gas(n, "Avr")) << Float(Gas(n, "Max")) << Float(Gas(n, "Min"))
             << Float(Gas(n, "Warn")) << Float(Gas(n, "Alarm")) << Date(Gas(n, "MaxDate"))
             << Date(Gas(n, "MinDate"));

    QStringList intervalData{Integer("RelNo"), Date("Datetimes")};
    QStringList intervalEvent{Integer("RelNo"), Date("Datetimes"), Date("BaseDate")};
    QStringList alarmData{Integer("RelNo"), Date("Datetimes")};
    for (int n = 1; n <= 4; ++n) {
        intervalData << Float(Gas(n, "Value")) << Integer(Gas(n, "NowCl"));
        intervalEvent << Integer(Gas(n, "Event"));
        alarmData << Float(Gas(n, "Value"));
    }

    const QStringList identity{Varchar("UserID", 20), Varchar("StationID", 20), Varchar("SerialNo", 20),
                               Date("WriteDates")};
    QStringList history = QStringList{Integer("RelNo")} + identity + QStringList{Date("Dates")};
    QStringList latest = identity;
    for (int n = 1; n <= 7; ++n) {
        const QStringList common{Varchar(Gas(n, "Name"), 4), Float(Gas(n, "Desit")), Integer(Gas(n, "Point")),
                                 Varchar(Gas(n, "Unit"), 5), Float(Gas(n, "Full")), YesNo(Gas(n, "Enable"))};
        history << common << Integer(Gas(n, "AutoCal")) << Float(Gas(n, "Before")) << Float(Gas(n, "After"));
        latest << common << Float(Gas(n, "AutoCal")) << Date(Gas(n, "CalDate")) << Float(Gas(n, "Before"))
               << Float(Gas(n, "After"));
    }

    const QStringList event{Integer("RelNo"), Integer("GasNo"),  Varchar("GasName", 20), Integer("Alarm_Type"),
                            Date("Dates"),    Integer("NowEv"), Integer("NowCl")};

    return {
        {"Log_Head", head, Details::None},
        {"Interval_Data", intervalData, Details::ByHead},
        {"Interval_Event", intervalEvent, Details::ByHead},
        {"Alarm_Data", alarmData, Details::ByHead},
        {"cHistory", history, Details::ByHeadAndDate},
        {"cLatestHist", latest, Details::None},
        {"Alarm_Event", event, Details::ByHeadAndDate},
        {"Trouble_Event", event, Details::ByHeadAndDate},
        {"Power_Event", {Integer("RelNo"), Date("Dates"), YesNo("Power_Type")}, Details::ByHeadAndDate},
    };
}

void CreateTables(Database &db) {
    Database::Transaction transaction(db);
    for (const Table &table : LogTables()) {
        db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (SeqNo INTEGER CONSTRAINT SeqNoKey PRIMARY KEY, %2)")
                    .arg(table.name, table.columns.join(QStringLiteral(", "))));
        if (table.details == Details::ByHead)
            db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1_RelNo ON %1 (RelNo)").arg(table.name));
        else if (table.details == Details::ByHeadAndDate)
            db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1_RelNo_Dates ON %1 (RelNo, Dates)").arg(table.name));
    }
    // The navigator filters by each of these; the duplicate tests of the trends and the head of
    // an instrument's calibration history or event log look up the whole identity, kind and date.
    for (const char *column : {"UserID", "StationID", "SerialNo", "Types", "FolderID"})
        db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS Log_Head_%1 ON Log_Head (%1)").arg(QLatin1String(column)));
    db.exec(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS Log_Head_Identity ON Log_Head (SerialNo, StationID, UserID, Types, Dates)"));
    // The stored-log tree groups the heads by serial number, or by serial number, station and
    // user, then by month folder and kind: it walks one of these in order, without the rows.
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS Log_Head_TreeBySerial ON Log_Head (SerialNo, FolderID, Types)"));
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS Log_Head_TreeByIdentity ON Log_Head "
                           "(SerialNo, StationID, UserID, FolderID, Types)"));
    transaction.commit();
}

// A file that holds tables, none of them ours, belongs to another program.
void RefuseForeignTables(Database &db) {
    QStringList ours;
    for (const Table &table : LogTables())
        ours << table.name;
    bool foreign = false;
    for (const DatabaseRow &row :
         db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'"))) {
        if (ours.contains(row.value(QStringLiteral("name")).toString(), Qt::CaseInsensitive))
            return;
        foreign = true;
    }
    if (foreign)
        throw DatabaseError(
            QStringLiteral("The file %1 holds the tables of another program; it is left as it is").arg(db.path()));
}

// What SQLite may keep beside a database file.
void RemoveWithJournals(const QString &path) {
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// Builds the database under a temporary name and renames it into place, so that an interruption
// leaves either no file (or the empty one that was there) or a complete one.
void CreateNewFile(const QString &path) {
    const QString temporary = path + QStringLiteral(".new");
    RemoveWithJournals(temporary);  // left by a creation that was interrupted
    try {
        {
            Database db = Database::create(temporary);
            CreateTables(db);
        }
        // A journal beside an empty or missing file is from a creation that never completed; left
        // there, SQLite would roll the new file back to nothing.
        QFile::remove(path + QStringLiteral("-journal"));
        QFile::remove(path + QStringLiteral("-wal"));
        if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0)
            throw DatabaseError(QStringLiteral("Cannot create the database %1: %2")
                                    .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    } catch (const DatabaseError &) {
        RemoveWithJournals(temporary);
        throw;
    }
}

bool HoldsNothing(const QString &path) {
    const QFileInfo file(path);
    return !file.exists() || (file.isFile() && file.size() == 0);
}

// A link whose target is missing (on a share that is not mounted, say) is left as it is: a new
// file in its place would take the later downloads away from the stored logs.
void RefuseBrokenLink(const QString &path) {
    struct stat target {};
    if (!QFileInfo(path).isSymLink() || ::stat(QFile::encodeName(path).constData(), &target) == 0)
        return;
    if (errno == ENOENT)
        throw DatabaseError(
            QStringLiteral("The database %1 is a link to %2, which does not exist").arg(path, LinkedFile(path)));
    throw DatabaseError(
        QStringLiteral("The database %1 cannot be reached: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
}

}  // namespace

QString LogDatabasePath() { return ProgramFile(QStringLiteral("TQ-35X.mdb")); }

void CreateLogDatabase(const QString &path) {
    RefuseBrokenLink(path);
    if (HoldsNothing(path)) {
        // A link stays: the database is made at the file it names.
        CreateNewFile(LinkedFile(path));
        return;
    }
    Database db = Database::open(path);  // refuses a file that is not SQLite
    RefuseForeignTables(db);
    CreateTables(db);
}

Database OpenLogDatabase(bool createIfMissing) {
    const QString path = LogDatabasePath();
    if (createIfMissing && HoldsNothing(path))
        CreateLogDatabase(path);
    return Database::open(path);
}

QString TextColumn(const DatabaseRow &row, const QString &column, const QString &ifNull) {
    QVariant value = row.value(column);
    return value.isNull() ? ifNull : value.toString();
}

double NumberColumn(const DatabaseRow &row, const QString &column, double ifNull) {
    QVariant value = row.value(column);
    if (value.isNull())
        return ifNull;
    bool ok = false;
    double number = value.toDouble(&ok);
    if (!ok)
        throw VbError(VbError::TypeMismatch, QStringLiteral("%1 holds no number").arg(column));
    return number;
}

OleDate DateColumn(const DatabaseRow &row, const QString &column, OleDate ifNull) {
    QVariant value = row.value(column);
    if (value.isNull())
        return ifNull;
    OleDate date = 0;
    if (!OleDateFromIso(value.toString(), date))
        throw VbError(VbError::TypeMismatch, QStringLiteral("%1 holds no date").arg(column));
    return date;
}

QString NewestFirstRowsQuery(const QString &table) {
    return QStringLiteral("SELECT * FROM %1 WHERE RelNo = ? ORDER BY Dates DESC, SeqNo DESC").arg(table);
}

QString Placeholders(qsizetype count) {
    QString text = QStringLiteral("?,").repeated(count);
    text.chop(1);
    return text;
}
