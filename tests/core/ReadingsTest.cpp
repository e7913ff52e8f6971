/*
 * Tests the reading helpers. These format gas readings and status codes, parse them back, decide
 * when a reading shows as OVER, round to a step, and build decimal formats. They also build gas
 * titles, convert by the first gas's factor, and map log columns to channels. The fixture clears
 * FirstGasName and sets a conversion table (CH4 0.05, HC 0.02) with the converted units %LEL and
 * VOL%. Most expected numbers below follow from those factors. A sweep over rounding edges checks
 * that each formatted text reads back, in the C locale and with a decimal comma, to the number and
 * the OVER decision the helpers compute.
 */
#include "core/ProgramValues.h"
#include "core/Readings.h"
#include "core/Settings.h"
#include "core/TextForms.h"
#include "core/VbError.h"
#include "core/FakeGasTable.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace {

class Readings : public testing::Test {
protected:
    void SetUp() override {
        FirstGasName.clear();
        Settings().ConversionTable = {{"CH4", 0.05f}, {"HC", 0.02f}};
        Settings().ConvertedUnits = {"%LEL", "VOL%"};
    }
    void TearDown() override { FirstGasName.clear(); }
    // Besides settings, this also carries the gas table whose units LogColumnsByMeasurementType
    // sets.
    FreshSettings fresh;
};

}  // namespace

// Only the exact codes -101 to -116 and -118 show as words. -117, -119 and -101.5 show as numbers.
// Decimal counts of 5 and -1 round to a whole number here, as 3.7 gives "4".
TEST_F(Readings, FormatReadingShowsWordsOnlyForExactCodes) {
    const std::tuple<float, int16_t, const char *> cases[] = {
        {-101, 2, "-----"},     {-102, 0, "NORMAL"},      {-103, 0, "WARNING"},    {-104, 0, "ALARM"},
        {-105, 0, "STEL"},      {-106, 0, "TWA"},         {-107, 0, "OVER"},       {-108, 0, "CALIB."},
        {-109, 0, "FAIL(Cal.)"}, {-110, 0, "FAIL(Sen.)"}, {-111, 0, "FAIL(BATT.)"}, {-112, 0, "FAIL(Flow)"},
        {-113, 0, "FAIL(Cir.)"}, {-114, 0, "CLG"},        {-115, 0, "MAX"},        {-116, 0, "MIN"},
        {-118, 0, "?????"},     {-117, 0, "-117"},        {-101.5f, 1, "-101.5"},  {-119, 0, "-119"},
        {3.24f, 1, "3.2"},      {3.256f, 2, "3.26"},      {3.2567f, 3, "3.257"},   {3.7f, 5, "4"},
        {3.7f, 0, "4"},         {12, -1, "12"},
    };
    for (auto [value, decimals, shown] : cases)
        EXPECT_EQ(FormatReading(value, decimals, false), QString::fromUtf8(shown)) << value << " " << decimals;
}

TEST_F(Readings, FormatReadingConvertsByTheFirstGasFactor) {
    FirstGasName = "CH4";
    // CH4's factor is 0.05, so 50 shows as 2.5. Status codes pass through unconverted.
    EXPECT_EQ(FormatReading(50, 1, true), "2.5");
    EXPECT_EQ(FormatReading(-104, 1, true), "ALARM");
    FirstGasName = "O2";
    // O2 is not in the table, so its factor is 1 and 50 shows as 50.0.
    EXPECT_EQ(FormatReading(50, 1, true), "50.0");
    Settings().ConversionTable = {{"O2", 1e30f}};
    // 1e10 times 1e30 lies beyond the float range, so the conversion overflows.
    EXPECT_EQ(testsupport::VbErrorNumber([] { FormatReading(1e10f, 0, true); }), VbError::Overflow);
}

