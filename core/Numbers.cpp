#include "core/Numbers.h"

#include "core/VbError.h"

#include <QLocale>
#include <cfenv>
#include <algorithm>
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
    const double exact = value;
    const double magnitude = std::fabs(exact);
    // Whole numbers below 10^7 are their own seven-digit text.
    if (value == std::trunc(value) && magnitude < 1e7)
        return exact;
    // The text form rounds a tie away from zero; ties and values far from readings take it.
    if (!(magnitude < 1e7) || magnitude < 1e-15 || tieAtSevenDigits(value))
        return QString::number(value, 'g', 7).toDouble();
    // The seven digits n = value x 10^k (10^6 <= |n| < 10^7), rounded from the exact product:
    // fma gives what the rounded product left out. n / 10^k is then the double nearest the text.
    static const double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    int k = std::clamp(6 - int(std::floor(std::log10(magnitude))), 0, 22);
    if (std::fabs(exact * powers[k]) < 1e6 && k < 22)
        ++k;
    else if (std::fabs(exact * powers[k]) >= 1e7 && k > 0)
        --k;
    const double product = exact * powers[k];
    const double lost = std::fma(exact, powers[k], -product);
    double digits = std::nearbyint(product);
    const double rest = (product - digits) + lost;
    if (rest > 0.5)
        digits += 1;
    else if (rest < -0.5)
        digits -= 1;
    return digits / powers[k];
}

bool ParseInstrumentNumber(const QString &text, double &value) {
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    double parsed = c.toDouble(text.trimmed(), &ok);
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
