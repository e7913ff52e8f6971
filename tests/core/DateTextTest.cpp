#include "core/DateText.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

const OleDate kMorning = OleDateFromDateTime(QDateTime(QDate(2006, 4, 10), QTime(9, 5, 7)));

struct LocaleCase {
    QLocale locale;
    const char *stamp;
    const char *full;
    const char *monthDay;
    const char *medium;
};

}  // namespace

// Each form in locales with other separators and orders: a four-digit year, a 24-hour time with
// seconds, the locale's separators and no day of the week.
TEST(DateText, FormsFollowTheUsersSeparatorsWithFourDigitYears) {
    const LocaleCase cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "4/10/2006 09:05:07", "2006/04/10 09:05:07",
         "04/10 09:05:07", "Apr 10, 2006"},
        {QLocale(QLocale::German, QLocale::Germany), "10.04.2006 09:05:07", "2006.04.10 09:05:07", "04.10 09:05:07",
         "10. Apr. 2006"},
        {QLocale(QLocale::Finnish, QLocale::Finland), "10.4.2006 09.05.07", "2006.04.10 09.05.07", "04.10 09.05.07",
         "10. huhtik. 2006"},
        {QLocale(QLocale::Japanese, QLocale::Japan), "2006/04/10 09:05:07", "2006/04/10 09:05:07", "04/10 09:05:07",
         "2006年4月10日"},
    };
    for (const LocaleCase &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        EXPECT_EQ(DateTimeStampText(kMorning, c.locale), QString::fromUtf8(c.stamp));
        EXPECT_EQ(FullDateTimeText(kMorning, c.locale), QString::fromUtf8(c.full));
        EXPECT_EQ(MonthDayTimeText(kMorning, c.locale), QString::fromUtf8(c.monthDay));
        EXPECT_EQ(ClockTimeText(kMorning, c.locale), QString::fromUtf8(c.monthDay).section(u' ', 1));
        EXPECT_EQ(MediumDateText(kMorning, c.locale), QString::fromUtf8(c.medium));
    }
}

// The sentinel dates keep their years; the time of day is always shown.
TEST(DateText, SentinelDatesAndMidnight) {
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(DateTimeStampText(kZeroDate, us), "12/30/1899 00:00:00");
    EXPECT_EQ(FullDateTimeText(-101, us), "1899/09/20 00:00:00");
    EXPECT_EQ(DateSeparator(us), "/");
    EXPECT_EQ(TimeSeparator(us), ":");
}
