#include "core/LogDatabase.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

// The expected schema, written out by hand: column:type with I integer, F float, D date,
// B yes/no, Vn text of width n; "#" stands for the channel digit of a repeated group.
QStringList Group(const QString &columns, int channels) {
    // Columns come out channel by channel: Group("Gas#Value:F Gas#NowCl:I", 2) gives Gas1Value:F,
    // Gas1NowCl:I, Gas2Value:F, Gas2NowCl:I, the order the tables must have.
    QStringList out;
    for (int n = 1; n <= channels; ++n)
        out << QString(columns).replace('#', QString::number(n)).split(' ');
    return out;
}

const std::vector<std::pair<QString, QStringList>> &ExpectedTables() {
    // Built once on first use; the vector's order is the creation order the table-list check
    // expects.
    static const std::vector<std::pair<QString, QStringList>> tables = {
        {"Log_Head",
         QStringList{"SeqNo:I", "Names:V40", "UserID:V20", "StationID:V20", "SerialNo:V20", "RomNum:I", "Types:I",
                     "Dcount:I", "FolderID:V10", "Dates:D", "Interval:I"} +
             Group("Gas#Name:V4 Gas#Full:F Gas#Desit:F Gas#Enable:B Gas#Point:I Gas#Unit:V5 Gas#Avr:F Gas#Max:F "
                   "Gas#Min:F Gas#Warn:F Gas#Alarm:F Gas#MaxDate:D Gas#MinDate:D",
                   7)},
        {"Interval_Data", QStringList{"SeqNo:I", "RelNo:I", "Datetimes:D"} + Group("Gas#Value:F Gas#NowCl:I", 4)},
        {"Interval_Event", QStringList{"SeqNo:I", "RelNo:I", "Datetimes:D", "BaseDate:D"} + Group("Gas#Event:I", 4)},
        {"Alarm_Data", QStringList{"SeqNo:I", "RelNo:I", "Datetimes:D"} + Group("Gas#Value:F", 4)},
        {"cHistory",
         QStringList{"SeqNo:I", "RelNo:I", "UserID:V20", "StationID:V20", "SerialNo:V20", "WriteDates:D", "Dates:D"} +
             Group("Gas#Name:V4 Gas#Desit:F Gas#Point:I Gas#Unit:V5 Gas#Full:F Gas#Enable:B Gas#AutoCal:I "
                   "Gas#Before:F Gas#After:F",
                   7)},
        {"cLatestHist",
         QStringList{"SeqNo:I", "UserID:V20", "StationID:V20", "SerialNo:V20", "WriteDates:D"} +
             Group("Gas#Name:V4 Gas#Desit:F Gas#Point:I Gas#Unit:V5 Gas#Full:F Gas#Enable:B Gas#AutoCal:F "
                   "Gas#CalDate:D Gas#Before:F Gas#After:F",
                   7)},
        {"Alarm_Event", {"SeqNo:I", "RelNo:I", "GasNo:I", "GasName:V20", "Alarm_Type:I", "Dates:D", "NowEv:I", "NowCl:I"}},
        {"Trouble_Event", {"SeqNo:I", "RelNo:I", "GasNo:I", "GasName:V20", "Alarm_Type:I", "Dates:D", "NowEv:I", "NowCl:I"}},
        {"Power_Event", {"SeqNo:I", "RelNo:I", "Dates:D", "Power_Type:B"}},
    };
    return tables;
}

// Callers pass only the first letter of a code, so V and D both fall through to TEXT and dates are
// stored and read back as text.
QString SqliteType(const QString &code) {
    if (code == "F")
        return "REAL";
    if (code == "I" || code == "B")
        return "INTEGER";
    return "TEXT";
}

// Indexed columns per table, from the file itself.
std::map<QString, std::set<QString>> IndexedColumns(Database &db) {
    // All columns of all indexes of a table merge into one set, so which index holds a column is
    // lost; a table with no index gets no entry at all, which is why the expected map leaves
    // cLatestHist out.
    std::map<QString, std::set<QString>> indexed;
    for (const auto &[table, columns] : ExpectedTables())
        for (const DatabaseRow &index : db.query(QStringLiteral("PRAGMA index_list(%1)").arg(table)))
            for (const DatabaseRow &column :
                 db.query(QStringLiteral("PRAGMA index_info(%1)").arg(index.value("name").toString())))
                indexed[table].insert(column.value("name").toString());
    return indexed;
}

