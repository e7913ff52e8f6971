#include "core/OleDate.h"
#include "core/ProgramValues.h"
#include "core/Messages.h"
#include "core/Readings.h"
#include "instrument/clsInstrument.h"
#include "logs/clsIntervals.h"
#include "logs/TrendLines.h"

#include <QDateTime>
#include <QLocale>
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace trendlines;

namespace {

using testsupport::at;

// A downloaded log 01: start 2006-04-10 12:30:45, interval 60 s.
class IntervalLines : public testing::Test {
protected:
    void SetUp() override {
        instrument = testInstrument(2);
        logs.setInstruments(instrument);
        ASSERT_TRUE(handBlock(logs, {header("01", "AD", 6, 4, 10, 12, 30, 45, 60)}));
        log = logs.Item("01 L");
        ASSERT_NE(log, nullptr);
    }
    std::shared_ptr<clsInstrument> instrument;
    clsIntervals logs;
    clsInterval *log = nullptr;
    const OleDate start = at(2006, 4, 10, 12, 30, 45);
    OleDate after(int seconds) const { return AddSeconds(start, seconds); }
};

}  // namespace

TEST_F(IntervalLines, HeaderLine) {
    EXPECT_EQ(log->GasBaseInfo(1).toDateTime(), OleDateToDateTime(start));
    EXPECT_EQ(log->GasBaseInfo(6).toInt(), 60);
    EXPECT_EQ(log->GasBaseInfo(0).toString(), "iv10123045");
    EXPECT_EQ(log->GasBaseInfo(5).toString(), "04/06");
    EXPECT_TRUE(log->HeaderReceived());
    EXPECT_TRUE(log->GasBaseInfo(7).isNull() && log->GasBaseInfo(7).isValid());
}

TEST_F(IntervalLines, SamplesAreTimedByAcceptedLinesAndRepeatsAreNoted) {
    NoteCapture capture;
    const QStringList readings{"  1.0", "  2.0", " 20.5", "  0.0"};
    const QString again = sample("01", "A0", 2, readings);
    ASSERT_TRUE(handBlock(logs, {sample("01", "A0", 1, readings), again, sample("01", "A0", 5, readings, true),
                                 again, sample("01", "A0", 0, readings)}));
    ASSERT_EQ(log->DataCount(), 3);
    // The first sample lies one interval after the start; numbers 1, 2, 5 give 1, 2, 3 intervals.
    EXPECT_EQ(log->DateTimes(0), after(60));
    EXPECT_EQ(log->DateTimes(1), after(120));
    EXPECT_EQ(log->DateTimes(2), after(180));
    EXPECT_FLOAT_EQ(log->GasValue(2, 0).toFloat(), 20.5f);
    EXPECT_FALSE(log->GasNowCalib(0, 1));
    EXPECT_TRUE(log->GasNowCalib(3, 2));
    EXPECT_EQ(capture.notes, QStringList({"<<< Duplicate data >>>" + again,
                                          "<<< Duplicate data >>>" + sample("01", "A0", 0, readings)}));
    EXPECT_EQ(log->EventCount(), 0);

    EXPECT_FALSE(log->GasValue(0, 3).isValid());  // Empty past DataCount
    EXPECT_EQ(log->DateTimes(3), kZeroDate);
    EXPECT_THROW(log->GasValue(4, 0), VbError);
}

TEST_F(IntervalLines, SampleNumberTenThousandFailsBothPasses) {
    // Four characters hold 10000 only in exponent form.
    const QString line = sample("01", "A0", 1, {"1", "1", "1", "1"}).replace(26, 4, " 1E4");
    EXPECT_FALSE(logs.SetDatas(line, true));
    EXPECT_FALSE(logs.SetDatas(line, false));
    EXPECT_EQ(logs.FailLine(), "\r\n" + line);
    EXPECT_TRUE(log->SetDataA0(sample("01", "A0", 9999, {"1", "1", "1", "1"}), false));
    EXPECT_EQ(log->DataCount(), 1);
}

