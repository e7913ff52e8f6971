// The Calibration History page on the main window, over the stored-logs fixture: both layouts
// cell by cell, the empty and unreadable table, the delete behind the password and the print
// hand-off.
#include "ui/main/ArtefactsHelper.h"
#include "ui/main/MainWindowFixture.h"

#include "core/LogDatabase.h"
#include "core/ProgramValues.h"
#include "core/TextForms.h"
#include "platform/FlexGrid.h"
#include "support/StoredLogsFixture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <optional>

using testsupport::at;

namespace {

// The text the page shows in a cell with no value: a zero or too-early date, a Null field, or any
// reading of a channel without gas.
const QString kDash = QStringLiteral("-----");

// Each test starts from the stored-logs fixture with the delete password set to "Tasgo", so every
// delete test must get past the password form first.
class CalibrationHistory : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        testsupport::InstallStoredLogs();
        Settings().DeletePassword.set(QStringLiteral("Tasgo"));
        // Each test starts with the password not yet given, so a delete shows the password form
        // again.
        PasswordAccepted = false;
    }

    // The window with the page shown by its side button.
    FlexGrid &open() {
        // The window is loaded and shown before the side button is pressed, because the grid's
        // item rectangles, which the click helpers use, need a shown widget. Side button 3 shows
        // page 4; the unreadable-database test checks that page.
        LoadWindow();
        window->show();
        window->cmdInst_Click(3);
        return *control<FlexGrid>("vfgHistory");
    }
    // Option 1 is the calibration-date layout and option 2 the full-option layout; option 0 exists
    // but is hidden.
    void choose(int option) { control<QRadioButton>(Indexed("optHistory", option))->click(); }

    // Collects the texts of every column of row r, so a comparison covers each cell, including the
    // last-download column.
    static QStringList row(const FlexGrid &grid, int r) {
        QStringList texts;
        for (int c = 0; c < grid.Cols(); ++c)
            texts << grid.TextMatrix(r, c);
        return texts;
    }
    // Counts the rows of a table straight from the database file, apart from the grid. The table
    // name is pasted into the SQL, so only the fixed table names given by these tests reach it.
    static int count(const char *table) {
        return OpenLogDatabase(false).query(QStringLiteral("SELECT Count(*) AS N FROM %1").arg(table)).front().value("N").toInt();
    }
    // Returns the serials sorted by the database rather than in the grid's newest-first order, so
    // an expected list does not depend on the download dates.
    static QStringList serials() {
        QStringList found;
        for (const DatabaseRow &r : OpenLogDatabase(false).query("SELECT SerialNo FROM cLatestHist ORDER BY SerialNo"))
            found << r.value("SerialNo").toString();
        return found;
    }

    // A right click on a data row, then Delete in the popup.
    void deleteRow(FlexGrid &grid, int r) {
        // Sets the current row first, because Delete acts on the grid's current row: with no click
        // at all, Delete names the oldest row, which the rebuild leaves current.
        grid.setRow(r);
        // Clicks the middle of the SerialNo cell, so the press lands inside row r and not on a
        // border.
        const QPoint point = grid.visualItemRect(grid.item(r, 1)).center();
        QMouseEvent press(QEvent::MouseButtonPress, point, grid.viewport()->mapToGlobal(point), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(grid.viewport(), &press);
        auto *popup = control<QMenu>("mnuHistDels");
        ASSERT_TRUE(popup->isVisible());
        // Closes the popup that the click opened, then fires its Delete action directly, as
        // choosing it in the menu would.
        popup->hide();
        popup->findChild<QAction *>("mnuHistDel")->trigger();
    }

    // One instrument's date repeated across n gas channels, in the form the grid shows it: a date,
    // or dashes.
    QStringList dates(OleDate date, int n) const { return QStringList(n, FormatDateOrDash(date)); }
};

