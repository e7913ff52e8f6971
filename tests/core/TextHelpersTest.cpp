/*
 * Checks small text helpers: blank-to-star trimming, the key codes an identifier field accepts,
 * splitting node keys at spaces, packing language identifiers, reading user locale items, and
 * copying a font's look. Failures are reported as VbError with a specific number, and the tests
 * check that number as well as the throw.
 */
#include "core/TextHelpers.h"
#include "core/VbError.h"

#include <QDate>
#include <QLocale>
#include <gtest/gtest.h>

TEST(TextHelpers, BlankToStar) {
    // Only spaces are trimmed, from both ends: a tab survives as text, so a string of tabs is not
    // blank and stays as it is.
    const std::pair<QString, QString> cases[] = {
        {"", "*"},           {"   ", "*"},         {"  two words ", "two words"},
        {"\t\t", "\t\t"},    {" \tA\t ", "\tA\t"}, {"ID-01", "ID-01"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(BlankToStar(in), out) << in.toStdString();
}

TEST(TextHelpers, IsIdKeyAllowed) {
    // The rejected codes sit just outside each accepted range (47 and 58 around 48..57, 64 and 91
    // around 65..90, 96 and 123 around 97..122), so an off-by-one at any end fails here.
    for (int16_t code : {8, 32, 42, 45, 48, 57, 65, 90, 97, 122})
        EXPECT_TRUE(IsIdKeyAllowed(code)) << code;
    for (int16_t code : {-1, 0, 7, 9, 13, 31, 33, 43, 44, 46, 47, 58, 64, 91, 95, 96, 123, 200, 0x3042})
        EXPECT_FALSE(IsIdKeyAllowed(code)) << code;
}

TEST(TextHelpers, NodeKeys) {
    EXPECT_EQ(KeyLeadingNumber(""), 0);
    EXPECT_EQ(KeyLeadingNumber("125 G"), 125);
    EXPECT_EQ(KeyLeadingNumber("7 L extra"), 7);
    // A number without the space after it, a leading space, or a non-digit before the space all
    // throw TypeMismatch; only the empty key gives 0.
    for (const char *bad : {"125", "abc G", " 125 G", "12x G"}) {
        try {
            KeyLeadingNumber(bad);
            ADD_FAILURE() << bad;
        } catch (const VbError &e) {
            EXPECT_EQ(e.number(), VbError::TypeMismatch) << bad;
        }
    }

    // A key without a space gives an empty remainder and itself as the last word; the last case
    // pins how doubled and trailing spaces split.
    const std::tuple<QString, QString, QString> cases[] = {
        // key, KeyWithoutSuffix, KeyLastWord
        {"0 #", "0", "#"},
        {"ST 01 A S", "ST 01 A", "S"},
        {"SN123 N", "SN123", "N"},
        {"#", "", "#"},
        {"ab", "", "ab"},
        {"", "", ""},
        {"a  b ", "a  ", "b"},
    };
    for (const auto &[key, withoutSuffix, lastWord] : cases) {
        EXPECT_EQ(KeyWithoutSuffix(key), withoutSuffix) << key.toStdString();
        EXPECT_EQ(KeyLastWord(key), lastWord) << key.toStdString();
    }
}

TEST(TextHelpers, LocaleTextAndIdentifiers) {
    // The sublanguage goes into the bits from 1024 up: MakeLangId(9, 1) is 1 * 1024 + 9 = 1033. A
    // sublanguage of 32 does not fit under the 31 allowed and throws.
    EXPECT_EQ(MakeLcid(MakeLangId(0, 1)), 1024);
    EXPECT_EQ(MakeLangId(9, 1), 1033);
    EXPECT_EQ(MakeLangId(255, 31), 31 * 1024 + 255);
    EXPECT_THROW(MakeLangId(0, 32), VbError);

    EXPECT_EQ(GetUserLocaleText(LOCALE_ICALENDARTYPE), "1");
    const QString pattern = GetUserLocaleText(LOCALE_SSHORTDATE);
    EXPECT_FALSE(pattern.isEmpty());
    const QDate day(2021, 3, 4);
    // The pattern must be one QLocale can both write and read back; the month of 2021-03-04 must
    // come back as 3.
    EXPECT_EQ(QLocale::system().toDate(QLocale::system().toString(day, pattern), pattern).month(), 3);
    try {
        GetUserLocaleText(0x7777);
        ADD_FAILURE() << "unknown item accepted";
    } catch (const VbError &e) {
        EXPECT_EQ(e.number(), VbError::InvalidCall);
    }
}

TEST(TextHelpers, CopyFontKeepsTheWeightOverBold) {
    QFont source(QStringLiteral("DejaVu Serif"));
    source.setPointSizeF(13.5);
    source.setItalic(true);
    source.setUnderline(true);
    source.setStrikeOut(true);
    // CopyFont must copy the exact weight, because only looking at bold() would turn DemiBold into
    // Bold.
    source.setWeight(QFont::DemiBold);  // bold() is true, but the weight is not Bold

    QFont target(QStringLiteral("DejaVu Sans"));
    target.setPointSize(9);
    CopyFont(target, source);
    EXPECT_EQ(target.family(), "DejaVu Serif");
    EXPECT_EQ(target.pointSizeF(), 13.5);
    EXPECT_TRUE(target.italic());
    EXPECT_TRUE(target.underline());
    EXPECT_TRUE(target.strikeOut());
    EXPECT_EQ(target.weight(), QFont::DemiBold);

    // Copying a plain font must also clear the italic, underline and strike-out flags that the
    // first copy set.
    CopyFont(target, QFont(QStringLiteral("DejaVu Sans"), 8));
    EXPECT_FALSE(target.italic());
    EXPECT_FALSE(target.underline());
    EXPECT_FALSE(target.strikeOut());
    EXPECT_EQ(target.weight(), QFont::Normal);
    EXPECT_EQ(target.pointSize(), 8);
}
