/*
 * Tests for calibration histories: clsHistorys parses each history line twice, a test pass (flag
 * true) and a store pass (flag false), into records keyed by record number; clsHistory merges
 * readings by date, raises VB subscript errors outside its ranges, stores into the Log_Head and
 * cHistory tables and reloads from them. The fixture creates the log database at LogDatabasePath
 * and a seven-channel instrument whose channel 6 is off and unnamed. Stored results are checked by
 * querying the tables directly with rows(). Gas columns in the tables count from 1, so channel 0
 * is Gas1.
 */
#include "core/FakeGasTable.h"
#include "core/LogDatabase.h"
#include "core/Readings.h"
#include "core/OleDate.h"
#include "core/VbError.h"
#include "instrument/clsInstrument.h"
#include "logs/clsHistorys.h"

#include <QFile>
#include <QFileInfo>
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// "01", YYMMDDhhnnss, before and after in five characters each.
QString historyLine(const QString &when, const QString &before, const QString &after) {
    // rightJustified does not truncate, so longer fields push the layout right; ("060412123456",
    // "1.5", "2.5") gives "01060412123456  1.5  2.5", 24 characters.
    return QStringLiteral("01") + when + before.rightJustified(5, u' ') + after.rightJustified(5, u' ');
}

using testsupport::at;

class History : public testing::Test {
protected:
    void SetUp() override {
        CreateLogDatabase(LogDatabasePath());
        instrument = std::make_shared<clsInstrument>();
        // The apostrophe must survive storing: it is read back from Log_Head and from
        // GasBaseInfo(2).
        instrument->setUserID("O'Hara");
        instrument->setStationID("S1");
        instrument->setSerialNo("SN1");
        instrument->setRomNumber(12);
        instrument->setIntervals(60);
        // Full scale 100 + c makes channel 1 read 101, as in "G1(101ppm)"; auto-calibration 50 + c
        // makes channel 1 store 51 as Gas2AutoCal.
        for (int16_t c = 0; c < 7; ++c) {
            instrument->setGasName(c, c == 6 ? QString() : QStringLiteral("G%1").arg(c));
            instrument->setGasUnit(c, QStringLiteral("ppm"));
            instrument->setGasFullScale(c, 100 + c);
            instrument->setGasDesit(c, 0.5f);
            instrument->setGasPoint(c, 1);
            instrument->setGasEnabled(c, c != 6);
            instrument->setAutoCalib(c, 50 + c);
            instrument->setWarning(c, 10);
            instrument->setAlarm(c, 20);
        }
    }

    // A downloaded history of the given dates, gas 0 only, readings 1.5 and 2.5.
    std::unique_ptr<clsHistory> downloaded(std::initializer_list<OleDate> dates) {
        // Only gas 0 is filled, so every other gas of each date stays at the -101 the tests expect
        // for no reading.
        auto record = std::make_unique<clsHistory>();
        record->setInstrument(instrument);
        for (OleDate date : dates)
            record->AddHistory(0, date, 1.5f, 2.5f);
        return record;
    }

    static std::vector<DatabaseRow> rows(const QString &sql) { return OpenLogDatabase(false).query(sql); }

    std::shared_ptr<clsInstrument> instrument;
};

}  // namespace