TEST_F(Readings, FormatReading5RightAlignsInFiveCharacters) {
    // At or below -101 the text is "00000". A longer text keeps its last five characters (12345.6
    // gives "345.6"), and a shorter one is padded with spaces on the left.
    const std::tuple<float, int16_t, const char *> cases[] = {
        {-150, 1, "00000"}, {-101, 0, "00000"}, {3.2f, 1, "  3.2"}, {12345.6f, 1, "345.6"},
        {100, 0, "  100"}, {-3, 0, "   -3"}, {0.5f, 3, "0.500"},
    };
    for (auto [value, decimals, text] : cases)
        EXPECT_EQ(FormatReading5(value, decimals), QString::fromLatin1(text)) << value;
}

TEST_F(Readings, ParseReadingTakesNumbersElseStatusPrefixes) {
    // A number is read first. Otherwise a trimmed, case-insensitive prefix picks a status: "over"
    // gives -107, "ALR" -104 and "WARN" -103. Unmatched words, an empty text and "12,5" all give
    // -101.
    const std::pair<const char *, float> cases[] = {
        {"12.5", 12.5f}, {" -3 ", -3},   {"ALARM", -101}, {" over ", -107}, {"FAIL", -110}, {"WARN", -103},
        {"ALR", -104},   {"STEL", -105}, {"twa", -106},   {"MAX", -115},    {"MIN", -116},  {"NORMAL", -102},
        {"CAL", -101},   {"", -101},     {"12,5", -101},
    };
    for (auto [text, value] : cases)
        EXPECT_EQ(ParseReading(QString::fromLatin1(text)), value) << text;
    // 1e39 is beyond the float range, so it overflows.
    EXPECT_EQ(testsupport::VbErrorNumber([] { ParseReading("1e39"); }), VbError::Overflow);
}

TEST_F(Readings, StatusDigitToCode) {
    // A digit n from 0 to 11 gives -102 - n, so 11 gives -113. A number outside that range gives
    // -101, and non-numeric text gives 0. "1.5" rounds half-even to 2, giving -104.
    const std::pair<const char *, int16_t> cases[] = {
        {"0", -102}, {"11", -113}, {"12", -101}, {"-1", -101}, {"A", 0}, {"", 0}, {"1.5", -104}, {"0.5", -102},
    };
    for (auto [text, code] : cases)
        EXPECT_EQ(StatusDigitToCode(QString::fromLatin1(text)), code) << text;
    // 40000 does not fit in 16 bits, so it overflows.
    EXPECT_EQ(testsupport::VbErrorNumber([] { StatusDigitToCode("40000"); }), VbError::Overflow);
}

TEST_F(Readings, EventCodeText) {
    const std::pair<int32_t, const char *> cases[] = {
        {-101, ""}, {-102, "NORMAL"}, {-113, "FAIL(Cir.)"}, {-114, "CLG"}, {-115, "MAX"}, {-116, ""}, {-118, ""}, {0, ""},
    };
    for (auto [code, text] : cases)
        EXPECT_EQ(EventCodeText(code), QString::fromLatin1(text)) << code;
}

TEST_F(Readings, ReadingOrOverShowsOverOnlyForNumbersOutOfRange) {
    // The decision uses the shown text with a limit of 100. 100.04 shows as "100.0", which is
    // within the limit. "-0.0" reads as minus zero, which is not below zero. 99.995 shows as
    // "100.00", which equals the limit. -117 is not a status word, so as a negative number it is
    // OVER.
    const std::tuple<float, int16_t, const char *> cases[] = {
        {-101, 1, "-----"}, {-104, 1, "ALARM"}, {0, 0, "0"},         {100, 1, "100.0"},    {100.1f, 1, "OVER"},
        {-0.1f, 1, "OVER"}, {100.04f, 1, "100.0"}, {-0.04f, 1, "-0.0"}, {-117, 0, "OVER"}, {99.995f, 2, "100.00"},
    };
    for (auto [value, decimals, text] : cases)
        EXPECT_EQ(ReadingOrOver(value, decimals, false, 100), QString::fromLatin1(text)) << value;
}

