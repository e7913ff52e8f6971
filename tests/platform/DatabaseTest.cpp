/*
 * Tests the database wrapper against one file in the program folder. Open and create both refuse a
 * file that is not a database, and open never makes one. Values bind by position, with a null
 * QVariant as NULL and any QString as text. nextSeqNo counts on from the stored keys, and a
 * Transaction left without commit undoes its rows. Prepared statements stay usable after a failed
 * step, and every DatabaseError carries the file and the cause in its message, with the SQL kept
 * apart in statement().
 */
#include "platform/Database.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

namespace {
// Every test uses this one name; the first test needs no file there when it starts, and the later
// ones call create on it.
QString dbPath() { return QDir(testsupport::programFolder()).filePath("t.db"); }
}  // namespace

TEST(Database, OpenNeverCreatesAndRefusesForeignFiles) {
    EXPECT_THROW(Database::open(dbPath()), DatabaseError);
    EXPECT_FALSE(QFileInfo::exists(dbPath()));

    QFile foreign(dbPath());
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    // Twenty-seven bytes are the 15-character header, the NUL and 11 more, so the write goes on
    // past the embedded NUL.
    foreign.write("Standard Jet DB\0 not sqlite", 27);
    foreign.close();
    EXPECT_THROW(Database::open(dbPath()), DatabaseError);
    // Create fails on the foreign file too, and the read below shows the bytes were left as they
    // were.
    EXPECT_THROW(Database::create(dbPath()), DatabaseError);
    QFile check(dbPath());
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_TRUE(check.readAll().startsWith("Standard Jet DB"));
}

TEST(Database, BoundValuesNullsSeqNoAndTransactions) {
    {
        // Scoped so this handle closes before open takes the file again, which shows that the
        // table, the row and the key count survive.
        Database db = Database::create(dbPath());
        db.exec("CREATE TABLE T (SeqNo INTEGER PRIMARY KEY, Name VARCHAR(20) COLLATE NOCASE, V REAL)");
        EXPECT_EQ(db.nextSeqNo("T"), 1);
        db.exec("INSERT INTO T VALUES (?, ?, ?)", {1, "O'Brien", QVariant()});
    }
    Database db = Database::open(dbPath());
    EXPECT_EQ(db.nextSeqNo("T"), 2);
    // The NOCASE collation lets the lowercase text match, and the row's lookup by "name" still
    // finds the Name column.
    auto rows = db.query("SELECT * FROM T WHERE Name = ?", {"o'brien"});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value("name").toString(), "O'Brien");
    EXPECT_TRUE(rows[0].isNull("V"));

    try {
        // The duplicate key throws out of exec before commit, so the Transaction's end undoes the
        // row with SeqNo 2 and one row is left.
        Database::Transaction tx(db);
        db.exec("INSERT INTO T VALUES (?, ?, ?)", {2, "x", 1.0});
        db.exec("INSERT INTO T VALUES (?, ?, ?)", {1, "duplicate key", 1.0});
        tx.commit();
        ADD_FAILURE() << "duplicate key accepted";
    } catch (const DatabaseError &) {
    }
    EXPECT_EQ(db.query("SELECT * FROM T").size(), 1u);

    {
        Database::Transaction tx(db);
        db.exec("INSERT INTO T VALUES (?, ?, ?)", {2, "y", 2.5});
        tx.commit();
    }
    EXPECT_EQ(db.nextSeqNo("T"), 3);
}

