// The Log Browse view's opening and its tables and summaries, over real database files: the
// fixture's stored logs and logs stored the way a download stores them. Controls are found by
// objectName; boxes are answered by script.
#include "BrowseViewFixture.h"

#include "logs/clsHistorys.h"
#include "platform/RgbValue.h"
#include "support/GridTexts.h"
#include "ui/views/BrowseTables.h"

#include <QFile>

using namespace browsetest;

namespace {

// ---- opening ---------------------------------------------------------------------------------

TEST_F(LogBrowse, DetailWithoutSelectionSaysSoAndShowsNothing) {
    // The OK answer is queued before the opening because the box is modal; with kind 0 and SeqNo 0
    // the page stops at the information box and never gets as far as showing itself.
    dialogs.answer(MsgResult::OK);
    open(0, 0);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text, "No data selected. Select data to view.");
    EXPECT_EQ(dialogs.messages()[0].title, "No view Data");
    EXPECT_EQ(dialogs.messages()[0].icon, MsgIcon::Information);
    // Neither option is checked: the first opening, which selects the table, was never reached.
    EXPECT_TRUE(page->isHidden());
    EXPECT_FALSE(view->optBrowse(0)->isChecked());
    EXPECT_FALSE(view->optBrowse(1)->isChecked());
}

// Each kind sets its caption and what applies to it; a command the kind does not name keeps its
// state, and Summary and Return are never disabled. The first opening selects the table.
TEST_F(LogBrowse, EachKindSetsCaptionCommandsAndBoxes) {
    // The stored logs are installed before any opening, and each case below opens one of them
    // through fixtureLog.
    InstallStoredLogs();
    // Checked before anything opens, so that the later check shows it is the opening that selects
    // the table.
    EXPECT_FALSE(view->optBrowse(0)->isChecked());
    // commands holds the expected enabled state of cmdBrowse 0 to 4, and eventBoxes that of both
    // chkEvent and chkOutline.
    struct Case {
        int32_t types;
        const char *caption;
        std::array<bool, 5> commands;
        bool eventBoxes;
    };
    // The order matters. Kind 0 follows two real openings because OpenDataView meets "nothing
    // selected" only on a page already set up. The kinds after it show that the three commands
    // kind 0 disables are enabled again.
    const Case cases[] = {
        {1, "Data View(Interval Trend)", {true, true, true, true, true}, true},
        {3, "Data View(Calibration History)", {true, true, true, true, true}, false},
        {0, "Data View", {false, false, false, true, true}, false},
        {6, "Data View(Trouble Events)", {true, true, true, true, true}, false},
        {2, "Data View(Alarm Trend)", {true, true, true, true, true}, false},
        {5, "Data View(Alarm Events)", {true, true, true, true, true}, false},
        {7, "Data View(Power Events)", {true, true, true, true, true}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.types);
        // The view reads these two globals as the Data page's selection, so each case sets them
        // before it opens.
        SelectedLogType = c.types;
        SelectedSeqNo = c.types == 0 ? 0 : fixtureLog(c.types);
        if (c.types == 0) {
            // Only a reopening meets "nothing selected"; it ends with the Detail command's box.
            dialogs.answer(MsgResult::OK);
            // OpenDataView still returns true here, and the box is the last message.
            EXPECT_TRUE(view->OpenDataView());
            EXPECT_EQ(dialogs.messages().back().text, "No data selected. Select data to view.");
        } else {
            // The other kinds go through the Detail command's handler, which shows the page.
            view->cmdDetail_Click();
            EXPECT_FALSE(page->isHidden());
        }
        EXPECT_EQ(page->title(), c.caption);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(view->cmdBrowse(i)->isEnabled(), c.commands[i]) << "cmdBrowse(" << i << ")";
        EXPECT_EQ(view->chkEvent()->isEnabled(), c.eventBoxes);
        EXPECT_EQ(view->chkOutline()->isEnabled(), c.eventBoxes);
        // The table option stays selected in every case, not only after the first opening.
        EXPECT_TRUE(view->optBrowse(0)->isChecked());
        // After each opening BrowseViewsFilled is still false.
        EXPECT_FALSE(view->BrowseViewsFilled());
    }
    // The gas boxes follow the connected instrument's channels.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(view->chkBrowse(i)->isChecked(), i < 3) << i;
    // No override cursor is left over, and every scripted answer was used.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(LogBrowse, OutlineBoxShowsTheSettingAndReopensTheLog) {
    InstallStoredLogs();
    // The setting is read at each opening. false gives the outline view, with the box checked even
    // though it is hidden.
    Settings().CompletelyView = false;
    open(1, fixtureLog(1));
    EXPECT_TRUE(view->OutlineView());
    EXPECT_TRUE(view->chkOutline()->isChecked());
    EXPECT_TRUE(view->chkOutline()->isHidden());
    Settings().CompletelyView = true;
    open(1, fixtureLog(1));
    EXPECT_FALSE(view->chkOutline()->isChecked());

    // layouts counts layout passes, so a reopening must raise it.
    const int before = layouts;
    // One cell is overwritten so that a new fill can be told apart from the table left in place.
    table().setTextMatrix(1, 1, QStringLiteral("stale"));
    view->chkOutline()->click();
    EXPECT_TRUE(view->OutlineView());
    EXPECT_NE(table().TextMatrix(1, 1), "stale");  // opened again
    EXPECT_FALSE(page->isHidden());
    EXPECT_GT(layouts, before);
}

