/*
 * Tests OLE dates: doubles counting days from 1899-12-30, with the fraction giving the time of
 * day. It covers conversion to and from "yyyy-MM-dd HH:mm:ss" text, checked against the Qt
 * calendar, and building dates with carry through DateSerial and TimeSerial. It also covers the
 * clock that OleNow reads and a test can replace, and values too large or not finite to be any
 * date.
 */
#include "core/OleDate.h"

#include <QDateTime>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

TEST(OleDate, SentinelsAndKnownDays) {
    struct Case { OleDate value; const char *iso; };
    const Case cases[] = {
        {kUnsetDate, "1899-09-20 00:00:00"},
        {kZeroDate, "1899-12-30 00:00:00"},
        {-1.25, "1899-12-29 06:00:00"},
        {36526.5, "2000-01-01 12:00:00"},
        {45658 + 23.0 / 24 + 59.0 / 1440 + 59.0 / 86400, "2025-01-01 23:59:59"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(OleDateToIso(c.value), QString::fromLatin1(c.iso)) << c.value;
        OleDate back = 0;
        ASSERT_TRUE(OleDateFromIso(QString::fromLatin1(c.iso), back));
        // The comparison is near rather than exact, because seconds read back as fractions of a
        // day.
        EXPECT_NEAR(back, c.value, 1e-9) << c.iso;
    }
}

TEST(OleDate, DateAndTimeBuildingCarries) {
    // Month 13 carries into January of the next year, month 0 goes back to December of the year
    // before, and day 0 is the last day of the month before (29 February, since 2024 is a leap
    // year).
    EXPECT_EQ(OleDateToIso(DateSerial(2024, 13, 1)), "2025-01-01 00:00:00");
    EXPECT_EQ(OleDateToIso(DateSerial(2024, 0, 1)), "2023-12-01 00:00:00");
    EXPECT_EQ(OleDateToIso(DateSerial(2024, 3, 0)), "2024-02-29 00:00:00");
    // 25 hours carry into the next day. 61 minutes and 61 seconds carry into 01:02:01.
    EXPECT_EQ(OleDateToIso(DateSerial(2024, 1, 1) + TimeSerial(25, 0, 0)), "2024-01-02 01:00:00");
    EXPECT_EQ(OleDateToIso(DateSerial(2024, 1, 1) + TimeSerial(0, 61, 61)), "2024-01-01 01:02:01");
}

TEST(OleDate, RejectsMalformedIso) {
    OleDate value = 7;
    for (const char *text : {"", "2024-02-30 00:00:00", "2024-01-01", "2024-01-01T00:00:00", "24-01-01 00:00:00"})
        EXPECT_FALSE(OleDateFromIso(QString::fromLatin1(text), value)) << text;
    // A failed parse leaves the output value untouched.
    EXPECT_EQ(value, 7);
}

TEST(OleDate, IsoTextMatchesTheCalendar) {
    // Days and fractions on both sides of the zero date, against the calendar's own text.
    for (double day = -700000; day < 2950000; day += 997.37)
        for (double value : {day, -day / 3, day + 0.999999, std::trunc(day) + 0.5})
            ASSERT_EQ(OleDateToIso(value), OleDateToDateTime(value).toString("yyyy-MM-dd HH:mm:ss")) << value;
}

TEST(OleDate, IsoReadBackOfEveryStoredForm) {
    for (double day = -693500; day < 2950000; day += 997.37)  // years 1 to 9999
        for (double value : {day, std::trunc(day) + 0.75}) {
            OleDate read = 0;
            // The read-back is compared as text, since only whole seconds survive the trip.
            ASSERT_TRUE(OleDateFromIso(OleDateToIso(value), read)) << value;
            EXPECT_EQ(OleDateToIso(read), OleDateToIso(value));
        }
    OleDate value = 7;
    // Rejects 29 February in a non-leap year, hour 24, second 60 and year 0.
    for (const char *text : {"2023-02-29 12:00:00", "2024-01-01 24:00:00", "2024-01-01 23:59:60", "0000-01-01 00:00:00"})
        EXPECT_FALSE(OleDateFromIso(QString::fromLatin1(text), value)) << text;
    // Whitespace around the text is accepted; 06:00 is a quarter of a day.
    EXPECT_TRUE(OleDateFromIso(" 2024-01-01 06:00:00 ", value));
    EXPECT_EQ(value, DateSerial(2024, 1, 1) + 0.25);
}

TEST(OleDate, NowReadsTheClockSetForTestsThenThePcClockAgain) {
    const OleDate fixed = DateSerial(2026, 12, 14) + TimeSerial(9, 30, 0);
    // A replaced clock is returned as is. Passing an empty function puts back the real clock.
    SetOleClock([fixed] { return fixed; });
    EXPECT_EQ(OleNow(), fixed);
    SetOleClock({});
    EXPECT_EQ(OleDateToIso(OleNow()).left(4), QString::number(QDate::currentDate().year()));
}

// A value that is no date (a damaged or absurd one) gives no date and no text; it is never
// converted to an integer it does not fit.
TEST(OleDate, AValueBeyondEveryCalendarIsNoDate) {
    const double infinity = std::numeric_limits<double>::infinity();
    // 1e16 and ±1e30 lie beyond every date, as do NaN and both infinities.
    for (double value : {1e30, -1e30, 1e16, std::nan(""), infinity, -infinity}) {
        EXPECT_FALSE(OleDateToDateTime(value).isValid()) << value;
        EXPECT_EQ(OleDateToIso(value), QString()) << value;
        // 19 characters is the exact length of "yyyy-MM-dd HH:mm:ss", with no room for a
        // terminator.
        char text[19];
        EXPECT_FALSE(OleDateToIsoText(value, text)) << value;
    }
}