TEST(Database, PreparedStatementBindsEveryKindAndReportsFailures) {
    Database db = Database::create(dbPath());
    db.exec("CREATE TABLE T (SeqNo INTEGER PRIMARY KEY, Name TEXT CHECK(length(Name) <= 4), V REAL)");
    {
        Database::Statement insert = db.prepare("INSERT INTO T VALUES (?, ?, ?)");
        insert.exec({1, "ab", QVariant()});
        // Parameters are numbered from 1, as the three placeholders need; step then runs the row
        // bound here.
        insert.bind(1, 2);
        insert.bind(2, QUtf8StringView("cd"));
        insert.bind(3, 0.25);
        insert.step();
        // Eight characters break the CHECK of at most four; the next exec shows the statement
        // still binds and runs.
        EXPECT_THROW(insert.exec({3, "too long", 1.0}), DatabaseError);
        insert.exec({3, QString::fromUtf8("\u00e4\u00f6"), 1.5});  // usable again after a failure
    }
    // An unknown table fails when the statement is prepared, before anything is bound.
    EXPECT_THROW(db.prepare("INSERT INTO Missing VALUES (?)"), DatabaseError);
    auto rows = db.query("SELECT * FROM T ORDER BY SeqNo");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[0].isNull("V"));
    EXPECT_EQ(rows[1].value("Name").toString(), "cd");
    EXPECT_EQ(rows[1].value("V").toDouble(), 0.25);
    EXPECT_EQ(rows[2].value("Name").toString(), QString::fromUtf8("\u00e4\u00f6"));
}

// Empty texts are stored as empty texts whichever way they are bound; only a null QVariant is NULL.
TEST(Database, EmptyTextsAreStoredAsEmptyTextNeverNull) {
    Database db = Database::create(dbPath());
    db.exec("CREATE TABLE T (SeqNo INTEGER PRIMARY KEY, Name TEXT)");
    // A null QString, an empty one and both routes through the Statement all store type text; only
    // QVariant() at SeqNo 3 stores NULL, so five rows compare equal to ''.
    db.exec("INSERT INTO T VALUES (?, ?)", {1, QString()});
    db.exec("INSERT INTO T VALUES (?, ?)", {2, QString("")});
    db.exec("INSERT INTO T VALUES (?, ?)", {3, QVariant()});
    {
        Database::Statement insert = db.prepare("INSERT INTO T VALUES (?, ?)");
        insert.exec({4, QString()});
        insert.bind(1, 5);
        insert.bind(2, QString());
        insert.step();
        insert.bind(1, 6);
        insert.bind(2, QUtf8StringView());
        insert.step();
    }
    QStringList kinds;
    for (const DatabaseRow &row : db.query("SELECT typeof(Name) AS Kind FROM T ORDER BY SeqNo"))
        kinds << row.value("Kind").toString();
    EXPECT_EQ(kinds, (QStringList{"text", "text", "null", "text", "text", "text"}));
    EXPECT_EQ(db.query("SELECT * FROM T WHERE Name = ''").size(), 5u);
}

// A message names the cause and the file; the statement is kept apart for a log.
TEST(Database, FailuresNameTheCauseAndTheFileNotTheStatement) {
    Database db = Database::create(dbPath());
    db.exec("CREATE TABLE T (SeqNo INTEGER PRIMARY KEY, Name TEXT CHECK(length(Name) <= 4))");
    const QString insert = "INSERT INTO T (SeqNo, Name) VALUES (?, ?)";
    Database::Statement prepared = db.prepare(insert);
    // Two direct calls and two through prepared statements, each failing either on the CHECK or on
    // a name that does not exist.
    const std::function<void()> failures[] = {
        [&] { db.exec(insert, {1, "too long"}); },
        [&] { db.query("SELECT Missing FROM T"); },
        [&] { prepared.exec({1, "too long"}); },
        [&] { db.prepare("INSERT INTO Missing VALUES (?)"); },
    };
    for (const auto &failure : failures) {
        try {
            failure();
            ADD_FAILURE() << "no error";
        } catch (const DatabaseError &error) {
            EXPECT_TRUE(error.message().contains(dbPath())) << error.what();
            // The SQL stays out of the message and is kept in statement() instead.
            EXPECT_FALSE(error.message().contains("INSERT") || error.message().contains("SELECT")) << error.what();
            EXPECT_TRUE(error.message().contains("CHECK constraint failed") || error.message().contains("no such"))
                << error.what();
            EXPECT_FALSE(error.statement().isEmpty());
        }
    }
}
