#pragma once
#include <QString>
#include <cstdint>

// Tests and conversions of the fields of an instrument reply. A conversion that cannot be made
// throws VbError, which the reply parser turns into a refused reply.
namespace replyfields {

// The field reads as a number (C locale; blanks around it, a sign, a point and an exponent).
bool IsNumeric(const QString &field);
// The number of a numeric field; VbError 13 when it is not one.
double Number(const QString &field);
// The number as a Single; VbError 6 beyond the Single range.
float SingleOf(const QString &field);
// One or more hexadecimal digits and nothing else.
bool IsHexNumeric(const QString &field);
// The hexadecimal number as a 16-bit signed integer (8000..FFFF are negative); VbError 6 above
// FFFF.
int16_t HexValue(const QString &field);

}  // namespace replyfields