// Write-only open truncates an existing file; a failed ASSERT here returns only from this helper.
void WriteForeignFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

TEST(LogDatabase, PathIsInTheProgramFolder) {
    EXPECT_EQ(LogDatabasePath(), QDir(testsupport::programFolder()).filePath("TQ-35X.mdb"));
}

TEST(LogDatabase, FreshFileHasNineTablesColumnsInOrderAndIndexes) {
    CreateLogDatabase(LogDatabasePath());
    Database db = Database::open(LogDatabasePath());

    QStringList tables;
    // sqlite_master rows by rowid follow creation order.
    for (const DatabaseRow &row : db.query("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"))
        tables << row.value("name").toString();
    QStringList expectedNames;
    for (const auto &[table, columns] : ExpectedTables())
        expectedNames << table;
    EXPECT_EQ(tables, expectedNames);

    for (const auto &[table, columns] : ExpectedTables()) {
        QStringList actual, expected;
        // Each column becomes one string such as "SeqNo INTEGER pk1", so a single list comparison
        // catches a wrong order, type or key.
        for (const DatabaseRow &row : db.query(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
            actual << QStringLiteral("%1 %2 pk%3").arg(row.value("name").toString(), row.value("type").toString(),
                                                     row.value("pk").toString());
        for (const QString &column : columns) {
            const QStringList parts = column.split(':');
            // Only SeqNo is a key column: "Gas1Full:F" becomes "Gas1Full REAL pk0".
            expected << QStringLiteral("%1 %2 pk%3")
                            .arg(parts[0], SqliteType(parts[1].left(1)), parts[0] == "SeqNo" ? "1" : "0");
        }
        EXPECT_EQ(actual, expected) << table.toStdString();
    }

    // SeqNo is the key: a second row with the same number is refused.
    db.exec("INSERT INTO Power_Event (SeqNo, RelNo) VALUES (?, ?)", {1, 1});
    EXPECT_THROW(db.exec("INSERT INTO Power_Event (SeqNo, RelNo) VALUES (?, ?)", {1, 2}), DatabaseError);

    std::map<QString, std::set<QString>> expectedIndexes;
    for (const char *table : {"Interval_Data", "Interval_Event", "Alarm_Data"})
        expectedIndexes[table] = {"RelNo"};
    for (const char *table : {"cHistory", "Alarm_Event", "Trouble_Event", "Power_Event"})
        expectedIndexes[table] = {"RelNo", "Dates"};
    expectedIndexes["Log_Head"] = {"UserID", "StationID", "SerialNo", "Types", "FolderID", "Dates"};
    // None of the expected sets holds SeqNo, so a key that made an index of its own would fail
    // this comparison.
    EXPECT_EQ(IndexedColumns(db), expectedIndexes);

    // The duplicate tests and the heads' lookups go by an index, never through the whole table.
    const std::pair<const char *, const char *> lookups[] = {
        {"SELECT SeqNo FROM Log_Head WHERE Dates = ? AND UserID = ? AND StationID = ? AND SerialNo = ? AND Types = ?",
         "UserID=? AND Types=? AND Dates=?"},
        // The head of an instrument's history or event log: few heads are of those kinds.
        {"SELECT SeqNo FROM Log_Head WHERE UserID = ? AND StationID = ? AND SerialNo = ? AND Types = ? ORDER BY SeqNo",
         "Types=?"},
        {"SELECT SeqNo FROM Alarm_Event WHERE RelNo = ? AND GasNo = ? AND Dates = ?", "RelNo=? AND Dates=?"},
        {"SELECT SeqNo FROM Trouble_Event WHERE RelNo = ? AND GasNo = ? AND Dates = ?", "RelNo=? AND Dates=?"},
        {"SELECT SeqNo FROM Power_Event WHERE RelNo = ? AND Dates = ?", "RelNo=? AND Dates=?"},
        {"SELECT SeqNo FROM cHistory WHERE RelNo = ? AND Dates = ?", "RelNo=? AND Dates=?"},
    };
    for (auto [lookup, key] : lookups) {
        QString plan;
        // One value per placeholder so the statement can be bound and planned.
        const QVariantList values(QString(lookup).count('?'), 1);
        for (const DatabaseRow &step : db.query(QStringLiteral("EXPLAIN QUERY PLAN ") + lookup, values))
            plan += step.value("detail").toString() + "; ";
        // The plan's detail text must name an index and the columns it searches by, e.g. "Types=?"
        // for the second lookup.
        EXPECT_TRUE(plan.contains("INDEX") && plan.contains(key)) << lookup << ": " << plan.toStdString();
    }
}

TEST(LogDatabase, TextColumnsKeepTheirWidthsAndCompareWithoutCase) {
    CreateLogDatabase(LogDatabasePath());
    Database db = Database::open(LogDatabasePath());
    int seqNo = 0;
    for (const auto &[table, columns] : ExpectedTables()) {
        for (const QString &column : columns) {
            const QStringList parts = column.split(':');
            if (!parts[1].startsWith('V'))
                continue;
            // "V40" gives 40; each insert takes a fresh SeqNo so only the width can make it fail.
            const int width = parts[1].mid(1).toInt();
            const QString sql = QStringLiteral("INSERT INTO %1 (SeqNo, %2) VALUES (?, ?)").arg(table, parts[0]);
            // The full width in a non-ASCII character must fit and one ASCII character more must
            // not, so the limit counts characters, not bytes.
            EXPECT_NO_THROW(db.exec(sql, {++seqNo, QString(width, QChar(0x3042))})) << column.toStdString();
            EXPECT_THROW(db.exec(sql, {++seqNo, QString(width + 1, 'x')}), DatabaseError)
                << table.toStdString() << " " << column.toStdString();
        }
    }

    // Stored in one case, found below by the other case in both UserID and SerialNo.
    db.exec("INSERT INTO Log_Head (SeqNo, UserID, SerialNo, Dates) VALUES (?, ?, ?, ?)",
            {9000, "Plant-a", "Ab12", "1899-09-20 00:00:00"});
    auto rows = db.query("SELECT * FROM Log_Head WHERE UserID = ? AND SerialNo = ?", {"PLANT-A", "aB12"});
    ASSERT_EQ(rows.size(), 1u);
    // The date comes back exactly as the text it was stored as.
    EXPECT_EQ(rows[0].value("Dates").toString(), "1899-09-20 00:00:00");
    EXPECT_EQ(db.query("SELECT * FROM Log_Head WHERE UserID = ?", {"Plant-b"}).size(), 0u);
}

TEST(LogDatabase, EveryStartKeepsRowsAndRepairsAHalfCreatedFile) {
    const QString path = LogDatabasePath();
    CreateLogDatabase(path);
    {
        Database db = Database::open(path);
        db.exec("INSERT INTO Log_Head (SeqNo, UserID, Types) VALUES (?, ?, ?)", {7, "U1", 1});
        db.exec("INSERT INTO Interval_Data (SeqNo, RelNo, Gas1Value) VALUES (?, ?, ?)", {1, 7, 0.05});
    }
    // A second creation on a whole file must keep both the head and its sample row.
    CreateLogDatabase(path);
    {
        Database db = Database::open(path);
        EXPECT_EQ(db.query("SELECT * FROM Log_Head").size(), 1u);
        // A creation that stopped half-way: the last tables and an index are missing.
        db.exec("DROP TABLE Power_Event");
        db.exec("DROP TABLE Trouble_Event");
        db.exec("DROP INDEX Log_Head_Types");
        db.exec("DROP INDEX Log_Head_TreeByIdentity");
    }
    CreateLogDatabase(path);

    Database db = Database::open(path);
    auto heads = db.query("SELECT * FROM Log_Head");
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0].value("SeqNo").toInt(), 7);
    EXPECT_EQ(heads[0].value("UserID").toString(), "U1");
    auto samples = db.query("SELECT Gas1Value FROM Interval_Data WHERE RelNo = ?", {7});
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_DOUBLE_EQ(samples[0].value("Gas1Value").toDouble(), 0.05);
    EXPECT_EQ(db.query("SELECT * FROM Power_Event").size(), 0u);
    // Eight columns, as Trouble_Event's expected list has.
    EXPECT_EQ(db.query("PRAGMA table_info(Trouble_Event)").size(), 8u);
    EXPECT_EQ(IndexedColumns(db)["Log_Head"].count("Types"), 1u);
    // IndexedColumns merges columns across indexes, so only the name shows that this index itself
    // came back.
    EXPECT_EQ(db.query("SELECT name FROM sqlite_master WHERE name = 'Log_Head_TreeByIdentity'").size(), 1u);
}

