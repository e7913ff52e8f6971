/*
 * Turns numbers, dates and variant values into the text the user sees, and reads numbers back from
 * user text. SingleText and DoubleText share one general-number helper and differ only in
 * significant digits. ValueText picks by the variant's type among those and GeneralDateText, which
 * joins the locale's short date with its long time pattern stripped of the zone field.
 */
#include "core/TextForms.h"

#include <cmath>

namespace {
// The general number form: fixed or exponent form, whichever is shorter, without trailing zeros.
QString GeneralNumber(double value, int significantDigits, const QLocale &locale) {
    // A copy of the locale, so the caller's number options stay unchanged; without group
    // separators 12345 shows as "12345" rather than "12,345".
    QLocale form = locale;
    form.setNumberOptions(QLocale::OmitGroupSeparator);
    return form.toString(value, 'G', significantDigits);
}
}  // namespace

QString SingleText(float value, const QLocale &locale) { return GeneralNumber(double(value), 7, locale); }

QString DoubleText(double value, const QLocale &locale) { return GeneralNumber(value, 15, locale); }

namespace {
// The long time pattern without its time-zone field, which the general date form never shows.
QString LongTimeFormat(const QLocale &locale) {
    QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    // Text between single quotes is literal, so a 't' there stays and only an unquoted 't' (the
    // zone field) is dropped; the quotes themselves are kept so the pattern's literals still
    // parse.
    for (QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't')
            result += c;
    }
    // Trimmed because dropping a trailing zone field leaves the blank before it, as in "HH:mm:ss
    // t".
    return result.trimmed();
}
}  // namespace

QString GeneralDateText(OleDate value, const QLocale &locale) {
    const QDateTime moment = OleDateToDateTime(value);
    // Midnight counts as no time, so a value at exactly 00:00:00 shows only its date.
    const bool hasTime = moment.time() != QTime(0, 0);
    // A whole-day part equal to kZeroDate marks a time alone.
    const bool hasDate = std::floor(value) != kZeroDate;
    const QString date = locale.toString(moment.date(), QLocale::ShortFormat);
    const QString time = locale.toString(moment.time(), LongTimeFormat(locale));
    if (!hasTime)
        return date;
    if (!hasDate)
        return time;
    return date + u' ' + time;
}

QString FormatDateOrDash(OleDate value) {
    // The negated comparison also sends NaN to the dash, as every comparison with NaN is false.
    if (!(value > kZeroDate) || OleDateToDateTime(value).date().year() < 2000)
        return QStringLiteral("-----");
    return GeneralDateText(value);
}

QString ValueText(const QVariant &value, const QLocale &locale) {
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Float:
        return SingleText(value.toFloat(), locale);
    case QMetaType::Double:
        return DoubleText(value.toDouble(), locale);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDateTime:
        return GeneralDateText(OleDateFromDateTime(value.toDateTime()), locale);
    case QMetaType::QDate:
        return GeneralDateText(OleDateFromDateTime(QDateTime(value.toDate(), QTime(0, 0))), locale);
    case QMetaType::QTime:
        return GeneralDateText(OleDateFromDateTime(QDateTime(OleBaseDate(), value.toTime())), locale);
    default:
        return value.toString();
    }
}

QString ZeroPaddedText(int64_t value, int digits) {
    // The magnitude is padded before the sign goes in front, so -5 with 5 digits gives "-00005"
    // rather than "000-5".
    const QString magnitude = QString::number(value < 0 ? -value : value).rightJustified(digits, QLatin1Char('0'));
    return value < 0 ? QLatin1Char('-') + magnitude : magnitude;
}

bool ParseUserNumber(const QString &text, double &value, const QLocale &locale) {
    bool ok = false;
    const double parsed = locale.toDouble(text.trimmed(), &ok);
    // Infinities and NaN are refused even where the locale parses them.
    if (!ok || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}