// A log deleted after the Data page listed it, or a database gone, is reported and the page
// stays where it was; a database that cannot be read while the page shows is reported and the
// page comes back with the pointer.
TEST_F(LogBrowse, LogsThatCannotBeOpenedAreReported) {
    InstallStoredLogs();
    // This is the alarm trend's SeqNo; its head row is deleted below while the page still believes
    // it is listed.
    const int32_t seqNo = fixtureLog(2);
    {
        // The handle is confined to the block so that it is gone before the page opens the log.
        Database db = OpenLogDatabase(false);
        db.exec(QStringLiteral("DELETE FROM Log_Head WHERE SeqNo = ?"), {seqNo});
    }
    dialogs.answer(MsgResult::OK);
    // Opening a head row that no longer exists gives "Data not found" under "No view Data", and
    // the page, hidden before, stays hidden.
    open(2, seqNo);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text, "Data not found");
    EXPECT_EQ(dialogs.messages()[0].title, "No view Data");
    EXPECT_TRUE(page->isHidden());

    const int32_t history = fixtureLog(3);
    // With the whole database file removed, the history gives the same message and the page stays
    // hidden.
    QFile::remove(LogDatabasePath());
    dialogs.answer(MsgResult::OK);
    open(3, history);
    EXPECT_EQ(dialogs.messages().back().text, "Data not found");
    EXPECT_TRUE(page->isHidden());

    // A readable database is installed again so that the page is showing before the file goes bad.
    InstallStoredLogs();
    open(1, fixtureLog(1));
    ASSERT_FALSE(page->isHidden());
    {
        QFile file(LogDatabasePath());
        // 4096 bytes of 'x' leave a file that exists but cannot be read as a database.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(4096, 'x'));
    }
    dialogs.answer(MsgResult::OK);
    // The Outline box reopens the log and meets the unreadable file. The third box has the
    // exclamation icon and is titled with LoadMessage(5001). The page stays shown, and the pointer
    // is restored.
    view->chkOutline()->click();
    ASSERT_EQ(dialogs.messages().size(), 3u);
    EXPECT_EQ(dialogs.messages()[2].icon, MsgIcon::Exclamation);
    EXPECT_EQ(dialogs.messages()[2].title, LoadMessage(5001));
    EXPECT_FALSE(page->isHidden());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The log on show opened again in place (the unit switch, the Outline box) after it was deleted
// or while the database cannot be read: the failure is reported, and the record keeps the log
// on show, so the next refill and the export text show that log, not an emptied one.
TEST_F(LogBrowse, FailedReopeningKeepsTheLogOnShow) {
    enum class Failure { Deleted, Unreadable };
    struct Case {
        int32_t types;
        Failure failure;
        bool outlineBox;  // else the unit switch
    };
    // Together the cases cover both failures, both triggers and kinds 1, 2 and 3.
    const Case cases[] = {
        {1, Failure::Deleted, true},
        {1, Failure::Unreadable, false},
        {2, Failure::Deleted, false},
        {3, Failure::Unreadable, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.types << (c.failure == Failure::Deleted ? " deleted" : " unreadable"));
        // Each case installs the logs again, because the case before it deleted a head row or
        // overwrote the file.
        InstallStoredLogs();
        open(c.types, fixtureLog(c.types));
        ASSERT_FALSE(page->isHidden());
        // The table, the summary and the tab-separated export text are snapshotted before the
        // failure, so they can be compared after it.
        const auto shownTable = testsupport::GridTexts(table());
        const auto shownSummary = testsupport::GridTexts(summary());
        const QString shownText = view->MakeBrowseText(QStringLiteral("\t"));

        if (c.failure == Failure::Deleted) {
            Database db = OpenLogDatabase(false);
            // SelectedSeqNo still holds the log opened above, so that log's head row is the one
            // deleted.
            db.exec(QStringLiteral("DELETE FROM Log_Head WHERE SeqNo = ?"), {SelectedSeqNo});
        } else {
            QFile file(LogDatabasePath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray(4096, 'x'));
        }
        // Messages are counted from here so that boxes left from earlier cases do not count.
        const size_t before = dialogs.messages().size();
        dialogs.answer(MsgResult::OK);
        if (c.outlineBox)
            view->chkOutline()->click();
        else
            view->ReopenDataView();
        ASSERT_EQ(dialogs.messages().size(), before + 1);
        // A deleted log is reported with the information icon and an unreadable file with the
        // exclamation icon, as in the test above.
        EXPECT_EQ(dialogs.messages().back().icon,
                  c.failure == Failure::Deleted ? MsgIcon::Information : MsgIcon::Exclamation);
        EXPECT_FALSE(page->isHidden());

        // A record cleared by the failed reopening would refill with other texts. Equality with
        // the snapshots shows the record still holds the log that was on show.
        view->FillBrowseView();
        EXPECT_EQ(testsupport::GridTexts(table()), shownTable);
        EXPECT_EQ(testsupport::GridTexts(summary()), shownSummary);
        EXPECT_EQ(view->MakeBrowseText(QStringLiteral("\t")), shownText);
    }
}