TEST(LogDatabase, AForeignFileIsLeftUntouchedAndReported) {
    const QString path = LogDatabasePath();
    // Another program's SQLite file: tables of its own, none of ours.
    const QString otherPath = QDir(testsupport::programFolder()).filePath("other.db");
    Database::create(otherPath).exec("CREATE TABLE Customers (Id INTEGER, Name TEXT)");
    QFile other(otherPath);
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    const QByteArray otherProgram = other.readAll();

    // The first is a 22-byte array with an explicit length so its embedded zero bytes are kept;
    // the second is a real SQLite file with only tables of its own.
    for (const QByteArray &bytes : {QByteArray("\0\1\0\0Old database file\0", 22), otherProgram}) {
        WriteForeignFile(path, bytes);
        try {
            CreateLogDatabase(path);
            ADD_FAILURE() << "a foreign file was accepted";
        } catch (const DatabaseError &error) {
            // The report must name the file so the user knows which one was refused.
            EXPECT_TRUE(error.message().contains(path)) << error.what();
        }
        // A writer opening the same file must refuse it too rather than create tables in it.
        EXPECT_THROW(OpenLogDatabase(true).nextSeqNo("Log_Head"), DatabaseError);  // a writer's first step
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Neither creation nor the writer's open may have changed a byte.
        EXPECT_EQ(file.readAll(), bytes);
    }
}

