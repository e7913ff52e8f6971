// The event, calibration-history and last-calibration reports from the stored-logs fixture on a
// recording surface (100 twips per character, 200 per line): what they print, in which order,
// and how they continue on further pages.
#include "RecordedPages.h"

#include "core/LogDatabase.h"
#include "core/Messages.h"
#include "core/Readings.h"
#include "core/TextForms.h"
#include "support/StoredLogsFixture.h"
#include "support/TestSupport.h"
#include "ui/graph/RecordingSurface.h"
#include "ui/print/ReportPage.h"
#include "ui/print/frmPrint.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>

using Kind = RecordingSurface::Kind;
using printtest::Pages;
using printtest::Texts;

namespace {

// Each test prints through frmPrint's PrepareReport and PrintDocument onto a recording surface,
// with English texts and the fixture's stored logs freshly installed.
class Reports : public testing::Test {
protected:
    void SetUp() override {
        SelectMessageLanguage(MessageLanguage::English);
        testsupport::InstallStoredLogs();
    }
    void TearDown() override { SelectMessageLanguage(std::nullopt); }

    // Rows of a detail table written directly, one statement per row.
    static void insertRows(const char *sql, int count, const std::function<QVariantList(int)> &values) {
        // One transaction for all rows; values(i) gives the bound parameters of row i, in the
        // order of the statement's placeholders.
        Database db = OpenLogDatabase(false);
        Database::Transaction transaction(db);
        for (int i = 0; i < count; ++i)
            db.exec(QString::fromLatin1(sql), values(i));
        transaction.commit();
    }
    // Day i of 2023, 08:00, as stored: older than every log of the fixture.
    static QString DayText(int i) {
        // Day 0 is 1 January 2023.
        return QDateTime(QDate(2023, 1, 1).addDays(i), QTime(8, 0)).toString("yyyy-MM-dd HH:mm:ss");
    }

    // The surface is 10000 twips wide; the height, 14000 unless given, decides where pages break.
    // PrepareReport runs first, as PrintDocument's argument, and may throw, as the last test
    // shows.
    RecordingSurface print(const PrintRequest &request, float height = 14000) {
        RecordingSurface surface(10000, height);
        frmPrint form;
        form.PrintDocument(surface, request, form.PrepareReport(request));
        return surface;
    }

