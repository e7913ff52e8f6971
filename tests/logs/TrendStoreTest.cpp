/*
 * Stores interval and alarm trends into the log database and reads them back. Each test hands a
 * block of received lines to a clsIntervals or clsAlarms collection through handBlock, then calls
 * Update on one record, which writes one Log_Head row plus its Interval_Data, Interval_Event or
 * Alarm_Data rows. ReLoad on a fresh record given a SeqNo reads those rows back for comparison. A
 * log whose start and identity already have a head row is skipped, so repeated Update calls add
 * nothing. The file-wide warnings list is filled only while keepWarnings is installed.
 */
#include "core/LogDatabase.h"
#include "core/OleDate.h"
#include "core/Readings.h"
#include "instrument/clsInstrument.h"
#include "logs/TrendLines.h"
#include "logs/clsAlarms.h"
#include "logs/clsIntervals.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace trendlines;

namespace {

// Opens the database afresh for each count, so a test can count rows while it holds its own
// handle.
int64_t rowCount(const QString &table) {
    Database db = Database::open(LogDatabasePath());
    return db.query("SELECT COUNT(*) AS N FROM " + table).front().value("N").toLongLong();
}

// An interval trend 01 with identity, gas table, summaries, samples (one with a status word)
// and events.
QStringList intervalLog(const QString &user = "User 1", int firstSample = 1) {
    // The AD header gives the start 2006-04-10 12:30:45 with interval 60; sample numbers run
    // firstSample, +1 and +3, so three Interval_Data rows, and the second sample carries an OVER
    // reading and the calibrating flag.
    return {"01AA" + pad(user, 10) + pad("Station", 10),
            pad("01AB SN-0042", 20),
            gasTable("01", "AC", {"CH4  100  0.1", "H2S 30.0  0.1", " O2 25.0 0.05", "CO   500    1"}),
            header("01", "AD", 6, 4, 10, 12, 30, 45, 60),
            summary("01", "AE", " 12.5", " 50.0", "060410", "130000"),
            summary("01", "AF", "  1.5", "  0.0", "******", "******"),
            summary("01", "AG", "  1.5", "  3.0", "060410", "140000"),
            sample("01", "A0", firstSample, {"  1.0", "  2.0", " 20.9", "  0.0"}),
            sample("01", "A0", firstSample + 1, {" OVER", "  2.5", " 20.8", "    3"}, true),
            event("01", "A3", 2, 1, 20),
            event("01", "A5", 0, 2, 0),
            sample("01", "A0", firstSample + 3, {"  4.0", "  2.0", " 20.7", "    1"})};
}

// Compares two records field by field through their accessors, with times compared as ISO text
// rather than as raw doubles; the counts are asserted so the index loops never read past the
// shorter record.
void expectSameInterval(const clsInterval &a, const clsInterval &b) {
    for (int32_t code = 0; code <= 6; ++code)
        EXPECT_EQ(a.GasBaseInfo(code), b.GasBaseInfo(code)) << "header " << code;
    for (int16_t g = 0; g < 4; ++g)
        for (int32_t code : {0, 1, 2, 3, 8, 9, 10, 11, 12, 13, 14})
            EXPECT_EQ(a.GasListInfo(g, code), b.GasListInfo(g, code)) << "gas " << g << " code " << code;
    ASSERT_EQ(a.DataCount(), b.DataCount());
    for (int16_t i = 0; i < a.DataCount(); ++i) {
        EXPECT_EQ(OleDateToIso(a.DateTimes(i)), OleDateToIso(b.DateTimes(i)));
        for (int16_t g = 0; g < 4; ++g) {
            EXPECT_EQ(a.GasValue(g, i), b.GasValue(g, i)) << "sample " << i << " gas " << g;
            EXPECT_EQ(a.GasNowCalib(g, i), b.GasNowCalib(g, i));
        }
    }
    ASSERT_EQ(a.EventCount(), b.EventCount());
    for (int16_t i = 0; i < a.EventCount(); ++i) {
        EXPECT_EQ(OleDateToIso(a.EventDateTimes(i)), OleDateToIso(b.EventDateTimes(i)));
        for (int16_t g = 0; g < 4; ++g)
            EXPECT_EQ(a.GasEvent(g, i), b.GasEvent(g, i)) << "event " << i << " gas " << g;
    }
}

// A message handler that keeps the warnings of the running test.
QStringList warnings;
// Keeps only warnings, in the file-wide list, and drops every other message instead of passing it
// on to the handler it replaced.
void keepWarnings(QtMsgType type, const QMessageLogContext &, const QString &text) {
    if (type == QtWarningMsg)
        warnings << text;
}

}  // namespace

