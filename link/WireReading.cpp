/*
 * Formats with fixed decimals, then left-pads to five characters: 1.5 at one decimal gives "
 * 1.5", while 123456 gives nothing.
 */
#include "link/WireReading.h"

std::optional<QString> WireReading5(float value, int16_t decimals) {
    if (value <= -101)
        return QStringLiteral("00000");
    const QString text = QString::number(double(value), 'f', decimals >= 1 && decimals <= 3 ? decimals : 0);
    if (text.size() > 5)
        return std::nullopt;
    return text.rightJustified(5);
}