    static PrintRequest request(int32_t kind, int32_t seqNo) {
        PrintRequest r;
        r.DataType = kind;
        r.SeqNo = seqNo;
        return r;
    }
};

// The expected texts are built from the database independently: the identity block in its exact
// order, blanks included, then the heads, then every event of the log by Dates, newest first,
// numbered from 1.
TEST_F(Reports, AnEventLogListsItsInstrumentThenItsEventsNewestFirst) {
    const int32_t seqNo = testsupport::StoredSeqNo(5, "SN-0001");
    const RecordingSurface surface = print(request(5, seqNo));
    const QStringList texts = surface.texts();
    const QString head = GeneralDateText(DateColumn(
        OpenLogDatabase(false).query("SELECT Dates FROM Log_Head WHERE SeqNo = ?", {seqNo}).front(), "Dates", 0));
    QStringList expected{"Property", "", "Value", "", "Serial No.", "", "SN-0001", "Station ID", "", "STATION A",
                         "User ID", "", "USER 01", "Last Download", "", head, "", "", "No", "Date/Time", "Gas", "Event"};
    int number = 0;
    for (const DatabaseRow &row : OpenLogDatabase(false).query(
             "SELECT * FROM Alarm_Event WHERE RelNo = ? ORDER BY Dates DESC", {seqNo}))
        expected << QString::number(++number) << GeneralDateText(DateColumn(row, "Dates", 0))
                 << row.value("GasName").toString() << EventCodeText(row.value("Alarm_Type").toInt());
    // At least two events, so the newest-first order is actually tested.
    ASSERT_GT(number, 1);
    // texts.mid(3) skips the page header's three texts: title, suffix and date.
    EXPECT_EQ(texts.mid(3), expected);  // after the page header
    EXPECT_EQ(surface.of(Kind::EndDoc).size(), 1u);
    EXPECT_TRUE(surface.of(Kind::NewPage).empty());
}

TEST_F(Reports, PowerEventsHaveThreeColumnsAndAnEmptyLogOnlyItsIdentity) {
    const int32_t seqNo = testsupport::StoredSeqNo(7, "SN 0002");
    QStringList texts = print(request(7, seqNo)).texts();
    const qsizetype heads = texts.indexOf("No");
    ASSERT_GE(heads, 0);
    EXPECT_EQ(texts.mid(heads, 3), (QStringList{"No", "Date/Time", "Power"}));
    // The log's power values read OFF, then ON.
    EXPECT_EQ(texts.mid(heads + 3).filter(QRegularExpression("^(ON|OFF)$")), (QStringList{"OFF", "ON"}));

    // With its events deleted, the log still prints its identity block, ending in a blank cell,
    // and no table heads.
    OpenLogDatabase(false).exec("DELETE FROM Power_Event WHERE RelNo = ?", {seqNo});
    texts = print(request(7, seqNo)).texts();
    EXPECT_EQ(texts.last(), "");  // the identity block's blank rows, no table
    EXPECT_FALSE(texts.contains("No"));
}

TEST_F(Reports, LongEventLogsRepeatTheirHeadsOnEveryPageButNotTheIdentity) {
    const int32_t seqNo = testsupport::StoredSeqNo(6, "SN-0001");
    // 60 extra trouble events dated by DayText in 2023; the 6000-twip height forces more than two
    // pages.
    insertRows("INSERT INTO Trouble_Event (SeqNo, RelNo, GasNo, GasName, Alarm_Type, Dates) VALUES (?, ?, 5, 'Body', -110, ?)",
               60, [&](int i) { return QVariantList{1000 + i, seqNo, DayText(i)}; });
    const RecordingSurface surface = print(request(6, seqNo), 6000);
    const auto pages = Pages(surface);
    ASSERT_GT(pages.size(), 2u);
    QStringList numbers;
    for (size_t p = 0; p < pages.size(); ++p) {
        const QStringList texts = Texts(pages[p]);
        // Every page opens with the header, but only page 0 carries the identity block.
        EXPECT_EQ(texts.first(), "Data Sample") << p;
        EXPECT_EQ(texts.contains("Property"), p == 0) << p;
        const qsizetype heads = texts.indexOf("No");
        ASSERT_GE(heads, 0) << p;
        EXPECT_EQ(texts.mid(heads, 4), (QStringList{"No", "Date/Time", "Gas/Body", "Event"}));
        // Each table row prints four texts, so every fourth text after the heads is a row number;
        // collected over all pages, they must run 1, 2, 3 and so on, with no gap or repeat.
        for (qsizetype i = heads + 4; i < texts.size(); i += 4)
            numbers << texts[i];
        // The rule under the heads follows them directly.
        auto last = std::find_if(pages[p].begin(), pages[p].end(), [](const auto &op) { return op.text == "Event"; });
        ASSERT_NE(last + 1, pages[p].end());
        EXPECT_EQ((last + 1)->kind, Kind::Line) << p;
    }
    QStringList expected;
    for (int i = 1; i <= numbers.size(); ++i)
        expected << QString::number(i);
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(surface.ops.back().kind, Kind::EndDoc);
    EXPECT_GT(surface.texts().indexOf("FAIL(Sen.)"), 0);
}

TEST_F(Reports, ACalibrationHistoryPrintsBeforeAndAfterLinesNewestFirst) {
    const int32_t seqNo = testsupport::StoredSeqNo(3, "SN-0001");
    const RecordingSurface surface = print(request(3, seqNo));
    const QStringList texts = surface.texts();
    const qsizetype heads = texts.indexOf("No");
    ASSERT_GE(heads, 0);
    // The heads are No, Date/Time, a blank label column, then the gas columns; the last three of
    // these read ----(---).
    EXPECT_EQ(texts.mid(heads, 3), (QStringList{"No", "Date/Time", ""}));
    EXPECT_EQ(texts.mid(heads + 7, 3), QStringList(3, "----(---)"));
    const QStringList dash(3, "-----");
    EXPECT_EQ(texts.mid(heads + 10, 1), QStringList{""});  // the blank row under the rule
    // Each entry is two rows of ten texts, Before then After: number, date, label, four gas values
    // and three dashes, with number and date blank in the After row. So entry 1 spans heads+11 to
    // heads+30, and entry 2 starts at heads+31.
    const QStringList newest = texts.mid(heads + 11, 10);
    // The newest entry, of 2024-02-10, is numbered 1.
    EXPECT_EQ(newest.mid(0, 3), (QStringList{"1", GeneralDateText(testsupport::at(2024, 2, 10, 10, 30)), "Before"}));
    EXPECT_EQ(newest.mid(3, 4), (QStringList{"0", "0.0", "0", "12.5"}));  // each gas with its decimals
    EXPECT_EQ(newest.mid(7), dash);
    const QStringList after = texts.mid(heads + 21, 10);
    EXPECT_EQ(after.mid(0, 3), (QStringList{"", "", "After"}));
    EXPECT_EQ(after.mid(3, 4), (QStringList{"100", "100.0", "100", "100.0"}));
    EXPECT_EQ(after.mid(7), dash);
    EXPECT_EQ(texts.mid(heads + 31, 3), (QStringList{"2", GeneralDateText(testsupport::at(2024, 1, 10, 10, 30)), "Before"}));
    const auto lines = surface.of(Kind::Line);
    // The closing rule is 4 wide, and the pen width returns to 1 afterwards.
    EXPECT_EQ(lines.back().width, 4);  // the closing rule
    EXPECT_EQ(surface.drawWidth(), 1);
}

TEST_F(Reports, AHistoryEntryNeverSplitsAcrossPages) {
    const int32_t seqNo = testsupport::StoredSeqNo(3, "SN0003");
    insertRows("INSERT INTO cHistory (SeqNo, RelNo, Dates, Gas1Before, Gas1After) VALUES (?, ?, ?, 1, 2)", 40,
               [&](int i) { return QVariantList{2000 + i, seqNo, DayText(i)}; });
    // 40 extra entries on pages 6100 twips high force more than two pages.
    const RecordingSurface surface = print(request(3, seqNo), 6100);
    const auto pages = Pages(surface);
    ASSERT_GT(pages.size(), 2u);
    for (size_t p = 0; p + 1 < pages.size(); ++p) {
        const QStringList texts = Texts(pages[p]);
        // On each page before the last, the eighth text from the end is an After label: label,
        // four values and three dashes make eight, so the page ends in a complete entry.
        EXPECT_EQ(texts.mid(texts.size() - 8, 1), QStringList{"After"}) << "page " << p << " ends in an entry";
    }
    for (size_t p = 1; p < pages.size(); ++p) {
        const auto &ops = pages[p];
        auto rule = std::find_if(ops.begin(), ops.end(), [](const auto &op) { return op.kind == Kind::Line; });
        ASSERT_NE(rule, ops.end());
        // The texts before a continuation page's first rule are the header's three, then the
        // heads.
        const QStringList before = Texts({ops.begin(), rule});
        EXPECT_EQ(before.mid(3, 2), (QStringList{"No", "Date/Time"})) << p;
        ASSERT_NE(rule + 1, ops.end());
        EXPECT_NE((rule + 1)->text, "") << "no blank row after a repeated head, page " << p;
    }
    // The last page holds whole entries too, with as many Before labels as After.
    EXPECT_EQ(Texts(pages.back()).mid(3).count("Before"), Texts(pages.back()).mid(3).count("After"));
}

TEST_F(Reports, TheLastCalibrationListPrintsItsGridCentredWithoutTheLastDownload) {
    GridSnapshot grid;
    grid.rows = 60;
    grid.cols = 12;
    for (int r = 0; r < grid.rows; ++r)
        for (int c = 0; c < grid.cols; ++c) {
            // Column 11 holds "LD" on every row; row 0 holds heads H0 to H10, and every other cell
            // reads "row.column".
            grid.texts << (c == 11 ? QStringLiteral("LD") : r == 0 ? QStringLiteral("H%1").arg(c) : QStringLiteral("%1.%2").arg(r).arg(c));
            grid.backColors << 0;
        }
    PrintRequest last;
    last.DataType = 4;
    last.PrintType = -1;  // never a graph
    last.grid = grid;
    const RecordingSurface surface = print(last, 6000);
    // Column 11 is never printed.
    EXPECT_FALSE(surface.texts().contains("LD"));
    const auto pages = Pages(surface);
    ASSERT_GE(pages.size(), 2u);

    // First page: the header, a rule, a blank line, the head row, the rows.
    const auto &first = pages[0];
    // Ops 0 to 2 are the header, 3 is the rule and 4 the blank line. The head row takes 11 ops, 5
    // to 15, so row 1 starts at op 16 and its column 2 is op 18; among the texts, H0 is index 4
    // after the blank.
    EXPECT_EQ(first[3].kind, Kind::Line);
    EXPECT_EQ(first[4].text, "");
    EXPECT_EQ(Texts(first).mid(4, 2), (QStringList{"H0", "H1"}));
    const auto *cell = &first[5 + 11 + 2];  // row 1, column 2: from 0.15 to 0.22 of the width
    EXPECT_EQ(cell->text, "1.2");
    // 0.15 and 0.22 of 10000 give 1500 and 2200, a column 700 wide; "1.2" is 300 wide and is
    // centred at 1700.
    EXPECT_FLOAT_EQ(float(cell->points[0].x()), 1500 + (700 - 300) / 2.0f);
    // Further pages: the header, the head row and a rule under it, then the rows that follow.
    int printed = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        const QStringList texts = Texts(pages[p]);
        if (p > 0) {
            EXPECT_EQ(texts.mid(3, 2), (QStringList{"H0", "H1"})) << p;
            // On later pages the head row fills ops 3 to 13, and the rule is op 14.
            EXPECT_EQ(pages[p][3 + 11].kind, Kind::Line) << p;
        }
        // (texts − 3) / 11 counts the 11-cell rows on a page, and integer division drops page 0's
        // blank line; one less removes the head row. The total of 59 is every grid row but row 0.
        printed += int(texts.size() - 3) / 11 - 1;
    }
    EXPECT_EQ(printed, 59);
    EXPECT_EQ(surface.of(Kind::Line).back().width, 4);
    EXPECT_EQ(surface.ops.back().kind, Kind::EndDoc);
}

// For each listed kind, SeqNo 99999 makes PrepareReport throw LogNotStored.
TEST_F(Reports, ALogNoLongerStoredCannotBePrepared) {
    frmPrint form;
    for (int32_t kind : {3, 5, 6, 7})
        EXPECT_THROW(form.PrepareReport(request(kind, 99999)), LogNotStored) << kind;
}

}  // namespace
