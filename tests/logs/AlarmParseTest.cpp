/*
 * Checks how an alarm-trend collection reads a downloaded trend: the header with its alarm point
 * and interval, the samples numbered around that point, the serial-number line with its count, and
 * the gas table. Lines go in through handBlock or straight through SetDatas, whose second argument
 * picks a checking pass (true) that stores nothing or a storing pass (false). The record that
 * results is then read back through its indexed accessors.
 */
#include "core/OleDate.h"
#include "core/ProgramValues.h"
#include "core/Messages.h"
#include "core/Readings.h"
#include "instrument/clsInstrument.h"
#include "logs/clsAlarms.h"
#include "logs/TrendLines.h"

#include <QDateTime>
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace trendlines;

namespace {

using testsupport::at;
const QStringList kReadings{"  1.0", "  2.0", "  3.0", "  4.0"};

// A downloaded alarm trend 01: alarm point 2006-04-13 12:30:00, interval 10 s.
class AlarmLines : public testing::Test {
protected:
    // Loads only the header, so record "01 L" exists with its alarm point and 10 s interval before
    // any sample arrives; header takes year, month, day, hour, minute, second and interval.
    void SetUp() override {
        instrument = testInstrument(1);
        trends.setInstruments(instrument);
        ASSERT_TRUE(handBlock(trends, {header("01", "BD", 6, 4, 13, 12, 30, 0, 10)}));
        // Records are keyed by their two-character number followed by " L".
        trend = trends.Item("01 L");
    }
    std::shared_ptr<clsInstrument> instrument;
    clsAlarms trends;
    clsAlarm *trend = nullptr;
    const OleDate alarmPoint = at(2006, 4, 13, 12, 30, 0);
};

}  // namespace

TEST_F(AlarmLines, HeaderLines) {
    // Base index 1 is the alarm point, 6 the interval, 0 a name built from day and time (day 13 at
    // 12:30:00 gives al13123000), and 5 the month and two-digit year.
    EXPECT_EQ(trend->GasBaseInfo(1).toDateTime(), OleDateToDateTime(alarmPoint));
    EXPECT_EQ(trend->GasBaseInfo(6).toInt(), 10);
    EXPECT_EQ(trend->GasBaseInfo(0).toString(), "al13123000");
    EXPECT_EQ(trend->GasBaseInfo(5).toString(), "04/06");
    struct Case {
        int yy, mm, dd;
        OleDate expected;
    };
    // Out-of-range date fields roll over instead of failing: all zeros give 1999-11-30, and month
    // 13 of year 06 gives 2007-01-01.
    for (const Case &c : {Case{0, 0, 0, DateSerial(1999, 11, 30)}, Case{6, 13, 1, DateSerial(2007, 1, 1)}}) {
        ASSERT_TRUE(handBlock(trends, {header("02", "BD", c.yy, c.mm, c.dd, 0, 0, 0, 10)}));
        EXPECT_EQ(trends.Item("02 L")->GasBaseInfo(1).toDateTime(), OleDateToDateTime(c.expected));
    }
    EXPECT_FALSE(trends.SetDatas(pad("03BD0604xx1230000010", 24), true));
    EXPECT_FALSE(trend->GasBaseInfo(8).isValid());
    trend->setGasBaseInfo(7, "12");
    EXPECT_EQ(trend->GasBaseInfo(7).toInt(), 12);
}

// Sample n lands at index n − 1 and sample 361 sits on the alarm point, so at 10 s index 0 lies
// 360 × 10 = 3600 s before it and index 719 lies 359 × 10 = 3590 s after it.
TEST_F(AlarmLines, SamplesAroundTheAlarmPoint) {
    NoteCapture capture;
    ASSERT_TRUE(handBlock(trends, {sample("01", "B0", 1, kReadings), sample("01", "B1", 361, kReadings),
                                   sample("01", "B2", 720, {" OVER", "  9.5", "     ", "MIN  "})}));
    EXPECT_EQ(trend->DateTimes(0), AddSeconds(alarmPoint, -3600));
    EXPECT_EQ(trend->DateTimes(360), alarmPoint);
    EXPECT_EQ(trend->DateTimes(719), AddSeconds(alarmPoint, 3590));
    EXPECT_EQ(trend->DataCount(), 720);
    // The words OVER and MIN and a blank field become status values rather than numbers, while 9.5
    // stays a number.
    EXPECT_FLOAT_EQ(trend->Value(0, 719), StatusOver);
    EXPECT_FLOAT_EQ(trend->Value(1, 719), 9.5f);
    EXPECT_FLOAT_EQ(trend->Value(2, 719), StatusNoData);
    EXPECT_FLOAT_EQ(trend->Value(3, 719), StatusMin);
    // Outside the samples: 0 and the zero date.
    EXPECT_FLOAT_EQ(trend->Value(2, 720), 0);
    EXPECT_EQ(trend->DateTimes(720), kZeroDate);

    // Sample numbers past 720 are refused by both passes.
    for (int number : {721, 9999}) {
        const QString line = sample("01", "B0", number, kReadings);
        EXPECT_FALSE(trends.SetDatas(line, true)) << number;
        EXPECT_FALSE(trends.SetDatas(line, false)) << number;
    }
    EXPECT_TRUE(capture.notes.isEmpty());
}

