/*
 * Tests the message tables: placeholder substitution in ReplacePlaceholders, lookups by number
 * through LoadMessage in the English and Japanese tables, and the choice of table by
 * SelectMessageLanguage or by the system locale. It also checks that the two tables hold the same
 * set of numbers, and that every literal LoadMessage number found in the source tree exists in
 * both. Each test starts with English selected and hands the choice back to the system afterwards.
 * One test reads the table files straight from Qt resources, which exist only after a LoadMessage
 * call has registered them.
 */
#include "core/Messages.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Every test starts from the English table and leaves the system's choice behind it.
class Messages : public ::testing::Test {
protected:
    void SetUp() override { SelectMessageLanguage(MessageLanguage::English); }
    void TearDown() override { SelectMessageLanguage(std::nullopt); }
};

// Collects the number in front of the first tab on each non-empty line of a table resource. A line
// with no tab gives indexOf -1, and left(-1) returns the whole line, so the whole line must then
// parse as an integer. Repeated numbers collapse into one entry of the set.
QSet<int> TableNumbers(const QString &path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QSet<int> numbers;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        bool ok = false;
        // If the leading field is not an integer, 0 is still inserted, and the expectation below
        // records the bad line.
        numbers.insert(line.left(line.indexOf('\t')).toInt(&ok));
        EXPECT_TRUE(ok) << line.constData();
    }
    return numbers;
}

}  // namespace

// Each case gives the raw text, its arguments and the expected result. ~n takes one digit as a
// 1-based argument index, so "~12" with {"a"} gives "a" followed by the literal "2".
TEST_F(Messages, PlaceholderRules) {
    struct Case {
        const char *text;
        QStringList arguments;
        const char *expected;
    };
    const Case cases[] = {
        {"a~cb~Cc", {}, "a\r\nb\r\nc"},
        {"a~tb~Tc", {}, "a\tb\tc"},
        {"[~1][~2]", {"x", "y"}, "[x][y]"},
        {"[~2]", {"x"}, "[]"},                // missing argument
        {"[~0]", {"x"}, "[]"},                // ~0 is always empty
        {"~12", {"a"}, "a2"},                 // one digit only
        {"~9", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, "9"},
        {"a~xb~~cd", {}, "abcd"},              // a tilde before any other character vanishes with it
        {"~1~1", {"~1~c~t"}, "~1~c~t~1~c~t"},  // inserted text is never scanned again
        {"no placeholder", {"x"}, "no placeholder"},
        {"", {}, ""},
    };
    // The failure message streams the raw text, so a failing row names its own case.
    for (const Case &c : cases)
        EXPECT_EQ(ReplacePlaceholders(QString::fromUtf8(c.text), c.arguments), QString::fromUtf8(c.expected)) << c.text;
}

TEST_F(Messages, EnglishRowsWithPlaceholders) {
    EXPECT_EQ(LoadMessage(5405), "TREVANTIS No Response. Check Port,Cable And Power.\r\n");
    EXPECT_EQ(LoadMessage(5537, {"2024/01/02 3:04:05", "00:01:02"}),
              "---Instrument Upload Finished---. Date = 2024/01/02 3:04:05[Time = 00:01:02]\r\n");
    // The argument holds ~1 and ~c, and they come out literally because inserted text is not
    // scanned again.
    EXPECT_EQ(LoadMessage(5549, {"~1~c[STX]"}), "R : ~1~c[STX]");
    EXPECT_EQ(LoadMessage(5204, {"#3"}), "Graph Color - #3");
    // This row is called with no arguments, so any placeholder in it reads as empty.
    EXPECT_EQ(LoadMessage(5560), "--- Current reading download time out.Date=  ---\r\n");
    EXPECT_EQ(LoadMessage(5712), "Bitmap bmp (*.bmp)|*.bmp| ");  // kept untrimmed
    EXPECT_EQ(LanguageCode(), "EN");
}