TEST_F(CalibrationHistory, CalibrationDateLayoutListsEveryInstrumentNewestFirst) {
    FlexGrid &grid = open();
    // One header row plus the fixture's three instruments.
    ASSERT_EQ(grid.Rows(), 4);
    // Twelve columns: the number and three identity columns, seven gas channels, then the last
    // download.
    ASSERT_EQ(grid.Cols(), 12);
    EXPECT_EQ(row(grid, 0), (QStringList{"No.", "SerialNo", "UserID", "StationID", "CH4(100%LEL)", "O2(25vol%)",
                                         "CO(300ppm)", "H2S(30ppm)", "----(---)", "----(---)", "----(---)",
                                         "Last Download"}));
    // Channels 5 to 7 of the fixture's instruments have no gas, so their dates are dashes.
    const QStringList noGas(3, kDash);
    // The newest download comes first. A blank UserID or StationID shows "*".
    EXPECT_EQ(row(grid, 1), QStringList({"1", "SN0003", "*", "*"}) + dates(at(2024, 4, 27, 14), 4) + noGas +
                                QStringList{FormatDateOrDash(at(2024, 4, 30, 9))});
    EXPECT_EQ(row(grid, 2), QStringList({"2", "SN 0002", "O'HARA", "ST B"}) + dates(at(2024, 4, 22, 8, 15), 4) +
                                noGas + QStringList{FormatDateOrDash(at(2024, 4, 29, 9))});
    // The zero date and 1999 show dashes, 2000-01-01 at midnight the date alone, and a channel
    // without gas dashes whatever date it holds.
    const QString newYear = QLocale::system().toString(QDate(2000, 1, 1), QLocale::ShortFormat);
    EXPECT_EQ(row(grid, 3), (QStringList{"3", "SN-0001", "USER 01", "STATION A", FormatDateOrDash(at(2024, 4, 20, 10, 30)),
                                         kDash, kDash, newYear, kDash, kDash, kDash,
                                         FormatDateOrDash(at(2024, 4, 28, 9))}));

    // Every header cell is centred. In data rows the number stays centred while text and dates sit
    // on the left.
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(grid.CellAlignment(0, c), FlexGrid::AlignCenterCenter) << c;
    EXPECT_EQ(grid.CellAlignment(2, 0), FlexGrid::AlignCenterCenter);
    for (int c : {1, 3, 4, 11})
        EXPECT_EQ(grid.CellAlignment(2, c), FlexGrid::AlignLeftCenter) << c;
    // In this layout the whole current row is highlighted at all times. The full-option layout
    // turns highlighting off.
    EXPECT_EQ(grid.HighLight(), FlexGrid::HighlightAlways);
    EXPECT_EQ(grid.SelectionMode(), FlexGrid::SelectionByRow);
    EXPECT_EQ(grid.Row(), 3);  // the oldest row, as the rebuild leaves it
    // A filled table opens without any message box.
    EXPECT_TRUE(dialogs.asked().empty());
}

// Two instruments last downloaded in one second: the later stored comes first, as in every
// other newest-first list, whatever order the file keeps them in.
TEST_F(CalibrationHistory, InstrumentsOfOneSecondListTheLaterStoredFirst) {
    // Both rows share a WriteDates value. SeqNo 101 was stored after 100, and it must come first.
    OpenLogDatabase(false).exec("INSERT INTO cLatestHist (SeqNo, SerialNo, WriteDates) "
                                "VALUES (100, 'STORED FIRST', '2025-01-01 12:00:00'),"
                                "(101, 'STORED NEXT', '2025-01-01 12:00:00')");
    FlexGrid &grid = open();
    // The fixture's three instruments, the two new ones and the header row make six rows.
    ASSERT_EQ(grid.Rows(), 6);
    EXPECT_EQ(grid.TextMatrix(1, 1), "STORED NEXT");
    EXPECT_EQ(grid.TextMatrix(2, 1), "STORED FIRST");
}

TEST_F(CalibrationHistory, FullOptionLayoutShowsSevenChannelRowsPerInstrument) {
    FlexGrid &grid = open();
    choose(2);
    // The header row plus seven channel rows for each of the three instruments: 1 + 3 × 7 = 22.
    ASSERT_EQ(grid.Rows(), 22);
    ASSERT_EQ(grid.Cols(), 8);
    EXPECT_EQ(row(grid, 0), (QStringList{"No.", "SerialNo", "UserID", "StationID", "Gas", "Before", "After", "A.Cal."}));
    // The number and identity appear only on the first channel row of an instrument.
    EXPECT_EQ(row(grid, 1), (QStringList{"1", "SN0003", "*", "*", "CH4(100%LEL)", "1", "50", "50"}));
    // The second instrument starts at row 1 + 7 = 8.
    EXPECT_EQ(row(grid, 8), (QStringList{"2", "SN 0002", "O'HARA", "ST B", "CH4(100%LEL)", "0", "50", "50"}));
    const QStringList blank(4, QString());
    // The oldest instrument starts at row 1 + 2 × 7 = 15. Rows 16 to 21 carry only channel data,
    // and row 20 matches row 21 so it is not listed.
    const struct { int row; QStringList cells; } oldest[] = {
        {15, {"3", "SN-0001", "USER 01", "STATION A", "CH4(100%LEL)", "FAIL(Cal.)", "50", "50"}},
        {16, blank + QStringList{"O2(25vol%)", "20.9", "20.9", "20.9"}},
        {17, blank + QStringList{"CO(500ppm)", "0", "250", "250"}},
        {18, blank + QStringList{"H2S(30ppm)", "12.5", "15.0", kDash}},
        {19, blank + QStringList{"----(---)", kDash, kDash, kDash}},  // its readings are not shown
        {21, blank + QStringList{"----(---)", kDash, kDash, kDash}},
    };
    for (const auto &o : oldest)
        EXPECT_EQ(row(grid, o.row), o.cells) << o.row;
    EXPECT_EQ(grid.CellAlignment(16, 4), FlexGrid::AlignLeftCenter);
    EXPECT_EQ(grid.CellAlignment(16, 5), FlexGrid::AlignCenterCenter);
    // The full-option layout highlights nothing, unlike the date layout's always-on highlight.
    EXPECT_EQ(grid.HighLight(), FlexGrid::HighlightNever);
    // As in the date layout, the rebuild leaves the last row current, here row 21.
    EXPECT_EQ(grid.Row(), 21);
}