// ---- interval trend --------------------------------------------------------------------------

// Six samples a minute apart from 08:01; an alarm of the first gas and a warning of the second in
// the second of sample 2, and an over-range of the third gas between samples 4 and 5.
class IntervalTrend : public LogBrowse {
protected:
    void SetUp() override {
        LogBrowse::SetUp();
        // Each array is one sample's readings for the four gases in channel order. The fourth gas
        // stays 0 and shows as "-----" with the heading "----(---)".
        std::vector<std::array<double, 4>> values{{1.5, 20.9, 3, 0}, {12.5, 30.0, 4, 0},  {150, 20.7, 600, 0},
                                                  {2.5, 20.6, 6, 0},  {3.5, 20.5, 7, 0},  {4.5, 20.4, 8, 0}};
        // The list after the samples holds the three events. The last argument matches the kind
        // passed to open in each test.
        seqNo = Store<clsIntervals>(sim::intervalTrend(1, kTester, Gases("CH4"), At(8, 0), 60, values,
                                                       {{1, 2, 2, 0}, {2, 1, 2, 0}, {3, 5, 4, 20}}),
                                    1);
    }
    // This is the SeqNo of the stored trend; each test opens it as kind 1.
    int32_t seqNo = 0;
};

TEST_F(IntervalTrend, TableMergesSamplesAndEventsInTimeOrder) {
    open(1, seqNo);
    const FlexGrid &grid = table();
    // 8 rows is the heading plus 6 samples plus 2 events, minus one. Sample 2 has no line of its
    // own, because the event in its second takes its place.
    ASSERT_EQ(grid.Rows(), 8);
    // Gas names as stored, the first gas with its converted full scale and first unit.
    EXPECT_EQ(RowTexts(grid, 0), (QStringList{"No", "Date/Time", "CH4(2000%LEL)", "O2 (25)", "CO (500)", "----(---)"}));
    // Numbers run 1 to 7 across samples and events alike.
    EXPECT_EQ(ColumnTexts(grid, 0), (QStringList{"No", "1", "2", "3", "4", "5", "6", "7"}));
    // The first sample is at 08:01, one interval of 60 seconds after the start At(8, 0). The event
    // between samples 4 and 5 sorts in at 08:04:20.
    const QStringList times{GeneralDateText(at(2024, 3, 1, 8, 1)), GeneralDateText(at(2024, 3, 1, 8, 2)),
                            GeneralDateText(at(2024, 3, 1, 8, 3)), GeneralDateText(at(2024, 3, 1, 8, 4)),
                            GeneralDateText(at(2024, 3, 1, 8, 4, 20)), GeneralDateText(at(2024, 3, 1, 8, 5)),
                            GeneralDateText(at(2024, 3, 1, 8, 6))};
    EXPECT_EQ(ColumnTexts(grid, 1).mid(1), times);
    // The event in the second of sample 2 shows that sample's readings inside its line, and the
    // sample has no line of its own; the first gas's limit is 2000 when it is CH4.
    EXPECT_EQ(RowTexts(grid, 2).mid(2), (QStringList{"ALARM(12.5)", "WARNING(OVER)", "4", "-----"}));
    // Sample 3's 150 is under CH4's limit of 2000 and shows with one decimal. CO's 600 is over its
    // 500 and shows as OVER.
    EXPECT_EQ(RowTexts(grid, 3).mid(2), (QStringList{"150.0", "20.7", "OVER", "-----"}));
    EXPECT_EQ(RowTexts(grid, 4).mid(2), (QStringList{"2.5", "20.6", "6", "-----"}));
    // An event between two samples: its word alone, no readings beside it.
    EXPECT_EQ(RowTexts(grid, 5).mid(2), (QStringList{"-----", "-----", "OVER", "-----"}));

    // Alarm cells are red, warning cells orange and over-range event cells (255, 64, 64). Other
    // cells are 0.
    EXPECT_EQ(grid.CellBackColor(2, 2), RgbValue(255, 0, 0));
    EXPECT_EQ(grid.CellBackColor(2, 3), RgbValue(255, 128, 0));
    EXPECT_EQ(grid.CellBackColor(2, 4), 0);
    EXPECT_EQ(grid.CellBackColor(5, 4), RgbValue(255, 64, 64));
    EXPECT_EQ(grid.CellBackColor(3, 4), 0);  // a reading over the limit is no event
    // Status words and body dates are left aligned; numbers, "-----" and heading cells are
    // centred.
    EXPECT_EQ(grid.CellAlignment(2, 2), FlexGrid::AlignLeftCenter);
    EXPECT_EQ(grid.CellAlignment(2, 4), FlexGrid::AlignCenterCenter);
    EXPECT_EQ(grid.CellAlignment(3, 1), FlexGrid::AlignLeftCenter);
    EXPECT_EQ(grid.CellAlignment(0, 1), FlexGrid::AlignCenterCenter);
    // The event lines keep their times for the trend search.
    EXPECT_DOUBLE_EQ(grid.CellData(2, 1).toDouble(), at(2024, 3, 1, 8, 2));
    EXPECT_DOUBLE_EQ(grid.CellData(5, 1).toDouble(), at(2024, 3, 1, 8, 4, 20));
    EXPECT_FALSE(grid.CellData(3, 1).isValid());
    // The opening also sets the global FirstGasName to the first gas.
    EXPECT_EQ(FirstGasName, "CH4");
}

