/*
 * Checks single alarm-event and trouble-event records one block at a time: the gas table, the
 * event block with its status and flags, the event time with its name and folder, the serial
 * block's count, and the limits of the indexed accessors. Each SetData method first runs with
 * true, a checking pass that must leave the record unchanged, and then with false to store.
 * instrumentOfType supplies the instrument whose measurement type maps columns to channels and
 * whose levels fill the table.
 */
#include "core/FakeGasTable.h"
#include "core/OleDate.h"
#include "core/VbError.h"
#include "instrument/clsInstrument.h"
#include "logs/LogLines.h"
#include "logs/clsAlarmEvent.h"
#include "logs/clsTroubleEvent.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace loglines;

namespace {

// Channel n gets warning 10 + n and alarm 20 + n, so the levels read back name the channel a
// column mapped to: 12 and 22 mean channel 2.
std::shared_ptr<clsInstrument> instrumentOfType(int16_t measType) {
    auto instrument = std::make_shared<clsInstrument>();
    instrument->setMeasType(measType);
    for (int16_t channel = 0; channel < 8; ++channel) {
        instrument->setWarning(channel, 10 + channel);
        instrument->setAlarm(channel, 20 + channel);
    }
    return instrument;
}

}  // namespace

// A column named *** or left blank is off. A step that is no number fails the table, yet only that
// column is left unset, and the others are stored and enabled.
TEST(EventRecords, GasTableColumns) {
    FreshSettings settings;
    // Channel 2 of the settings file gets the unit ppm, which column 1 reads back.
    settings.table.channels[2].unit = "ppm";
    struct Case {
        const char *what;
        std::initializer_list<GasColumn> columns;
        bool result;
        bool enabled[4];
    } cases[] = {
        {"all columns off", {{"***", "", ""}, {"***", "", ""}, {"   ", "", ""}, {"***", "", ""}}, true,
         {false, false, false, false}},
        {"column 2 with a step that is no number",
         {{"CH4", "100", "1"}, {"O2 ", "25", "0.1"}, {"CO ", "500", "x"}, {"H2S", "30", "0.5"}}, false,
         {true, true, false, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clsAlarmEvent record;
        record.setInstrument(instrumentOfType(2));
        const QString block = gasTable("01", "CC", c.columns);
        EXPECT_EQ(record.SetDataBC(block, true), c.result);
        EXPECT_EQ(record.GasListInfo(0, 1).toFloat(), -101) << "the test pass keeps nothing";
        EXPECT_EQ(record.SetDataBC(block, false), c.result);
        for (int16_t g = 0; g < 4; ++g)
            EXPECT_EQ(record.GasListInfo(g, 13).toBool(), c.enabled[g]) << "column " << g;
    }

    clsAlarmEvent record;
    record.setInstrument(instrumentOfType(2));
    record.SetDataBC(gasTable("01", "CC", {{"CH4", "100", "1"}, {"O2 ", "25", "0.1"}, {"CO ", "500", "x"},
                                           {"H2S", "30", "0.5"}}),
                     false);
    EXPECT_EQ(record.GasListInfo(2, 0).toString(), "") << "a refused column is left as it was";
    EXPECT_EQ(record.GasListInfo(2, 1).toFloat(), -101);
    EXPECT_EQ(record.GasListInfo(1, 0).toString(), "O2 ");
    EXPECT_EQ(record.GasListInfo(1, 1).toFloat(), 25);
    EXPECT_EQ(record.GasListInfo(1, 14).toString(), "ppm") << "the unit of the settings file's channel";
    // Measurement type 2 puts columns 0 to 3 on channels 0, 2, 5 and 6.
    EXPECT_EQ(record.GasListInfo(1, 4).toFloat(), 12);
    EXPECT_EQ(record.GasListInfo(1, 5).toFloat(), 22);
    EXPECT_EQ(record.GasListInfo(3, 4).toFloat(), 16);
}

// The step is read as a number, and its decimals are counted from the text as written: " 0.05"
// gives 2, "0.05 " gives 3 and "    1" gives 0. Both records agree on the value, but the alarm
// record holds the count as a float and the trouble record holds it as an int.
TEST(EventRecords, ResolutionStepKeepsItsDecimalsInBothRecords) {
    FreshSettings settings;
    struct Case {
        QString step;
        float desit;
        int16_t point;
    } cases[] = {{" 0.05", 0.05f, 2}, {"0.05 ", 0.05f, 3}, {"    1", 1, 0}, {"  0.5", 0.5f, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step.toStdString());
        clsAlarmEvent alarm;
        clsTroubleEvent trouble;
        alarm.setInstrument(instrumentOfType(1));
        trouble.setInstrument(instrumentOfType(1));
        ASSERT_TRUE(alarm.SetDataBC(gasTable("01", "CC", {{"CH4", "100", c.step}}) , false));
        ASSERT_TRUE(trouble.SetDataDC(gasTable("01", "DC", {{"CH4", "100", c.step}}), false));
        EXPECT_EQ(alarm.GasListInfo(0, 2).toFloat(), c.desit);
        EXPECT_EQ(trouble.GasListInfo(0, 2).toFloat(), c.desit);
        EXPECT_EQ(alarm.GasListInfo(0, 3).typeId(), QMetaType::Float) << "the alarm record holds Single decimals";
        EXPECT_EQ(alarm.GasListInfo(0, 3).toInt(), c.point);
        EXPECT_EQ(trouble.GasListInfo(0, 3).typeId(), QMetaType::Int);
        EXPECT_EQ(trouble.GasListInfo(0, 3).toInt(), c.point);
    }
}

// The code's digit less one is the gas number, from D1 for gas 0 up to D5 for gas 4, and D0 fails.
// Status AB leaves Events at 0. A 1 in the first flag sets NowEvent and a 1 in the second sets
// NowCalib; any other character leaves 0. Only a stored block adds an entry.
TEST(EventRecords, EventBlocks) {
    struct Case {
        const char *code;
        const char *status;
        const char *flags;
        bool result;
        int16_t gasNo, events, nowEvent, nowCalib;
    } cases[] = {
        {"D0", "03", "11", false, 0, 0, 0, 0},   {"D1", "03", "10", true, 0, -105, 1, 0},
        {"D5", "00", "01", true, 4, -102, 0, 1}, {"D3", "11", "xx", true, 2, -113, 0, 0},
        {"D2", "12", "1 ", true, 1, -101, 1, 0}, {"D4", "AB", " 1", true, 3, 0, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        clsTroubleEvent record;
        const QString block = event("01", c.code, c.status, c.flags);
        EXPECT_EQ(record.SetDataD0(block, true), c.result);
        EXPECT_EQ(record.DataCount(), 0);
        EXPECT_EQ(record.SetDataD0(block, false), c.result);
        EXPECT_EQ(record.GasNo(0), c.gasNo);
        EXPECT_EQ(record.Events(0), c.events);
        EXPECT_EQ(record.NowEvent(0), c.nowEvent);
        EXPECT_EQ(record.NowCalib(0), c.nowCalib);
        EXPECT_EQ(record.DataCount(), c.result ? 1 : 0);
    }
    clsAlarmEvent alarm;
    // An alarm record refuses the C0 block too.
    EXPECT_FALSE(alarm.SetDataB0(event("01", "C0", "03", "10"), false));
}

// The time is yyMMddHHmmss and rolls over: month 13 becomes January of the next year and hour 24
// the next day. The name is ae followed by day and time. Letters in the date give 1899-12-30 with
// the time kept, and letters in the time keep the date at midnight; both fail.
TEST(EventRecords, EventTimeNameAndFolder) {
    struct Case {
        const char *when;
        bool result;
        const char *iso;
        const char *names;
        const char *month;
        const char *year;
    } cases[] = {
        {"061231235959", true, "2006-12-31 23:59:59", "ae31235959", "12", "06"},
        {"061301000000", true, "2007-01-01 00:00:00", "ae01000000", "01", "07"},
        {"060410240000", true, "2006-04-11 00:00:00", "ae11000000", "04", "06"},
        {"06AB10120000", false, "1899-12-30 12:00:00", "ae30120000", "12", "99"},
        {"060410xx0000", false, "2006-04-10 00:00:00", "ae10000000", "04", "06"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.when);
        clsAlarmEvent record;
        const QString block = eventTime("01", "CD", c.when);
        EXPECT_EQ(record.SetDataBD(block, true), c.result);
        EXPECT_EQ(record.GasBaseInfo(0).toString(), "") << "the test pass keeps nothing";
        EXPECT_EQ(record.SetDataBD(block, false), c.result);
        EXPECT_EQ(record.GasBaseInfo(1).toDateTime().toString("yyyy-MM-dd HH:mm:ss"), c.iso);
        EXPECT_EQ(record.GasBaseInfo(0).toString(), c.names);
        const QString folder = record.GasBaseInfo(5).toString();  // month, date separator, year
        EXPECT_EQ(folder.size(), 5);
        EXPECT_EQ(folder.left(2), c.month);
        EXPECT_EQ(folder.right(2), c.year);
    }
    // A trouble record names the same time with te.
    clsTroubleEvent trouble;
    trouble.SetDataDD(eventTime("01", "DD", "061231235959"), false);
    EXPECT_EQ(trouble.GasBaseInfo(0).toString(), "te31235959");
}

// A count with a non-digit fails the serial block, though the serial number is kept. An event
// block then sets the count to 1 over the 5, and a count of 0 after an event sets it to 0; an
// empty serial number reads *.
TEST(EventRecords, CountsOfTheSerialBlockAndTheEventBlock) {
    clsAlarmEvent countThenEvent;
    EXPECT_FALSE(countThenEvent.SetDataBB(serial("01", "CB", "SN 1", "00x1"), false));
    EXPECT_EQ(countThenEvent.GasBaseInfo(4).toString(), "SN 1") << "the serial number is kept all the same";
    ASSERT_TRUE(countThenEvent.SetDataBB(serial("01", "CB", "SN 1", "0005"), false));
    EXPECT_EQ(countThenEvent.DataCount(), 5);
    ASSERT_TRUE(countThenEvent.SetDataB0(event("01", "C1", "02", "00"), false));
    EXPECT_EQ(countThenEvent.DataCount(), 1);

    clsAlarmEvent eventThenCount;
    ASSERT_TRUE(eventThenCount.SetDataB0(event("01", "C1", "02", "00"), false));
    ASSERT_TRUE(eventThenCount.SetDataBB(serial("01", "CB", "", "0000"), false));
    EXPECT_EQ(eventThenCount.DataCount(), 0);
    EXPECT_EQ(eventThenCount.GasBaseInfo(4).toString(), "*");
}

TEST(EventRecords, AccessorsByCodeAndIndex) {
    clsTroubleEvent record;
    // Gas 5 gives an invalid variant, code 6 a valid null and base code 8 an invalid one, while an
    // unset identity reads *.
    EXPECT_FALSE(record.GasListInfo(5, 0).isValid()) << "gas 5 is not reachable";
    EXPECT_TRUE(record.GasListInfo(0, 6).isValid());
    EXPECT_TRUE(record.GasListInfo(0, 6).isNull());
    EXPECT_FALSE(record.GasBaseInfo(8).isValid());
    EXPECT_EQ(record.GasBaseInfo(2).toString(), "*");

    // The count is capped at 120.
    record.setDataCount(500);
    EXPECT_EQ(record.DataCount(), 120);
    record.setDataCount(5);
    EXPECT_EQ(record.DataCount(), 5);

    // A full scale is taken only from text that reads as a number once trimmed; otherwise -101
    // stays.
    record.setGasListInfo(0, 1, "abc");
    EXPECT_EQ(record.GasListInfo(0, 1).toFloat(), -101) << "a full scale takes only a number";
    record.setGasListInfo(0, 1, " 12.5 ");
    EXPECT_EQ(record.GasListInfo(0, 1).toFloat(), 12.5f);
    record.setGasListInfo(0, 11, 3.0);
    EXPECT_EQ(record.GasListInfo(0, 11).toDateTime(), OleDateToDateTime(kZeroDate)) << "a number is no date";
    record.setGasBaseInfo(2, "  O'Hara ");
    EXPECT_EQ(record.GasBaseInfo(2).toString(), "O'Hara");

    // Entries run from 0 to 119: writing entry 120 is ignored, and reading -1 gives the zero date.
    record.setGasNo(120, 3);
    EXPECT_EQ(record.GasNo(120), 0) << "entry 120 is out of reach";
    EXPECT_EQ(record.DateTimes(-1), kZeroDate);
    record.setDateTimes(119, 42.5);
    EXPECT_EQ(record.Dates(119), 42.5);
}