TEST_F(IntervalLines, StatusReadingsBecomeEventsAndEventLinesShareEntries) {
    ASSERT_TRUE(handBlock(logs, {sample("01", "A0", 1, {" OVER", "  1.0", "ALARM", "  ALR"}),
                                 event("01", "A5", 2, 1, 5), event("01", "A1", 3, 1, 5),
                                 event("01", "A3", 11, 0, 30)}));
    EXPECT_FLOAT_EQ(log->GasValue(0, 0).toFloat(), StatusOver);
    EXPECT_FLOAT_EQ(log->GasValue(2, 0).toFloat(), StatusNoData);  // only "ALR" stands for ALARM
    EXPECT_FLOAT_EQ(log->GasValue(3, 0).toFloat(), StatusAlarm);
    ASSERT_EQ(log->EventCount(), 4);
    // The sample's status readings share one entry at the sample's time.
    EXPECT_EQ(log->EventDateTimes(0), after(60));
    EXPECT_FLOAT_EQ(log->GasEvent(0, 0).toFloat(), StatusOver);
    EXPECT_FLOAT_EQ(log->GasEvent(1, 0).toFloat(), StatusNoData);
    EXPECT_FLOAT_EQ(log->GasEvent(3, 0).toFloat(), StatusAlarm);
    // A5: one entry for all four gases, timed from the last accepted sample plus the offset.
    EXPECT_EQ(log->EventDateTimes(1), after(65));
    for (int16_t g = 0; g < 4; ++g)
        EXPECT_FLOAT_EQ(log->GasEvent(g, 1).toFloat(), StatusAlarm);
    // A1 at the same time: gas 0 already has an event there, so a new entry.
    EXPECT_EQ(log->EventDateTimes(2), after(65));
    EXPECT_FLOAT_EQ(log->GasEvent(0, 2).toFloat(), StatusStel);
    EXPECT_FLOAT_EQ(log->GasEvent(1, 2).toFloat(), StatusNoData);
    // Sample number 0: timed from the start alone; digit 11 is FAIL(Cir.) on gas 2.
    EXPECT_EQ(log->EventDateTimes(3), after(30));
    EXPECT_FLOAT_EQ(log->GasEvent(2, 3).toFloat(), StatusFailCir);
}

TEST_F(IntervalLines, EventLineChecks) {
    // A sample number that is not a number fails in both passes; 10000 or more is ignored.
    QString bad = event("01", "A2", 1, 1, 0);
    bad.replace(8, 4, "ab  ");
    EXPECT_FALSE(logs.SetDatas(bad, true));
    EXPECT_TRUE(handBlock(logs, {event("01", "A2", 1, 1, 0).replace(8, 4, "1e+4")}));
    EXPECT_EQ(log->EventCount(), 0);
    // An A0 line of exactly 26 characters reaches the parser, which finds no sample number.
    const QString shortSample = sample("01", "A0", 1, {"1", "1", "1", "1"}).left(26);
    EXPECT_FALSE(logs.SetDatas(shortSample, true));
    EXPECT_EQ(logs.FailLine(), "\r\n" + bad + "\r\n" + shortSample);
}