TEST_F(IntervalTrend, EventOnlyKeepsTheEventLinesAndGreysOutline) {
    open(1, seqNo);
    view->chkEvent()->click();
    const FlexGrid &grid = table();
    // 3 rows is the heading plus the two events. Their numbers restart at 1.
    ASSERT_EQ(grid.Rows(), 3);
    EXPECT_EQ(ColumnTexts(grid, 0), (QStringList{"No", "1", "2"}));
    EXPECT_EQ(grid.TextMatrix(1, 2), "ALARM(12.5)");
    EXPECT_EQ(grid.TextMatrix(2, 4), "OVER");
    // Outline is greyed while the table shows events only, and it is enabled again when the box is
    // cleared, as the full 8 rows come back.
    EXPECT_FALSE(view->chkOutline()->isEnabled());
    view->chkEvent()->click();
    EXPECT_EQ(table().Rows(), 8);
    EXPECT_TRUE(view->chkOutline()->isEnabled());
}

TEST_F(IntervalTrend, SummaryShowsHeaderAndGasFigures) {
    open(1, seqNo);
    const FlexGrid &grid = summary();
    // 14 rows of which 8 are header properties and 6 are gas figures. There is one value column
    // per gas.
    ASSERT_EQ(grid.Rows(), 14);
    ASSERT_EQ(grid.Cols(), 5);
    EXPECT_EQ(RowTexts(grid, 0), (QStringList{"Property", "Value", "Value", "Value", "Value"}));
    EXPECT_EQ(RowTexts(grid, 1)[1], "iv01080000");
    EXPECT_EQ(RowTexts(grid, 2)[1], GeneralDateText(at(2024, 3, 1, 8, 0)));
    EXPECT_EQ(RowTexts(grid, 3)[1], "SN-9");
    EXPECT_EQ(RowTexts(grid, 4)[1], "BENCH");
    EXPECT_EQ(RowTexts(grid, 5)[1], "TESTER");
    EXPECT_EQ(RowTexts(grid, 6), (QStringList{"Data Count", "8", "8", "8", "8"}));  // 6 samples, 2 events
    EXPECT_EQ(RowTexts(grid, 7)[1], "60");
    EXPECT_EQ(RowTexts(grid, 8), (QStringList{"Gas(FullScale)", "CH4(2000%LEL)", "O2 (25)", "CO (500)", "----(---)"}));
    EXPECT_EQ(RowTexts(grid, 9)[0], "Avg");
    // 150 is under CH4's 2000. O2's 30.0 is over its 25 and CO's 600 over its 500, so both show
    // OVER.
    EXPECT_EQ(RowTexts(grid, 10).mid(1), (QStringList{"150.0", "OVER", "OVER", "-----"}));
    // CH4's 150 came from sample 3, at 08:03.
    EXPECT_EQ(RowTexts(grid, 11)[1], MonthDayTimeText(at(2024, 3, 1, 8, 3)));
    EXPECT_EQ(RowTexts(grid, 11)[4], "-----");  // a gas not in use
    // 20.4 is O2's lowest reading. It was taken at 08:06 by sample 6, which is the time shown in
    // the next row.
    EXPECT_EQ(RowTexts(grid, 12).mid(1), (QStringList{"-----", "20.4", "-----", "-----"}));
    EXPECT_EQ(RowTexts(grid, 13).mid(1),
              (QStringList{"-----", MonthDayTimeText(at(2024, 3, 1, 8, 6)), "-----", "-----"}));
    // The gas heading row is shaded grey except for its label column.
    EXPECT_EQ(grid.CellBackColor(8, 1), RgbValue(224, 224, 224));
    EXPECT_EQ(grid.CellBackColor(8, 0), 0);
    EXPECT_EQ(grid.CellAlignment(0, 1), FlexGrid::AlignCenterCenter);
    EXPECT_EQ(grid.CellAlignment(3, 1), FlexGrid::AlignLeftCenter);
    EXPECT_EQ(grid.CellAlignment(10, 2), FlexGrid::AlignCenterCenter);
    EXPECT_EQ(grid.CellAlignment(11, 2), FlexGrid::AlignLeftCenter);
    // Only the header rows, 0 to 7, merge cells.
    for (int row = 0; row <= 13; ++row)
        EXPECT_EQ(grid.MergeRow(row), row <= 7) << row;
}