TEST_F(CalibrationHistory, SwitchingLayoutsTogglesPrintAndTheDeleteMenu) {
    FlexGrid &grid = open();
    auto *print = control<QPushButton>("cmdLastCal");
    auto *popup = control<QMenu>("mnuHistDels");
    EXPECT_TRUE(print->isEnabled());
    // Option 0 is never offered, so only options 1 and 2 switch layouts.
    EXPECT_TRUE(control("optHistory(0)")->isHidden());
    choose(2);
    // Print is offered only in the calibration-date layout.
    EXPECT_FALSE(print->isEnabled());
    // The same point is used for both right clicks. After switching back it again falls on data
    // row 1.
    const QPoint point = grid.visualItemRect(grid.item(1, 1)).center();
    QMouseEvent press(QEvent::MouseButtonPress, point, grid.viewport()->mapToGlobal(point), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &press);
    // In the full-option layout a right click opens no delete menu.
    EXPECT_FALSE(popup->isVisible());
    choose(1);
    EXPECT_TRUE(print->isEnabled());
    // Returning to option 1 rebuilds the date layout at its full size.
    EXPECT_EQ(grid.Rows(), 4);
    EXPECT_EQ(grid.Cols(), 12);
    QMouseEvent again(QEvent::MouseButtonPress, point, grid.viewport()->mapToGlobal(point), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &again);
    EXPECT_TRUE(popup->isVisible());
    popup->hide();
}

TEST_F(CalibrationHistory, AnEmptyTableSaysSoInBothLayoutsAndPrintsAndDeletesNothing) {
    OpenLogDatabase(false).exec("DELETE FROM cLatestHist");
    bool printed = false;
    // The answer is queued before the page opens, because opening it on an empty table shows a
    // message box.
    dialogs.answer(MsgResult::OK);
    FlexGrid &grid = open();
    // Print is replaced only after the page is open, so the click on the print button below is
    // what would call it.
    window->routines().Print = [&](const PrintRequest &) { printed = true; };
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text, "Calibration data not found.");
    EXPECT_EQ(dialogs.messages()[0].title, "Data not found");
    EXPECT_EQ(dialogs.messages()[0].icon, MsgIcon::Critical);
    // With no data, the date layout is left as a single blank row of eleven columns, not the
    // twelve a filled table has.
    EXPECT_EQ(grid.Rows(), 1);
    EXPECT_EQ(grid.Cols(), 11);
    EXPECT_EQ(row(grid, 0), QStringList(11, QString()));

    // Print and Delete do nothing on an empty table: no print call and no password form.
    control<QPushButton>("cmdLastCal")->click();
    control<QMenu>("mnuHistDels")->findChild<QAction *>("mnuHistDel")->trigger();
    EXPECT_FALSE(printed);

    // Switching the layout reads the table again, so a second "not found" message needs a second
    // queued answer.
    dialogs.answer(MsgResult::OK);
    choose(2);
    EXPECT_EQ(dialogs.messages().size(), 2u);
    // The full-option layout still writes its header over an empty table.
    EXPECT_EQ(row(grid, 0), (QStringList{"No.", "SerialNo", "UserID", "StationID", "Gas", "Before", "After", "A.Cal."}));
    EXPECT_EQ(grid.Rows(), 1);
    // Every queued answer was used, so no dialog was skipped.
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(CalibrationHistory, NullValuesShowDashes) {
    // UserID is Null and StationID is spaces, so both show "*". WriteDates and Gas1FullScale are
    // left Null.
    OpenLogDatabase(false).exec("INSERT INTO cLatestHist (SeqNo, SerialNo, UserID, StationID, Gas1Name, Gas1Unit, "
                                "Gas1Point) VALUES (99, 'NULLS', NULL, '  ', 'CH4', '%LEL', 1)");
    FlexGrid &grid = open();
    // The three fixture instruments plus this one, under the header row.
    ASSERT_EQ(grid.Rows(), 5);
    // A Null WriteDates sorts last.
    EXPECT_EQ(row(grid, 4).mid(0, 5), (QStringList{"4", "NULLS", "*", "*", kDash}));
    // Column 11 holds the last download time, which is Null here.
    EXPECT_EQ(grid.TextMatrix(4, 11), kDash);
    choose(2);
    // Row 22 = 1 + 3 × 7 is the first channel row of the fourth instrument. Its Null full scale
    // shows as dashes inside the title, and so do its readings.
    EXPECT_EQ(row(grid, 22).mid(4), (QStringList{"CH4(-----%LEL)", kDash, kDash, kDash}));
}

