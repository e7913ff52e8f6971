/*
 * Formats numbers and OLE dates as text from small pattern strings. FormatNumberPattern finds the
 * span of numeric pattern characters in the first section. It reads the minimum whole digits,
 * grouping, and required and optional decimals from that span, then formats the absolute value,
 * trims, pads, groups and signs it. Finally it puts back the literal text before and after the
 * span. FormatDatePattern walks the pattern in runs of one repeated character, ignoring case.
 */
#include "ui/graph/GraphFormat.h"

#include "core/DateText.h"

#include <cmath>

QString FormatNumberPattern(double value, const QString &pattern, const QLocale &locale) {
    // With no ';' the whole pattern is the section.
    const QString section = pattern.section(u';', 0, 0);
    int first = -1;
    int last = -1;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == u'#' || c == u'0' || c == u'.' || c == u',') {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    // With no numeric characters the section comes back unchanged and the value is ignored.
    if (first < 0)
        return section;
    const QString number = section.mid(first, last - first + 1);
    const int point = number.indexOf(u'.');
    const QString whole = point < 0 ? number : number.left(point);
    const QString fraction = point < 0 ? QString() : number.mid(point + 1);
    // For "#,##0.0#": whole "#,##0" gives minWhole 1 and grouping; fraction "0#" gives required 1
    // and decimals 2.
    const int minWhole = int(whole.count(u'0'));
    const bool grouped = whole.contains(u',');
    const int required = int(fraction.count(u'0'));
    const int decimals = required + int(fraction.count(u'#'));

    // Rounded by QString::number; the sign is added separately later.
    QString digits = QString::number(std::fabs(value), 'f', decimals);
    int dot = digits.indexOf(u'.');
    QString intPart = dot < 0 ? digits : digits.left(dot);
    QString fracPart = dot < 0 ? QString() : digits.mid(dot + 1);
    // Continuing the example: -1234.5 gives "1234.50"; trimming down to one required decimal
    // leaves "5". Grouping then gives "1,234", and the result is "-1,234.5".
    while (fracPart.size() > required && fracPart.endsWith(u'0'))
        fracPart.chop(1);
    // With "#.##", 0.25 becomes ".25"; a lone zero is shown only when the pattern asks for one.
    if (intPart == u"0" && minWhole == 0)
        intPart.clear();
    while (intPart.size() < minWhole)
        intPart.prepend(u'0');
    if (grouped) {
        for (int i = int(intPart.size()) - 3; i > 0; i -= 3)
            intPart.insert(i, locale.groupSeparator());
    }
    // The minus appears only if some shown digit is non-zero, so -0.04 with "0.0" gives "0.0".
    const bool negative = value < 0 && (intPart.count(u'0') != intPart.size() ||
                                        fracPart.count(u'0') != fracPart.size());
    QString text = intPart;
    // A pattern ending in '.' keeps the point, so 3 with "0." gives "3.".
    if (point >= 0 && (!fracPart.isEmpty() || number.endsWith(u'.')))
        text += locale.decimalPoint() + fracPart;
    return section.left(first) + (negative ? QStringLiteral("-") : QString()) + text +
           section.mid(last + 1);
}

QString FormatDatePattern(OleDate value, const QString &pattern, const QLocale &locale) {
    const QDateTime moment = OleDateToDateTime(value);
    const QString dateSeparator = DateSeparator(locale);
    const QString timeSeparator = TimeSeparator(locale);
    QString text;
    // Case is ignored, so "MM" equals "mm". In "mm/dd hh:nn:ss", "mm" is one run of 2 and "/" one
    // run of 1.
    for (int i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i).toLower();
        int run = 1;
        while (i + run < pattern.size() && pattern.at(i + run).toLower() == c)
            ++run;
        // Runs of two or more pad to two digits; "mmm" still gives a two-digit month.
        auto two = [&](int number) {
            return run >= 2 ? QString::number(number).rightJustified(2, u'0') : QString::number(number);
        };
        switch (c.unicode()) {
        case 'y':
            // Fewer than four y's give the year modulo 100 padded to two digits, so a year ending
            // in 05 shows "05".
            text += run >= 4 ? QString::number(moment.date().year())
                             : QString::number(moment.date().year() % 100).rightJustified(2, u'0');
            break;
        case 'm': text += two(moment.date().month()); break;
        case 'd': text += two(moment.date().day()); break;
        case 'h': text += two(moment.time().hour()); break;
        case 'n': text += two(moment.time().minute()); break;
        case 's': text += two(moment.time().second()); break;
        case '/': text += dateSeparator.repeated(run); break;
        case ':': text += timeSeparator.repeated(run); break;
        // Any other character, letters included, is copied as it stands.
        default: text += pattern.mid(i, run); break;
        }
        i += run;
    }
    return text;
}