// A sample numbered no higher than the highest so far is skipped and noted as a duplicate with its
// line appended, yet the block succeeds: after 5 and 7, samples 6 and 0 are dropped, so the count
// stays 7.
TEST_F(AlarmLines, SampleNumbersMustRise) {
    NoteCapture capture;
    const QString six = sample("01", "B0", 6, kReadings);
    const QString zero = sample("01", "B0", 0, kReadings);
    ASSERT_TRUE(handBlock(trends, {sample("01", "B0", 5, kReadings), sample("01", "B0", 7, kReadings), six, zero}));
    EXPECT_EQ(trend->DataCount(), 7);
    EXPECT_FLOAT_EQ(trend->Value(0, 4), 1);
    EXPECT_FLOAT_EQ(trend->Value(0, 5), 0);  // sample 6 keeps its cleared value
    EXPECT_EQ(trend->DateTimes(5), kZeroDate);
    EXPECT_EQ(capture.notes, QStringList({"<<< Duplicate data >>>" + six, "<<< Duplicate data >>>" + zero}));
    // A B0 line of 29 characters is refused before the parser.
    EXPECT_FALSE(trends.SetDatas(sample("01", "B0", 8, kReadings).left(29), true));
}

TEST_F(AlarmLines, SerialNumberAndCount) {
    // The serial number is read trimmed, and the last four digits give the sample count.
    ASSERT_TRUE(handBlock(trends, {pad("01BB  SN-77      0000", 21)}));
    EXPECT_EQ(trend->GasBaseInfo(4).toString(), "SN-77");
    EXPECT_EQ(trend->DataCount(), 0);
    // A count beyond the 720 samples a trend holds is kept at 720.
    ASSERT_TRUE(handBlock(trends, {pad("01BBSN-77        0900", 21)}));
    EXPECT_EQ(trend->DataCount(), 720);
    EXPECT_FALSE(trends.SetDatas(pad("01BBSN-77        00x0", 21), true));
}

TEST_F(AlarmLines, GasTableWithLevels) {
    // The levels are the instrument's, of the channel each column maps to by measurement type.
    instrument->setWarning(LogColumnChannel(1, 1), 10);
    instrument->setAlarm(LogColumnChannel(1, 1), 20);
    // Column 1 takes warning 10 and alarm 20 at indices 4 and 5 and its unit at 14; the *** column
    // has its enabled flag at 13 off.
    ASSERT_TRUE(handBlock(trends, {gasTable("01", "BC", {"CH4  100  0.1", "H2S 30.0  0.1", "***", "CO   500    1"})}));
    EXPECT_EQ(trend->GasListInfo(0, 0).toString(), "CH4");
    EXPECT_FLOAT_EQ(trend->GasListInfo(1, 4).toFloat(), 10);
    EXPECT_FLOAT_EQ(trend->GasListInfo(1, 5).toFloat(), 20);
    EXPECT_EQ(trend->GasListInfo(1, 14).toString(), LogColumnUnit(1, 1));
    EXPECT_FALSE(trend->GasListInfo(2, 13).toBool());
    // A full scale that is no number fails the whole table.
    EXPECT_FALSE(trends.SetDatas(gasTable("01", "BC", {"CH4  100  0.1", "H2S  abc  0.1", "***", "***"}), true));
    EXPECT_FALSE(trend->GasListInfo(4, 0).isValid());
    EXPECT_TRUE(trend->GasListInfo(0, 6).isValid() && trend->GasListInfo(0, 6).isNull());
}

// The checking pass accepts every line, but the storing pass throws at the gas table, and the
// header and sample stored before it are not kept either.
TEST(AlarmCollection, FailuresReachTheCallerAndLeaveTheBlockUnstored) {
    clsAlarms trends;  // no instrument: the gas table cannot take its units
    const QStringList block{header("01", "BD", 6, 4, 13, 12, 30, 0, 10), sample("01", "B0", 1, kReadings),
                            gasTable("01", "BC", {"CH4  100  0.1", "***", "***", "***"})};
    for (const QString &line : block)
        EXPECT_TRUE(trends.SetDatas(line, true));
    EXPECT_TRUE(trends.SetDatas(block[0], false));
    EXPECT_TRUE(trends.SetDatas(block[1], false));
    EXPECT_THROW(trends.SetDatas(block[2], false), VbError);
    clsAlarm *trend = trends.Item(1);
    EXPECT_EQ(trend->DataCount(), 0);
    EXPECT_FALSE(trend->HeaderReceived());
    EXPECT_EQ(trends.FailLine(), "");
}

// In debug mode the storing pass announces a new log, message 2001 with the record's name, after a
// header even when that header's date fails to parse.
TEST(AlarmCollection, NewLogNoticeAfterEveryHeaderInDebugMode) {
    clsAlarms trends;
    DebugMode = true;
    const QString bad = pad("01BD0604xx1230000010", 24);
    EXPECT_FALSE(trends.SetDatas(bad, false));
    DebugMode = false;
    EXPECT_EQ(trends.MessageString(), LoadMessage(2001, {trends.Item(1)->GasBaseInfo(0).toString()}));
}
