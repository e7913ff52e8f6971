#include "core/Numbers.h"

#include "core/VbError.h"

#include <QLocale>
#include <cfenv>
#include <charconv>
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

namespace {
// True when the exact value of a float below 10^7 has eight significant digits ending in 5: a
// tie at seven digits. With value = odd mantissa x 2^-k, its digits are those of mantissa x 5^k,
// an odd number, which has more than eight digits once k reaches 12.
bool tieAtSevenDigits(float value) {
    int exponent = 0;
    uint64_t mantissa = uint64_t(std::ldexp(std::fabs(std::frexp(double(value), &exponent)), 24));
    int k = 24 - exponent;
    while (mantissa % 2 == 0 && k > 0) {
        mantissa /= 2;
        --k;
    }
    if (k <= 0 || k >= 12)
        return false;
    for (int i = 0; i < k; ++i)
        mantissa *= 5;
    return mantissa >= 10000000 && mantissa < 100000000 && mantissa % 10 == 5;
}
}  // namespace

double SingleToDouble(float value) {
    // Whole numbers below 10^7 are their own seven-digit text.
    if (value == std::trunc(value) && std::fabs(value) < 1e7f)
        return value;
    // The text form rounds a tie away from zero, the fast path to even; ties and large or
    // non-finite values take the text path.
    if (!(std::fabs(value) < 1e7f) || tieAtSevenDigits(value))
        return QString::number(value, 'g', 7).toDouble();
    char text[32];
    char *end = std::to_chars(text, text + sizeof text, double(value), std::chars_format::scientific, 6).ptr;
    double result = 0;
    std::from_chars(text, end, result);
    return result;
}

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
