#include "core/Numbers.h"

#include "core/VbError.h"

#include <QLocale>
#include <cfenv>
#include <cmath>
#include <limits>

double RoundHalfEven(double value) {
    // nearbyint follows the current rounding mode, which is round-to-nearest-even by default.
    int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    double rounded = std::nearbyint(value);
    std::fesetround(previous);
    return rounded;
}

namespace {
template <typename T>
T toWhole(double value) {
    double rounded = RoundHalfEven(value);
    if (!std::isfinite(rounded) || rounded < std::numeric_limits<T>::min() ||
        rounded > std::numeric_limits<T>::max())
        throw VbError(VbError::Overflow);
    return static_cast<T>(rounded);
}
}  // namespace

int16_t ToInteger(double value) { return toWhole<int16_t>(value); }
int32_t ToLong(double value) { return toWhole<int32_t>(value); }

double SingleToDouble(float value) { return QString::number(value, 'g', 7).toDouble(); }

bool ParseInstrumentNumber(const QString &text, double &value) {
    bool ok = false;
    double parsed = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

QString DisplayNumber(double value, int decimals) {
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', decimals);
}
