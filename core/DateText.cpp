/*
 * Turns OLE dates into text in a locale's own patterns, always with a four-digit year and a
 * 24-hour time with seconds. Date patterns are split into pieces (runs of one field letter, or
 * literal text) so single fields can be changed before the pieces are joined again for
 * QLocale::toString: years are widened, and in the medium date the day of the week is dropped and
 * the month name shortened. Separators are the first punctuation or symbol of the short pattern
 * outside quotes, and each clock part is two zero-padded digits joined by the time separator.
 */
#include "core/DateText.h"

#include <QDateTime>
#include <QList>
#include <algorithm>

namespace {

// The first punctuation mark or symbol of a locale pattern outside its quoted words: blanks
// and invisible direction marks stand beside separators, they are none themselves.
QString FirstSeparator(const QString &pattern, const QString &fallback) {
    bool quoted = false;
    for (QChar c : pattern) {
        // A doubled quote toggles twice, so the state is the same after it as before.
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && (c.isPunct() || c.isSymbol()))
            return QString(c);
    }
    return fallback;
}

// Pads to at least two digits: 7 gives "07"; larger values keep all their digits.
QString TwoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QChar(u'0')); }

QString ClockText(const QTime &time, const QString &separator) {
    return TwoDigits(time.hour()) + separator + TwoDigits(time.minute()) + separator + TwoDigits(time.second());
}

// One piece of a date pattern: a run of one field letter ("yy", "MMMM"), or literal text
// (quoted text included, as written).
struct Piece {
    QString text;
    bool field = false;
};

// Only ASCII letters are fields, so "年" or "日" stays literal text.
bool IsFieldLetter(QChar c) { return c.unicode() < 128 && c.isLetter(); }

QList<Piece> Pieces(const QString &pattern) {
    QList<Piece> pieces;
    const auto literal = [&pieces](const QString &text) {
        // Adjacent literals merge into one piece, so ", " is a single piece when the medium date
        // looks for punctuation.
        if (pieces.isEmpty() || pieces.back().field)
            pieces.append({text, false});
        else
            pieces.back().text += text;
    };
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        qsizetype end = i + 1;
        if (c == u'\'') {
            // An unclosed quote runs to the end of the pattern; the quotes are kept so
            // QLocale::toString still reads the text as literal.
            end = pattern.indexOf(u'\'', i + 1);
            end = end < 0 ? pattern.size() : end + 1;
            literal(pattern.mid(i, end - i));
        } else if (IsFieldLetter(c)) {
            while (end < pattern.size() && pattern.at(end) == c)
                ++end;
            pieces.append({pattern.mid(i, end - i), true});
        } else {
            literal(QString(c));
        }
        i = end;
    }
    return pieces;
}

QString Joined(const QList<Piece> &pieces) {
    QString pattern;
    for (const Piece &piece : pieces)
        pattern += piece.text;
    return pattern;
}

// A year of one or two digits written with four.
void FourDigitYear(QList<Piece> &pieces) {
    // "y" and "yy" become "yyyy"; runs of four or more letters are left as they are.
    for (Piece &piece : pieces)
        if (piece.field && piece.text.front() == u'y' && piece.text.size() < 4)
            piece.text = QStringLiteral("yyyy");
}

}  // namespace

QString DateSeparator(const QLocale &locale) {
    return FirstSeparator(locale.dateFormat(QLocale::ShortFormat), QStringLiteral("/"));
}

QString TimeSeparator(const QLocale &locale) {
    return FirstSeparator(locale.timeFormat(QLocale::ShortFormat), QStringLiteral(":"));
}

QString DateTimeStampText(OleDate value, const QLocale &locale) {
    QList<Piece> pieces = Pieces(locale.dateFormat(QLocale::ShortFormat));
    FourDigitYear(pieces);
    const QDateTime moment = OleDateToDateTime(value);
    return locale.toString(moment.date(), Joined(pieces)) + u' ' + ClockText(moment.time(), TimeSeparator(locale));
}

QString FullDateTimeText(OleDate value, const QLocale &locale) {
    const QDateTime moment = OleDateToDateTime(value);
    const QString separator = DateSeparator(locale);
    // Pads the year to four digits: year 987 gives "0987".
    return QStringLiteral("%1").arg(moment.date().year(), 4, 10, QChar(u'0')) + separator +
           MonthDayTimeText(value, locale);
}

QString MonthDayTimeText(OleDate value, const QLocale &locale) {
    const QDateTime moment = OleDateToDateTime(value);
    return TwoDigits(moment.date().month()) + DateSeparator(locale) + TwoDigits(moment.date().day()) + u' ' +
           ClockText(moment.time(), TimeSeparator(locale));
}

QString ClockTimeText(OleDate value, const QLocale &locale) {
    return ClockText(OleDateToDateTime(value).time(), TimeSeparator(locale));
}

QString MediumDateText(OleDate value, const QLocale &locale) {
    QList<Piece> pieces = Pieces(locale.dateFormat(QLocale::LongFormat));
    // The day of the week goes with the punctuation that parts it from the next field, or,
    // when it comes last, from the field before it ("dddd, ", " dddd"; not the "日" of "d日dddd").
    const auto punctuation = [&pieces](qsizetype i) {
        return i >= 0 && i < pieces.size() && !pieces[i].field &&
               std::none_of(pieces[i].text.cbegin(), pieces[i].text.cend(), [](QChar c) { return c.isLetter(); });
    };
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (!pieces[i].field || pieces[i].text.front() != u'd' || pieces[i].text.size() < 3)
            continue;
        // Trace of "dddd, MMMM d, yyyy": pieces are [dddd][, ][MMMM][ ][d][, ][yyyy]; the ", "
        // after dddd is not the last piece and holds no letter, so pieces 0 and 1 go, leaving
        // "MMMM d, yyyy", which the loop below turns into "MMM d, yyyy".
        qsizetype first = i;
        qsizetype last = i + 1;
        if (last + 1 < pieces.size() && punctuation(last))
            ++last;
        else if (last >= pieces.size() && punctuation(first - 1))
            --first;
        pieces.remove(first, last - first);
        // Resumes at the piece that has moved into the removed place.
        i = first - 1;
    }
    for (Piece &piece : pieces)
        if (piece.field && piece.text == QStringLiteral("MMMM"))
            piece.text = QStringLiteral("MMM");
    FourDigitYear(pieces);
    // Trimming drops blanks left at either end by a removed day of the week.
    return locale.toString(OleDateToDateTime(value).date(), Joined(pieces)).trimmed();
}

QString ElapsedText(const QElapsedTimer &since) {
    // Hours are taken modulo 24: 90061 seconds (25 h 1 min 1 s) gives "01:01:01".
    const qint64 seconds = since.elapsed() / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg((seconds / 3600) % 24, 2, 10, QLatin1Char('0'))
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
