#pragma once
#include <QString>
#include <cstdint>
#include <optional>

// Gas readings: a 32-bit float, where -101 and below are status codes (by exact value).
inline constexpr int16_t StatusNoData = -101;
inline constexpr int16_t StatusNormal = -102;
inline constexpr int16_t StatusWarning = -103;
inline constexpr int16_t StatusAlarm = -104;
inline constexpr int16_t StatusStel = -105;
inline constexpr int16_t StatusTwa = -106;
inline constexpr int16_t StatusOver = -107;
inline constexpr int16_t StatusCalib = -108;
inline constexpr int16_t StatusFailCal = -109;
inline constexpr int16_t StatusFailSen = -110;
inline constexpr int16_t StatusFailBatt = -111;
inline constexpr int16_t StatusFailFlow = -112;
inline constexpr int16_t StatusFailCir = -113;
inline constexpr int16_t StatusClg = -114;
inline constexpr int16_t StatusMax = -115;
inline constexpr int16_t StatusMin = -116;
inline constexpr int16_t StatusUnknown = -118;

// A status code's word, or the value in the pattern of its decimals (1 to 3; any other count
// shows a whole number), in the user's locale. With convert, the value is first multiplied by
// the conversion factor of FirstGasName (VbError 6 when the product leaves the Single range).
QString FormatReading(float value, int16_t decimals, bool convert);
// A value right-aligned in five characters, as a settings upload sends it: "00000" for a status
// code, the leading characters of a longer text dropped.
QString FormatReading5(float value, int16_t decimals);
// A received value: the number it reads as in the C locale, else the status code of its first
// three letters (-101 for any other text). VbError 6 beyond the Single range.
float ParseReading(const QString &text);
// An event block's status digit: 0 to 11 give -102 to -113, any other number -101, a text that
// is not a number 0. VbError 6 beyond the 16-bit range.
int16_t StatusDigitToCode(const QString &text);
// The word of an event's status code -115 to -102, else the empty text.
QString EventCodeText(int32_t code);
// The number FormatReading's text shows, exactly as reading that text back gives it: the value
// (converted like it) rounded to the pattern's decimals, halves away from zero as the text rounds
// them. Nothing for a status word or a value that is not finite.
std::optional<double> ShownReading(float value, int16_t decimals, bool convert);
// FormatReading's text, or "OVER" when the number it shows is below 0 or above the limit.
QString ReadingOrOver(float value, int16_t decimals, bool convert, float limit);
// The value rounded to a whole number of steps (halves to even); 0 below 0. VbError 11 (6 for
// 0/0) for a step of 0, VbError 6 when the number of steps leaves the 16-bit range.
float RoundToStep(float value, float step);
// "#0", "#0.0" ... "#0.000000000" for 0 to 9 decimals, else the empty text.
QString DecimalFormat(int16_t decimals);
// The characters after the first ".", 0 without a point. VbError 6 beyond 32767.
int16_t DecimalPlaces(const QString &text);

// The title of a gas that has no name.
inline const QString kNoGasTitle = QStringLiteral("----(---)");
// A gas title: name, "(", full scale (none for -1), unit, ")"; kNoGasTitle for a blank name.
QString GasTitle(const QString &name, const QString &unit, float fullScale);

// A record whose gases have column titles: an instrument, a trend log or a calibration history.
class GasColumnRecord {
public:
    enum class Kind { Instrument, Trend, History };
    virtual ~GasColumnRecord() = default;
    virtual Kind gasColumnKind() const = 0;
    virtual QString gasColumnName(int16_t gasNo) const = 0;
    virtual float gasColumnFullScale(int16_t gasNo) const = 0;
    virtual QString gasColumnUnit(int16_t gasNo) const = 0;
};

// The column title of one gas of a record ("----(---)" for no record or a blank name). Gas 0
// of a trend log shows the first gas's units and its converted full scale.
QString GasColumnTitle(const GasColumnRecord *record, int16_t gasNo, bool withFullScale);

// The factor of the last conversion-table entry named exactly so, 1 when none is. VbError 9
// for an empty table.
float ConversionFactor(const QString &gasName);
// The first gas's full scale in its second unit: 2000 for "CH4", 5000 for "HC".
float ConvertedFullScale(float fullScale);

// The instrument channel and the unit (from DefaultInstrument) of a trend log's gas column 0 to 3
// by measurement type; -1 and the empty text for any other column.
int16_t LogColumnChannel(int16_t measType, int16_t column);
QString LogColumnUnit(int16_t measType, int16_t column);

// The position of an interval in seconds in the interval box (10 ... 600); 5 for any other.
int16_t IntervalCycleIndex(int16_t seconds);
