#include "core/OleDate.h"

#include <cmath>

namespace {
constexpr qint64 kSecondsPerDay = 86400;

// Day counts a whole-day integer holds exactly, far beyond any calendar date: a value outside
// them (or not a number) is no date and is never converted to an integer.
bool IsDayCount(double days, double limit = 1e15) { return days >= -limit && days <= limit; }
}  // namespace

QDate OleBaseDate() { return QDate(1899, 12, 30); }

QDateTime OleDateToDateTime(OleDate value) {
    if (!IsDayCount(value))
        return QDateTime();
    double dayPart = std::trunc(value);
    double fraction = std::fabs(value - dayPart);
    qint64 seconds = std::llround(fraction * kSecondsPerDay);
    QDate date = OleBaseDate().addDays(static_cast<qint64>(dayPart));
    return QDateTime(date, QTime(0, 0), Qt::UTC).addSecs(seconds);
}

OleDate OleDateFromDateTime(const QDateTime &value) {
    qint64 days = OleBaseDate().daysTo(value.date());
    double fraction = value.time().msecsSinceStartOfDay() / 1000 / double(kSecondsPerDay);
    return days >= 0 ? days + fraction : days - fraction;
}

namespace {
std::function<OleDate()> &OleClock() {
    static std::function<OleDate()> clock;
    return clock;
}
}  // namespace

void SetOleClock(std::function<OleDate()> clock) { OleClock() = std::move(clock); }

OleDate OleNow() {
    if (OleClock()) return OleClock()();
    QDateTime now = QDateTime::currentDateTime();
    return OleDateFromDateTime(QDateTime(now.date(), now.time(), Qt::UTC));
}

OleDate DateSerial(int year, int month, int day) {
    int monthIndex = month - 1;
    int yearCarry = monthIndex >= 0 ? monthIndex / 12 : -((11 - monthIndex) / 12);
    QDate first(year + yearCarry, monthIndex - yearCarry * 12 + 1, 1);
    return double(OleBaseDate().daysTo(first.addDays(day - 1)));
}

OleDate TimeSerial(int hour, int minute, int second) {
    qint64 total = qint64(hour) * 3600 + qint64(minute) * 60 + second;
    return double(total) / kSecondsPerDay;
}

bool OleDateToIsoText(OleDate value, char (&text)[19]) {
    // Written by hand, as whole logs are stored row by row; the same fields as OleDateToDateTime.
    // Years 1 to 9999 lie within four million days of the zero date.
    if (!IsDayCount(value, 4e6))
        return false;
    double dayPart = std::trunc(value);
    qint64 seconds = std::llround(std::fabs(value - dayPart) * kSecondsPerDay);
    // Days since 1970-01-01, then the civil date (proleptic Gregorian).
    qint64 days = static_cast<qint64>(dayPart) + seconds / kSecondsPerDay - 25569;
    seconds %= kSecondsPerDay;
    days += 719468;
    qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    qint64 dayOfEra = days - era * 146097;
    qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    qint64 shiftedMonth = (5 * dayOfYear + 2) / 153;
    int day = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    int month = int(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    qint64 year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    if (year < 1 || year > 9999)
        return false;
    auto put = [&text](int at, qint64 number, int width) {
        for (int i = width - 1; i >= 0; --i, number /= 10)
            text[at + i] = char('0' + number % 10);
    };
    put(0, year, 4);
    text[4] = '-';
    put(5, month, 2);
    text[7] = '-';
    put(8, day, 2);
    text[10] = ' ';
    put(11, seconds / 3600, 2);
    text[13] = ':';
    put(14, seconds / 60 % 60, 2);
    text[16] = ':';
    put(17, seconds % 60, 2);
    return true;
}

QString OleDateToIso(OleDate value) {
    char text[19];
    if (OleDateToIsoText(value, text))
        return QString::fromLatin1(text, sizeof text);
    return OleDateToDateTime(value).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

namespace {
// The stored form itself, "yyyy-MM-dd HH:mm:ss" with every digit in place, read by hand as whole
// logs are reloaded row by row. False when the text is not exactly that form or not a valid time.
bool readCanonicalIso(const QString &text, OleDate &value) {
    if (text.size() != 19)
        return false;
    int number[6] = {};
    static const int starts[] = {0, 5, 8, 11, 14, 17};
    static const int widths[] = {4, 2, 2, 2, 2, 2};
    static const char separators[] = "-- ::";
    for (int field = 0; field < 6; ++field) {
        if (field > 0 && text.at(starts[field] - 1) != QLatin1Char(separators[field - 1]))
            return false;
        for (int i = starts[field]; i < starts[field] + widths[field]; ++i) {
            const char16_t c = text.at(i).unicode();
            if (c < u'0' || c > u'9')
                return false;
            number[field] = number[field] * 10 + (c - u'0');
        }
    }
    if (number[0] < 1 || !QDate::isValid(number[0], number[1], number[2]) || number[3] > 23 || number[4] > 59 ||
        number[5] > 59)
        return false;
    const qint64 days = OleBaseDate().daysTo(QDate(number[0], number[1], number[2]));
    const double fraction = (number[3] * 3600 + number[4] * 60 + number[5]) / double(kSecondsPerDay);
    value = days >= 0 ? days + fraction : days - fraction;
    return true;
}
}  // namespace

bool OleDateFromIso(const QString &text, OleDate &value) {
    if (readCanonicalIso(text, value))
        return true;
    // Parsed as a plain calendar date and clock time: no time zone, so no daylight-saving gap.
    QString trimmed = text.trimmed();
    QDate date = QDate::fromString(trimmed.left(10), QStringLiteral("yyyy-MM-dd"));
    QTime time = QTime::fromString(trimmed.mid(11), QStringLiteral("HH:mm:ss"));
    if (trimmed.size() != 19 || trimmed.at(10) != u' ' || !date.isValid() || !time.isValid())
        return false;
    value = OleDateFromDateTime(QDateTime(date, time, Qt::UTC));
    return true;
}
