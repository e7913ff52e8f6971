/*
 * Checks how downloaded event logs are written to the log database and read back. The fixture
 * makes fresh tables and one instrument with a fixed identity, ROM number, interval, measurement
 * type and clock. download clears a collection, hands it the lines through handBlock, then gives
 * every record the instrument and has it store itself with Update. rows reads the tables back with
 * plain queries, and ReLoad fills a record from a stored head by its SeqNo.
 */
#include "core/FakeGasTable.h"
#include "core/LogDatabase.h"
#include "core/OleDate.h"
#include "instrument/clsInstrument.h"
#include "logs/LogLines.h"
#include "logs/clsAlarmEvents.h"
#include "logs/clsPowerEvents.h"
#include "logs/clsTroubleEvents.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace loglines;

namespace {

class EventStore : public testing::Test {
protected:
    // Channel 0 gets %LEL and channel 2 gets ppm, the units carried by the stored gas names
    // CH4(100%LEL) and AB (25ppm).
    void SetUp() override {
        settings.table.channels[0].unit = "%LEL";
        settings.table.channels[2].unit = "ppm";
        CreateLogDatabase(LogDatabasePath());
        instrument = std::make_shared<clsInstrument>();
        instrument->setUserID("U1");
        instrument->setStationID("S1");
        instrument->setSerialNo("SN1");
        instrument->setRomNumber(4711);
        instrument->setIntervals(60);
        instrument->setMeasType(1);
        instrument->setSysDate(DateSerial(2007, 3, 2) + TimeSerial(14, 5, 9));
    }

    // One event of the given identity as the instrument sends it.
    static QStringList eventLines(const QString &record, const QString &prefix, const QString &user,
                                  const QString &serialNo, const QString &when, const QString &gasDigit,
                                  const QString &status = "02") {
        // One record as five lines: identity, serial number with count 1, gas table with the third
        // column off and a step of " 0.05", event time, and an event block whose code is prefix
        // plus gasDigit; prefix C gives alarm lines and D gives trouble lines.
        return {identity(record, prefix + "A", user, "S1"), serial(record, prefix + "B", serialNo, "0001"),
                gasTable(record, prefix + "C",
                         {{"CH4", "100", " 0.05"}, {"AB ", "25", "0.1"}, {"***", "", ""}, {"H2S", "30", "1"}}),
                eventTime(record, prefix + "D", when), event(record, prefix + gasDigit, status, "10")};
    }

    // The download sequence: every record gets the instrument and stores itself.
    template <typename Collection>
    void download(Collection &collection, const QStringList &lines) {
        // Starts from no records, since several tests download into one collection more than once.
        collection.Clear();
        collection.setInstruments(instrument);
        ASSERT_TRUE(handBlock(collection, lines));
        // Each record is given the instrument before Update, because the head row takes its clock,
        // ROM number, interval and identity from it.
        for (auto &record : collection.NewEnum()) {
            record.setInstrument(instrument);
            record.Update();
        }
    }

    static std::vector<DatabaseRow> rows(const QString &sql, const QVariantList &values = {}) {
        Database db = OpenLogDatabase(false);
        return db.query(sql, values);
    }

    FreshSettings settings;
    std::shared_ptr<clsInstrument> instrument;
};

}  // namespace

