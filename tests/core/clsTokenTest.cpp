#include "core/VbError.h"
#include "core/clsToken.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The settings file reader's configuration.
void ConfigureForSettings(clsToken &token) {
    token.AddComments(";");
    token.AddDelimiters("\t");
    token.AddStrings("'");
}

QStringList Counted(const clsToken &token) {
    QStringList out;
    for (int i = 0; i < token.TokenCount(); ++i)
        out << token.Tokens(i);
    return out;
}

}  // namespace

TEST(clsToken, SplitsSettingsLines) {
    struct Case {
        const char *line;
        QStringList tokens;
        int commentSlot;  // -1: no comment expected
        const char *comment;
    };
    const Case cases[] = {
        {"A\t\tB", {"A", "B"}, -1, ""},
        {"\t\tA\t", {"A"}, -1, ""},
        {"'a\tb'\tc", {"a\tb", "c"}, -1, ""},
        {"''", {""}, -1, ""},
        {"ab'cd'", {"cd"}, -1, ""},
        {"'a;b'", {"a;b"}, -1, ""},
        // A doubled mark inside a quoted range is one mark of the text; a mark that closes a range
        // and one that opens the next are apart only with a delimiter between them.
        {"'it''s'", {"it's"}, -1, ""},
        {"'''start'\t'end'''", {"'start", "end'"}, -1, ""},
        {"''''", {"'"}, -1, ""},
        {"''\t'a'\t'b'", {"", "a", "b"}, -1, ""},
        {"'never '' closed", {"never ' closed"}, -1, ""},
        {"'never closed\tx", {"never closed\tx"}, -1, ""},
        {";whole line", {}, 0, "whole line"},
        {"key\tvalue;note", {"key"}, 1, "note"},
        {"key\t'v'\t;", {"key", "v"}, 2, ""},
        {"", {}, -1, ""},
    };
    for (const Case &c : cases) {
        clsToken token;
        ConfigureForSettings(token);
        token.setSource(QString::fromLatin1(c.line));
        EXPECT_EQ(token.Source(), QString::fromLatin1(c.line));
        EXPECT_EQ(Counted(token), c.tokens) << c.line;
        if (c.commentSlot >= 0) {
            EXPECT_EQ(token.Tokens(c.commentSlot), QString::fromLatin1(c.comment)) << c.line;
        }
    }
}

TEST(clsToken, SplitsReplyLinesAtEitherDelimiter) {
    clsToken token;
    token.AddDelimiters("\r");
    token.AddDelimiters(",");
    token.setSource("DR,R,12,'x';\r");
    EXPECT_EQ(Counted(token), (QStringList{"DR", "R", "12", "'x';"}));
}

TEST(clsToken, LaterLinesLeaveEarlierSlotsInPlace) {
    clsToken token;
    ConfigureForSettings(token);
    token.setSource("a\tb\tc\td\te");
    token.setSource("x\ty");
    EXPECT_EQ(token.TokenCount(), 2);
    EXPECT_EQ(token.Tokens(0), "x");
    EXPECT_EQ(token.Tokens(2), "c");
    EXPECT_EQ(token.Tokens(4), "e");
    token.setSource(";note");
    EXPECT_EQ(token.TokenCount(), 0);
    EXPECT_EQ(token.Tokens(0), "note");
    EXPECT_EQ(token.Tokens(1), "y");
}

TEST(clsToken, SlotBoundsAndTooManyTokens) {
    clsToken token;
    token.AddDelimiters(",");
    token.setTokens(50, "hidden");
    for (int index : {50, -1, 51})
        EXPECT_EQ(token.Tokens(index), "") << index;
    for (int index : {51, -1}) {
        try {
            token.setTokens(index, "x");
            ADD_FAILURE() << index;
        } catch (const VbError &e) {
            EXPECT_EQ(e.number(), VbError::SubscriptOutOfRange);
        }
    }

    QStringList words;
    for (int i = 0; i < 51; ++i)
        words << QStringLiteral("t%1").arg(i);
    token.setSource(words.join(','));
    EXPECT_EQ(token.TokenCount(), 51);
    EXPECT_EQ(token.Tokens(49), "t49");
    EXPECT_EQ(token.Tokens(50), "");

    const QString tooLong = words.join(',') + ",t51,t52";
    try {
        token.setSource(tooLong);
        ADD_FAILURE() << "52 tokens accepted";
    } catch (const VbError &e) {
        EXPECT_EQ(e.number(), VbError::SubscriptOutOfRange);
    }
    EXPECT_EQ(token.TokenCount(), 51);
    EXPECT_EQ(token.Source(), tooLong);
    EXPECT_EQ(token.Tokens(0), "t0");
}

TEST(clsToken, MarkLists) {
    clsToken token;
    for (int i = 0; i < 11; ++i)
        token.AddDelimiters(QString(QChar('a' + i)));
    EXPECT_EQ(token.Delimiters(9), "j");
    EXPECT_EQ(token.Delimiters(10), "");  // the eleventh mark was ignored
    token.setSource("1k2j3");
    EXPECT_EQ(Counted(token), (QStringList{"1k2", "3"}));

    // A let ignores the count: a mark written beyond it is neither read back nor used.
    token.ClearDelimiters();
    token.setDelimiters(0, ",");
    token.setDelimiters(10, ";");
    EXPECT_EQ(token.Delimiters(0), "");
    token.setSource("x,y");
    EXPECT_EQ(Counted(token), QStringList{"x,y"});
    token.AddDelimiters("-");
    token.setDelimiters(0, ",");
    EXPECT_EQ(token.Delimiters(0), ",");

    // A mark of two characters never matches; a character in several lists is a comment first,
    // then a string-range mark; any string-range mark closes the range.
    clsToken mixed;
    mixed.AddDelimiters("ab");
    mixed.AddDelimiters("|");
    mixed.AddStrings("|");
    mixed.AddStrings("\"");
    mixed.AddComments("#");
    mixed.AddDelimiters("#");
    mixed.setSource("ab|x y\"z#rest");
    EXPECT_EQ(Counted(mixed), QStringList{"x y"});  // "z" ran into the comment mark
    EXPECT_EQ(mixed.Tokens(1), "rest");
    EXPECT_EQ(mixed.StringRanges(1), "\"");
    EXPECT_EQ(mixed.Comments(0), "#");
    mixed.ClearComments();
    mixed.ClearStrings();
    mixed.setSource("ab|x#y");
    EXPECT_EQ(Counted(mixed), (QStringList{"ab", "x", "y"}));
}
