/*
 * Converts instrument reply fields to numbers. Decimal fields go through ParseInstrumentNumber,
 * and SingleOf builds on Number, so a non-number throws TypeMismatch before any range check. Hex
 * fields are checked digit by digit before they are parsed.
 */
#include "link/ReplyFields.h"

#include "core/Numbers.h"
#include "core/VbError.h"

#include <cmath>
#include <limits>

namespace replyfields {

bool IsNumeric(const QString &field) {
    double value = 0;
    return ParseInstrumentNumber(field, value);
}

double Number(const QString &field) {
    double value = 0;
    if (!ParseInstrumentNumber(field, value))
        throw VbError(VbError::TypeMismatch);
    return value;
}

float SingleOf(const QString &field) {
    const double value = Number(field);
    // A field such as 1e39 parses as a double but exceeds the float maximum, so it throws Overflow
    // instead of becoming infinity.
    if (std::fabs(value) > std::numeric_limits<float>::max())
        throw VbError(VbError::Overflow);
    return static_cast<float>(value);
}

bool IsHexNumeric(const QString &field) {
    if (field.isEmpty())
        return false;
    for (QChar c : field)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

int16_t HexValue(const QString &field) {
    if (!IsHexNumeric(field))
        throw VbError(VbError::TypeMismatch);
    bool ok = false;
    const qulonglong value = field.toULongLong(&ok, 16);
    // A digit string too long for 64 bits fails toULongLong and is reported as Overflow as well.
    if (!ok || value > 0xFFFF)
        throw VbError(VbError::Overflow);
    // Casting through uint16_t wraps the value, so FFFF gives -1 and 8000 gives -32768.
    return static_cast<int16_t>(static_cast<uint16_t>(value));
}

}  // namespace replyfields