// Each line goes through the test pass, which must make the record but add no date, then through
// the store pass on channel 2.
TEST_F(History, HistoryLines) {
    struct Case {
        QString line;
        bool result;
        const char *iso;  // what the store pass keeps
        float before, after;
    } cases[] = {
        {historyLine("060412123456", "1.5", "2.5"), true, "2006-04-12 12:34:56", 1.5f, 2.5f},
        {historyLine("061332250000", "OVER", ""), true, "2007-02-02 01:00:00", -107, -101},
        {QStringLiteral("01060412123456  1.512"), true, "2006-04-12 12:34:56", 1.5f, 12},
        {historyLine("06AB12123456", "", "FAIL"), false, "1899-12-30 00:00:00", -101, -110},
        {historyLine("06041212345x", " 3", "\x01" "4"), false, "2006-04-12 00:00:00", 3, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        clsHistorys histories;
        // Case 2 shows out-of-range fields rolling over: month 13 of 2006 is January 2007, day 32
        // is 1 February, hour 25 is 2 February 01:00. Case 3 splits "  1.512" after five
        // characters into 1.5 and 12.
        EXPECT_EQ(histories.SetDatas(2, c.line, true), c.result);
        ASSERT_EQ(histories.Count(), 1) << "the test pass makes the record too";
        EXPECT_EQ(histories.Item(1)->DCount(), 0);
        EXPECT_EQ(histories.SetDatas(2, c.line, false), c.result);
        // Case 4 still stores the zero date with the readings, and case 5 keeps the date to the
        // day and ignores the control character before "4", though both return false.
        const clsHistory &record = *histories.Item("01 L");
        ASSERT_EQ(record.DCount(), 1);
        EXPECT_EQ(OleDateToIso(record.Dates(0)), c.iso);
        EXPECT_EQ(record.Before(2, 0), c.before);
        EXPECT_EQ(record.After(2, 0), c.after);
        // Channels not named in the line keep -101.
        EXPECT_EQ(record.Before(0, 0), -101);
        EXPECT_EQ(histories.FailLine(), "");
        EXPECT_EQ(histories.MessageString(), "");
    }

    clsHistorys histories;
    // Twenty characters end inside the before field; such a line fails both passes and makes no
    // record.
    const QString twenty = historyLine("060412123456", "1.5", "2.5").left(20);
    EXPECT_FALSE(histories.SetDatas(0, twenty, true));
    EXPECT_FALSE(histories.SetDatas(0, twenty, false));
    EXPECT_EQ(histories.Count(), 0);
    // The same line on all seven channels merges into one record with one date.
    for (int16_t channel = 0; channel < 7; ++channel)
        histories.SetDatas(channel, historyLine("060412123456", "1", "2"), false);
    EXPECT_EQ(histories.Count(), 1);
    EXPECT_EQ(histories.Item(1)->DCount(), 1);
}

// AddHistory merges by date: the third call overwrites gas 0's 1 and 2 with 5 and 6, and gas 1,
// never given, reads -101.
TEST_F(History, MergingByDateWithoutALimit) {
    clsHistory record;
    record.AddHistory(0, at(2006, 4, 12), 1, 2);
    record.AddHistory(3, at(2006, 4, 12), 3, 4);
    record.AddHistory(0, at(2006, 4, 12), 5, 6);
    EXPECT_EQ(record.DCount(), 1);
    EXPECT_EQ(record.Before(0, 0), 5);
    EXPECT_EQ(record.After(3, 0), 4);
    EXPECT_EQ(record.After(1, 0), -101);

    for (int i = 1; i < 400; ++i)
        record.AddHistory(1, at(2006, 4, 12) + i, float(i), 0);
    // Growth has no cap; 400 distinct dates are all kept, and index 400 then raises.
    EXPECT_EQ(record.DCount(), 400) << "no date is dropped";
    EXPECT_EQ(record.Dates(399), at(2006, 4, 12) + 399);
    EXPECT_EQ(record.Before(1, 399), 399);
    EXPECT_EQ(testsupport::VbErrorNumber([&] { record.Dates(400); }), VbError::SubscriptOutOfRange);
    // A gas index of 8 raises before anything is added, so DCount stays 400.
    EXPECT_EQ(testsupport::VbErrorNumber([&] { record.AddHistory(8, 1, 0, 0); }), VbError::SubscriptOutOfRange);
    EXPECT_EQ(record.DCount(), 400);
}

// On an empty record, gas 7 with code 0 gives an empty text, gas 8 raises, yet gas 8 with code 4
// gives a Null variant, so the code is checked before the gas there.
TEST_F(History, AccessorsByCodeAndIndex) {
    clsHistory record;
    record.setKey("01 L");
    record.setSeqNo(9);
    EXPECT_EQ(record.GasListInfo(7, 0).toString(), "");
    EXPECT_EQ(testsupport::VbErrorNumber([&] { record.GasListInfo(8, 0); }), VbError::SubscriptOutOfRange);
    EXPECT_TRUE(record.GasListInfo(8, 4).isValid() && record.GasListInfo(8, 4).isNull());
    EXPECT_FALSE(record.GasBaseInfo(0).isValid());
    EXPECT_FALSE(record.GasBaseInfo(6).isValid());
    EXPECT_EQ(record.GasBaseInfo(2).toString(), "*");
    // An empty record answers dates up to index 300 with kZeroDate; 301 raises.
    EXPECT_EQ(record.Dates(300), kZeroDate);
    EXPECT_EQ(testsupport::VbErrorNumber([&] { record.Dates(301); }), VbError::SubscriptOutOfRange);
    EXPECT_EQ(testsupport::VbErrorNumber([&] { record.Before(0, -1); }), VbError::SubscriptOutOfRange);
    EXPECT_EQ(testsupport::VbErrorNumber([&] { record.After(8, 0); }), VbError::SubscriptOutOfRange);

    // setInstrument(nullptr) keeps the earlier instrument; only ClearDatas drops it, while Key and
    // SeqNo survive.
    record.setInstrument(instrument);
    record.setInstrument(nullptr);
    EXPECT_EQ(record.Instrument(), instrument);
    record.ClearDatas();
    EXPECT_EQ(record.Instrument(), nullptr);
    EXPECT_EQ(record.Key(), "01 L");
    EXPECT_EQ(record.SeqNo(), 9);
}

// First store: one head, SeqNo 1, Types 3, FolderID "-----", and the off channel's name as a
// single space; three cHistory rows numbered 1 to 3 point to it through RelNo 1.
TEST_F(History, StoreAddsOnlyNewDatesUnderOneHead) {
    auto first = downloaded({at(2006, 4, 12, 10), at(2006, 5, 1), at(2006, 6, 1)});
    // An explicit -101 is stored as -101 in Gas3Before.
    first->AddHistory(2, at(2006, 5, 1), -101, -101);
    first->HistoryUpdate();
    auto heads = rows("SELECT * FROM Log_Head");
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0].value("SeqNo").toInt(), 1);
    EXPECT_EQ(heads[0].value("Names").toString(), "Calibration Histories");
    EXPECT_EQ(heads[0].value("Types").toInt(), 3);
    EXPECT_EQ(heads[0].value("UserID").toString(), "O'Hara");
    EXPECT_EQ(heads[0].value("Dcount").toInt(), 0);
    EXPECT_EQ(heads[0].value("FolderID").toString(), "-----");
    EXPECT_EQ(heads[0].value("Gas7Name").toString(), " ");
    EXPECT_EQ(heads[0].value("Gas1Warn").toDouble(), 10);
    EXPECT_DOUBLE_EQ(heads[0].value("Gas2Desit").toDouble(), 0.5);
    EXPECT_TRUE(heads[0].isNull("Gas1Avr"));
    auto stored = rows("SELECT * FROM cHistory ORDER BY SeqNo");
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[2].value("SeqNo").toInt(), 3);
    EXPECT_EQ(stored[0].value("RelNo").toInt(), 1);
    EXPECT_EQ(stored[0].value("Dates").toString(), "2006-04-12 10:00:00");
    EXPECT_EQ(stored[0].value("Gas7Name").toString(), "");
    EXPECT_EQ(stored[0].value("Gas2AutoCal").toInt(), 51);
    EXPECT_EQ(stored[1].value("Gas3Before").toDouble(), -101);
    EXPECT_EQ(stored[1].value("Gas1After").toDouble(), 2.5);

    // Again with one more date each side, changed levels and span values.
    instrument->setWarning(0, 11);
    // The second store finds the same identity: the head keeps Gas1Warn 10, only 2006-03-01 and
    // 2006-07-01 are new, they take SeqNo 4 and 5 and carry the new auto-calibration 60.
    instrument->setAutoCalib(0, 60);
    downloaded({at(2006, 3, 1), at(2006, 5, 1), at(2006, 7, 1)})->HistoryUpdate();
    EXPECT_EQ(rows("SELECT Gas1Warn FROM Log_Head")[0].value("Gas1Warn").toDouble(), 10);
    stored = rows("SELECT * FROM cHistory ORDER BY SeqNo");
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_EQ(stored[3].value("Dates").toString(), "2006-03-01 00:00:00");
    EXPECT_EQ(stored[4].value("SeqNo").toInt(), 5);
    EXPECT_EQ(stored[4].value("Gas1AutoCal").toInt(), 60);

    // An empty history makes only the head of a new identity; a new station stores all again.
    instrument->setStationID("S2");
    // A new station makes head 2 even with no dates; 2006-03-01 is stored again under it, and a
    // repeated store of it adds nothing.
    downloaded({})->HistoryUpdate();
    EXPECT_EQ(rows("SELECT * FROM Log_Head").size(), 2u);
    EXPECT_EQ(rows("SELECT * FROM cHistory").size(), 5u);
    downloaded({at(2006, 3, 1)})->HistoryUpdate();
    downloaded({at(2006, 3, 1)})->HistoryUpdate();
    EXPECT_EQ(rows("SELECT * FROM cHistory WHERE RelNo = 2").size(), 1u);
}