TEST(IntervalStore, StoredOnceAndReloadedEqual) {
    // No database yet: storing creates it, as start-up would.
    ASSERT_FALSE(QFileInfo::exists(LogDatabasePath()));
    clsIntervals logs;
    logs.setInstruments(testInstrument(2, 301));
    ASSERT_TRUE(handBlock(logs, intervalLog()));
    clsInterval *log = logs.Item(1);
    log->Update();
    log->Update();  // the same log again: nothing new
    // The stored head gets SeqNo 1, but the record in memory keeps 0.
    EXPECT_EQ(log->SeqNo(), 0);

    Database db = Database::open(LogDatabasePath());
    auto heads = db.query("SELECT * FROM Log_Head");
    ASSERT_EQ(heads.size(), 1u);
    const DatabaseRow &head = heads.front();
    EXPECT_EQ(head.value("SeqNo").toInt(), 1);
    // Types 1 marks an interval trend; the alarm test below expects 2.
    EXPECT_EQ(head.value("Types").toInt(), 1);
    EXPECT_EQ(head.value("RomNum").toInt(), 301);
    // The header fields 06 04 10 12 30 45 become this date, the two-digit year read as 2006.
    EXPECT_EQ(head.value("Dates").toString(), "2006-04-10 12:30:45");
    // Dcount counts the three samples and the events together.
    EXPECT_EQ(head.value("Dcount").toInt(), 3 + log->EventCount());
    EXPECT_EQ(head.value("Gas3Desit").toDouble(), 0.05);  // a Single stored as its decimal text
    EXPECT_EQ(head.value("Gas4MinDate").toString(), "1899-12-30 00:00:00");
    // Row numbers in both tables start at 1 on an empty database.
    EXPECT_EQ(db.query("SELECT MIN(SeqNo) AS S FROM Interval_Data WHERE RelNo = 1").front().value("S").toInt(), 1);
    EXPECT_EQ(db.query("SELECT MIN(SeqNo) AS S FROM Interval_Event WHERE RelNo = 1").front().value("S").toInt(), 1);
    EXPECT_EQ(rowCount("Interval_Data"), 3);
    EXPECT_EQ(rowCount("Interval_Event"), log->EventCount());

    clsInterval reloaded;
    reloaded.setSeqNo(1);
    ASSERT_TRUE(reloaded.ReLoad());
    expectSameInterval(*log, reloaded);

    // The same start and identity is the same log, whatever its samples; another user is not.
    clsIntervals again;
    again.setInstruments(testInstrument(2, 301));
    // Samples starting at 5 instead of 1 still make the same log, because only start and identity
    // are matched.
    ASSERT_TRUE(handBlock(again, intervalLog("User 1", 5)));
    again.Item(1)->Update();
    EXPECT_EQ(rowCount("Log_Head"), 1);
    clsIntervals other;
    other.setInstruments(testInstrument(2, 301));
    // A different user text makes a new head row.
    ASSERT_TRUE(handBlock(other, intervalLog("user 2")));
    other.Item(1)->Update();
    EXPECT_EQ(rowCount("Log_Head"), 2);
    // Three rows from each stored log; the duplicate added none.
    EXPECT_EQ(rowCount("Interval_Data"), 6);
    // Interval_Data SeqNo runs on across logs: the first log took 1 to 3, so the second starts at
    // 4.
    EXPECT_EQ(db.query("SELECT MIN(SeqNo) AS S FROM Interval_Data WHERE RelNo = 2").front().value("S").toInt(), 4);
}

