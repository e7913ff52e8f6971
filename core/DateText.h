#pragma once
#include "core/OleDate.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QString>

// Date texts in the user's regional settings, always with a four-digit year and a time with
// seconds on the 24-hour clock. By default the user's locale; tests pass one.

// The separators of the user's date and time: the first punctuation mark of the short date (time)
// pattern outside quoted words; "/" and ":" when the pattern has none. Every date the program
// shows, exports or prints takes its separators from here.
QString DateSeparator(const QLocale &locale = QLocale::system());
QString TimeSeparator(const QLocale &locale = QLocale::system());

// The user's short date with its year in four digits, a blank and "hh:nn:ss": the date of the
// serial log's entries and of the headers of the files the program writes.
QString DateTimeStampText(OleDate value, const QLocale &locale = QLocale::system());

// "yyyy/mm/dd hh:nn:ss" and "mm/dd hh:nn:ss", the user's separators in place of "/" and ":".
QString FullDateTimeText(OleDate value, const QLocale &locale = QLocale::system());
QString MonthDayTimeText(OleDate value, const QLocale &locale = QLocale::system());
// "hh:nn:ss", the user's separator in place of ":".
QString ClockTimeText(OleDate value, const QLocale &locale = QLocale::system());

// The medium date: the user's long date without the day of the week, the month's name
// abbreviated and the year in four digits ("Apr 10, 2006", "10. Apr. 2006", "2006年4月10日").
QString MediumDateText(OleDate value, const QLocale &locale = QLocale::system());

// The time since `since` started as "hh:nn:ss" (a clock time: it starts again after a day), as
// the serial log's end lines of a download or dump give it.
QString ElapsedText(const QElapsedTimer &since);
