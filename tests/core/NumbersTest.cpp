/*
 * Tests numeric helpers: half-to-even rounding, whole-number conversions that throw a VbError
 * Overflow outside their range, and strict parsing of instrument numbers. The parser is checked
 * against QLocale::c() over many unusual texts. The last test checks that SingleToDouble widens a
 * float to the double its seven-significant-digit text reads as.
 */
#include "core/Numbers.h"
#include "core/VbError.h"

#include <QLocale>
#include <QString>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

TEST(Numbers, HalfToEvenRounding) {
    // Ties go to the even neighbour: 1.5 and 2.5 both give 2, and -0.5 gives zero. Non-ties round
    // normally.
    const std::pair<double, double> cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4, 2}, {2.6, 3}};
    for (auto [in, out] : cases)
        EXPECT_EQ(RoundHalfEven(in), out) << in;
}

TEST(Numbers, WholeConversionsOverflow) {
    // 32767.4 rounds to 32767, which fits. 32767.5 rounds half-even to 32768 and overflows, as the
    // loop below checks.
    EXPECT_EQ(ToInteger(32767.4), 32767);
    EXPECT_EQ(ToInteger(-32768), -32768);
    EXPECT_EQ(ToLong(2.5), 2);
    for (double bad : {32767.5, -32769.0}) {
        try {
            ToInteger(bad);
            // Reached only when no exception was thrown, which counts as a failure.
            ADD_FAILURE() << bad;
        } catch (const VbError &e) {
            EXPECT_EQ(e.number(), VbError::Overflow);
        }
    }
    EXPECT_THROW(ToLong(3e9), VbError);
}

TEST(Numbers, InstrumentNumbersAreStrictCLocale) {
    double v = 0;
    // Whitespace around the number is accepted. A comma, grouping, a second point, trailing text,
    // inf and nan are all rejected.
    EXPECT_TRUE(ParseInstrumentNumber(" 12.5 ", v));
    EXPECT_EQ(v, 12.5);
    EXPECT_TRUE(ParseInstrumentNumber("-0.05", v));
    EXPECT_EQ(v, -0.05);
    for (const char *bad : {"", "12,5", "1,000", "1.2.3", "abc", "5x", "inf", "nan"})
        EXPECT_FALSE(ParseInstrumentNumber(QString::fromLatin1(bad), v)) << bad;
}

// Whatever form a text has, it reads as the C locale reads it (finite numbers only): the plain
// decimals read straight from their characters and every other form alike.
TEST(Numbers, InstrumentNumbersReadAsTheCLocaleReadsThem) {
    // This is the reference reader. The input is trimmed first, because ParseInstrumentNumber
    // accepts surrounding whitespace.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    const char *texts[] = {"1.",   ".5",     "  .5", "+1",    "1e3",   "1E+3",  "1e-3",   "0x10",  "1,5",   "-",
                           "1-",   "--1",    "+-1",  "-+1",   "-inf",  "NaN",   "1.5.2",  "00012", "-0",    "+.5",
                           "-.5",  "-.",     ".",    " 12 ",  "1 2",   "1e",    "1e+",    "e5",    "12.50", "+",
                           "1d",   ".e1",    "1.e1", "1e400", "-1e400", "9999999999999999999999",
                           "-12.345678901234567890", "0.1000000000000000055511151231257827", "2.2250738585072011e-308",
                           "123456789012345678901234567890123456789012345", "\t7.25\r", "１２"};
    for (const char *text : texts) {
        bool ok = false;
        const double expected = c.toDouble(QString::fromUtf8(text).trimmed(), &ok);
        double v = -1;
        const bool parsed = ParseInstrumentNumber(QString::fromUtf8(text), v);
        // A text is accepted exactly when the C locale reads it and the value is finite. A text
        // that reads as an infinite or NaN value is rejected even if the locale accepts it.
        EXPECT_EQ(parsed, ok && std::isfinite(expected)) << text;
        if (parsed) {
            EXPECT_EQ(v, expected) << text;
            // EXPECT_EQ treats -0 and 0 as equal, so the sign is compared on its own; "-0" must
            // give negative zero.
            EXPECT_EQ(std::signbit(v), std::signbit(expected)) << text;
        }
    }
}

// 0.05f is really 0.0500000007…, but its seven-digit text is "0.05", so SingleToDouble must give
// exactly 0.05, as the final line checks.
TEST(Numbers, SingleToDoubleIsItsSevenDigitText) {
    // Against the text form itself, over readings, ties at seven digits and wide magnitudes.
    std::vector<float> values{0.05f, -101.0f, 3.3f, 1048576.5f, 123456.25f, -9999999.5f, 1e-20f, 3e9f, 1e38f};
    for (int k = 0; k < 200000; ++k)
        values.push_back(float(k) * 0.1f + float(k % 7) * 0.013f);
    for (int e = -18; e <= 9; ++e)
        for (int m = 1; m < 2000; m += 7)
            values.push_back(float(m * std::pow(10.0, e) / 7.0));
    // ASSERT stops at the first mismatch, so a systematic error cannot flood the output across the
    // roughly 200000 values.
    for (float value : values)
        ASSERT_EQ(SingleToDouble(value), QString::number(value, 'g', 7).toDouble()) << value;
    EXPECT_EQ(SingleToDouble(0.05f), 0.05);
}