TEST(IntervalStore, WhatIsNeverStored) {
    clsIntervals logs;
    logs.setInstruments(testInstrument(2, 1));
    // A record that never got its header (here a record number " 1" beside "01") is no log.
    QStringList lines = intervalLog();
    // The record number " 1" differs from "01", so this line opens a second record that never gets
    // a header.
    lines << pad(" 1AB SN-9", 20);
    ASSERT_TRUE(handBlock(logs, lines));
    ASSERT_EQ(logs.Count(), 2);
    logs.Item(2)->Update();
    // Nothing to store writes nothing, not even a new database file.
    EXPECT_FALSE(QFileInfo::exists(LogDatabasePath()));
    // A record the caller marked in error.
    logs.Item(1)->setError(true);
    // setError(true) makes Update skip the record.
    logs.Item(1)->Update();
    EXPECT_FALSE(QFileInfo::exists(LogDatabasePath()));
    // A record without instrument: a failure for the caller, and nothing stored.
    logs.Item(1)->setError(false);
    logs.Item(1)->setInstrument(nullptr);
    // Without an instrument, a log not yet stored throws VbError before anything, the file
    // included, is created.
    EXPECT_THROW(logs.Item(1)->Update(), VbError);
    EXPECT_FALSE(QFileInfo::exists(LogDatabasePath()));
    // Once stored, the same log without instrument is skipped quietly.
    logs.Item(1)->setInstrument(testInstrument(2, 1));
    logs.Item(1)->Update();
    logs.Item(1)->setInstrument(nullptr);
    // The stored-log check comes before the instrument check, so a log already in the database
    // needs no instrument.
    EXPECT_NO_THROW(logs.Item(1)->Update());
    EXPECT_EQ(rowCount("Log_Head"), 1);
}

TEST(IntervalStore, AFailurePartWayStoresNothingAndTheLogIsStoredLater) {
    CreateLogDatabase(LogDatabasePath());
    // The database exists but lacks Interval_Event, so a store fails part way.
    Database::open(LogDatabasePath()).exec("DROP TABLE Interval_Event");
    clsIntervals logs;
    logs.setInstruments(testInstrument(2, 1));
    ASSERT_TRUE(handBlock(logs, intervalLog()));
    // The failure comes out as DatabaseError, and no head or data row remains: the store is undone
    // as a whole.
    EXPECT_THROW(logs.Item(1)->Update(), DatabaseError);
    EXPECT_EQ(rowCount("Log_Head"), 0);
    EXPECT_EQ(rowCount("Interval_Data"), 0);

    CreateLogDatabase(LogDatabasePath());  // the repair of the next start-up
    // The failed attempt did not mark the log as stored, so the same record stores now.
    logs.Item(1)->Update();
    EXPECT_EQ(rowCount("Log_Head"), 1);
    EXPECT_EQ(rowCount("Interval_Data"), 3);
}

TEST(IntervalStore, EmptyLogBlankTextsAndDisabledGas) {
    clsIntervals logs;
    logs.setInstruments(testInstrument(2, 1));
    // Only a header and a gas table: no identity, samples or events, and gases 2 to 4 given as
    // "***".
    ASSERT_TRUE(handBlock(logs, {header("01", "AD", 6, 4, 10, 12, 30, 45, 60),
                                 gasTable("01", "AC", {"CH4  100  0.1", "***", "***", "***"})}));
    logs.Item(1)->Update();
    Database db = Database::open(LogDatabasePath());
    const DatabaseRow head = db.query("SELECT * FROM Log_Head").front();
    EXPECT_EQ(head.value("Dcount").toInt(), 0);
    // The user missing from the lines is stored as "*".
    EXPECT_EQ(head.value("UserID").toString(), "*");
    // Gas 2 is stored as disabled: blank name, Enable 0, and -101 in unit and full scale.
    EXPECT_EQ(head.value("Gas2Name").toString(), " ");
    EXPECT_EQ(head.value("Gas2Unit").toString(), "-101");
    EXPECT_EQ(head.value("Gas2Enable").toInt(), 0);
    EXPECT_EQ(head.value("Gas2Full").toDouble(), -101);
    EXPECT_EQ(rowCount("Interval_Data") + rowCount("Interval_Event"), 0);
}

