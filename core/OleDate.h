#pragma once
#include <QDateTime>
#include <QString>
#include <functional>

// A date as the instrument's logs and the database know it: days since 1899-12-30 with the
// time of day as the fraction. Before the zero date the fraction still counts forward from
// midnight (-1.25 is 1899-12-29 06:00).
using OleDate = double;

inline constexpr OleDate kUnsetDate = -101;  // 1899-09-20 00:00, "no date"
inline constexpr OleDate kZeroDate = 0;      // 1899-12-30 00:00

QDate OleBaseDate();

// Whole seconds; the time rounds to the nearest second. The QDateTime is a plain calendar
// date and clock time, held as UTC so no daylight-saving rule shifts it; it is invalid for a
// value that is no date (not a number, or beyond every calendar).
QDateTime OleDateToDateTime(OleDate value);
OleDate OleDateFromDateTime(const QDateTime &value);

// The present date and time of the PC clock, whole seconds.
OleDate OleNow();
// Sets the clock OleNow reads (tests give a fixed one); an empty function restores the PC clock.
void SetOleClock(std::function<OleDate()> clock);

// Date building that carries: month 13 is January of the next year, day 0 the last day of the
// month before, hour 25 one o'clock the next day.
OleDate DateSerial(int year, int month, int day);
OleDate TimeSerial(int hour, int minute, int second);

// Database text form "yyyy-MM-dd HH:mm:ss" (naive local time).
QString OleDateToIso(OleDate value);
// The same text into a buffer (19 characters, no terminator), for rows written in bulk; False
// for a year outside 1 to 9999, which only OleDateToIso writes.
bool OleDateToIsoText(OleDate value, char (&text)[19]);
// False when the text is not that form.
bool OleDateFromIso(const QString &text, OleDate &value);
