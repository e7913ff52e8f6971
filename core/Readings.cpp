/*
 * Turns 32-bit gas readings into text and back. A whole value from -118 to -101 that has a word
 * shows as that word; any other value is formatted by DisplayNumber, after an optional
 * multiplication by the conversion factor of FirstGasName from Settings. ShownReading computes the
 * same number the text shows, so ReadingOrOver can compare it with a limit. Parsing runs the other
 * way, through ParseInstrumentNumber and then a three-letter prefix table. Every gas title goes
 * through TitleOf, and a GasColumnRecord's kind decides how trend and history columns adjust their
 * unit and full scale.
 */
#include "core/Readings.h"

#include "core/Numbers.h"
#include "core/ProgramValues.h"
#include "core/Settings.h"
#include "core/TextForms.h"
#include "core/VbError.h"

#include <cmath>
#include <limits>

namespace {

// The value is truncated to an int here, so -102.5 would map to NORMAL; IsStatusWord first insists
// on a whole value.
QString StatusWord(float value) {
    switch (int(value)) {
    case StatusNoData: return QStringLiteral("-----");
    case StatusNormal: return QStringLiteral("NORMAL");
    case StatusWarning: return QStringLiteral("WARNING");
    case StatusAlarm: return QStringLiteral("ALARM");
    case StatusStel: return QStringLiteral("STEL");
    case StatusTwa: return QStringLiteral("TWA");
    case StatusOver: return QStringLiteral("OVER");
    case StatusCalib: return QStringLiteral("CALIB.");
    case StatusFailCal: return QStringLiteral("FAIL(Cal.)");
    case StatusFailSen: return QStringLiteral("FAIL(Sen.)");
    case StatusFailBatt: return QStringLiteral("FAIL(BATT.)");
    case StatusFailFlow: return QStringLiteral("FAIL(Flow)");
    case StatusFailCir: return QStringLiteral("FAIL(Cir.)");
    case StatusClg: return QStringLiteral("CLG");
    case StatusMax: return QStringLiteral("MAX");
    case StatusMin: return QStringLiteral("MIN");
    case StatusUnknown: return QStringLiteral("?????");
    default: return QString();
    }
}

// -117 and any value below -118 have no word, so they fail this test and are shown as plain
// numbers.
bool IsStatusWord(float value) {
    return value == std::trunc(value) && value <= StatusNoData && value >= StatusUnknown &&
           !StatusWord(value).isEmpty();
}

// The pattern decimals of a reading: 1 to 3, any other count a whole number.
int ReadingDecimals(int16_t decimals) { return decimals >= 1 && decimals <= 3 ? decimals : 0; }

// A Single product; VbError 6 when it leaves the Single range.
float SingleProduct(float a, float b) {
    // Raises only when two finite factors overflow, for example 3e38f times 10; an infinite or NaN
    // factor passes through unchanged.
    const float product = a * b;
    if (std::isinf(product) && std::isfinite(a) && std::isfinite(b))
        throw VbError(VbError::Overflow);
    return product;
}

// The blank test uses the trimmed name, but the title keeps the name as given, spaces included.
QString TitleOf(const QString &name, const QString &fullScale, const QString &unit) {
    if (name.trimmed().isEmpty())
        return kNoGasTitle;
    return name + u'(' + fullScale + unit + u')';
}

}  // namespace

QString FormatReading(float value, int16_t decimals, bool convert) {
    if (IsStatusWord(value))
        return StatusWord(value);
    // ConversionFactor raises VbError 9 on an empty conversion table, even when no entry would
    // match.
    const float shown = convert ? SingleProduct(ConversionFactor(FirstGasName), value) : value;
    return DisplayNumber(shown, ReadingDecimals(decimals));
}

QString FormatReading5(float value, int16_t decimals) {
    // Any value at or below -101 counts, status word or not. In a locale with a point, 1.5 with 1
    // decimal becomes "    1.5" and is cut to "  1.5".
    if (value <= StatusNoData)
        return QStringLiteral("00000");
    return (QStringLiteral("    ") + DisplayNumber(value, ReadingDecimals(decimals))).right(5);
}