TEST_F(CalibrationHistory, AnUnreadableDatabaseIsReportedWithItsFile) {
    // Removes any file left by an earlier test, so that LoadWindow creates the database itself.
    QFile::remove(LogDatabasePath());
    LoadWindow();  // makes a new, empty database
    // Removes the database after the window has opened it, so the page finds no file to read.
    QFile::remove(LogDatabasePath());
    dialogs.answer(MsgResult::OK);
    window->cmdInst_Click(3);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    // The message names the database file that could not be read.
    EXPECT_TRUE(dialogs.messages()[0].text.contains(LogDatabasePath())) << dialogs.messages()[0].text.toStdString();
    EXPECT_EQ(control<FlexGrid>("vfgHistory")->Rows(), 1);
    // The page is still shown, with a grid of one row, instead of the window leaving it.
    EXPECT_FALSE(window->page(4)->isHidden());
}

TEST_F(CalibrationHistory, DeleteAsksForThePasswordThenNamesTheOldestRowByDefault) {
    FlexGrid &grid = open();
    // The form is answered "tasgo" while the stored password is "Tasgo", and the confirmation
    // still follows.
    dialogs.answerPassword("tasgo");
    dialogs.answer(MsgResult::No);
    // Delete fires with no right click, so it acts on the row the rebuild left current: the
    // oldest, SN-0001.
    control<QMenu>("mnuHistDels")->findChild<QAction *>("mnuHistDel")->trigger();
    EXPECT_EQ(dialogs.sequence(), (QStringList{"frmPassword", "Delete History : SerialNo=SN-0001"}));
    const MessageRequest confirm = dialogs.messages().back();  // messages() gives a copy
    EXPECT_EQ(confirm.title, "Delete History");
    EXPECT_EQ(confirm.buttons, MsgButtons::YesNo);
    EXPECT_EQ(confirm.icon, MsgIcon::Information);
    // Answering No leaves the table and the grid as they were.
    EXPECT_EQ(count("cLatestHist"), 3);
    EXPECT_EQ(grid.Rows(), 4);
}

TEST_F(CalibrationHistory, ACancelledPasswordDeletesNothingAndAsksNoMore) {
    FlexGrid &grid = open();
    // The password form is closed without an answer.
    dialogs.closeModal();
    deleteRow(grid, 2);
    // Only the password form was shown: no confirmation followed.
    EXPECT_EQ(dialogs.sequence(), QStringList{"frmPassword"});
    EXPECT_EQ(count("cLatestHist"), 3);
}

TEST_F(CalibrationHistory, DeletingAnIdentityWithAnApostropheRemovesItsRowAlone) {
    // Counts taken before the delete, so that other tables can be shown untouched afterwards.
    const int heads = count("Log_Head"), histories = count("cHistory");
    FlexGrid &grid = open();
    dialogs.answerPassword("Tasgo");
    dialogs.answer(MsgResult::Yes);
    // Row 2 is SN 0002, whose UserID O'HARA contains an apostrophe.
    deleteRow(grid, 2);
    EXPECT_EQ(dialogs.sequence(), (QStringList{"frmPassword", "Delete History : SerialNo=SN 0002"}));
    EXPECT_EQ(serials(), (QStringList{"SN-0001", "SN0003"}));
    // Only cLatestHist loses a row. Log_Head and cHistory keep their counts.
    EXPECT_EQ(count("Log_Head"), heads);
    EXPECT_EQ(count("cHistory"), histories);
    // The grid is rebuilt without the row, and the oldest instrument moves up to row 2.
    ASSERT_EQ(grid.Rows(), 3);
    EXPECT_EQ(grid.TextMatrix(2, 1), "SN-0001");
}