namespace {

// Values on both sides of the places where a text's rounding or the OVER test turns: halves of the
// last decimal and the Singles next to them, the full scale, zero and small negatives, status codes
// and the numbers among them, and the far ends of the Single range.
std::vector<float> RoundingEdges() {
    std::vector<float> values{0,      -0.0f,   0.5f,   1.5f,   2.5f,     0.125f,  0.375f,  0.0625f, 0.15f,   0.35f,
                              1.005f, 2.675f,  -0.04f, -0.05f, -0.5f,    -0.0004f, -1,     -100.5f, 100,     100.04f,
                              100.05f, 99.95f, 99.995f, 99.9995f, 100.0005f, 2000, 2000.4f, 1999.95f, -101,   -102,
                              -107,   -115,    -116,   -117,   -118,     -119,    -101.5f, 1e-30f,  16777217.0f, 1e10f,
                              3.4e38f, -3.4e38f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    // (k + 0.5) / scale is a tie in the last shown decimal; with scale 100 and k = 7 it is 0.075.
    // Its float neighbours and its negative are added too.
    for (double scale : {1.0, 10.0, 100.0, 1000.0})
        for (int k : {0, 1, 2, 7, 99, 999, 1000, 1999, 99999}) {
            const float half = float((k + 0.5) / scale);
            values.insert(values.end(), {half, std::nextafter(half, 0.0f), std::nextafter(half, 1e9f), -half});
        }
    return values;
}

// ShownReading and ReadingOrOver decide from the value; every text must read back to the same
// number and the same decision as the shown text itself, read in the user's locale.
void ExpectTheSameAsTheTextReadBack() {
    FirstGasName = "CH4";  // converted readings are multiplied by 0.05
    for (float value : RoundingEdges())
        for (int16_t decimals : {0, 1, 2, 3, -1, 5})
            for (bool convert : {false, true}) {
                const QString text = FormatReading(value, decimals, convert);
                double readBack = 0;
                // Status words do not parse, so the shown value must be empty exactly for them.
                const bool number = ParseUserNumber(text, readBack);
                const std::optional<double> shown = ShownReading(value, decimals, convert);
                ASSERT_EQ(shown.has_value(), number) << text.toStdString();
                if (number) {
                    EXPECT_EQ(*shown, readBack) << text.toStdString();
                }
                for (float limit : {0.0f, 100.0f, 2000.0f}) {
                    // OVER is predicted from the read-back number: below zero or above the limit.
                    // Minus zero counts as neither.
                    const bool over = number && (readBack < 0 || readBack > limit);
                    EXPECT_EQ(ReadingOrOver(value, decimals, convert, limit), over ? QStringLiteral("OVER") : text)
                        << text.toStdString() << " against " << limit;
                }
            }
}

}  // namespace

TEST_F(Readings, ShownNumberIsTheTextReadBackInTheCLocale) {
    // The check runs only when RunsInLocale returns true; otherwise the test passes without
    // checking.
    if (testsupport::RunsInLocale("C"))
        ExpectTheSameAsTheTextReadBack();
}

TEST_F(Readings, ShownNumberIsTheTextReadBackWithADecimalComma) {
    if (!testsupport::RunsInLocale("de_DE.UTF-8"))
        return;
    // This first confirms that the locale really gives a decimal comma before the sweep relies on
    // it.
    ASSERT_EQ(FormatReading(2.5f, 1, false), "2,5");
    ExpectTheSameAsTheTextReadBack();
}

TEST_F(Readings, RoundToStepHalvesToEven) {
    const std::tuple<float, float, float> cases[] = {
        {-3, 5, 0}, {12.5f, 5, 10}, {17.5f, 5, 20}, {0.26f, 0.1f, 3 * 0.1f}, {0, 0.5f, 0}, {32767, 1, 32767},
    };
    for (auto [value, step, result] : cases)
        EXPECT_EQ(RoundToStep(value, step), result) << value << " " << step;
    // A zero step throws DivisionByZero for a non-zero value, but Overflow for 0 / 0. A quotient
    // beyond 32767, as with 40000 or 10 / -0.0001, overflows.
    EXPECT_EQ(testsupport::VbErrorNumber([] { RoundToStep(5, 0); }), VbError::DivisionByZero);
    EXPECT_EQ(testsupport::VbErrorNumber([] { RoundToStep(0, 0); }), VbError::Overflow);
    EXPECT_EQ(testsupport::VbErrorNumber([] { RoundToStep(40000, 1); }), VbError::Overflow);
    EXPECT_EQ(testsupport::VbErrorNumber([] { RoundToStep(10, -0.0001f); }), VbError::Overflow);
}

TEST_F(Readings, DecimalFormatAndPlaces) {
    EXPECT_EQ(DecimalFormat(0), "#0");
    EXPECT_EQ(DecimalFormat(1), "#0.0");
    // 0 to 9 decimals give "#0" plus a point and that many zeros; counts outside that range give
    // an empty format.
    EXPECT_EQ(DecimalFormat(9), "#0.000000000");
    EXPECT_EQ(DecimalFormat(10), "");
    EXPECT_EQ(DecimalFormat(-1), "");
    EXPECT_EQ(DecimalPlaces("0.05"), 2);
    EXPECT_EQ(DecimalPlaces("100"), 0);
    // Counts every character after the first point, so "2.3" counts as 3.
    EXPECT_EQ(DecimalPlaces("1.2.3"), 3);
    EXPECT_EQ(DecimalPlaces("5."), 0);
    // More than 32767 places overflows the 16-bit count.
    EXPECT_EQ(testsupport::VbErrorNumber([] { DecimalPlaces("." + QString(32768, u'0')); }), VbError::Overflow);
}

TEST_F(Readings, GasTitle) {
    // A blank name gives the placeholder title. A negative full scale leaves the scale out. The
    // name is kept untrimmed.
    EXPECT_EQ(GasTitle("  ", "ppm", 100), "----(---)");
    EXPECT_EQ(GasTitle("CO", "ppm", -1), "CO(ppm)");
    EXPECT_EQ(GasTitle("CO", "ppm", 1000), "CO(1000ppm)");
    EXPECT_EQ(GasTitle(" O2", "VOL%", 25.5f), " O2(25.5VOL%)");
    // A large scale is written with seven significant digits in exponent form.
    EXPECT_EQ(GasTitle("CO", "ppm", 12345678), "CO(1.234568E+07ppm)");
}

namespace {

// Provides two gases with fixed names, full scales and units. The kind can be changed to drive
// GasColumnTitle's branches.
struct FakeRecord : GasColumnRecord {
    Kind kind = Kind::Trend;
    QString names[2] = {"CH4", "O2"};
    float fullScales[2] = {100, 25};
    QString units[2] = {"%LEL", "VOL%"};
    Kind gasColumnKind() const override { return kind; }
    QString gasColumnName(int16_t gasNo) const override { return names[gasNo]; }
    float gasColumnFullScale(int16_t gasNo) const override { return fullScales[gasNo]; }
    QString gasColumnUnit(int16_t gasNo) const override { return units[gasNo]; }
};

}  // namespace

TEST_F(Readings, GasColumnTitleOfTrendsConvertsGasZero) {
    FakeRecord trend;
    FirstGasName = "CH4";
    Settings().ConvertedUnits = {"own", "second"};
    // For trends, gas zero's scale is divided by CH4's factor (100 / 0.05 = 2000) and takes the
    // first converted unit.
    EXPECT_EQ(GasColumnTitle(&trend, 0, true), "CH4(2000own)");
    EXPECT_EQ(GasColumnTitle(&trend, 0, false), "CH4(own)");
    EXPECT_EQ(GasColumnTitle(&trend, 1, true), "O2(25VOL%)");
    Settings().ShowConverted = true;
    // With ShowConverted set, gas zero keeps its own scale of 100 and takes the second converted
    // unit. Gas one stays at 25VOL% in both cases.
    EXPECT_EQ(GasColumnTitle(&trend, 0, true), "CH4(100second)");
    EXPECT_EQ(GasColumnTitle(&trend, 1, true), "O2(25VOL%)");
    FirstGasName = "PO";
    // PO has no entry in the conversion table, so gas zero keeps its own scale and unit.
    EXPECT_EQ(GasColumnTitle(&trend, 0, true), "CH4(100%LEL)");
    trend.names[0] = "   ";
    EXPECT_EQ(GasColumnTitle(&trend, 0, true), "----(---)");
    // A blank name and a null record both give the placeholder title.
    EXPECT_EQ(GasColumnTitle(nullptr, 0, true), "----(---)");
}

TEST_F(Readings, GasColumnTitleOfInstrumentsAndHistories) {
    FakeRecord record;
    FirstGasName = "CH4";
    Settings().ShowConverted = true;
    record.kind = GasColumnRecord::Kind::Instrument;
    EXPECT_EQ(GasColumnTitle(&record, 0, true), "CH4(100%LEL)");
    record.kind = GasColumnRecord::Kind::History;
    // For a history with ShowConverted set, gas one's scale is multiplied by the first gas's
    // factor: 25 × 0.05 = 1.25.
    EXPECT_EQ(GasColumnTitle(&record, 1, true), "O2(1.25VOL%)");
    Settings().ShowConverted = false;
    EXPECT_EQ(GasColumnTitle(&record, 0, true), "CH4(100%LEL)");
    EXPECT_EQ(GasColumnTitle(&record, 1, false), "O2(VOL%)");
}

TEST_F(Readings, ConversionFactorMatchesExactlyAndLastWins) {
    // The match is exact and case-sensitive. A name not in the table gives 1, a later duplicate
    // entry wins, and an empty table throws SubscriptOutOfRange.
    EXPECT_EQ(ConversionFactor("CH4"), 0.05f);
    EXPECT_EQ(ConversionFactor("ch4"), 1.0f);
    Settings().ConversionTable.append({"CH4", 0.5f});
    EXPECT_EQ(ConversionFactor("CH4"), 0.5f);
    Settings().ConversionTable.clear();
    EXPECT_EQ(testsupport::VbErrorNumber([] { ConversionFactor("CH4"); }), VbError::SubscriptOutOfRange);
}

TEST_F(Readings, ConvertedFullScale) {
    const std::pair<const char *, float> cases[] = {{"CH4", 2000}, {"HC", 5000}, {"ch4", 30}, {"CO", 30}};
    for (auto [name, scale] : cases) {
        FirstGasName = name;
        // CH4 and HC give 2000 and 5000, which equal 100 divided by their factors. Names without
        // an exact match keep the given 30.
        EXPECT_EQ(ConvertedFullScale(30), scale) << name;
    }
}

TEST_F(Readings, LogColumnsByMeasurementType) {
    for (int16_t i = 0; i < 7; ++i)
        fresh.table.setGasUnit(i, QStringLiteral("u%1").arg(i));
    // type, column, channel, unit
    const std::tuple<int16_t, int16_t, int16_t, const char *> cases[] = {
        {1, 0, 0, "u0"},   {1, 1, 2, "u2"},  {1, 2, 3, "u3"}, {1, 3, 4, "u4"}, {2, 0, 0, "u0"}, {2, 1, 2, "u2"},
        {2, 2, 5, "u5"},   {2, 3, 6, "u6"},  {3, 2, 5, "u5"}, {3, 3, 6, "u6"}, {0, 3, 6, "u6"}, {4, 0, 0, "VOL%"},
        {4, 2, 5, "u5"},   {4, 3, 6, "u4"},  {1, 4, -1, ""},  {2, -1, -1, ""},
    };
    for (auto [type, column, channel, unit] : cases) {
        EXPECT_EQ(LogColumnChannel(type, column), channel) << type << " " << column;
        EXPECT_EQ(LogColumnUnit(type, column), QString::fromLatin1(unit)) << type << " " << column;
    }
}

TEST_F(Readings, IntervalCycleIndex) {
    // The listed intervals map to 0 to 6; any other number of seconds, such as 45 or 0, gives 5.
    const std::pair<int16_t, int16_t> cases[] = {{10, 0}, {20, 1}, {30, 2}, {60, 3}, {180, 4}, {300, 5}, {600, 6},
                                                 {45, 5}, {0, 5}};
    for (auto [seconds, index] : cases)
        EXPECT_EQ(IntervalCycleIndex(seconds), index) << seconds;
}