// What an interrupted creation leaves: an empty file, perhaps with its journal, and the half-made
// file under the temporary name. The next creation makes a whole database of them.
TEST(LogDatabase, AnEmptyFileIsANewDatabase) {
    const QString path = LogDatabasePath();
    // The main file and the temporary file are empty; only the main journal holds 512 bytes.
    for (const char *leftover : {"", "-journal", ".new", ".new-journal"})
        WriteForeignFile(path + leftover, leftover == QByteArray("-journal") ? QByteArray(512, 'j') : QByteArray());

    CreateLogDatabase(path);

    Database db = Database::open(path);
    EXPECT_EQ(db.query("SELECT name FROM sqlite_master WHERE type = 'table'").size(), 9u);
    // Only the database is left: the journals and the temporary file are gone.
    EXPECT_EQ(QDir(testsupport::programFolder()).entryList(QDir::Files), QStringList{"TQ-35X.mdb"});

    WriteForeignFile(path, QByteArray());
    // An empty file found by a writer is built into a database whose first head gets SeqNo 1.
    EXPECT_EQ(OpenLogDatabase(true).nextSeqNo("Log_Head"), 1);
}

TEST(LogDatabase, ReadersNeverCreateWritersDo) {
    EXPECT_THROW(OpenLogDatabase(false), DatabaseError);
    // A failed reader's open must not leave a file behind.
    EXPECT_FALSE(QFileInfo::exists(LogDatabasePath()));

    Database db = OpenLogDatabase(true);
    EXPECT_EQ(db.nextSeqNo("Log_Head"), 1);
    EXPECT_EQ(db.query("SELECT name FROM sqlite_master WHERE type = 'table'").size(), 9u);
}

TEST(LogDatabase, AFolderThatCannotHoldTheFileIsReported) {
    const QString path = QDir(testsupport::programFolder()).filePath("missing-folder/TQ-35X.mdb");
    // The file cannot be made, so creation throws and nothing appears.
    EXPECT_THROW(CreateLogDatabase(path), DatabaseError);
    EXPECT_FALSE(QFileInfo::exists(path));
}