// In the second unit the first gas's readings, limit and title convert; its status words and the
// other gases stay.
TEST_F(IntervalTrend, SecondUnitConvertsTheFirstGasOnly) {
    Settings().ShowConverted = true;
    open(1, seqNo);
    EXPECT_EQ(table().TextMatrix(0, 2), "CH4(100VOL%)");  // 2000 x 0.05
    EXPECT_EQ(table().TextMatrix(1, 2), "0.1");  // 1.5 x 0.05, one decimal
    EXPECT_TRUE(table().TextMatrix(2, 2).startsWith("ALARM(0."));
    // The second gas is not converted, so its warning word and readings stay as stored.
    EXPECT_EQ(table().TextMatrix(2, 3), "WARNING(OVER)");
    EXPECT_EQ(table().TextMatrix(3, 3), "20.7");
    // The 150.0 in the summary converts to 7.5, which is 150 x 0.05.
    EXPECT_EQ(summary().TextMatrix(10, 1), "7.5");
}

TEST_F(LogBrowse, IntervalTrendWithoutDatedLinesShowsItsHeadingOnly) {
    const int32_t seqNo = Store<clsIntervals>(
        sim::intervalTrend(1, kTester, Gases("CH4"), QDateTime(QDate(2024, 3, 1), QTime(8, 0)), 60, Samples(3, {1, 2, 3, 4}), {{1, 2, 1, 0}}),
        1);
    {
        Database db = OpenLogDatabase(false);
        // Every sample and event time is overwritten with one fixed value. With it, the table
        // keeps only its heading in both the full and the event-only view.
        db.exec(QStringLiteral("UPDATE Interval_Data SET Datetimes = '1997-12-31 00:00:00'"));
        db.exec(QStringLiteral("UPDATE Interval_Event SET Datetimes = '1997-12-31 00:00:00'"));
    }
    open(1, seqNo);
    EXPECT_EQ(table().Rows(), 1);
    EXPECT_EQ(table().TextMatrix(0, 1), "Date/Time");
    // The pointer is restored even when nothing was filled.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    view->chkEvent()->click();
    EXPECT_EQ(table().Rows(), 1);
}

// ---- alarm trend -----------------------------------------------------------------------------