// The first event of an identity and kind makes the head: SeqNo 1, the kind's name and type 5,
// folder -----, the instrument's clock and ROM number, the serial block's count of 1, and the gas
// table. Record 02, with the same identity, adds only its event row.
TEST_F(EventStore, FirstEventMakesTheHeadLaterOnesOnlyAddRows) {
    clsAlarmEvents events;
    download(events, eventLines("01", "C", "U1", "SN1", "061231235959", "1") +
                         eventLines("02", "C", "U1", "SN1", "070101000000", "2", "05"));
    auto heads = rows("SELECT * FROM Log_Head");
    ASSERT_EQ(heads.size(), 1u);
    const DatabaseRow &head = heads[0];
    EXPECT_EQ(head.value("SeqNo").toInt(), 1);
    EXPECT_EQ(head.value("Names").toString(), "Alarm Events");
    EXPECT_EQ(head.value("Types").toInt(), 5);
    EXPECT_EQ(head.value("FolderID").toString(), "-----");
    EXPECT_EQ(head.value("Dates").toString(), "2007-03-02 14:05:09") << "the instrument clock, not the event time";
    EXPECT_EQ(head.value("RomNum").toInt(), 4711);
    EXPECT_EQ(head.value("Dcount").toInt(), 1);
    EXPECT_EQ(head.value("Gas1Name").toString(), "CH4");
    EXPECT_DOUBLE_EQ(head.value("Gas1Desit").toDouble(), 0.05) << "the step keeps its decimals";
    EXPECT_EQ(head.value("Gas2Name").toString(), "AB ");
    EXPECT_EQ(head.value("Gas3Name").toString(), " ") << "a column that is off";
    EXPECT_EQ(head.value("Gas3Enable").toInt(), 0);
    for (int gas = 1; gas <= 4; ++gas)
        EXPECT_FALSE(head.isNull(QStringLiteral("Gas%1Unit").arg(gas))) << "an empty unit is an empty text";
    // Only four gas columns are filled, so Gas5Name stays Null.
    EXPECT_TRUE(head.isNull("Gas5Name"));

    // Event rows come back in SeqNo order; RelNo ties each one to head 1, GasNo is the code's
    // digit less one, and the gas name joins the name, full scale and unit. Status 02 stores -104
    // and status 05 stores -107.
    auto stored = rows("SELECT * FROM Alarm_Event ORDER BY SeqNo");
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].value("RelNo").toInt(), 1);
    EXPECT_EQ(stored[0].value("GasNo").toInt(), 0);
    EXPECT_EQ(stored[0].value("GasName").toString(), "CH4(100%LEL)");
    EXPECT_EQ(stored[0].value("Alarm_Type").toInt(), -104);
    EXPECT_EQ(stored[0].value("Dates").toString(), "2006-12-31 23:59:59");
    EXPECT_EQ(stored[0].value("NowEv").toInt(), 1);
    EXPECT_EQ(stored[0].value("NowCl").toInt(), 0);
    EXPECT_EQ(stored[1].value("SeqNo").toInt(), 2);
    EXPECT_EQ(stored[1].value("GasName").toString(), "AB (25ppm)");
    EXPECT_EQ(stored[1].value("Alarm_Type").toInt(), -107);

    // The same download again, and one more event of the same gas and time with another code.
    download(events, eventLines("01", "C", "U1", "SN1", "061231235959", "1") +
                         eventLines("02", "C", "U1", "SN1", "070101000000", "2", "05") +
                         eventLines("03", "C", "U1", "SN1", "061231235959", "1", "03"));
    // Repeating the download writes nothing new, and the third event, which differs from the first
    // only in its status, adds no row either.
    EXPECT_EQ(rows("SELECT * FROM Log_Head").size(), 1u);
    EXPECT_EQ(rows("SELECT * FROM Alarm_Event").size(), 2u);
}

// A head is kept per identity and kind: serial SN2 makes a second alarm head, and the trouble
// events get their own head with type 6. The later o'hara download finds the first head regardless
// of case and with its apostrophe, so RelNo 1 ends up with two events.
TEST_F(EventStore, OneHeadPerIdentityAndKind) {
    clsAlarmEvents alarms;
    clsTroubleEvents troubles;
    download(alarms, eventLines("01", "C", "O'Hara", "SN1", "061231235959", "1") +
                         eventLines("02", "C", "O'Hara", "SN2", "061231235959", "1"));
    download(troubles, eventLines("01", "D", "O'Hara", "SN1", "061231235959", "5") +
                           eventLines("02", "D", "O'Hara", "SN1", "061231235959", "3"));
    download(alarms, eventLines("01", "C", "o'hara", "SN1", "070101000000", "1"));

    auto heads = rows("SELECT SeqNo, Types, UserID, SerialNo FROM Log_Head ORDER BY SeqNo");
    ASSERT_EQ(heads.size(), 3u);
    EXPECT_EQ(heads[0].value("UserID").toString(), "O'Hara");
    EXPECT_EQ(heads[1].value("SerialNo").toString(), "SN2");
    EXPECT_EQ(heads[2].value("Types").toInt(), 6);
    EXPECT_EQ(rows("SELECT * FROM Alarm_Event WHERE RelNo = 1").size(), 2u) << "the identity with an apostrophe found";

    auto trouble = rows("SELECT * FROM Trouble_Event ORDER BY SeqNo");
    ASSERT_EQ(trouble.size(), 2u);
    // D5 gives GasNo 4, stored under the name Body, and D3 points at the column that is off.
    EXPECT_EQ(trouble[0].value("GasNo").toInt(), 4);
    EXPECT_EQ(trouble[0].value("GasName").toString(), "Body");
    EXPECT_EQ(trouble[1].value("GasName").toString(), "----(---)") << "a column that is off";
}