// A database that is a link keeps its link: one to an empty file gets its tables at the file it
// names, however it names it; one whose target is missing (a share not mounted) makes nothing
// and says which file is missing.
TEST(LogDatabase, ALinkIsFollowedAndNeverReplaced) {
    // One arrangement of links; the file at the chain's end is made empty beforehand only when
    // fileExists is set.
    struct Case {
        const char *name;
        std::vector<std::pair<QString, QString>> links;  // link (in the program folder) -> target as written
        QString file;                                    // the file at the end, in the program folder
        bool fileExists;
    };
    const Case cases[] = {
        {"absolute", {{"TQ-35X.mdb", "@/share/logs.mdb"}}, "share/logs.mdb", true},
        {"relative", {{"TQ-35X.mdb", "share/logs.mdb"}}, "share/logs.mdb", true},
        {"up and down", {{"TQ-35X.mdb", "share/../share/logs.mdb"}}, "share/logs.mdb", true},
        {"link of a link", {{"TQ-35X.mdb", "current.mdb"}, {"current.mdb", "share/logs.mdb"}}, "share/logs.mdb", true},
        {"missing, absolute", {{"TQ-35X.mdb", "@/share/logs.mdb"}}, "share/logs.mdb", false},
        {"missing, relative", {{"TQ-35X.mdb", "share/logs.mdb"}}, "share/logs.mdb", false},
        {"missing folder", {{"TQ-35X.mdb", "unmounted/logs.mdb"}}, "unmounted/logs.mdb", false},
        {"missing, link of a link", {{"TQ-35X.mdb", "current.mdb"}, {"current.mdb", "@/share/logs.mdb"}},
         "share/logs.mdb", false},
    };
    const QString path = LogDatabasePath();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir folder(testsupport::programFolder());
        ASSERT_TRUE(folder.removeRecursively());
        ASSERT_TRUE(folder.mkpath("share"));
        const QString file = folder.filePath(c.file);
        if (c.fileExists)
            WriteForeignFile(file, QByteArray());  // what a creation cut short leaves
        for (const auto &[link, target] : c.links) {
            // A leading '@' stands for the program folder, so "@/share/logs.mdb" becomes an
            // absolute target; other targets are written relative as given.
            const QString written = target.startsWith('@') ? folder.path() + target.mid(1) : target;
            ASSERT_TRUE(QFile::link(written, folder.filePath(link)));
        }
        // Snapshot of the folder's entries; after both passes it must be unchanged, so no link was
        // replaced and nothing was made beside them.
        const QStringList before = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);

        // Pass 0 is creation at start, pass 1 a writer's first step; both must act alike.
        for (int start = 0; start < 2; ++start) {  // the start, then a writer's first step
            try {
                if (start == 0)
                    CreateLogDatabase(path);
                else
                    OpenLogDatabase(true).nextSeqNo("Log_Head");
                EXPECT_TRUE(c.fileExists) << "a missing target was not reported";
            } catch (const DatabaseError &error) {
                // An exception is expected exactly when the chain's end is missing.
                EXPECT_FALSE(c.fileExists) << error.what();
                EXPECT_TRUE(error.message().contains(path)) << error.what();
                // The report names both the chosen path and the cleaned path of the missing file,
                // e.g. the "unmounted/logs.mdb" case.
                EXPECT_TRUE(error.message().contains(QDir::cleanPath(file))) << error.what();
            }
        }

        for (const auto &[link, target] : c.links) {
            const QString written = target.startsWith('@') ? folder.path() + target.mid(1) : target;
            // Each link must still point where it was written, compared as a cleaned absolute
            // path.
            EXPECT_EQ(QFile(folder.filePath(link)).symLinkTarget().toStdString(),
                      QDir::cleanPath(folder.absoluteFilePath(written)).toStdString())
                << link.toStdString() << " is no longer the link it was";
        }
        EXPECT_EQ(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), before);
        EXPECT_EQ(QFileInfo::exists(file), c.fileExists);
        if (c.fileExists) {
            // Only the database remains in share, with no temporary or journal file left.
            EXPECT_EQ(QDir(folder.filePath("share")).entryList(QDir::Files | QDir::Hidden), QStringList{"logs.mdb"});
            EXPECT_TRUE(Database::isSqliteFile(file));
            // Opening only a real SQLite file keeps a failure here to one expectation instead of
            // an exception.
            if (Database::isSqliteFile(file)) {
                Database db = Database::open(file);
                EXPECT_EQ(db.query("SELECT name FROM sqlite_master WHERE type = 'table'").size(), 9u);
            }
        }
    }

    // Links that lead round to each other lead nowhere: the same.
    QDir folder(testsupport::programFolder());
    ASSERT_TRUE(folder.removeRecursively() && folder.mkpath("."));
    // Two links naming each other form a loop with no file at its end.
    ASSERT_TRUE(QFile::link("current.mdb", path));
    ASSERT_TRUE(QFile::link("TQ-35X.mdb", folder.filePath("current.mdb")));
    try {
        CreateLogDatabase(path);
        ADD_FAILURE() << "a loop of links was not reported";
    } catch (const DatabaseError &error) {
        // The exact text carries the path and the system's reason for the loop.
        EXPECT_EQ(error.message().toStdString(),
                  ("The database " + path + " cannot be reached: Too many levels of symbolic links").toStdString());
    }
    // Only the two links remain; nothing was created.
    EXPECT_EQ(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(), 2);
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_TRUE(QFileInfo(folder.filePath("current.mdb")).isSymLink());
}