TEST_F(Messages, JapaneseTableKeepsHalfWidthKatakana) {
    SelectMessageLanguage(MessageLanguage::Japanese);
    EXPECT_EQ(LanguageCode(), "JP");
    // The comparison is on UTF-8 bytes, so it holds only if the half-width katakana code points
    // come through exactly as stored.
    EXPECT_EQ(LoadMessage(2001, {"01 L"}).toUtf8(), QByteArray("新ﾃﾞｰﾀ受信! ﾃﾞｰﾀ名 - 01 L"));
    EXPECT_EQ(LoadMessage(5001).toUtf8(), QByteArray("TREVANTIS  ﾃﾞｰﾀﾛｶﾞﾏﾈｰｼﾞﾒﾝﾄﾌﾟﾛｸﾞﾗﾑ"));
    EXPECT_TRUE(LoadMessage(5001).contains(QChar(0xFF83)));  // half-width TE, not composed to U+30C7
    EXPECT_EQ(LoadMessage(5405), QString::fromUtf8("TREVANTIS からの反応がありません。ﾎﾟｰﾄ・ｹｰﾌﾞﾙ・電源を確認してください。") + "\r\n");
    // Rows given in English only read the same in both tables, and so do the area labels.
    EXPECT_EQ(LoadMessage(5552, {"x"}), "W : x");
    EXPECT_EQ(LoadMessage(5000), "frmMain (Form)");
    // Switching back to English affects the very next lookup, so the language is read on each
    // call.
    SelectMessageLanguage(MessageLanguage::English);
    EXPECT_EQ(LoadMessage(2001, {"01 L"}), "New Data! Name - 01 L");
    EXPECT_EQ(LoadMessage(5000), "frmMain (Form)");
}

TEST_F(Messages, SystemLanguageChoosesTheTable) {
    SelectMessageLanguage(std::nullopt);
    // The expected code depends on the host: JP only when the system language is Japanese, EN
    // otherwise.
    EXPECT_EQ(LanguageCode(), QLocale::system().language() == QLocale::Japanese ? "JP" : "EN");
}

TEST_F(Messages, MissingNumberGivesEmptyText) {
    // The numbers cover zero, a negative, a large value and an unused number. Each must give empty
    // text even when an argument is supplied, and each must be absent from the English table.
    for (int number : {3001, 0, -1, 65535}) {
        EXPECT_TRUE(LoadMessage(number, {"x"}).isEmpty()) << number;
        EXPECT_FALSE(HasMessage(number, MessageLanguage::English)) << number;
    }
}

TEST_F(Messages, BothTablesHoldTheSameNumbers) {
    LoadMessage(101);  // registers the tables' resources
    const QSet<int> english = TableNumbers(":/messages/en.txt");
    // A table that fails to open yields an empty set, so this check keeps two empty sets from
    // comparing equal and passing.
    EXPECT_FALSE(english.isEmpty());
    EXPECT_EQ(english, TableNumbers(":/messages/ja.txt"));
}

// Every LoadMessage call with a literal number anywhere in the program must find its text in
// both tables.
TEST_F(Messages, EveryNumberTheProgramAsksForIsInBothTables) {
    const QDir root(QStringLiteral(TQ_SOURCE_DIR));
    // Captures only a decimal literal written directly inside the call. Calls that pass a variable
    // or an expression are not checked, while matches inside comments or strings are.
    const QRegularExpression call(QStringLiteral(R"(\bLoadMessage\s*\(\s*(\d+))"));
    QStringList missing;
    int calls = 0;
    // The folders are used as a stack, so the walk goes depth first. A folder is pushed only when
    // its name passes the filter below.
    QStringList folders{root.absolutePath()};
    while (!folders.isEmpty()) {
        const QDir dir(folders.takeLast());
        for (const QFileInfo &entry : dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot)) {
            const QString relative = root.relativeFilePath(entry.absoluteFilePath());
            if (entry.isDir()) {
                // Skips hidden folders, folders named build…, and the tests folder at the root.
                // The comparison is on the path relative to the root, so only that top-level tests
                // folder is left out.
                if (!entry.fileName().startsWith('.') && !entry.fileName().startsWith("build") && relative != "tests")
                    folders << entry.absoluteFilePath();
                continue;
            }
            if (entry.suffix() != "cpp" && entry.suffix() != "h")
                continue;
            QFile file(entry.absoluteFilePath());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << relative.toStdString();
            const QString source = QString::fromUtf8(file.readAll());
            for (auto match = call.globalMatch(source); match.hasNext();) {
                const int number = match.next().captured(1).toInt();
                ++calls;
                if (!HasMessage(number, MessageLanguage::English) || !HasMessage(number, MessageLanguage::Japanese))
                    missing << QStringLiteral("%1: %2").arg(relative).arg(number);
            }
        }
    }
    // A wrong source root would find no calls and pass vacuously; this check rules that out.
    EXPECT_GT(calls, 0) << "the scan found no LoadMessage call at all";
    EXPECT_TRUE(missing.isEmpty()) << missing.join('\n').toStdString();
}