// Without an event block the record still takes the serial block's count of 1, but no head row is
// written.
TEST_F(EventStore, NothingWithoutAnEventBlock) {
    clsAlarmEvents events;
    QStringList lines = eventLines("01", "C", "U1", "SN1", "061231235959", "1");
    lines.removeLast();
    download(events, lines);
    EXPECT_EQ(events.Item(1)->DataCount(), 1) << "the serial-number block's count";
    EXPECT_TRUE(rows("SELECT * FROM Log_Head").empty());

    // An event followed by a count of 0 is an event all the same.
    download(events, eventLines("01", "C", "U1", "SN1", "061231235959", "1") << serial("01", "CB", "SN1", "0000"));
    EXPECT_EQ(rows("SELECT * FROM Alarm_Event").size(), 1u);
    // The head's Dcount is the later count, 0, even though one event row was written.
    EXPECT_EQ(rows("SELECT Dcount FROM Log_Head")[0].value("Dcount").toInt(), 0);
}

// A zero clock reaches the head as 1899-12-30 00:00:00. With Trouble_Event dropped, the event
// insert throws DatabaseError out of download, and the head row written for that record does not
// stay.
TEST_F(EventStore, AZeroClockAndAFailedStoreLeaveNothingHalfWritten) {
    instrument->setSysDate(kZeroDate);
    {
        Database db = OpenLogDatabase(false);
        db.exec("DROP TABLE Trouble_Event");
    }
    clsTroubleEvents events;
    EXPECT_THROW(download(events, eventLines("01", "D", "U1", "SN1", "061231235959", "1")), DatabaseError);
    EXPECT_TRUE(rows("SELECT * FROM Log_Head").empty()) << "the head row went back with the failed event row";

    // Recreating the tables brings Trouble_Event back for the second download.
    CreateLogDatabase(LogDatabasePath());
    download(events, eventLines("01", "D", "U1", "SN1", "061231235959", "1"));
    EXPECT_EQ(rows("SELECT Dates FROM Log_Head")[0].value("Dates").toString(), "1899-12-30 00:00:00");
}

// A power line passes both passes only when its yyMMddHHmmss time parses. The time rolls over like
// the event times, so day 00 of May is 2006-04-30 and hour 24 is the next day. The flag is on for
// 1111, and off for 0000 and for 111 with a trailing blank.
TEST_F(EventStore, PowerEventLines) {
    struct Case {
        QString line;
        bool result;
        const char *iso;
        bool on;
    } cases[] = {
        {power("01", "060410123456", "1111"), true, "2006-04-10 12:34:56", true},
        {power("01", "060410123456", "0000"), true, "2006-04-10 12:34:56", false},
        {power("01", "060410123456", "111 "), true, "2006-04-10 12:34:56", false},
        {power("01", "061301000000", "1111"), true, "2007-01-01 00:00:00", true},
        {power("01", "060500000000", "1111"), true, "2006-04-30 00:00:00", true},
        {power("01", "060410240000", "1111"), true, "2006-04-11 00:00:00", true},
        {power("01", "06AB10123456", "1111"), false, "", false},
        {power("01", "0604101234x6", "1111"), false, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        clsPowerEvents events;
        EXPECT_EQ(events.SetDatas(c.line, true), c.result) << "the test pass checks the date and time";
        EXPECT_EQ(events.SetDatas(c.line, false), c.result);
        // Even a refused line leaves its record, holding no entries.
        clsPowerEvent *record = events.Item("01 L");
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->DataCount(), c.result ? 1 : 0) << "a refused line is never kept";
        if (c.result) {
            EXPECT_EQ(OleDateToIso(record->Dates(0)), c.iso);
            EXPECT_EQ(record->Flags(0), c.on);
        }
    }
}