TEST_F(LogBrowse, CompleteAlarmTrendMarksAndCentresItsAlarmRow) {
    // 720 rows plus the heading gives 721, and the alarm row 361 is the middle data row.
    const int32_t seqNo = StoreAlarmTrend(720);
    // showRowsUpTo sets how many rows the table shows, which the centring uses.
    showRowsUpTo(21);
    open(2, seqNo);
    const FlexGrid &grid = table();
    ASSERT_EQ(grid.Rows(), 721);
    // The alarm row is red in columns 1 to 5 but not in the number column, and the row before it
    // is not coloured.
    for (int c = 1; c <= 5; ++c)
        EXPECT_EQ(grid.CellBackColor(361, c), RgbValue(255, 0, 0)) << c;
    EXPECT_EQ(grid.CellBackColor(361, 0), 0);
    EXPECT_EQ(grid.CellBackColor(360, 1), 0);
    EXPECT_EQ(grid.TextMatrix(361, 1), GeneralDateText(at(2024, 3, 1, 12, 0)));
    // The summary's alarm time is the time in the alarm row.
    EXPECT_EQ(summary().TextMatrix(2, 1), grid.TextMatrix(361, 1));
    EXPECT_EQ(grid.TopRow(), 352);  // 361 - 21 / 2 + 1 = 351.5, to the even 352
    // The first data row shows the first gas with one decimal.
    EXPECT_EQ(RowTexts(grid, 1).mid(2), (QStringList{"5.0", "20.9", "3", "-----"}));
    EXPECT_EQ(grid.CellAlignment(5, 1), FlexGrid::AlignLeftCenter);
    EXPECT_EQ(grid.CellAlignment(5, 3), FlexGrid::AlignCenterCenter);

    showRowsUpTo(23);
    open(2, seqNo);
    // With 23 rows shown: 361 - 23 / 2 + 1 = 350.5, rounded to the even 350.
    EXPECT_EQ(table().TopRow(), 350);
}

TEST_F(LogBrowse, AlarmTrendOfTheAlarmPointOnlyHasNoRedRow) {
    // 360 rows stop at the alarm point, and no row is marked.
    const int32_t seqNo = StoreAlarmTrend(360);
    open(2, seqNo);
    const FlexGrid &grid = table();
    ASSERT_EQ(grid.Rows(), 361);
    for (int r = 1; r < grid.Rows(); ++r)
        ASSERT_EQ(grid.CellBackColor(r, 2), 0) << r;
    EXPECT_EQ(grid.BottomRow(), 360);  // the centring stops at the table's end
    // The summary of a shorter alarm trend has 8 rows, counts 360 data and titles its time "Alarm
    // Date/Time".
    EXPECT_EQ(summary().TextMatrix(6, 1), "360");
    EXPECT_EQ(summary().TextMatrix(2, 0), "Alarm Date/Time");
    EXPECT_EQ(summary().Rows(), 8);
}

// The limit of the first gas is 2000 for CH4, 5000 for HC and the full scale for any other; a
// status word is never replaced by "OVER".
TEST_F(LogBrowse, FirstGasLimitFollowsItsName) {
    struct Case {
        QByteArray gas;
        double reading;
        const char *shown;
    };
    // Negative readings show their word whatever the limit: -107 gives OVER for CO and -115 gives
    // MAX for CH4. CO's 150 shows OVER while its 99 does not.
    const Case cases[] = {{"CH4", 150, "150"},   {"CH4", 2500, "OVER"}, {"HC ", 2500, "2500"},
                          {"HC ", 6000, "OVER"}, {"CO ", 150, "OVER"},  {"CO ", 99, "99"},
                          {"CO ", -107, "OVER"}, {"CH4", -115, "MAX"}};
    // Each case passes a fresh minute to StoreAlarmTrend.
    int minute = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.gas.toStdString() + " " + std::to_string(c.reading));
        open(2, StoreAlarmTrend(5, c.gas, {c.reading, 20.9, 3, 0}, 1, ++minute));
        EXPECT_EQ(table().TextMatrix(1, 2), c.shown);
    }
}

// ---- calibration history and event logs ------------------------------------------------------