TEST(IntervalReload, DefaultsDisabledGasesAndOnlyTheLogsEvents) {
    clsInterval unchanged;
    unchanged.setSeqNo(1);
    // ReLoad returns false when there is no database and does not create the file.
    EXPECT_FALSE(unchanged.ReLoad());  // no database: nothing happens
    EXPECT_EQ(unchanged.GasBaseInfo(0).toString(), "");
    EXPECT_FALSE(QFileInfo::exists(LogDatabasePath()));

    CreateLogDatabase(LogDatabasePath());
    {
        Database db = Database::open(LogDatabasePath());
        // Head 7 sets Gas1Enable 1 and Gas3Enable 0 and leaves gas 2's enable Null.
        db.exec("INSERT INTO Log_Head (SeqNo, Types, Dates, Gas1Enable, Gas3Enable) VALUES (7, 1, ?, 1, 0)",
                {"2006-04-10 12:00:00"});
        for (int i = 1; i <= 2; ++i)
            db.exec("INSERT INTO Interval_Data (SeqNo, RelNo, Datetimes, Gas1Value, Gas3Value, Gas3NowCl) "
                    "VALUES (?, 7, ?, 5.5, 9, 1)",
                    {i, QString("2006-04-10 12:0%1:00").arg(i)});
        // Only this event's BaseDate equals the head's Dates, which ties it to the log; the next
        // one has another BaseDate.
        db.exec("INSERT INTO Interval_Event (SeqNo, RelNo, Datetimes, BaseDate, Gas1Event, Gas3Event) "
                "VALUES (1, 7, '2006-04-10 12:01:30', '2006-04-10 12:00:00', -104, -104)");
        db.exec("INSERT INTO Interval_Event (SeqNo, RelNo, Datetimes, BaseDate, Gas1Event) "
                "VALUES (2, 7, '2006-04-10 12:01:30', '2006-04-09 12:00:00', -103)");
        // A data row of log 8, which has no head row, for the headless case below.
        db.exec("INSERT INTO Interval_Data (SeqNo, RelNo, Datetimes) VALUES (3, 8, '2006-04-10 12:00:00')");
    }
    clsInterval log;
    log.setSeqNo(7);
    EXPECT_TRUE(log.ReLoad());
    // Null head columns read back as the fixed texts expected here.
    EXPECT_EQ(log.GasBaseInfo(0).toString(), "Name None");
    EXPECT_EQ(log.GasBaseInfo(5).toString(), "00/00");
    EXPECT_EQ(log.GasBaseInfo(2).toString(), "*");
    EXPECT_EQ(log.GasListInfo(1, 11).toDateTime(), OleDateToDateTime(kUnsetDate));
    EXPECT_TRUE(log.GasListInfo(1, 13).toBool());  // Null Enable reads as in use
    EXPECT_FLOAT_EQ(log.GasListInfo(0, 1).toFloat(), -101);
    ASSERT_EQ(log.DataCount(), 2);
    // Index 1 is the row with SeqNo 2.
    EXPECT_FLOAT_EQ(log.GasValue(0, 1).toFloat(), 5.5f);
    EXPECT_FLOAT_EQ(log.GasValue(1, 1).toFloat(), -101);  // Null value
    // A disabled gas reads -101 even though its stored value is 9, yet its calibrating flag is
    // still read.
    EXPECT_FLOAT_EQ(log.GasValue(2, 1).toFloat(), -101);  // gas 3 not in use
    EXPECT_TRUE(log.GasNowCalib(2, 1));
    ASSERT_EQ(log.EventCount(), 1);  // the event of another start date is not this log's
    // Event values are mapped on reading: this row's Gas1Event reads back as StatusAlarm.
    EXPECT_FLOAT_EQ(log.GasEvent(0, 0).toFloat(), StatusAlarm);
    EXPECT_FLOAT_EQ(log.GasEvent(2, 0).toFloat(), -101);

    // No head row: the header stays, the rows of that number are still read.
    clsInterval headless;
    headless.setSeqNo(8);
    // ReLoad returns false without a head row, yet still fills the data rows of that RelNo.
    EXPECT_FALSE(headless.ReLoad());
    EXPECT_EQ(headless.GasBaseInfo(0).toString(), "");
    EXPECT_EQ(headless.DataCount(), 1);
}

