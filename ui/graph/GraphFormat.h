#pragma once
#include "core/OleDate.h"

#include <QLocale>
#include <QString>

// A number in a pattern such as "##0.0" or "#0.00": "0" a digit always shown, "#" a digit shown
// when needed, "." the decimal separator, "," group separators; other characters stand as they
// are. Only the first ";"-section is used. The decimal and group separators are the locale's.
QString FormatNumberPattern(double value, const QString &pattern,
                            const QLocale &locale = QLocale::system());

// A date in a pattern of "yyyy", "yy", "mm", "dd", "hh", "nn" (minutes) and "ss" (and their
// one-letter forms); "/" is the locale's date separator and ":" its time separator.
QString FormatDatePattern(OleDate value, const QString &pattern,
                          const QLocale &locale = QLocale::system());
