#include "core/Numbers.h"

#include "core/VbError.h"

#include <QLocale>
#include <algorithm>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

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

namespace {

// The plain form nearly every instrument number has: an optional sign, digits and at most one
// point, at least one digit, at most 40 characters. Read straight from its characters, it gives
// the same correctly rounded double the C locale gives. Nullopt for any other text.
std::optional<double> PlainDecimal(QStringView text) {
    if (text.isEmpty() || text.size() > 40)
        return std::nullopt;
    char digits[41];
    qsizetype length = 0;
    qsizetype at = 0;
    if (text[0] == u'-')
        digits[length++] = '-';
    if (text[0] == u'-' || text[0] == u'+')
        ++at;
    bool point = false;
    bool digit = false;
    for (; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        if (c >= u'0' && c <= u'9') {
            digit = true;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
        digits[length++] = char(c);
    }
    double parsed = 0;
    const auto [end, error] = std::from_chars(digits, digits + length, parsed);
    if (!digit || error != std::errc() || end != digits + length)
        return std::nullopt;
    return parsed;
}

}  // namespace

bool ParseInstrumentNumber(const QString &text, double &value) {
    const QStringView trimmed = QStringView(text).trimmed();
    std::optional<double> parsed = PlainDecimal(trimmed);
    if (!parsed) {
        // Exponents and whatever else the C locale takes or refuses.
        static const QLocale c = [] {
            QLocale locale = QLocale::c();
            locale.setNumberOptions(QLocale::RejectGroupSeparator);
            return locale;
        }();
        bool ok = false;
        parsed = c.toDouble(trimmed, &ok);
        if (!ok)
            return false;
    }
    if (!std::isfinite(*parsed))
        return false;
    value = *parsed;
    return true;
}

QString DisplayNumber(double value, int decimals) {
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', decimals);
}