// 150 lines an hour apart from 2006-01-01, the first 100 for record 01 and the rest for record 02,
// alternately on and off, then one more line for record 01 at the first line's time.
TEST_F(EventStore, PowerEventsOfAFullLogAllStoredOnce) {
    QStringList lines;
    for (int i = 0; i < 150; ++i)
        lines << power(i < 100 ? "01" : "02", OleDateToDateTime(DateSerial(2006, 1, 1) + i / 24.0).toString("yyMMddHHmmss"),
                       i % 2 ? "0000" : "1111");
    lines << power("01", "060101000000", "0000");  // the time of the first line again
    instrument->setUserID("");
    clsPowerEvents events;
    download(events, lines);
    // Record 01 keeps all 101 entries, the repeated time included.
    EXPECT_EQ(events.Item(1)->DataCount(), 101);

    auto heads = rows("SELECT * FROM Log_Head");
    ASSERT_EQ(heads.size(), 1u) << "the records of one download share the instrument's head";
    EXPECT_EQ(heads[0].value("Names").toString(), "Power Events");
    EXPECT_EQ(heads[0].value("Types").toInt(), 7);
    // The empty user ID is stored as *.
    EXPECT_EQ(heads[0].value("UserID").toString(), "*");
    EXPECT_EQ(heads[0].value("Interval").toInt(), 60);
    EXPECT_EQ(heads[0].value("FolderID").toString(), "-----");
    // Dcount matches record 01's 101 entries.
    EXPECT_EQ(heads[0].value("Dcount").toInt(), 101);
    EXPECT_TRUE(heads[0].isNull("Gas1Name"));
    // There are 150 rows, not 151: of the two entries at one time, only the first, which is on, is
    // stored.
    auto stored = rows("SELECT * FROM Power_Event ORDER BY SeqNo");
    ASSERT_EQ(stored.size(), 150u);
    EXPECT_EQ(stored[0].value("Power_Type").toInt(), 1) << "the first of two entries of one time";
    EXPECT_EQ(stored[149].value("SeqNo").toInt(), 150);

    // A repeat download with another interval writes no rows and leaves the head as it was.
    instrument->setIntervals(10);
    download(events, lines);
    EXPECT_EQ(rows("SELECT * FROM Power_Event").size(), 150u);
    EXPECT_EQ(rows("SELECT Interval FROM Log_Head")[0].value("Interval").toInt(), 60) << "the head is never changed";
}

// The count can shrink as well as grow; an entry of a fresh count is off, and index 5 past a count
// of 5 reads the zero date.
TEST_F(EventStore, PowerEventCountAndEntries) {
    clsPowerEvent record;
    record.setDataCount(5);
    EXPECT_EQ(record.DataCount(), 5);
    EXPECT_FALSE(record.Flags(4));
    EXPECT_EQ(record.Dates(5), kZeroDate);
    record.setFlags(4, true);
    EXPECT_TRUE(record.Flags(4));
    record.setDataCount(2);
    EXPECT_EQ(record.DataCount(), 2);
    EXPECT_FALSE(record.Error());
}

// ReLoad on a missing database fails without creating the file; a download does create it, after
// which the same reader finds head 1.
TEST_F(EventStore, WritersMakeAMissingDatabaseReadersReadNothing) {
    QFile::remove(LogDatabasePath());
    clsTroubleEvent reader;
    reader.setSeqNo(1);
    EXPECT_FALSE(reader.ReLoad());
    EXPECT_FALSE(QFileInfo::exists(LogDatabasePath()));

    clsTroubleEvents events;
    download(events, eventLines("01", "D", "U1", "SN1", "061231235959", "1"));
    EXPECT_EQ(rows("SELECT * FROM Trouble_Event").size(), 1u);
    EXPECT_TRUE(reader.ReLoad());
}

