// Number and date patterns of the graph's labels and read-out.
#include "tests/support/TestSupport.h"
#include "core/DateText.h"
#include "ui/graph/GraphFormat.h"

#include <gtest/gtest.h>

namespace {

// Each case pairs a value and a pattern with the exact text: a lone "#" prints nothing for 0,
// "0.0#" rounds 2.125 up to "2.13", -0.01 rounds to "0.0" with no minus sign, and a positive value
// ignores the section after ';'.
TEST(GraphFormat, NumberPatterns) {
    const QLocale c = QLocale::c();
    struct Case {
        double value;
        const char *pattern;
        const char *text;
    };
    const Case cases[] = {
        {0, "##0.0", "0.0"},        {12.34, "#0.00", "12.34"},   {-3.7, "##0.0", "-3.7"},
        {5, "#", "5"},              {0, "#", ""},                {1234.5, "#,##0.0", "1,234.5"},
        {7, "000", "007"},          {2.5, "0.0#", "2.5"},        {2.125, "0.0#", "2.13"},
        {-0.01, "##0.0", "0.0"},    {3, "0.0 ppm", "3.0 ppm"},   {1.5, "#0.0;(#0.0)", "1.5"},
    };
    for (const Case &k : cases)
        EXPECT_EQ(FormatNumberPattern(k.value, k.pattern, c), k.text) << k.value << " " << k.pattern;
    // The German locale swaps only the decimal separator, so 1.5 becomes "1,5".
    EXPECT_EQ(FormatNumberPattern(1.5, "#0.0", QLocale(QLocale::German)), "1,5");
}

// The '/' in a pattern becomes the locale's date separator, while the field order stays as the
// pattern gives it, so German gives "03.01" and not "01.03".
TEST(GraphFormat, DatePatternsTakeTheLocaleSeparators) {
    const OleDate moment = testsupport::at(2026, 3, 1, 8, 5, 9);
    EXPECT_EQ(FormatDatePattern(moment, "mm/dd hh:nn:ss", QLocale(QLocale::English, QLocale::UnitedStates)),
              "03/01 08:05:09");
    EXPECT_EQ(FormatDatePattern(moment, "mm/dd hh:nn:ss", QLocale(QLocale::German)), "03.01 08:05:09");
    EXPECT_EQ(FormatDatePattern(moment, "yyyy/m/d", QLocale(QLocale::English, QLocale::UnitedStates)),
              "2026/3/1");
}

// The graph's labels and the dates of the tables, exports and reports beside it use the same
// separators in every locale.
TEST(GraphFormat, DatePatternsAgreeWithTheDateTextsInEveryLocale) {
    const OleDate moment = testsupport::at(2026, 3, 1, 8, 5, 9);
    // ASSERT_EQ stops at the first locale that disagrees, and its name is reported.
    for (const QLocale &locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory))
        ASSERT_EQ(FormatDatePattern(moment, "yyyy/mm/dd hh:nn:ss", locale), FullDateTimeText(moment, locale))
            << locale.name().toStdString();
}

}  // namespace
