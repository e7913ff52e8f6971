/*
 * Checks two display helpers: FormatDateOrDash gives five dashes for unset, zero and pre-2000
 * dates and the general date text otherwise, and ZeroPaddedText pads digits after the sign.
 */
#include "core/TextForms.h"

#include <gtest/gtest.h>

TEST(TextForms, CalibrationDatesBeforeTheYear2000ShowDashes) {
    // The cases sit on both sides of the boundary: one second before 2000-01-01 still shows
    // dashes, while its midnight shows the date.
    const struct { OleDate date; bool shown; } cases[] = {
        {kUnsetDate, false},
        {kZeroDate, false},
        {DateSerial(1999, 12, 31) + TimeSerial(23, 59, 59), false},
        {DateSerial(2000, 1, 1), true},
        {DateSerial(2024, 3, 5) + TimeSerial(14, 7, 9), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatDateOrDash(c.date), c.shown ? GeneralDateText(c.date) : QStringLiteral("-----"))
            << OleDateToIso(c.date).toStdString();
    // Midnight shows the date alone.
    EXPECT_EQ(FormatDateOrDash(DateSerial(2000, 1, 1)), GeneralDateText(DateSerial(2000, 1, 1)));
    EXPECT_FALSE(FormatDateOrDash(DateSerial(2000, 1, 1)).contains(':'));
}

TEST(TextForms, ProgramNumbersKeepFiveDigitsAfterTheSign) {
    EXPECT_EQ(ZeroPaddedText(120, 5), "00120");
    EXPECT_EQ(ZeroPaddedText(0, 5), "00000");
    // The sign is outside the width of five, so -5 takes six characters; the next case shows that
    // wider numbers are never cut.
    EXPECT_EQ(ZeroPaddedText(-5, 5), "-00005");
    EXPECT_EQ(ZeroPaddedText(1234567, 5), "1234567");
}