TEST(IntervalReload, MoreRowsThanTheRecordHoldsLoadWhatFits) {
    CreateLogDatabase(LogDatabasePath());
    {
        Database db = Database::open(LogDatabasePath());
        Database::Transaction transaction(db);
        db.exec("INSERT INTO Log_Head (SeqNo, Types, Dates, Gas1Enable) VALUES (1, 1, '2006-04-10 12:00:00', 1)");
        Database::Statement insert =
            db.prepare("INSERT INTO Interval_Data (SeqNo, RelNo, Datetimes, Gas1Value) VALUES (?, 1, ?, ?)");
        // Three rows more than a record can hold, numbered 1 to kSamples + 3, row i holding value
        // i in gas 1.
        for (int i = 1; i <= clsInterval::kSamples + 3; ++i)
            insert.exec({i, OleDateToIso(AddSeconds(DateSerial(2006, 4, 10), i)), i});
        transaction.commit();
    }
    warnings.clear();
    // The handler is swapped only around ReLoad, so only its warnings are counted.
    QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
    clsInterval log;
    log.setSeqNo(1);
    log.ReLoad();
    qInstallMessageHandler(previous);
    EXPECT_EQ(log.DataCount(), clsInterval::kSamples);
    // Rows load in SeqNo order and the excess is dropped: the last kept index, kSamples - 1, holds
    // row kSamples with value kSamples.
    EXPECT_FLOAT_EQ(log.GasValue(0, clsInterval::kSamples - 1).toFloat(), float(clsInterval::kSamples));
    ASSERT_EQ(warnings.size(), 1);
    // ReLoad warns once for all the excess, not per row, with a text containing 10003.
    EXPECT_TRUE(warnings.front().contains("10003")) << warnings.front().toStdString();
}