// Channel 6 is off, without name or unit: its texts are stored as empty texts, never as NULL.
TEST_F(History, AnOffChannelIsStoredWithEmptyTexts) {
    // instrument->HistoryUpdate fills cLatestHist, the third table checked below.
    instrument->setGasUnit(6, QString());
    downloaded({at(2006, 3, 1)})->HistoryUpdate();
    instrument->HistoryUpdate();
    const std::pair<const char *, const char *> stored[] = {
        {"SELECT Gas7Name AS Name, Gas7Unit AS Unit FROM cHistory", ""},
        {"SELECT Gas7Name AS Name, Gas7Unit AS Unit FROM cLatestHist", ""},
        {"SELECT Gas7Name AS Name, Gas7Unit AS Unit FROM Log_Head WHERE Types = 3", " "},
    };
    for (auto [sql, name] : stored) {
        SCOPED_TRACE(sql);
        auto found = rows(sql);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_FALSE(found[0].isNull("Name") || found[0].isNull("Unit"));
        EXPECT_EQ(found[0].value("Name").toString(), name);
        EXPECT_EQ(found[0].value("Unit").toString(), "");
    }
}

TEST_F(History, FailedStoreLeavesNothingAndNeedsAnInstrument) {
    // With cHistory gone the store throws DatabaseError and leaves no head, so the head insert
    // does not outlive a failed row insert.
    OpenLogDatabase(false).exec("DROP TABLE cHistory");
    EXPECT_THROW(downloaded({at(2006, 4, 12)})->HistoryUpdate(), DatabaseError);
    EXPECT_TRUE(rows("SELECT * FROM Log_Head").empty());
    clsHistory record;
    // A record without an instrument refuses to store with InvalidCall.
    EXPECT_EQ(testsupport::VbErrorNumber([&] { record.HistoryUpdate(); }), VbError::InvalidCall);
}

