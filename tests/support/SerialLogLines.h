#pragma once
// The program's serial log as tests read it: its lines without their time of day, matched by the
// fixed starts of the numbered texts that wrote them.
#include <QList>
#include <QString>
#include <QStringList>

namespace testsupport {

// The fixed start of a numbered serial-log text, up to its first argument.
QString SerialPrefix(int number);
QStringList SerialPrefixes(const QList<int> &numbers);

// The prefixes the lines start with, one entry per line, in the lines' order.
QStringList MatchingPrefixes(const QStringList &lines, const QStringList &prefixes);
QStringList MatchingPrefixes(const QStringList &lines, const QList<int> &numbers);

// The serial log of the program folder, split into lines without their time of day; empty when
// there is no log.
QStringList SerialLogLines();

}  // namespace testsupport
