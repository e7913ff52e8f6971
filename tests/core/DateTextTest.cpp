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
        // No punctuation in the C locale's date ("d MMM yyyy"): the blank is no separator.
        {QLocale::c(), "10 Apr 2006 09:05:07", "2006/04/10 09:05:07", "04/10 09:05:07", "10 Apr 2006"},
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

// The separators are the first punctuation of the short date and time patterns, past blanks,
// quoted words and invisible marks; a pattern without any gives "/" or ":".
TEST(DateText, SeparatorsSkipBlanksQuotesAndMarks) {
    const struct {
        QLocale locale;
        const char *date, *time;
    } cases[] = {
        {QLocale::c(), "/", ":"},                                           // "d MMM yyyy", "HH:mm:ss"
        {QLocale(QLocale::English, QLocale::UnitedStates), "/", ":"},       // "M/d/yy", "h:mm AP"
        {QLocale(QLocale::German, QLocale::Germany), ".", ":"},             // "dd.MM.yy", "HH:mm"
        {QLocale(QLocale::Japanese, QLocale::Japan), "/", ":"},             // "yyyy/MM/dd", "H:mm"
        {QLocale(QLocale::Finnish, QLocale::Finland), ".", "."},            // "d.M.yyyy", "H.mm"
        {QLocale(QLocale::French, QLocale::Canada), "-", ":"},              // "yyyy-MM-dd", "HH 'h' mm"
        {QLocale(QLocale::Bulgarian, QLocale::Bulgaria), ".", ":"},         // "d.MM.yy 'г'.", "H:mm 'ч'."
        {QLocale(QLocale::Arabic, QLocale::Egypt), "/", ":"},               // "d\u200f/M\u200f/yyyy"
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        EXPECT_EQ(DateSeparator(c.locale), QString::fromUtf8(c.date));
        EXPECT_EQ(TimeSeparator(c.locale), QString::fromUtf8(c.time));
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