// Dates are stored as 2005, 2006, 2004 and must come back newest first; gas 2 has a reading only
// in 2006.
TEST_F(History, ReloadNewestFirst) {
    auto record = downloaded({at(2005, 3, 1), at(2006, 3, 1), at(2004, 3, 1)});
    record->AddHistory(2, at(2006, 3, 1), 7, 8);
    record->HistoryUpdate();
    // A NULL reading in the table must reload as -101.
    OpenLogDatabase(false).exec("UPDATE cHistory SET Gas1Before = NULL WHERE Dates LIKE '2005%'");

    clsHistory view;
    view.setSeqNo(1);
    ASSERT_TRUE(view.ReLoad());
    ASSERT_EQ(view.DataCount(), 3);
    EXPECT_EQ(view.Dates(0), at(2006, 3, 1));
    EXPECT_EQ(view.Dates(1), at(2005, 3, 1));
    EXPECT_EQ(view.Dates(2), at(2004, 3, 1));
    EXPECT_EQ(view.Before(2, 0), 7);
    EXPECT_EQ(view.After(2, 0), 8);
    EXPECT_EQ(view.Before(2, 1), -101);
    EXPECT_EQ(view.Before(0, 0), 1.5f);
    EXPECT_EQ(view.Before(0, 1), -101) << "a Null reading";
    EXPECT_EQ(view.Before(0, 2), 1.5f);
    for (int16_t i = 0; i < 3; ++i)
        EXPECT_EQ(view.After(0, i), 2.5f);
    // GasBaseInfo 2, 4 and 5 give user, serial and folder; GasListInfo codes 0 to 3, 13 and 14
    // give name, full scale, desit, point, enabled flag and unit.
    EXPECT_EQ(view.GasBaseInfo(2).toString(), "O'Hara");
    EXPECT_EQ(view.GasBaseInfo(4).toString(), "SN1");
    EXPECT_EQ(view.GasBaseInfo(5).toString(), "-----");
    EXPECT_EQ(view.GasListInfo(0, 0).toString(), "G0");
    EXPECT_EQ(view.GasListInfo(0, 1).toFloat(), 100);
    EXPECT_EQ(view.GasListInfo(0, 2).toFloat(), 0.5f);
    EXPECT_EQ(view.GasListInfo(0, 3).toInt(), 1);
    EXPECT_EQ(view.GasListInfo(0, 14).toString(), "ppm");
    EXPECT_EQ(view.GasListInfo(6, 0).toString(), " ");
    FreshSettings settings;
    EXPECT_EQ(GasColumnTitle(&view, 1, true), "G1(101ppm)");
    // Channel 6's stored name " " turns its column title into dashes.
    EXPECT_EQ(GasColumnTitle(&view, 6, true), "----(---)");
    EXPECT_FALSE(view.GasListInfo(6, 13).toBool());

    // A head without rows, in a record that showed a longer history.
    instrument->setSerialNo("SN2");
    downloaded({})->HistoryUpdate();
    // ClearDatas before reloading head 2 leaves no rows of the longer history behind.
    view.ClearDatas();
    view.setSeqNo(2);
    ASSERT_TRUE(view.ReLoad());
    EXPECT_EQ(view.DataCount(), 0);
    EXPECT_EQ(view.GasBaseInfo(4).toString(), "SN2");

    // A number without a head: the header stays, the rows pointing to it are read.
    OpenLogDatabase(false).exec("UPDATE cHistory SET RelNo = 5 WHERE Dates LIKE '2004%'");
    view.setSeqNo(5);
    EXPECT_FALSE(view.ReLoad());
    EXPECT_EQ(view.GasBaseInfo(4).toString(), "SN2");
    EXPECT_EQ(view.DataCount(), 1);
}