// A head written by hand, with a Null user, a blank station and only gas 1 filled, with step 0.5,
// point 2 and a max date.
TEST_F(EventStore, ReloadTheHeadOfAStoredLog) {
    {
        Database db = OpenLogDatabase(false);
        db.exec("INSERT INTO Log_Head (SeqNo, Names, Dates, UserID, StationID, SerialNo, Types, FolderID, Interval, "
                "Gas1Name, Gas1Desit, Gas1Point, Gas1MaxDate) VALUES (7, 'te', '2006-04-10 12:00:00', NULL, ' ', "
                "'SN9', 6, '04/06', 10, 'CO', 0.5, 2, '2006-04-10 12:30:00')");
    }
    clsAlarmEvent alarm;
    clsTroubleEvent trouble;
    alarm.setSeqNo(7);
    trouble.setSeqNo(7);
    ASSERT_TRUE(alarm.ReLoad());
    ASSERT_TRUE(trouble.ReLoad());
    // Both kinds read step 0.5 and point 2, with the alarm record holding the point as a float.
    EXPECT_EQ(trouble.GasListInfo(0, 2).toFloat(), 0.5f);
    EXPECT_EQ(alarm.GasListInfo(0, 2).toFloat(), 0.5f) << "the alarm record keeps the decimals of its step too";
    EXPECT_EQ(alarm.GasListInfo(0, 3).typeId(), QMetaType::Float);
    EXPECT_EQ(alarm.GasListInfo(0, 3).toFloat(), 2.0f);
    EXPECT_EQ(trouble.GasListInfo(0, 3).toInt(), 2);
    EXPECT_EQ(trouble.GasListInfo(0, 0).toString(), "CO");
    // Gas 2, all Null, reads as an empty name, full scale -101, the unset date at code 11, and
    // enabled at code 13.
    EXPECT_EQ(trouble.GasListInfo(1, 0).toString(), "") << "a Null name";
    EXPECT_EQ(trouble.GasListInfo(1, 1).toFloat(), -101);
    EXPECT_EQ(trouble.GasListInfo(1, 11).toDateTime(), OleDateToDateTime(kUnsetDate));
    EXPECT_EQ(OleDateToIso(OleDateFromDateTime(trouble.GasListInfo(0, 11).toDateTime())), "2006-04-10 12:30:00");
    EXPECT_TRUE(trouble.GasListInfo(1, 13).toBool());
    EXPECT_EQ(trouble.GasBaseInfo(0).toString(), "te");
    EXPECT_EQ(trouble.GasBaseInfo(2).toString(), "*") << "a Null identity";
    EXPECT_EQ(trouble.GasBaseInfo(3).toString(), "*") << "a blank identity";
    EXPECT_EQ(trouble.GasBaseInfo(4).toString(), "SN9");
    EXPECT_EQ(trouble.GasBaseInfo(5).toString(), "04/06");
    EXPECT_EQ(trouble.GasBaseInfo(6).toInt(), 10);

    // A log that is not there is reported, and the header of the last one is not kept.
    trouble.setSeqNo(8);
    EXPECT_FALSE(trouble.ReLoad());
    EXPECT_EQ(trouble.GasBaseInfo(4).toString(), "*");
    EXPECT_EQ(trouble.GasBaseInfo(0).toString(), "");
    EXPECT_EQ(trouble.GasListInfo(0, 0).toString(), "");
    // The SeqNo that was asked for stays set after the failed load.
    EXPECT_EQ(trouble.SeqNo(), 8);
}

// An alarm record reloaded by SeqNo matches the record that stored it in every gas field and
// identity checked, except that an empty gas name comes back as one space.
TEST_F(EventStore, StoredEventLogsReloadAsStored) {
    clsAlarmEvents alarms;
    download(alarms, eventLines("01", "C", "U1", "SN1", "061231235959", "1"));
    clsPowerEvents powers;
    download(powers, {power("01", "060410123456", "1111")});

    const clsAlarmEvent &stored = *alarms.Item(1);
    clsAlarmEvent alarm;
    alarm.setSeqNo(1);
    ASSERT_TRUE(alarm.ReLoad());
    for (int16_t g = 0; g < 4; ++g)
        for (int32_t code : {0, 1, 2, 3, 4, 5, 13}) {
            SCOPED_TRACE(testing::Message() << "gas " << g << " code " << code);
            if (code == 0 && stored.GasListInfo(g, 0).toString().isEmpty())
                EXPECT_EQ(alarm.GasListInfo(g, 0).toString(), " ");
            else
                EXPECT_EQ(alarm.GasListInfo(g, code), stored.GasListInfo(g, code));
        }
    for (int32_t code : {2, 3, 4})
        EXPECT_EQ(alarm.GasBaseInfo(code), stored.GasBaseInfo(code));

    clsPowerEvent power;
    // The power head was made second, so it has SeqNo 2; it reloads with its kind's name, the
    // ----- folder, the instrument's user, and gas 0 enabled with no name and full scale -101.
    power.setSeqNo(2);
    ASSERT_TRUE(power.ReLoad());
    EXPECT_EQ(power.GasBaseInfo(0).toString(), "Power Events");
    EXPECT_EQ(power.GasBaseInfo(5).toString(), "-----");
    EXPECT_EQ(power.GasBaseInfo(2).toString(), "U1");
    EXPECT_EQ(power.GasListInfo(0, 0).toString(), "");
    EXPECT_EQ(power.GasListInfo(0, 1).toFloat(), -101);
    EXPECT_TRUE(power.GasListInfo(0, 13).toBool());
}