TEST_F(IntervalLines, SummaryLines) {
    struct Case {
        QString code;
        int gas;
        bool minimum;
    };
    for (const Case &c : {Case{"AE", 0, false}, Case{"AF", 1, true}, Case{"AG", 1, false}, Case{"AH", 2, false},
                          Case{"AI", 3, false}}) {
        SCOPED_TRACE(c.code.toStdString());
        ASSERT_TRUE(handBlock(logs, {summary("01", c.code, " 12.5", " OVER", "060411", "010203")}));
        EXPECT_FLOAT_EQ(log->GasListInfo(c.gas, 10).toFloat(), 12.5f);
        EXPECT_FLOAT_EQ(log->GasListInfo(c.gas, c.minimum ? 9 : 8).toFloat(), StatusOver);
        EXPECT_EQ(log->GasListInfo(c.gas, c.minimum ? 12 : 11).toDateTime(),
                  OleDateToDateTime(at(2006, 4, 11, 1, 2, 3)));
        if (c.gas != 1) {
            EXPECT_FLOAT_EQ(log->GasListInfo(c.gas, 9).toFloat(), -101);
        }
    }
    // "******" as the date or the time stands for no date: 1900-01-01 00:00.
    ASSERT_TRUE(handBlock(logs, {summary("01", "AH", "1", "2", "060411", "******"),
                                 summary("01", "AI", "1", "2", "******", "******")}));
    EXPECT_EQ(log->GasListInfo(2, 11).toDateTime(), OleDateToDateTime(2));
    EXPECT_EQ(log->GasListInfo(3, 11).toDateTime(), OleDateToDateTime(2));
    EXPECT_FALSE(logs.SetDatas(summary("01", "AE", "1", "2", "0604xx", "010203"), true));
    EXPECT_FALSE(logs.SetDatas(summary("01", "AE", "1", "2", "060411", "01 2*3"), true));
}

TEST_F(IntervalLines, GasTable) {
    const QString table = gasTable("01", "AC", {"CH4  100  0.1", "***", " O2 25.0 0.05", "CO   500    1"});
    ASSERT_EQ(table.size(), 56);
    EXPECT_FALSE(logs.SetDatas(table.left(55), true));
    ASSERT_TRUE(handBlock(logs, {table}));
    EXPECT_EQ(log->GasListInfo(0, 0).toString(), "CH4");
    EXPECT_FLOAT_EQ(log->GasListInfo(0, 1).toFloat(), 100);
    EXPECT_FLOAT_EQ(log->GasListInfo(2, 2).toFloat(), 0.05f);
    EXPECT_EQ(log->GasListInfo(2, 3).toInt(), 2);
    EXPECT_EQ(log->GasListInfo(3, 3).toInt(), 0);
    EXPECT_EQ(log->GasListInfo(3, 14).toString(), LogColumnUnit(2, 3));
    EXPECT_TRUE(log->GasListInfo(0, 13).toBool());
    EXPECT_FALSE(log->GasListInfo(1, 13).toBool());
    EXPECT_EQ(log->GasListInfo(1, 0).toString(), "");
    EXPECT_EQ(log->GasListInfo(1, 14).toString(), "-101");
    // A gas in use needs both numbers.
    EXPECT_FALSE(logs.SetDatas(gasTable("01", "AC", {"CH4  1x0  0.1", "***", "***", "***"}), true));
    // Variants: Empty outside gases 0..3, Null for a code the interval trend does not have.
    EXPECT_FALSE(log->GasListInfo(4, 0).isValid());
    EXPECT_TRUE(log->GasListInfo(0, 4).isValid() && log->GasListInfo(0, 4).isNull());
}

