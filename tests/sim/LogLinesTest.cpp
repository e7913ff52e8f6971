/*
 * Checks the fixed-width text lines that the sim log functions build: five-character readings,
 * interval-trend and alarm-trend blocks, event and power lines, and history lines. Each test
 * compares whole lines, or character ranges picked out by `chars`, against exact expected text.
 * All tests share one gas table and one identity, so every block starts from the same header
 * fields.
 */
#include "sim/LogLines.h"

#include <gtest/gtest.h>

using namespace sim;

namespace {

// The third entry is default-built, so it is an empty gas slot; in the AC line it comes out as a
// run of '*' between O2 and H2S.
const LogGasTable kGases{LogGas{"CH4", 100, 1}, LogGas{"O2 ", 25, 0.1}, LogGas{}, LogGas{"H2S", 30, 0.1}};
const LogIdentity kId{"USER", "STATION", "SN12"};

QDateTime at(int y, int mo, int d, int h, int mi, int s) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// Characters `from`..`to` of a line, counted from 1 as the line formats give them.
QByteArray chars(const QByteArray &line, int from, int to) {
    // QByteArray::mid counts from 0 and takes a length, so an inclusive range counted from 1 maps
    // as, for example, chars(l, 3, 4) to mid(2, 2).
    return line.mid(from - 1, to - from + 1);
}

}  // namespace

TEST(LogLines, ReadingsInFiveCharacters) {
    // A value too wide for five characters keeps only its rightmost five, so 12345.6 gives
    // "345.6". Each negative code in the table gives its fixed word instead of a number.
    const std::tuple<double, int, QByteArray> cases[] = {
        {3.2, 1, "  3.2"},     {50, 0, "   50"},     {12345.6, 1, "345.6"}, {-101, 0, "*****"},
        {-107, 1, " OVER"},    {-110, 0, " FAIL"},   {-103, 0, " WARN"},    {-104, 0, " ALRM"},
        {-102, 0, " NORM"},    {-116, 0, "  MIN"},   {-108, 0, "?????"},
    };
    for (const auto &[value, decimals, text] : cases)
        EXPECT_EQ(reading5(value, decimals), text) << value;
}

TEST(LogLines, IntervalTrendLines) {
    // The first argument becomes the two-digit prefix "03" of every line. Each sample holds four
    // values, and the single event is {5, 2, 2, 30}.
    const QList<QByteArray> lines = intervalTrend(3, kId, kGases, at(2006, 4, 10, 12, 30, 45), 60,
                                                  {{0, 20.9, -101, 1.5}, {12, -107, -101, 0.5}, {5, 19.1, -101, 2.0}},
                                                  {{5, 2, 2, 30}});
    // Four header lines (AA to AD), five summary lines (AE to AI), three sample lines and one
    // event line. The event, coded A5, comes right after the second sample, which carries it.
    ASSERT_EQ(lines.size(), 4 + 5 + 3 + 1);
    QStringList codes;
    for (const QByteArray &l : lines) {
        EXPECT_EQ(chars(l, 1, 2), "03");
        codes << QString::fromLatin1(chars(l, 3, 4));
    }
    EXPECT_EQ(codes.join(' '), "AA AB AC AD AE AF AG AH AI A0 A0 A5 A0");

    EXPECT_EQ(lines[0], "03AAUSER      STATION   ");
    EXPECT_EQ(chars(lines[1], 5, 16), "SN12        ");
    EXPECT_EQ(lines[2], "03ACCH4  100    1O2  25.0  0.1*************H2S 30.0  0.1");
    EXPECT_EQ(lines[3].size(), 24);
    EXPECT_EQ(chars(lines[3], 5, 20), "0604101230450060");

    // Summaries: average and maximum with its time (AE, AG, AH, AI), the minimum of gas 1 (AF).
    EXPECT_EQ(lines[4], "03AE    6   12060410123245");  // (0 + 12 + 5) / 3, 12 at the second sample
    // The -107 reading is skipped. The minimum 19.1 belongs to the third sample, at 12:30:45 + 180
    // s = 12:33:45.
    EXPECT_EQ(lines[5], "03AF 20.0 19.1060410123345");  // numeric readings only: (20.9 + 19.1) / 2
    EXPECT_EQ(chars(lines[6], 10, 14), " 20.9");
    EXPECT_EQ(lines[7], "03AH" + QByteArray(22, '*'));
    EXPECT_EQ(lines[7].size(), 26);

    // The second sample: 12, then " OVER" for -107, then '*' for -101, then 0.5. It is followed by
    // an event flag and the sample number "00002".
    const QByteArray over = lines[10];
    EXPECT_EQ(over.size(), 30);
    EXPECT_EQ(chars(over, 5, 24), "   12 OVER*****  0.5");
    EXPECT_EQ(chars(over, 25, 25), "1");  // the sample carries an event
    EXPECT_EQ(chars(over, 26, 30), "00002");
    const QByteArray event = lines[11];
    EXPECT_EQ(event.size(), 26);
    EXPECT_EQ(chars(event, 5, 6), "02");
    EXPECT_EQ(chars(event, 9, 12), "0002");
    EXPECT_EQ(chars(event, 23, 26), "0030");
}