TEST_F(LogBrowse, CalibrationHistoryNewestFirstWithShadedBeforeRows) {
    InstallStoredLogs();
    open(3, fixtureLog(3));
    const FlexGrid &grid = table();
    // 5 rows is the heading plus a Before row and an After row for each of the two calibrations.
    ASSERT_EQ(grid.Rows(), 5);
    ASSERT_EQ(grid.Cols(), 10);
    EXPECT_EQ(RowTexts(grid, 0).mid(0, 3), (QStringList{"No", "Date/Time", ""}));
    EXPECT_EQ(RowTexts(grid, 1).mid(0, 4),
              (QStringList{"1", GeneralDateText(at(2024, 2, 10, 10, 30)), "Before", "0"}));
    EXPECT_EQ(RowTexts(grid, 2).mid(0, 4), (QStringList{"", "", "After", "100"}));
    // The newest calibration is first: February's comes before January's.
    EXPECT_EQ(RowTexts(grid, 3).mid(0, 3), (QStringList{"2", GeneralDateText(at(2024, 1, 10, 10, 30)), "Before"}));
    // Before rows, the odd ones, are shaded (240, 240, 240) except in the number column. After
    // rows stay 0.
    for (int r = 1; r < grid.Rows(); ++r) {
        EXPECT_EQ(grid.CellBackColor(r, 0), 0) << r;
        for (int c = 1; c < grid.Cols(); ++c)
            EXPECT_EQ(grid.CellBackColor(r, c), r % 2 ? RgbValue(240, 240, 240) : 0) << r << "," << c;
    }
    EXPECT_EQ(grid.CellAlignment(1, 1), FlexGrid::AlignLeftCenter);
    EXPECT_EQ(grid.CellAlignment(1, 2), FlexGrid::AlignLeftCenter);
    EXPECT_EQ(grid.CellAlignment(1, 3), FlexGrid::AlignCenterCenter);

    // The history summary is a single value column of 5 property rows.
    EXPECT_EQ(summary().Rows(), 5);
    EXPECT_EQ(ColumnTexts(summary(), 0), (QStringList{"Property", "Serial No.", "Station ID", "User ID", "Last Download"}));
    EXPECT_EQ(ColumnTexts(summary(), 1).mid(0, 4), (QStringList{"Value", "SN-0001", "STATION A", "USER 01"}));
}

// Status words of a history go left; "-----" and numbers stay centred, and a channel without a
// gas shows "-----" whatever it holds.
TEST_F(LogBrowse, CalibrationHistoryStatusWordsGoLeft) {
    const auto instrument = TesterInstrument();
    for (int16_t c = 0; c < 7; ++c) {
        // Only channels 0 and 1 carry a gas, CH4. The others have no name and are disabled.
        instrument->setGasName(c, c < 2 ? QStringLiteral("CH4") : QString());
        instrument->setGasEnabled(c, c < 2);
    }
    clsHistorys history;
    history.setInstruments(instrument);
    for (int16_t channel = 0; channel < 7; ++channel) {
        // Channel 0 holds the words "  MAX" and "*****". The other channels hold numbers.
        const QByteArray line = channel == 0   ? sim::historyLine(1, At(9, 0), "  MAX", "*****")
                                : channel == 1 ? sim::historyLine(1, At(9, 0), 1.5, 2.5, 1)
                                               : sim::historyLine(1, At(9, 0), 3.0, 4.0, 1);
        // Each channel's line is set once with true and once with false, and every call must
        // succeed.
        for (bool test : {true, false})
            ASSERT_TRUE(history.SetDatas(channel, QString::fromLatin1(line), test));
    }
    // The item is given the instrument before HistoryUpdate stores it, so the gas names above
    // apply.
    history.Item(1)->setInstrument(instrument);
    history.Item(1)->HistoryUpdate();
    // LastSeqNo(3) is the history just stored.
    open(3, LastSeqNo(3));
    const FlexGrid &grid = table();
    // The padded "  MAX" shows trimmed and left aligned. "*****" in the next row shows as a
    // centred "-----".
    EXPECT_EQ(grid.TextMatrix(1, 3), "MAX");
    EXPECT_EQ(grid.CellAlignment(1, 3), FlexGrid::AlignLeftCenter);
    EXPECT_EQ(grid.TextMatrix(2, 3), "-----");
    EXPECT_EQ(grid.CellAlignment(2, 3), FlexGrid::AlignCenterCenter);
    EXPECT_EQ(grid.CellAlignment(1, 4), FlexGrid::AlignCenterCenter);
    // Channel 2 has no gas, so it shows "-----" in place of its 3.0 and 4.0, and its heading is
    // "----(---)".
    EXPECT_EQ(grid.TextMatrix(0, 5), "----(---)");
    EXPECT_EQ(grid.TextMatrix(1, 5), "-----");
    EXPECT_EQ(grid.TextMatrix(2, 5), "-----");
}