TEST(AlarmStore, OneRowPerSampleNumberAndReloadedEqual) {
    clsAlarms trends;
    trends.setInstruments(testInstrument(2, 77));
    const QStringList readings{"  1.0", "  2.0", "  3.0", "  4.0"};
    // The serial line ends in the count 0720, and only samples 1, 361 and 720 are given; gas 3 is
    // "***".
    ASSERT_TRUE(handBlock(trends, {"01BA" + pad("User 1", 10) + pad("Station", 10), pad("01BBSN-0042     0720", 21),
                                   gasTable("01", "BC", {"CH4  100  0.1", "H2S 30.0  0.1", "***", "CO   500    1"}),
                                   header("01", "BD", 6, 4, 13, 12, 30, 0, 10), sample("01", "B0", 1, readings),
                                   sample("01", "B0", 361, {" 55.5", "ALR  ", "  0.0", "  1.0"}),
                                   sample("01", "B0", 720, readings)}));
    clsAlarm *trend = trends.Item(1);
    trend->Update();
    // The second Update adds no row.
    trend->Update();
    trend->setInstrument(nullptr);
    EXPECT_NO_THROW(trend->Update()) << "a stored trend is skipped even without an instrument record";

    Database db = Database::open(LogDatabasePath());
    EXPECT_EQ(rowCount("Log_Head"), 1);
    const DatabaseRow head = db.query("SELECT * FROM Log_Head").front();
    EXPECT_EQ(head.value("Types").toInt(), 2);
    // Dcount is 720, not the three sample lines given.
    EXPECT_EQ(head.value("Dcount").toInt(), 720);
    EXPECT_EQ(head.value("Gas3Name").toString(), " ");
    // Unlike the interval store, which wrote -101 as a disabled gas's unit, the alarm store writes
    // a blank unit.
    EXPECT_EQ(head.value("Gas3Unit").toString(), " ");
    EXPECT_EQ(head.value("Gas1Max").toDouble(), -101);
    auto rows = db.query("SELECT * FROM Alarm_Data WHERE RelNo = 1 ORDER BY SeqNo");
    // One row per sample number 1 to 720, filled or not.
    ASSERT_EQ(rows.size(), 720u);
    EXPECT_EQ(rows[0].value("SeqNo").toInt(), 1);
    // Row 361 is the alarm point; a number no line filled is no data at its own time.
    EXPECT_EQ(rows[360].value("Datetimes").toString(), head.value("Dates").toString());
    EXPECT_EQ(rows[360].value("Gas1Value").toDouble(), 55.5);
    // Row 2 is 359 samples before the alarm point at 12:30:00; at 10 seconds each that is 3590
    // seconds earlier, 11:30:10.
    EXPECT_EQ(rows[1].value("Datetimes").toString(), "2006-04-13 11:30:10");
    // A row no line filled holds -101.
    EXPECT_EQ(rows[1].value("Gas2Value").toDouble(), -101);

    clsAlarm reloaded;
    reloaded.setSeqNo(1);
    ASSERT_TRUE(reloaded.ReLoad());
    clsAlarm missing;
    missing.setSeqNo(99);
    EXPECT_FALSE(missing.ReLoad());
    for (int32_t code = 0; code <= 6; ++code)
        EXPECT_EQ(reloaded.GasBaseInfo(code), trend->GasBaseInfo(code)) << code;
    // Gas index 2 is disabled and is checked apart below.
    for (int16_t g : {0, 1, 3})
        for (int32_t code : {0, 1, 2, 3, 4, 5, 13, 14})
            EXPECT_EQ(reloaded.GasListInfo(g, code), trend->GasListInfo(g, code)) << g << " " << code;
    EXPECT_EQ(reloaded.DataCount(), 720);
    for (int16_t i : {0, 360, 719}) {
        EXPECT_EQ(OleDateToIso(reloaded.DateTimes(i)), OleDateToIso(trend->DateTimes(i)));
        for (int16_t g : {0, 1, 3})
            EXPECT_EQ(reloaded.Value(g, i), trend->Value(g, i));
        EXPECT_FLOAT_EQ(reloaded.Value(2, i), -101);  // gas 3 not in use
    }
    // Row 2 was filled by no line, so it reloads as -101 too.
    EXPECT_FLOAT_EQ(reloaded.Value(0, 1), -101);

    // An interval trend with the same start and identity is another log.
    clsIntervals logs;
    logs.setInstruments(testInstrument(2, 77));
    ASSERT_TRUE(handBlock(logs, {"01AA" + pad("User 1", 10) + pad("Station", 10), pad("01AB SN-0042", 20),
                                 header("01", "AD", 6, 4, 13, 12, 30, 0, 10)}));
    logs.Item(1)->Update();
    // Same start and identity but an interval trend: a second head row, so the trend type is part
    // of what makes a log the same.
    EXPECT_EQ(rowCount("Log_Head"), 2);
}

TEST(AlarmStore, EmptyTrendAndExcessRowsOnReload) {
    clsAlarms trends;
    trends.setInstruments(testInstrument(2, 1));
    // A header alone stores a head row and no data rows.
    ASSERT_TRUE(handBlock(trends, {header("01", "BD", 6, 4, 13, 12, 30, 0, 10)}));
    trends.Item(1)->Update();
    EXPECT_EQ(rowCount("Log_Head"), 1);
    EXPECT_EQ(rowCount("Alarm_Data"), 0);
    {
        Database db = Database::open(LogDatabasePath());
        Database::Transaction transaction(db);
        for (int i = 1; i <= clsAlarm::kSamples + 4; ++i)
            db.exec("INSERT INTO Alarm_Data (SeqNo, RelNo, Datetimes, Gas1Value) VALUES (?, 1, NULL, ?)", {i, i});
        transaction.commit();
    }
    warnings.clear();
    QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
    clsAlarm trend;
    trend.setSeqNo(1);
    trend.ReLoad();
    qInstallMessageHandler(previous);
    EXPECT_EQ(trend.DataCount(), clsAlarm::kSamples);
    // The excess again gives a single warning.
    EXPECT_EQ(warnings.size(), 1);
    EXPECT_GT(trend.DateTimes(0), DateSerial(2020, 1, 1));  // a Null time reads as now
}
