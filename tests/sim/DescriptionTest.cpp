/*
 * Feeds text descriptions to readDescription and loadDescription and checks the Memory they fill:
 * padded identity fields, gas and alarm strings, calibrations, raw log lines, and generated trend
 * and event logs. One test hands the generated interval trend to clsIntervals under each
 * measurement type to show that its four columns carry the names, full scales and units that log
 * reader expects. Errors must name the line or the file. The two instrument descriptions kept with
 * the sources are loaded and compared.
 */
#include "sim/Description.h"

#include "instrument/DefaultInstrument.h"
#include "logs/clsIntervals.h"

#include <QFile>
#include <QScopeGuard>
#include <gtest/gtest.h>

#include "support/TestSupport.h"

using namespace sim;

TEST(Description, SetsTheMemoryAndBuildsTheLogs) {
    // Starting from the standard memory matters: intervalTrends[1] carries STATION, which the text
    // never sets.
    Memory m = Memory::standard();
    const QString text = QStringLiteral(R"(# a two-gas instrument
user "AB CD"
serial SN99
program 205
analog 1 2 3 4 5 6 7 8 9 10 -1
clock 2007-03-02 14:05:09 stopped
interval 600
meastype 2
gas 5 CO 500 1 ppm
gas 3 off
warning 5 25
alarm 5 OVER
compensation CA " 1.5" 2 3 4
latest 5 2007-03-01 10:00:00 0 50
eeprom clear 0001FF
busy 3
history 6 2007-03-01 10:00:00 1 49
line DR 01ZZ-raw-line
line IH7 "01070301100000    0  100"

interval-trend 2
  start 2007-03-02 10:00:00
  every 60
  sample 0 20.9 1 OVER
  sample 1 20.8 2 3
  event 5 2 1 30
end
alarm-trend 4
  identity U S SER
  gases CH4 100 1 *** 0 0 CO 500 1 *** 0 0
  first 360
  sample 10 - 200 -
end
alarm-event 1
  event 2 1 1 0
end
trouble-event 1
  event 5 9
end
power-event 1
  on 2007-03-01 08:00:00
  off 2007-03-01 18:00:00
end
)");
    QString error;
    ASSERT_TRUE(readDescription(text, m, &error)) << qPrintable(error);
    // Text fields are padded with spaces to a fixed width: the user to 10 characters, the serial
    // to 12.
    EXPECT_EQ(m.userId, "AB CD     ");
    EXPECT_EQ(m.serialNo, "SN99        ");
    EXPECT_EQ(m.romNumber, 205);
    EXPECT_EQ(m.analog[10], -1);
    EXPECT_EQ(m.now(), QDateTime(QDate(2007, 3, 2), QTime(14, 5, 9)));
    EXPECT_EQ(m.interval, 600);
    EXPECT_TRUE(m.gasEnabled[5]);
    EXPECT_FALSE(m.gasEnabled[3]);
    // A gas is stored as name, full scale, resolution and unit in fixed columns, and an OVER alarm
    // is stored as five asterisks.
    EXPECT_EQ(m.gasDefinition[5], "CO    500    1ppm ");
    EXPECT_EQ(m.warning[5], "   25");
    EXPECT_EQ(m.alarm[5], "*****");
    // The quoted " 1.5" keeps its leading space, while unquoted values are taken as written.
    EXPECT_EQ(m.compensation["CA"], (QList<QByteArray>{" 1.5", "2", "3", "4"}));
    // latest 5 is stored as the yyMMddHHmmss stamp followed by its two values, 0 and 50,
    // right-aligned in five columns each.
    EXPECT_EQ(m.latestCalibration[5], "070301100000    0   50");
    EXPECT_EQ(m.eeprom, QByteArray("\x00\x01\xFF", 3));
    EXPECT_EQ(m.busyPolls, 3);
    // Both keywords count histories from 1: history 6 lands at index 5 with a 01 prefix, and the
    // raw IH7 line lands at index 6 unchanged.
    EXPECT_EQ(m.history[5], QList<QByteArray>{"01070301100000    1   49"});
    EXPECT_EQ(m.history[6], QList<QByteArray>{"01070301100000    0  100"});

    // Logs default to the instrument's identity and its four log columns (type 2: 0, 2, 5, 6).
    ASSERT_EQ(m.intervalTrends.size(), 1 + 4 + 5 + 3);
    // The raw DR line comes first and unchanged; the twelve generated lines all begin with 02, the
    // number given after interval-trend.
    EXPECT_EQ(m.intervalTrends[0], "01ZZ-raw-line");
    EXPECT_EQ(m.intervalTrends[1], "02AAAB CD     STATION   ");
    EXPECT_EQ(m.intervalTrends[3], "02ACCH4  100    1O2  25.0  0.1CO   500    1*************");
    // The start stamp 070302100000 is followed by the 60-second step written as 0060.
    EXPECT_EQ(m.intervalTrends[4].left(20), "02AD0703021000000060");
    EXPECT_EQ(m.intervalTrends[10], "02A0    0 20.9    1 OVER100001");
    EXPECT_EQ(m.intervalTrends[11], "02A502000001" "0000000000" "0030");

    ASSERT_EQ(m.alarmTrends.size(), 5);
    EXPECT_EQ(m.alarmTrends[0], "04BAU         S         ");
    // In the alarm-trend sample each - becomes five asterisks, and first 360 closes the line as
    // 000360; the 04 prefix is the number after alarm-trend.
    EXPECT_EQ(m.alarmTrends[4], "04B2   10*****  200*****000360");

    EXPECT_EQ(m.alarmEvents.size(), 5);
    EXPECT_EQ(m.alarmEvents[4].left(8), "01C20110");
    EXPECT_EQ(m.troubleEvents[4].left(8), "01D50900");
    // Each power-event line yields one entry, in the order written, with the on time first.
    EXPECT_EQ(m.powerEvents, (QList<QByteArray>{"01FD07030108000011110000", "01FD07030118000000000000"}));
}

