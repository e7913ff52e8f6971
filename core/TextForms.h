#pragma once
#include "core/OleDate.h"

#include <QLocale>
#include <QString>
#include <QVariant>
#include <cstdint>

// The general text form of a Single: at most seven significant digits, no trailing zeros, no
// group separators, exponent form ("1.234568E+07") for very large or very small values. The
// decimal separator is the given locale's; by default the user's.
QString SingleText(float value, const QLocale &locale = QLocale::system());
// The same for a Double, with at most fifteen significant digits ("0.3" for 0.1 + 0.2).
QString DoubleText(double value, const QLocale &locale = QLocale::system());

// The general date form of the user's settings: short date, a blank and the long time; a date
// without time shows only the date, a time on the zero date only the time.
QString GeneralDateText(OleDate value, const QLocale &locale = QLocale::system());
// A calibration date: the general date form when it is after the zero date and of the year
// 2000 or later, else "-----".
QString FormatDateOrDash(OleDate value);

// The text the system makes of a value: Singles and Doubles as above, a Boolean "True" or
// "False", a date, time or date and time in the general date form, Null the empty text; whole
// numbers and texts as they are.
QString ValueText(const QVariant &value, const QLocale &locale = QLocale::system());

// A whole number with at least `digits` digits, the leading zeros after the sign ("00120",
// "-00005"): the program number's form.
QString ZeroPaddedText(int64_t value, int digits);

// A number as a person writes it, in the given locale (by default the user's). False when the
// text is not a finite number.
bool ParseUserNumber(const QString &text, double &value, const QLocale &locale = QLocale::system());