float ParseReading(const QString &text) {
    double number = 0;
    // Numeric text is tried first, so "-107" reads as the number -107, which equals the OVER code.
    // The magnitude test comes before the float cast, so the cast itself cannot overflow.
    if (ParseInstrumentNumber(text, number)) {
        if (std::fabs(number) > std::numeric_limits<float>::max())
            throw VbError(VbError::Overflow);
        return float(number);
    }
    static const std::pair<const char *, float> prefixes[] = {
        {"OVE", StatusOver}, {"FAI", StatusFailSen}, {"WAR", StatusWarning},
        {"ALR", StatusAlarm}, {"STE", StatusStel},   {"TWA", StatusTwa},
        {"MAX", StatusMax},  {"MIN", StatusMin},     {"NOR", StatusNormal},
    };
    // Case-insensitive on the first three characters after trimming: "over" gives -107, and any
    // "FAI..." gives FAIL(Sen.), whatever the failure kind.
    const QString head = text.trimmed().left(3).toUpper();
    for (const auto &[prefix, code] : prefixes)
        if (head == QLatin1String(prefix))
            return code;
    return StatusNoData;
}

int16_t StatusDigitToCode(const QString &text) {
    double number = 0;
    if (!ParseInstrumentNumber(text, number))
        return 0;
    // ToInteger rounds halves to even: "2.5" becomes 2 and gives -104, "11" gives -113, "12" or
    // "-1" gives -101, and "40000" raises VbError 6.
    const int16_t digit = ToInteger(number);
    return digit >= 0 && digit <= 11 ? int16_t(StatusNormal - digit) : int16_t(StatusNoData);
}

QString EventCodeText(int32_t code) {
    // -101, -116 and -118 fall outside this range and give empty text, although StatusWord has
    // words for them.
    if (code < StatusMax || code > StatusNormal)
        return QString();
    return StatusWord(float(code));
}

std::optional<double> ShownReading(float value, int16_t decimals, bool convert) {
    if (IsStatusWord(value))
        return std::nullopt;
    const float shown = convert ? SingleProduct(ConversionFactor(FirstGasName), value) : value;
    if (!std::isfinite(shown))
        return std::nullopt;
    // A Single times 1, 10, 100 or 1000 is exact as a Double, so rounding that product rounds the
    // Single's exact decimal value as the text does, and the quotient is the Double nearest the
    // text's digits.
    static constexpr double kScales[] = {1, 10, 100, 1000};
    // With 1 decimal, 1.25f becomes 12.5, which std::round takes away from zero to 13, giving 1.3.
    const double scale = kScales[ReadingDecimals(decimals)];
    return std::round(double(shown) * scale) / scale;
}

QString ReadingOrOver(float value, int16_t decimals, bool convert, float limit) {
    const std::optional<double> shown = ShownReading(value, decimals, convert);
    // No number means no OVER: a status word or a non-finite value goes straight to FormatReading.
    // With a limit of 100 and 1 decimal, 100.04 shows as 100.0 and is not over.
    if (shown && (*shown < 0 || *shown > limit))
        return QStringLiteral("OVER");
    return FormatReading(value, decimals, convert);
}

float RoundToStep(float value, float step) {
    // Status codes and every other negative give 0 before the step is even checked.
    if (value < 0)
        return 0;
    if (step == 0)
        throw VbError(value == 0 ? VbError::Overflow : VbError::DivisionByZero);
    const float quotient = value / step;
    // 1.25 with a step of 0.5 gives a quotient of 2.5, which rounds to 2 and returns 1.0, while
    // 0.75 gives 1.5, which rounds to 2, also 1.0.
    return float(ToInteger(quotient)) * step;
}

QString DecimalFormat(int16_t decimals) {
    if (decimals == 0)
        return QStringLiteral("#0");
    if (decimals >= 1 && decimals <= 9)
        return QStringLiteral("#0.") + QString(decimals, u'0');
    return QString();
}