// Two calibrations of one second (a file written elsewhere, without the date index): the later
// stored comes first, as the Log Browse summary shows it as the newest.
TEST_F(History, ReloadListsRowsOfOneSecondTheLaterStoredFirst) {
    downloaded({at(2006, 3, 1)})->HistoryUpdate();
    Database db = OpenLogDatabase(false);
    // Without the index a second row of the same second can be inserted with a higher SeqNo;
    // reload must list it first.
    db.exec("DROP INDEX cHistory_RelNo_Dates");
    db.exec("INSERT INTO cHistory (SeqNo, RelNo, Dates, Gas1Before) SELECT MAX(SeqNo) + 1, RelNo, Dates, 9 FROM cHistory");

    clsHistory view;
    view.setSeqNo(1);
    ASSERT_TRUE(view.ReLoad());
    ASSERT_EQ(view.DataCount(), 2);
    EXPECT_EQ(view.Before(0, 0), 9);
    EXPECT_EQ(view.Before(0, 1), 1.5f);
}

// 350 dates spread over all seven gases must all reload, in reverse order.
TEST_F(History, ReloadKeepsEveryRow) {
    auto record = std::make_unique<clsHistory>();
    record->setInstrument(instrument);
    for (int i = 0; i < 350; ++i)
        record->AddHistory(int16_t(i % 7), at(2000, 1, 1) + i, float(i), float(-i));
    record->HistoryUpdate();

    clsHistory view;
    view.setSeqNo(1);
    ASSERT_TRUE(view.ReLoad());
    ASSERT_EQ(view.DataCount(), 350);
    for (int i = 0; i < 350; ++i) {
        // Date i reloads at column 349 - i; date 0 lands last at 349.
        int column = 349 - i;  // newest first
        ASSERT_EQ(view.Dates(int16_t(column)), at(2000, 1, 1) + i);
        ASSERT_EQ(view.Before(int16_t(i % 7), int16_t(column)), float(i));
        ASSERT_EQ(view.After(int16_t(i % 7), int16_t(column)), float(-i));
    }
}

TEST_F(History, NoDatabaseNothingRead) {
    // With the file removed, ReLoad reads nothing, leaves the "*" default, and must not create the
    // database.
    QFile::remove(LogDatabasePath());
    clsHistory view;
    view.setSeqNo(1);
    EXPECT_FALSE(view.ReLoad());
    EXPECT_EQ(view.DataCount(), 0);
    EXPECT_EQ(view.GasBaseInfo(2).toString(), "*");
    EXPECT_FALSE(QFileInfo::exists(LogDatabasePath()));
}
