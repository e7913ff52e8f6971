#include "core/TextForms.h"

#include <cmath>

QString SingleText(float value, const QLocale &locale) {
    QLocale form = locale;
    form.setNumberOptions(QLocale::OmitGroupSeparator);
    return form.toString(double(value), 'G', 7);
}

namespace {
// The long time pattern without its time-zone field, which the general date form never shows.
QString LongTimeFormat(const QLocale &locale) {
    QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't')
            result += c;
    }
    return result.trimmed();
}
}  // namespace

QString GeneralDateText(OleDate value) {
    const QLocale locale = QLocale::system();
    const QDateTime moment = OleDateToDateTime(value);
    const bool hasTime = moment.time() != QTime(0, 0);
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
    if (!(value > kZeroDate) || OleDateToDateTime(value).date().year() < 2000)
        return QStringLiteral("-----");
    return GeneralDateText(value);
}

QString ZeroPaddedText(int64_t value, int digits) {
    const QString magnitude = QString::number(value < 0 ? -value : value).rightJustified(digits, QLatin1Char('0'));
    return value < 0 ? QLatin1Char('-') + magnitude : magnitude;
}

bool ParseUserNumber(const QString &text, double &value, const QLocale &locale) {
    bool ok = false;
    const double parsed = locale.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}
