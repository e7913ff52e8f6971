#include "core/OleDate.h"

#include <cmath>

namespace {
constexpr qint64 kSecondsPerDay = 86400;
}  // namespace

QDate OleBaseDate() { return QDate(1899, 12, 30); }

QDateTime OleDateToDateTime(OleDate value) {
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

OleDate OleNow() {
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

QString OleDateToIso(OleDate value) {
    return OleDateToDateTime(value).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool OleDateFromIso(const QString &text, OleDate &value) {
    // Parsed as a plain calendar date and clock time: no time zone, so no daylight-saving gap.
    QString trimmed = text.trimmed();
    QDate date = QDate::fromString(trimmed.left(10), QStringLiteral("yyyy-MM-dd"));
    QTime time = QTime::fromString(trimmed.mid(11), QStringLiteral("HH:mm:ss"));
    if (trimmed.size() != 19 || trimmed.at(10) != u' ' || !date.isValid() || !time.isValid())
        return false;
    value = OleDateFromDateTime(QDateTime(date, time, Qt::UTC));
    return true;
}