TEST(LogLines, AlarmTrendLines) {
    // 720 identical samples, enough to check the numbering far into the block and at its last
    // line.
    std::vector<std::array<double, 4>> samples(720, {1, 20.9, -101, 0});
    const QList<QByteArray> lines = alarmTrend(1, kId, kGases, at(2006, 4, 13, 12, 30, 0), 10, samples);
    // Four header lines plus one line per sample.
    ASSERT_EQ(lines.size(), 724);
    EXPECT_EQ(chars(lines[0], 3, 4), "BA");
    EXPECT_EQ(lines[1], "01BBSN12         0720");
    EXPECT_EQ(lines[2].size(), 56);
    // The BD header holds the start time, then the interval "0010" and the sample count "0720".
    EXPECT_EQ(lines[3], "01BD06041312300000100720");
    const QByteArray first = lines[4];
    EXPECT_EQ(first, "01B0    1 20.9*****  0.0000001");
    // Sample numbers count from 1, so list index 4 + 360 holds sample 361.
    EXPECT_EQ(chars(lines[4 + 360], 27, 30), "0361");
    // The last sample is coded B4 rather than B0.
    EXPECT_EQ(chars(lines.last(), 3, 4), "B4");
    EXPECT_EQ(chars(lines.last(), 27, 30), "0720");
}

TEST(LogLines, EventPowerAndHistoryLines) {
    const QList<QByteArray> alarm = eventLog(2, 'C', kId, kGases, at(2006, 12, 31, 23, 59, 59), 3, 3, true, false);
    ASSERT_EQ(alarm.size(), 5);
    EXPECT_EQ(alarm[0], "02CAUSER      STATION   ");
    EXPECT_EQ(chars(alarm[1], 18, 21), "0001");
    EXPECT_EQ(chars(alarm[2], 3, 4), "CC");
    EXPECT_EQ(alarm[3], "02CD0612312359590000");
    EXPECT_EQ(alarm[4], "02C30310" + QByteArray(18, '0'));
    EXPECT_EQ(alarm[4].size(), 26);

    const QList<QByteArray> trouble = eventLog(1, 'D', kId, kGases, at(2007, 1, 2, 3, 4, 5), 5, 9);
    EXPECT_EQ(trouble[4].left(8), "01D50900");
    EXPECT_EQ(chars(trouble[3], 3, 4), "DD");

    const QList<QByteArray> power = powerLog(1, {{at(2007, 1, 2, 8, 0, 0), true}, {at(2007, 1, 2, 17, 30, 0), false}});
    // Each power entry gives one FD line with its time. The on state shows "1111" and the off
    // state shows "0000".
    EXPECT_EQ(power, (QList<QByteArray>{"01FD07010208000011110000", "01FD07010217300000000000"}));

    EXPECT_EQ(historyLine(1, at(2006, 4, 10, 9, 8, 7), -107, 50, 0), "01060410090807 OVER   50");
    // The first argument appears as a two-digit number, and the last argument is the decimal count
    // used for both readings.
    EXPECT_EQ(historyLine(12, at(2006, 4, 10, 9, 8, 7), 0.5, 20.9, 1), "12060410090807  0.5 20.9");
}