TEST_F(LogBrowse, EventTablesNewestFirstWithTheirFixedWords) {
    InstallStoredLogs();
    open(5, fixtureLog(5));
    // Alarm events have 4 columns. The warning ten minutes after the alarm comes first, newest
    // first.
    EXPECT_EQ(RowTexts(table(), 0), (QStringList{"No", "Date/Time", "Gas", "Event"}));
    ASSERT_EQ(table().Rows(), 3);
    const QDateTime eventTime = QDateTime(QDate(2024, 4, 25), QTime(9, 0));
    EXPECT_EQ(table().TextMatrix(1, 1), GeneralDateText(OleDateFromDateTime(eventTime.addSecs(600))));
    EXPECT_EQ(table().TextMatrix(1, 3), "WARNING");
    EXPECT_EQ(table().TextMatrix(2, 1), GeneralDateText(OleDateFromDateTime(eventTime)));
    EXPECT_EQ(table().TextMatrix(2, 3), "ALARM");
    EXPECT_EQ(table().CellAlignment(1, 0), FlexGrid::AlignCenterCenter);
    EXPECT_EQ(table().CellAlignment(1, 2), FlexGrid::AlignLeftCenter);

    // Trouble events head their third column "Gas/Body", and their event word carries the failed
    // part.
    open(6, fixtureLog(6));
    EXPECT_EQ(RowTexts(table(), 0), (QStringList{"No", "Date/Time", "Gas/Body", "Event"}));
    EXPECT_EQ(table().TextMatrix(1, 3), "FAIL(Sen.)");

    // Power events have only 3 columns. The OFF at one hour after the alarm time is the newest
    // row.
    open(7, fixtureLog(7));
    EXPECT_EQ(RowTexts(table(), 0), (QStringList{"No", "Date/Time", "Power"}));
    EXPECT_EQ(ColumnTexts(table(), 2), (QStringList{"Power", "OFF", "ON"}));
    EXPECT_EQ(table().TextMatrix(1, 1), GeneralDateText(OleDateFromDateTime(eventTime.addSecs(3600))));
}

// Event rows written by hand: codes without an event word and empty columns show empty cells.
TEST_F(LogBrowse, EventRowsWithoutWordsOrValuesShowEmptyCells) {
    InstallStoredLogs();
    const int32_t seqNo = fixtureLog(5);
    {
        Database db = OpenLogDatabase(false);
        // The fixture's events are replaced by three hand-written rows: two with codes and one
        // with every column null.
        db.exec(QStringLiteral("DELETE FROM Alarm_Event WHERE RelNo = ?"), {seqNo});
        const QString insert = QStringLiteral("INSERT INTO Alarm_Event (SeqNo, RelNo, Dates, GasName, Alarm_Type) VALUES (?, ?, ?, ?, ?)");
        db.exec(insert, {9001, seqNo, QStringLiteral("2024-04-03 10:00:00"), QStringLiteral("CO"), -116});
        db.exec(insert, {9002, seqNo, QStringLiteral("2024-04-02 10:00:00"), QStringLiteral("O2"), -101});
        db.exec(insert, {9003, seqNo, QVariant(), QVariant(), QVariant()});
    }
    open(5, seqNo);
    // Rows sort by date, newest first, and the null-dated row comes last. Codes -116 and -101 give
    // no word.
    ASSERT_EQ(table().Rows(), 4);
    EXPECT_EQ(RowTexts(table(), 1).mid(2), (QStringList{"CO", ""}));
    EXPECT_EQ(RowTexts(table(), 2).mid(2), (QStringList{"O2", ""}));
    // Only the row number is filled for the all-null row.
    EXPECT_EQ(RowTexts(table(), 3), (QStringList{"3", "", "", ""}));
    // Empty columns are not treated as a failure, so no box is shown.
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST(StatusCellColor, ByCodeAndPresentColour) {
    struct Case {
        int32_t code;
        int32_t present;
        int32_t colour;
    };
    // Grey is the colour returned where the present colour is not 0.
    const int32_t grey = RgbValue(192, 192, 192);
    // Codes 0 and -101 keep 0 on a present of 0 but give grey on any other present colour. Codes
    // -102 to -116 give their fixed colour whatever the present one, as -104 on 7 shows. Codes
    // -117, -118 and -100 and the positive 5 give 0 even on 9.
    const Case cases[] = {
        {0, 0, 0},           {0, 5, grey},        {-101, 0, 0},         {-101, RgbValue(1, 2, 3), grey},
        {-102, 0, RgbValue(64, 192, 128)},        {-103, 0, RgbValue(255, 128, 0)},
        {-104, 7, RgbValue(255, 0, 0)},           {-105, 0, RgbValue(255, 192, 192)},
        {-106, 0, RgbValue(192, 128, 192)},       {-107, 0, RgbValue(255, 64, 64)},
        {-108, 0, RgbValue(128, 192, 128)},       {-109, 0, RgbValue(128, 128, 128)},
        {-113, 0, RgbValue(128, 128, 128)},       {-114, 0, RgbValue(192, 128, 128)},
        {-115, 0, RgbValue(255, 64, 64)},         {-116, 0, RgbValue(128, 255, 192)},
        {-117, 9, 0},        {-118, 9, 0},        {-100, 9, 0},         {5, 9, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StatusCellColor(c.code, c.present), c.colour) << c.code << " on " << c.present;
}

}  // namespace
