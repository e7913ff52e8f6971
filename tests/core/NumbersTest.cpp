#include "core/Numbers.h"
#include "core/VbError.h"

#include <QString>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

TEST(Numbers, HalfToEvenRounding) {
    const std::pair<double, double> cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4, 2}, {2.6, 3}};
    for (auto [in, out] : cases)
        EXPECT_EQ(RoundHalfEven(in), out) << in;
}

TEST(Numbers, WholeConversionsOverflow) {
    EXPECT_EQ(ToInteger(32767.4), 32767);
    EXPECT_EQ(ToInteger(-32768), -32768);
    EXPECT_EQ(ToLong(2.5), 2);
    for (double bad : {32767.5, -32769.0}) {
        try {
            ToInteger(bad);
            ADD_FAILURE() << bad;
        } catch (const VbError &e) {
            EXPECT_EQ(e.number(), VbError::Overflow);
        }
    }
    EXPECT_THROW(ToLong(3e9), VbError);
}

TEST(Numbers, InstrumentNumbersAreStrictCLocale) {
    double v = 0;
    EXPECT_TRUE(ParseInstrumentNumber(" 12.5 ", v));
    EXPECT_EQ(v, 12.5);
    EXPECT_TRUE(ParseInstrumentNumber("-0.05", v));
    EXPECT_EQ(v, -0.05);
    for (const char *bad : {"", "12,5", "1,000", "1.2.3", "abc", "5x", "inf", "nan"})
        EXPECT_FALSE(ParseInstrumentNumber(QString::fromLatin1(bad), v)) << bad;
}

TEST(Numbers, SingleToDoubleIsItsSevenDigitText) {
    // Against the text form itself, over readings, ties at seven digits and wide magnitudes.
    std::vector<float> values{0.05f, -101.0f, 3.3f, 1048576.5f, 123456.25f, -9999999.5f, 1e-20f, 3e9f, 1e38f};
    for (int k = 0; k < 200000; ++k)
        values.push_back(float(k) * 0.1f + float(k % 7) * 0.013f);
    for (int e = -18; e <= 9; ++e)
        for (int m = 1; m < 2000; m += 7)
            values.push_back(float(m * std::pow(10.0, e) / 7.0));
    for (float value : values)
        ASSERT_EQ(SingleToDouble(value), QString::number(value, 'g', 7).toDouble()) << value;
    EXPECT_EQ(SingleToDouble(0.05f), 0.05);
}
