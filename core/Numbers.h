#pragma once
#include <QString>
#include <cstdint>

// Half-to-even rounding to a whole number, as every conversion to a whole number does.
double RoundHalfEven(double value);

// Whole-number conversions that round half to even and raise VbError 6 (Overflow) when the
// result does not fit: Integer is 16-bit, Long 32-bit.
int16_t ToInteger(double value);
int32_t ToLong(double value);

// The double a Single stands for: its decimal text of up to seven significant digits, so 0.05f
// gives 0.05. Singles are stored in the database this way.
double SingleToDouble(float value);

// Numbers that come from the instrument: strict C-locale text ("." decimal point, optional
// sign, blanks around allowed). False when the text is not entirely a number.
bool ParseInstrumentNumber(const QString &text, double &value);

// A number for a person: the user's locale, a fixed count of decimals.
QString DisplayNumber(double value, int decimals);