int16_t DecimalPlaces(const QString &text) {
    const qsizetype point = text.indexOf(u'.');
    if (point < 0)
        return 0;
    // Every character after the first point counts, so "1.2.3" gives 3 and "1.50 " gives 3.
    return ToInteger(double(text.size() - point - 1));
}

QString GasTitle(const QString &name, const QString &unit, float fullScale) {
    // Only an exact -1 suppresses the full scale.
    return TitleOf(name, fullScale == -1 ? QString() : SingleText(fullScale), unit);
}

QString GasColumnTitle(const GasColumnRecord *record, int16_t gasNo, bool withFullScale) {
    if (!record)
        return TitleOf(QString(), QString(), QString());
    const QString name = record->gasColumnName(gasNo);
    // A blank name returns before Settings is read.
    if (name.trimmed().isEmpty())
        return TitleOf(name, QString(), QString());
    const ProgramSettings &settings = Settings();
    float fullScale = record->gasColumnFullScale(gasNo);
    QString unit = record->gasColumnUnit(gasNo);
    switch (record->gasColumnKind()) {
    case GasColumnRecord::Kind::Instrument:
        break;
    case GasColumnRecord::Kind::Trend:
        // Applies unless FirstGasName is exactly "PO". The unit is ConvertedUnits[1] when
        // ShowConverted is set, else [0]. For CH4 with conversion on, the full scale becomes 2000
        // times the CH4 factor.
        if (gasNo == 0 && FirstGasName != QLatin1String("PO")) {
            unit = settings.ConvertedUnits[settings.ShowConverted ? 1 : 0];
            fullScale = ConvertedFullScale(fullScale);
            if (settings.ShowConverted)
                fullScale = SingleProduct(fullScale, ConversionFactor(FirstGasName));
        }
        break;
    case GasColumnRecord::Kind::History:
        // Converted history titles keep each gas's unit and scale every full scale.
        if (settings.ShowConverted)
            fullScale = SingleProduct(fullScale, ConversionFactor(FirstGasName));
        break;
    }
    return TitleOf(name, withFullScale ? SingleText(fullScale) : QString(), unit);
}

float ConversionFactor(const QString &gasName) {
    const QList<ConversionEntry> &table = Settings().ConversionTable;
    // The table is never empty-checked per name. Matches are exact and case-sensitive, and a later
    // duplicate overrides an earlier one.
    if (table.isEmpty())
        throw VbError(VbError::SubscriptOutOfRange);
    float factor = 1.0f;
    for (const ConversionEntry &entry : table)
        if (entry.GasName == gasName)
            factor = entry.Factor;
    return factor;
}

float ConvertedFullScale(float fullScale) {
    if (FirstGasName == QLatin1String("CH4"))
        return 2000;
    if (FirstGasName == QLatin1String("HC"))
        return 5000;
    return fullScale;
}

int16_t LogColumnChannel(int16_t measType, int16_t column) {
    switch (column) {
    case 0: return 0;
    case 1: return 2;
    // Measurement type 1 maps columns 2 and 3 to channels 3 and 4; every other type uses 5 and 6.
    case 2: return measType == 1 ? 3 : 5;
    case 3: return measType == 1 ? 4 : 6;
    default: return -1;
    }
}

QString LogColumnUnit(int16_t measType, int16_t column) {
    if (column < 0 || column > 3)
        return QString();
    // Column 0 of type 4 skips the gas table entirely.
    if (measType == 4 && column == 0)
        return QStringLiteral("VOL%");
    // A type-4 log names channel 6 for its fourth column but takes the unit of channel 4.
    const int16_t channel = measType == 4 && column == 3 ? 4 : LogColumnChannel(measType, column);
    return Settings().defaultGasTable().GasUnit(channel);
}

int16_t IntervalCycleIndex(int16_t seconds) {
    switch (seconds) {
    case 10: return 0;
    case 20: return 1;
    case 30: return 2;
    case 60: return 3;
    case 180: return 4;
    case 300: return 5;
    case 600: return 6;
    // Unlisted intervals share the position of 300 seconds.
    default: return 5;
    }
}