TEST(IntervalCollection, LinesRecordsAndFailLine) {
    clsIntervals logs;
    // Shorter than 20 characters: accepted and ignored in both passes, garbage included.
    EXPECT_TRUE(logs.SetDatas("xx garbage 19 chars", true));
    EXPECT_TRUE(logs.SetDatas("xx garbage 19 chars", false));
    EXPECT_EQ(logs.Count(), 0);

    // 20 received characters, 19 once the control character is gone: an AB line too short.
    const QString shortSerial = "01AB123456789012345" + QString(QChar(2));
    const QString letters = "ABAA" + QString(20, u' ');
    EXPECT_FALSE(logs.SetDatas(shortSerial, true));
    EXPECT_FALSE(logs.SetDatas(letters, true));
    EXPECT_EQ(logs.FailLine(), "\r\n01AB123456789012345\r\n" + letters);

    // Unknown codes are accepted; every record number gets its record, in order.
    EXPECT_TRUE(handBlock(logs, {pad("02ZZ", 20), pad("01ZZ", 20)}));
    ASSERT_EQ(logs.Count(), 2);
    EXPECT_EQ(logs.Item(1)->Key(), "01 L");
    EXPECT_EQ(logs.Item(2)->Key(), "02 L");
    EXPECT_EQ(logs.Item(2)->SeqNo(), 0);

    // Identity lines: stored in the store pass only, through BlankToStar.
    const QString identity = "01AA" + QString(10, u' ') + "Station 1 ";
    EXPECT_TRUE(logs.SetDatas(identity, true));
    EXPECT_EQ(logs.Item(1)->GasBaseInfo(3).toString(), "*");
    EXPECT_TRUE(logs.SetDatas(identity, false));
    EXPECT_TRUE(logs.SetDatas(pad("01AB SN-0042", 20), false));
    EXPECT_EQ(logs.Item(1)->GasBaseInfo(2).toString(), "*");
    EXPECT_EQ(logs.Item(1)->GasBaseInfo(3).toString(), "Station 1");
    EXPECT_EQ(logs.Item(1)->GasBaseInfo(4).toString(), "SN-0042");
    EXPECT_EQ(logs.MessageString(), "");
}

TEST(IntervalCollection, NewLogNoticeInDebugMode) {
    clsIntervals logs;
    DebugMode = true;
    EXPECT_TRUE(handBlock(logs, {header("03", "AD", 6, 4, 10, 12, 30, 45, 60)}));
    DebugMode = false;
    EXPECT_EQ(logs.MessageString(), LoadMessage(4001, {"iv10123045"}));
    EXPECT_TRUE(logs.MessageString().contains("iv10123045"));
}

TEST(IntervalCollection, NumbersReadInTheCLocaleAndFolderWithSlash) {
    QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    clsIntervals logs;
    EXPECT_TRUE(handBlock(logs, {header("01", "AD", 6, 4, 10, 12, 30, 45, 60),
                                 sample("01", "A0", 1, {" 12.5", " 1,5", "  1.0", "  1.0"})}));
    EXPECT_FALSE(logs.SetDatas(sample("01", "A0", 1, {"1", "1", "1", "1"}).replace(26, 4, "1,00"), true));
    QLocale::setDefault(previous);
    clsInterval *log = logs.Item(1);
    EXPECT_FLOAT_EQ(log->GasValue(0, 0).toFloat(), 12.5f);
    EXPECT_FLOAT_EQ(log->GasValue(1, 0).toFloat(), StatusNoData);
    EXPECT_EQ(log->GasBaseInfo(5).toString(), "04/06");
}

TEST(IntervalCollection, StorePassOfABlockIsAllOrNothing) {
    NoteCapture capture;
    clsIntervals logs;
    const QStringList block{header("01", "AD", 6, 4, 10, 12, 30, 45, 60),
                            sample("01", "A0", 1, {" OVER", "1", "1", "1"}), event("01", "A5", 2, 1, 0),
                            gasTable("01", "AC", {"CH4  100  0.1", "***", "***", "***"}),
                            sample("01", "A0", 2, {"1", "1", "1", "1"})};
    // The gas table needs the instrument, which is missing: the store pass fails at line 4.
    EXPECT_FALSE(handBlock(logs, block));
    clsInterval *log = logs.Item(1);
    EXPECT_EQ(log->DataCount(), 0);
    EXPECT_EQ(log->EventCount(), 0);
    EXPECT_FALSE(log->HeaderReceived());

    // The resent block, now with an instrument, is stored once: no duplicates, no doubled events.
    logs.setInstruments(testInstrument(2));
    log->setInstrument(logs.Instruments());
    EXPECT_TRUE(handBlock(logs, block));
    EXPECT_EQ(log->DataCount(), 2);
    EXPECT_EQ(log->EventCount(), 2);  // the OVER sample's and the A5 line's, both at sample 1
    EXPECT_TRUE(capture.notes.isEmpty());
}