// A trend described without its gases holds the channels behind the program's four log columns
// of the instrument's measurement type: stored by the program, each column takes its name and
// full scale from the line and its unit from the settings' gas table, all of one channel.
TEST(Description, TrendGasesAreTheChannelsTheProgramReadsByMeasurementType) {
    // The settings' gas table is shared, so the units set here reach the log reader; the scope
    // guard puts the old units back even when an ASSERT ends the test early.
    clsInstrument &gasTable = *DefaultInstrument();
    QStringList units;
    for (int16_t ch = 0; ch < kChannels; ++ch) {
        units << gasTable.GasUnit(ch);
        gasTable.setGasUnit(ch, QStringLiteral("u%1").arg(ch));
    }
    const auto restoreUnits = qScopeGuard([&] {
        for (int16_t ch = 0; ch < kChannels; ++ch)
            gasTable.setGasUnit(ch, units[ch]);
    });
    // Measurement type 1 maps the four columns to channels 0, 2, 3, 4, and types 2 and 3 both map
    // them to 0, 2, 5, 6.
    const std::pair<int16_t, std::array<int, 4>> cases[] = {{1, {0, 2, 3, 4}}, {2, {0, 2, 5, 6}}, {3, {0, 2, 5, 6}}};
    for (const auto &[type, channels] : cases) {
        SCOPED_TRACE(type);
        // Channel n holds gas "Gn" of full scale 10(n+1) in unit "un", as the gas table has it.
        QString text = QStringLiteral("meastype %1\n").arg(type);
        // Channel n is named Gn with full scale 10(n+1), so each expectation follows from the
        // channel alone; for example, channel 5 gives G5, 60 and u5.
        for (int ch = 0; ch < kChannels; ++ch)
            text += QStringLiteral("gas %1 G%1 %2 1 u%1\n").arg(ch).arg(10 * (ch + 1));
        text += QStringLiteral("interval-trend 1\n  sample 1 2 3 4\nend\n");
        Memory m = Memory::standard();
        QString error;
        ASSERT_TRUE(readDescription(text, m, &error)) << qPrintable(error);

        auto connected = std::make_shared<clsInstrument>();
        // The log reader is given an instrument of the same measurement type, so it reads the
        // columns under the same channel mapping the description used.
        connected->setMeasType(type);
        clsIntervals logs;
        logs.setInstruments(connected);
        // Every generated line is handed over once with testPass true and once with false, and
        // both times it must be accepted.
        for (bool testPass : {true, false})
            for (const QByteArray &line : m.intervalTrends)
                ASSERT_TRUE(logs.SetDatas(QString::fromLatin1(line), testPass)) << line.constData();
        const clsInterval *log = logs.Item(QStringLiteral("01 L"));
        ASSERT_NE(log, nullptr);
        // Info indexes 0, 1 and 14 are compared with the name, full scale and unit that channel
        // channels[k] was given.
        for (int16_t k = 0; k < 4; ++k) {
            const int ch = channels[k];
            EXPECT_EQ(log->GasListInfo(k, 0).toString().trimmed().toStdString(), "G" + std::to_string(ch)) << k;
            EXPECT_EQ(log->GasListInfo(k, 1).toFloat(), 10 * (ch + 1)) << k;
            EXPECT_EQ(log->GasListInfo(k, 14).toString().toStdString(), "u" + std::to_string(ch)) << k;
        }
    }
}