TEST_F(CalibrationHistory, AStarDeletesTheRowWhoseIdentityIsBlankOrNull) {
    // The 2024-05-01 row shows as SN0003 | * | * and sorts to row 2. The 2024-05-02 row has a
    // lower-case serial, a user of its own and a literal "*" station.
    OpenLogDatabase(false).exec("INSERT INTO cLatestHist (SeqNo, SerialNo, UserID, StationID, WriteDates) "
                                "VALUES (99, 'SN0003', NULL, '  ', '2024-05-01 00:00:00'),"
                                "(100, 'sn0003', 'X', '*', '2024-05-02 00:00:00')");
    FlexGrid &grid = open();
    // The new row must be the one in row 2 before the delete is tried.
    ASSERT_EQ(grid.TextMatrix(2, 1), "SN0003");
    ASSERT_EQ(grid.TextMatrix(2, 2), "*");
    dialogs.answerPassword("Tasgo");
    dialogs.answer(MsgResult::Yes);
    deleteRow(grid, 2);
    // Both rows shown as SN0003 | * | * go; the one with its own user stays.
    EXPECT_EQ(serials(), (QStringList{"SN 0002", "SN-0001", "sn0003"}));
}

TEST_F(CalibrationHistory, PrintHandsTheListAsShownToThePrintRoutine) {
    FlexGrid &grid = open();
    std::optional<PrintRequest> printed;
    // The print routine is replaced, so the request is captured instead of printed.
    window->routines().Print = [&](const PrintRequest &request) { printed = request; };
    control<QPushButton>("cmdLastCal")->click();
    ASSERT_TRUE(printed);
    // DataType 4 and PrintType 0 are the values this page hands over.
    EXPECT_EQ(printed->DataType, 4);
    EXPECT_EQ(printed->PrintType, 0);
    ASSERT_EQ(printed->grid.rows, 4);
    ASSERT_EQ(printed->grid.cols, 11);  // without the time of the last download
    // Each printed cell matches the grid cell shown in the same place, in columns 0 to 10.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c <= 10; ++c)
            EXPECT_EQ(printed->grid.text(r, c), grid.TextMatrix(r, c)) << r << "," << c;
}

TEST_F(CalibrationHistory, ASelectionNeverSpansMoreThanTheCurrentRow) {
    FlexGrid &grid = open();
    // The full-option layout, where highlighting is off.
    choose(2);
    // A click on one row, then a shift click on another: the selection keeps one row only.
    for (const auto &[r, modifiers] : {std::pair{3, Qt::NoModifier}, std::pair{9, Qt::ShiftModifier}}) {
        const QPoint point = grid.visualItemRect(grid.item(r, 5)).center();
        QMouseEvent press(QEvent::MouseButtonPress, point, grid.viewport()->mapToGlobal(point), Qt::LeftButton,
                          Qt::LeftButton, modifiers);
        QMouseEvent release(QEvent::MouseButtonRelease, point, grid.viewport()->mapToGlobal(point), Qt::LeftButton,
                            Qt::NoButton, modifiers);
        QApplication::sendEvent(grid.viewport(), &press);
        QApplication::sendEvent(grid.viewport(), &release);
    }
    QSet<int> rows;
    for (const QModelIndex &index : grid.selectionModel()->selectedIndexes())
        rows << index.row();
    // Only the current row's cells are selected after the shift click, so no range was taken.
    EXPECT_EQ(rows, QSet<int>{grid.Row()});
    EXPECT_EQ(grid.RowSel(), grid.Row());
    // The busy flag set while the page handles a selection is cleared again afterwards.
    EXPECT_FALSE(window->state().HistorySelectBusy);
}

TEST_F(CalibrationHistory, PicturesOfBothLayoutsInBothLanguages) {
    for (MessageLanguage language : {MessageLanguage::English, MessageLanguage::Japanese}) {
        // The language is chosen before the window loads, so the page is built in it.
        SelectMessageLanguage(language);
        open();
        window->resize(1280, 900);
        const QString suffix = language == MessageLanguage::English ? "EN" : "JP";
        // Pending layout and paint events run first, so the picture shows the resized window.
        QApplication::processEvents();
        SaveArtefact(window.get(), "CalibrationHistory-Dates-" + suffix);
        choose(2);
        QApplication::processEvents();
        SaveArtefact(window.get(), "CalibrationHistory-FullOption-" + suffix);
        // Neither layout asked anything on a filled table, in either language.
        EXPECT_TRUE(dialogs.asked().empty());
    }
}

}  // namespace
