/*
 * Reads the program folder's serial log for tests and finds which numbered texts wrote its lines.
 * Each text's fixed start is taken from its loaded message. Log lines are stripped of their time
 * of day and then matched against those starts.
 */
#include "support/SerialLogLines.h"

#include "core/Messages.h"
#include "core/ProgramFolder.h"

#include <QFile>

namespace testsupport {

QString SerialPrefix(int number) {
    // The message is loaded with U+0001 as its argument, so whatever precedes the first U+0001 is
    // the part before the argument. A text without one is kept whole, and either way the result is
    // trimmed.
    const QString text = LoadMessage(number, {QStringLiteral("\x01")});
    const qsizetype cut = text.indexOf(QChar(1));
    return (cut < 0 ? text : text.left(cut)).trimmed();
}

QStringList SerialPrefixes(const QList<int> &numbers) {
    QStringList prefixes;
    for (int number : numbers)
        prefixes << SerialPrefix(number);
    return prefixes;
}

// Each line adds every prefix it starts with, in the prefixes' order; a line that matches none
// adds nothing.
QStringList MatchingPrefixes(const QStringList &lines, const QStringList &prefixes) {
    QStringList found;
    for (const QString &line : lines)
        for (const QString &prefix : prefixes)
            if (line.startsWith(prefix))
                found << prefix;
    return found;
}

QStringList MatchingPrefixes(const QStringList &lines, const QList<int> &numbers) {
    return MatchingPrefixes(lines, SerialPrefixes(numbers));
}

QStringList SerialLogLines() {
    QFile file(ProgramFile(QStringLiteral("SerialLog.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A final CRLF leaves an empty last line.
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    // A leading time-of-day stamp is cut only when more follows it: "09:15:02 Started" becomes
    // "Started", while a bare "09:15:02 " is left as it is.
    for (QString &line : lines)
        if (line.size() > 9 && line[2] == QLatin1Char(':') && line[5] == QLatin1Char(':') &&
            line[8] == QLatin1Char(' '))
            line = line.mid(9);
    return lines;
}

}  // namespace testsupport