TEST(Description, NamesTheLineOfAnError) {
    const std::pair<const char *, const char *> cases[] = {
        {"user A\nbogus 1\n", "line 2: unknown keyword \"bogus\""},
        {"gas 9 CO 1 1 ppm", "line 1: \"9\" is not a number from 0 to 6"},
        {"clock 2007-13-01 00:00:00", "line 1: \"2007-13-01 00:00:00\" is not a date yyyy-MM-dd HH:mm:ss"},
        {"interval-trend 1\nsample 1 2 3\nend", "line 2: \"sample\" needs more values"},
        {"alarm-trend 1\n", "line 2: \"alarm-trend\" without \"end\""},
        {"line XX text", "line 1: \"XX\" is not a log (DR, DJ, VE, TV, DO, IH1 to IH7)"},
    };
    for (const auto &[text, message] : cases) {
        Memory m;
        QString error;
        EXPECT_FALSE(readDescription(QString::fromLatin1(text), m, &error));
        EXPECT_EQ(error, QString::fromLatin1(message));
    }
    Memory m;
    QString error;
    // A file that cannot be read fails with a message naming the file.
    EXPECT_FALSE(loadDescription(testsupport::programFolder() + "/missing.txt", m, &error));
    EXPECT_TRUE(error.contains("missing.txt"));
}

// The instruments the README's station recipe puts into the cradle one after the other: each
// description reads whole, and the second is another instrument, with logs of its own.
TEST(Description, TheRecipesTwoInstrumentsAreTwo) {
    // Both start from the standard memory, so any difference in serial comes from the files
    // themselves.
    Memory first = Memory::standard();
    Memory second = Memory::standard();
    QString error;
    ASSERT_TRUE(loadDescription(QStringLiteral(TQ_SOURCE_DIR "/sim/demo-instrument.txt"), first, &error))
        << error.toStdString();
    ASSERT_TRUE(loadDescription(QStringLiteral(TQ_SOURCE_DIR "/sim/second-instrument.txt"), second, &error))
        << error.toStdString();
    EXPECT_NE(first.serialNo.trimmed(), second.serialNo.trimmed());
    EXPECT_FALSE(second.serialNo.trimmed().isEmpty());
    EXPECT_FALSE(second.intervalTrends.isEmpty()) << "the second instrument has an interval trend of its own";
}
