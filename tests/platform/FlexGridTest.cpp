/*
 * Drives the FlexGrid widget through its own property calls and through synthetic keys and mouse
 * events, then checks what it reads back and what it paints. Sizes go in as twips and show as
 * pixels at 15 twips a pixel, and colours go in as packed integers with 0 for none. Cells merge by
 * marked rows and columns under the merge mode, and edits pass through BeforeEdit, KeyPressEdit,
 * ValidateEdit and AfterEdit. The fixed rows and columns stay in view while the other cells
 * scroll.
 */
#include "platform/FlexGrid.h"
#include "platform/Twips.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>
#include <gtest/gtest.h>

using testsupport::Key;

namespace {

// Packs a colour into the integer form the grid's colour setters take and its getters return, so
// results compare as plain ints.
constexpr int32_t Rgb(int r, int g, int b) { return RgbValue(r, g, b); }

// Acts at the centre of the cell's rectangle in viewport coordinates and sends the event to the
// viewport; on a release no button is still held, hence Qt::NoButton for the held buttons.
void Mouse(FlexGrid &grid, QEvent::Type type, int row, int col, Qt::MouseButton button = Qt::LeftButton) {
    const QPointF at = grid.visualRect(grid.model()->index(row, col)).center();
    QMouseEvent event(type, at, grid.viewport()->mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &event);
}

void Click(FlexGrid &grid, int row, int col, Qt::MouseButton button = Qt::LeftButton) {
    Mouse(grid, QEvent::MouseButtonPress, row, col, button);
    Mouse(grid, QEvent::MouseButtonRelease, row, col, button);
}

// A shown, editable grid of 4 x 4 with one fixed row and column.
struct EditableGrid {
    FlexGrid grid;
    // Shown and sized so the cells have on-screen rectangles for the mouse helpers.
    EditableGrid() {
        grid.setRows(4);
        grid.setCols(4);
        grid.setEditable(FlexGrid::EditKeyboardMouse);
        grid.resize(400, 200);
        grid.show();
        // Cell (1,1) is the first cell outside the fixed row and column; the edit tests check
        // whether this text stays or is replaced.
        grid.setTextMatrix(1, 1, "10.0");
    }
    // The line editor the grid makes as its child while a cell is edited; null when no edit is
    // open.
    QWidget *editor() const { return grid.findChild<QLineEdit *>(); }
};

}  // namespace

TEST(FlexGrid, ColumnWidthsAreTwipsReadBackAsSetAndShownInWholePixels) {
    FlexGrid grid;
    grid.setCols(5);
    // At 15 twips a pixel, rounded to the nearest: 1658 gives 110.53 and shows as 111, 841 shows
    // as 56 and 14 as 1. ColWidth still reads back the twips as set, not the rounded pixels.
    const struct { int twips, pixels; } cases[] = {{1658, 111}, {841, 56}, {1425, 95}, {0, 0}, {14, 1}};
    for (int c = 0; c < 5; ++c) grid.setColWidth(c, cases[c].twips);
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(grid.ColWidth(c), cases[c].twips) << c;
        EXPECT_EQ(grid.columnWidth(c), cases[c].pixels) << c;
    }
    grid.setRows(3);
    grid.setRowHeight(0, 225);
    EXPECT_EQ(grid.RowHeight(0), 225);
    EXPECT_EQ(grid.rowHeight(0), 15);
    EXPECT_EQ(grid.RowHeight(1), PixelsToTwips(grid.rowHeight(1)));  // unset: the default height
}

TEST(FlexGrid, ExtendLastColStretchesTheLastColumnWithItsWidthAsTheLeast) {
    FlexGrid grid;
    grid.setCols(3);
    grid.setExtendLastCol(true);
    grid.resize(400, 200);
    grid.show();
    grid.setColWidth(0, 1500);
    grid.setColWidth(1, 1500);
    // The first two columns take 1500 twips (100 pixels) each, so the last one fills the rest of
    // the viewport; its own 100 twips is only the least it may have.
    grid.setColWidth(2, 100);
    EXPECT_EQ(grid.ColWidth(2), 100);
    EXPECT_EQ(grid.columnWidth(2), grid.viewport()->width() - 200);

    grid.setColWidth(1, 6000);  // nothing left over: the last column keeps its own width
    EXPECT_EQ(grid.columnWidth(2), TwipsToPixels(100));

    grid.setColWidth(1, 1500);
    // Resizing the grid stretches the last column again to fit the new width.
    grid.resize(600, 200);
    EXPECT_EQ(grid.columnWidth(2), grid.viewport()->width() - 200);
}

TEST(FlexGrid, FixedCellsAreNeverEditedNorMadeCurrentByTheUser) {
    EditableGrid g;
    int beforeEdits = 0;
    QObject::connect(&g.grid, &FlexGrid::BeforeEdit, [&](int, int, bool &) { ++beforeEdits; });
    g.grid.setTextMatrix(0, 2, "Head");

    // A click on a scrolling cell makes it current; the clicks that follow, on the head row and
    // the fixed column, leave the current cell at (2,2).
    Click(g.grid, 2, 2);
    EXPECT_EQ(g.grid.Row(), 2);
    Click(g.grid, 0, 2);  // header row
    Click(g.grid, 3, 0);  // fixed column
    EXPECT_EQ(g.grid.Row(), 2);
    EXPECT_EQ(g.grid.Col(), 2);

    // Even a direct edit call on a fixed cell opens no editor and raises no BeforeEdit.
    g.grid.edit(g.grid.model()->index(0, 2));
    EXPECT_EQ(g.editor(), nullptr);
    EXPECT_EQ(beforeEdits, 0);
    EXPECT_EQ(g.grid.TextMatrix(0, 2), "Head");

    // The cursor keys stop at the fixed cells.
    g.grid.setRow(1);
    g.grid.setCol(1);
    Key(&g.grid, Qt::Key_Up);
    Key(&g.grid, Qt::Key_Left);
    EXPECT_EQ(g.grid.Row(), 1);
    EXPECT_EQ(g.grid.Col(), 1);
}

TEST(FlexGrid, MergesEqualNeighboursOfMarkedRowsOnly) {
    FlexGrid grid;
    grid.setRows(4);
    grid.setCols(5);
    // Under MergeRestrictRows only rows marked by setMergeRow join neighbours in the same row
    // whose texts are equal and not empty.
    grid.setMergeCells(FlexGrid::MergeRestrictRows);
    const QStringList rows[] = {{"", "Value", "Value", "Value", "Value"},
                                {"Name", "A", "A", "", ""},
                                {"Name", "A", "A", "B", "B"},
                                {"Value", "Value", "x", "y", "z"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c) grid.setTextMatrix(r, c, rows[r][c]);
    grid.setMergeRow(0, true);
    grid.setMergeRow(1, true);
    grid.setMergeRow(3, true);

    // Ranges are QRect(column, row, width, height): row 0 holds Value in columns 1 to 4, hence
    // QRect(1, 0, 4, 1).
    const struct { int row, col; QRect range; } cases[] = {
        {0, 1, QRect(1, 0, 4, 1)},  // one head over columns 1 to 4
        {0, 0, QRect(0, 0, 1, 1)},  // an empty cell stays alone
        {1, 1, QRect(1, 1, 2, 1)},
        {1, 3, QRect(3, 1, 1, 1)},  // empty neighbours do not merge
        {2, 1, QRect(1, 2, 1, 1)},  // row 2 is not marked
        {3, 0, QRect(0, 3, 1, 1)},  // the fixed column never joins a scrolling cell
    };
    for (const auto &c : cases) EXPECT_EQ(grid.MergedRange(c.row, c.col), c.range) << c.row << "," << c.col;

    // With merging off, every cell is its own range, even in a marked row.
    grid.setMergeCells(FlexGrid::MergeNever);
    EXPECT_EQ(grid.MergedRange(0, 1), QRect(1, 0, 1, 1));
}

TEST(FlexGrid, FixedOnlyMergingJoinsHeaderBlocksAcrossRowsAndColumns) {
    // Two head rows and three head columns, in the way of the compensation table.
    FlexGrid grid;
    grid.setRows(8);
    grid.setCols(8);
    grid.setFixedRows(2);
    grid.setFixedCols(3);
    // MergeFixedOnly merges inside the two head rows and three head columns, down marked columns
    // as well as across marked rows, and never among the scrolling cells.
    grid.setMergeCells(FlexGrid::MergeFixedOnly);
    const QStringList heads[] = {{"Sensor", "Sensor", "Sensor", "Temp.", "Temp.", "Coef.", "Coef.", "Coef."},
                                 {"Sensor", "Sensor", "Sensor", "Low", "High", "A", "B", "C"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 8; ++c) grid.setTextMatrix(r, c, heads[r][c]);
    for (int r = 2; r < 8; ++r) {
        grid.setTextMatrix(r, 0, r < 5 ? "LEL" : "CO2");
        grid.setTextMatrix(r, 3, "same");
        grid.setTextMatrix(r, 4, "same");
    }
    for (int i : {0, 1, 6, 7}) grid.setMergeRow(i, true);
    for (int i : {0, 1, 2, 7}) grid.setMergeCol(i, true);

    EXPECT_EQ(grid.MergedRange(0, 0), QRect(0, 0, 3, 2));  // both rows and three columns
    // Temp. spans columns 3 and 4 of row 0, while Low and High below it differ and stay single.
    EXPECT_EQ(grid.MergedRange(0, 3), QRect(3, 0, 2, 1));
    EXPECT_EQ(grid.MergedRange(1, 3), QRect(3, 1, 1, 1));
    EXPECT_EQ(grid.MergedRange(2, 0), QRect(0, 2, 1, 3));  // LEL down the fixed column
    // Rows 5 to 7 hold CO2, a second block of three in fixed column 0.
    EXPECT_EQ(grid.MergedRange(5, 0), QRect(0, 5, 1, 3));
    EXPECT_EQ(grid.MergedRange(6, 3), QRect(3, 6, 1, 1));  // scrolling cells never merge here
}

TEST(FlexGrid, AlignmentCodesOfColumnsFixedCellsAndRanges) {
    FlexGrid grid;
    grid.setRows(4);
    grid.setCols(4);
    // With nothing set, a cell's code is AlignGeneral.
    EXPECT_EQ(grid.CellAlignment(2, 2), FlexGrid::AlignGeneral);

    // Column -1 sets every column, as the reads of columns 1 and 3 show; setFixedAlignment(2, ...)
    // touches only the fixed cells of column 2, so fixed cell (0,3) stays general.
    grid.setColAlignment(-1, FlexGrid::AlignLeftCenter);
    grid.setFixedAlignment(2, FlexGrid::AlignCenterCenter);
    // The range is rows 2 to 3 by columns 1 to 2, given as row, col, row, col with both corners
    // included.
    grid.setCellAlignment(2, 1, 3, 2, FlexGrid::AlignRightCenter);
    const struct { int row, col, code; } cases[] = {
        {1, 3, FlexGrid::AlignLeftCenter},    // column alignment
        {0, 2, FlexGrid::AlignCenterCenter},  // fixed row: the fixed alignment
        {0, 3, FlexGrid::AlignGeneral},
        {2, 1, FlexGrid::AlignRightCenter},   // the cell's own overrides the column's
        {3, 2, FlexGrid::AlignRightCenter},
        {1, 1, FlexGrid::AlignLeftCenter},
    };
    for (const auto &c : cases) EXPECT_EQ(grid.CellAlignment(c.row, c.col), c.code) << c.row << "," << c.col;

    // Through the current cell, and with FillRepeat through the selection up to its far corner.
    grid.setRow(1);
    grid.setCol(1);
    grid.setRowSel(2);
    grid.setColSel(3);
    // With the default fill style only the current cell (1,1) changes; (2,3), inside the
    // selection, keeps its column's code.
    grid.setCellAlignment(FlexGrid::AlignCenterTop);
    EXPECT_EQ(grid.CellAlignment(1, 1), FlexGrid::AlignCenterTop);
    EXPECT_EQ(grid.CellAlignment(2, 3), FlexGrid::AlignLeftCenter);
    // FillRepeat spreads the code over rows 1 to 2 and columns 1 to 3; (3,3) lies outside and
    // keeps its column's code.
    grid.setFillStyle(FlexGrid::FillRepeat);
    grid.setCellAlignment(FlexGrid::AlignCenterCenter);
    EXPECT_EQ(grid.CellAlignment(2, 3), FlexGrid::AlignCenterCenter);
    EXPECT_EQ(grid.CellAlignment(3, 3), FlexGrid::AlignLeftCenter);
}

TEST(FlexGrid, BackColoursReadBackAndZeroMeansNone) {
    FlexGrid grid;
    grid.setRows(10);
    grid.setCols(5);
    // A cell never coloured reads 0, the value that means it has no colour of its own.
    EXPECT_EQ(grid.CellBackColor(8, 1), 0);
    grid.setRow(8);
    // Each pass moves the current column and colours that cell, so the loop ends with column 4
    // current and four cells coloured; fixed column 0 stays at 0.
    for (int c = 1; c <= 4; ++c) {
        grid.setCol(c);
        grid.setCellBackColor(Rgb(224, 224, 224));
    }
    EXPECT_EQ(grid.Col(), 4);
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(grid.CellBackColor(8, c), Rgb(224, 224, 224));
    EXPECT_EQ(grid.CellBackColor(), Rgb(224, 224, 224));
    EXPECT_EQ(grid.CellBackColor(8, 0), 0);

    // Selecting by row takes whole rows, yet a current-cell colour still goes to that cell alone.
    grid.setSelectionMode(FlexGrid::SelectionByRow);
    grid.setRow(2);
    grid.setCol(2);
    // In row selection mode the selection's row follows the current row.
    EXPECT_EQ(grid.RowSel(), 2);
    grid.setCellBackColor(Rgb(0, 0, 255));
    EXPECT_EQ(grid.CellBackColor(2, 2), Rgb(0, 0, 255));
    EXPECT_EQ(grid.CellBackColor(2, 3), 0);

    // The cell-address form colours one cell, and setting 0 there removes the colour again.
    grid.setCellBackColor(3, 2, Rgb(255, 0, 0));
    EXPECT_EQ(ColorFromRgbValue(grid.CellBackColor(3, 2)), QColor(255, 0, 0));
    grid.setCellBackColor(3, 2, 0);
    EXPECT_EQ(grid.CellBackColor(3, 2), 0);

    // A cell painted in the fixed colour compares equal to it, as the grids' locks test.
    grid.setCellBackColor(4, 1, grid.BackColorFixed());
    EXPECT_EQ(grid.CellBackColor(4, 1), grid.BackColorFixed());
    // The fixed colour is not 0, so a cell painted with it cannot be taken for an uncoloured one.
    EXPECT_NE(grid.BackColorFixed(), 0);

    // Clear drops the cell colours but keeps the row count.
    grid.Clear();
    EXPECT_EQ(grid.CellBackColor(8, 1), 0);
    EXPECT_EQ(grid.Rows(), 10);
}

TEST(FlexGrid, FormatStringSetsTheColumnsAndTheirHeads) {
    FlexGrid grid;
    // Bars part the columns and set their count, and the heads go into the single row. A leading
    // <, ^ or > gives left, centre or right; Gas, with no mark, stays general.
    grid.setFormatString("<No|^Date/Time|>Value|Gas");
    EXPECT_EQ(grid.Cols(), 4);
    EXPECT_EQ(grid.Rows(), 1);
    const QString heads[] = {"No", "Date/Time", "Value", "Gas"};
    const int codes[] = {FlexGrid::AlignLeftCenter, FlexGrid::AlignCenterCenter, FlexGrid::AlignRightCenter,
                         FlexGrid::AlignGeneral};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(grid.TextMatrix(0, c), heads[c]);
        EXPECT_EQ(grid.ColAlignment(c), codes[c]);
    }
}

TEST(FlexGrid, EditRefusedByValidateEditKeepsTheOldTextAndTheEditorOpen) {
    EditableGrid g;
    QString seen;
    bool refuse = true;
    QVector<QPoint> afterEdits;
    // Raised when the edit of (1,1) is ended with Return; the handler reads the editor's text and,
    // when it accepts, rewrites it before it is stored.
    QObject::connect(&g.grid, &FlexGrid::ValidateEdit, [&](int row, int col, bool &cancel) {
        EXPECT_EQ(QPoint(col, row), QPoint(1, 1));
        seen = g.grid.EditText();
        cancel = refuse;
        if (!refuse) g.grid.setEditText(seen + ".5");
    });
    QObject::connect(&g.grid, &FlexGrid::AfterEdit, [&](int row, int col) { afterEdits.append(QPoint(col, row)); });
    g.grid.setRow(1);
    g.grid.setCol(1);

    // A printable key on the current cell opens the editor with that key as its text, so the
    // handler sees 7, not 10.0.
    Key(&g.grid, Qt::Key_7, "7");
    ASSERT_NE(g.editor(), nullptr);
    // Refused: the cell keeps 10.0, the editor stays open and no AfterEdit is raised.
    Key(g.editor(), Qt::Key_Return);
    EXPECT_EQ(seen, "7");
    EXPECT_EQ(g.grid.TextMatrix(1, 1), "10.0");
    EXPECT_NE(g.editor(), nullptr);  // still editing
    EXPECT_TRUE(afterEdits.isEmpty());

    refuse = false;  // the handler accepts and rewrites the editor's text
    // Accepted: the cell stores 7.5, the text the handler set, and AfterEdit comes once, for
    // (1,1).
    Key(g.editor(), Qt::Key_Return);
    EXPECT_EQ(g.grid.TextMatrix(1, 1), "7.5");
    EXPECT_EQ(afterEdits, QVector<QPoint>{QPoint(1, 1)});

    Key(&g.grid, Qt::Key_9, "9");  // Escape drops the entry without asking
    // Escape ends the edit of 9; the cell keeps 7.5 and AfterEdit stays at one.
    Key(g.editor(), Qt::Key_Escape);
    EXPECT_EQ(g.grid.TextMatrix(1, 1), "7.5");
    EXPECT_EQ(afterEdits.size(), 1);
}

TEST(FlexGrid, BeforeEditRefusesAndChoosesTheDropDownList) {
    EditableGrid g;
    g.grid.setTextMatrix(2, 1, "TQ-352");
    // Cancelling in BeforeEdit for row 3 prevents any editor. For row 2 the handler sets the combo
    // list before the editor is made, so that cell gets a drop-down of three entries.
    QObject::connect(&g.grid, &FlexGrid::BeforeEdit, [&](int row, int, bool &cancel) {
        cancel = row == 3;
        g.grid.setComboList(row == 2 ? "TQ-351|TQ-352|TQ-353" : "");
    });
    g.grid.setRow(3);
    g.grid.setCol(1);
    Key(&g.grid, Qt::Key_A, "a");
    EXPECT_EQ(g.editor(), nullptr);
    EXPECT_EQ(g.grid.findChild<QComboBox *>(), nullptr);

    g.grid.setRow(2);
    Key(&g.grid, Qt::Key_F2);
    auto *combo = g.grid.findChild<QComboBox *>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 3);
    // The drop-down opens on the cell's own text, TQ-352.
    EXPECT_EQ(g.grid.EditText(), "TQ-352");
    // setEditText picks another entry, and Return stores it in the cell.
    g.grid.setEditText("TQ-353");
    Key(combo, Qt::Key_Return);
    EXPECT_EQ(g.grid.TextMatrix(2, 1), "TQ-353");
}

TEST(FlexGrid, KeyPressEditCanDropTypedKeys) {
    EditableGrid g;
    // Setting the key to 0 drops it, so of A, ! and B only A and B reach the cell.
    QObject::connect(&g.grid, &FlexGrid::KeyPressEdit, [](int, int, int &key) {
        if (key == '!') key = 0;
    });
    g.grid.setRow(1);
    g.grid.setCol(1);
    Key(&g.grid, Qt::Key_A, "A");
    Key(g.editor(), Qt::Key_Exclam, "!");
    Key(g.editor(), Qt::Key_B, "B");
    Key(g.editor(), Qt::Key_Return);
    EXPECT_EQ(g.grid.TextMatrix(1, 1), "AB");
}

TEST(FlexGrid, TickBoxesToggleByClickOrSpaceUnlessValidateEditRefuses) {
    EditableGrid g;
    // setCellChecked makes (2,1) a tick box, here unticked.
    g.grid.setCellChecked(2, 1, FlexGrid::Unchecked);
    bool refuse = false;
    int afterEdits = 0;
    QObject::connect(&g.grid, &FlexGrid::ValidateEdit, [&](int, int, bool &cancel) { cancel = refuse; });
    QObject::connect(&g.grid, &FlexGrid::AfterEdit, [&](int row, int col) {
        EXPECT_EQ(QPoint(col, row), QPoint(1, 2));
        ++afterEdits;
    });

    // A click and then Space each flip the tick, and each counts as an edit with its own
    // AfterEdit.
    Click(g.grid, 2, 1);
    EXPECT_EQ(g.grid.CellChecked(2, 1), FlexGrid::Checked);
    Key(&g.grid, Qt::Key_Space, " ");
    EXPECT_EQ(g.grid.CellChecked(2, 1), FlexGrid::Unchecked);
    EXPECT_EQ(afterEdits, 2);

    refuse = true;
    // While ValidateEdit refuses, the click neither flips the tick nor raises AfterEdit.
    Click(g.grid, 2, 1);
    EXPECT_EQ(g.grid.CellChecked(2, 1), FlexGrid::Unchecked);
    EXPECT_EQ(afterEdits, 2);

    g.grid.setEditable(FlexGrid::EditNone);  // a read-only grid shows its ticks only
    refuse = false;
    Click(g.grid, 2, 1);
    EXPECT_EQ(g.grid.CellChecked(2, 1), FlexGrid::Unchecked);
}

TEST(FlexGrid, TopRowBottomRowAndTheCellUnderTheMouse) {
    FlexGrid grid;
    grid.setRows(500);
    grid.setCols(3);
    // Tall enough for 20 rows of the default height plus the frame and the horizontal scroll bar.
    grid.resize(300, 20 * grid.rowHeight(0) + 2 * grid.frameWidth() + grid.horizontalScrollBar()->sizeHint().height());
    grid.show();
    // Row 0 is fixed, so the first row in view below it is 1.
    EXPECT_EQ(grid.TopRow(), 1);
    const int shown = grid.BottomRow() - grid.TopRow();
    grid.setBackColorFixed(Rgb(200, 100, 50));
    // Scrolling to row 352 keeps the same number of rows shown, so BottomRow moves with TopRow.
    grid.setTopRow(352);
    EXPECT_EQ(grid.TopRow(), 352);
    EXPECT_EQ(grid.BottomRow(), 352 + shown);
    // The head row stays in view over the scrolled rows.
    const QPoint head = grid.viewport()->mapTo(&grid, QPoint(grid.columnWidth(0) + 5, 3));
    // The pixel 3 below the viewport's top, just right of column 0, lies in the head row and must
    // show its fixed colour.
    EXPECT_EQ(grid.grab().toImage().pixelColor(head), QColor(200, 100, 50));
    // A press there is on the head row, which the mouse never makes current.
    QWidget *over = grid.childAt(head);
    ASSERT_NE(over, nullptr);
    // The press goes, in its own coordinates, to whichever child widget covers that point.
    const QPointF local = over->mapFrom(&grid, head);
    QMouseEvent press(QEvent::MouseButtonPress, local, over->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(over, &press);
    // The press is reported at row 0, column 1, yet the current row does not move to the head row.
    EXPECT_EQ(grid.MouseRow(), 0);
    EXPECT_EQ(grid.MouseCol(), 1);
    EXPECT_NE(grid.Row(), 0);
    // Back at row 1, the vertical scroll bar is at its start.
    grid.setTopRow(1);
    EXPECT_EQ(grid.TopRow(), 1);
    EXPECT_EQ(grid.verticalScrollBar()->value(), 0);

    QVector<QVector<float>> downs;
    QObject::connect(&grid, &FlexGrid::MouseDown, [&](int button, int shift, float x, float y) {
        downs.append({float(button), float(shift), x, y});
    });
    Mouse(grid, QEvent::MouseButtonPress, 3, 2, Qt::RightButton);
    EXPECT_EQ(grid.MouseRow(), 3);
    EXPECT_EQ(grid.MouseCol(), 2);
    ASSERT_EQ(downs.size(), 1);
    const QPointF at = grid.visualRect(grid.model()->index(3, 2)).center();
    // The right button is 2 and no modifier is 0; x and y are the cell centre's viewport pixels
    // times 15, so the position is in twips.
    EXPECT_EQ(downs[0], (QVector<float>{2, 0, float(15 * at.x()), float(15 * at.y())}));
}

TEST(FlexGrid, ACurrentRowFarDownScrollsTheCellsButNeverTheHeadRow) {
    FlexGrid grid;
    grid.setRows(500);
    grid.setCols(3);
    grid.setBackColorFixed(Rgb(200, 100, 50));
    // Sized for 20 rows with no allowance for the frame or a scroll bar.
    grid.resize(300, 20 * grid.rowHeight(0));
    grid.show();
    // Making row 352 current scrolls the rows to bring it into view, so TopRow passes 300.
    grid.setRow(352);
    EXPECT_GT(grid.TopRow(), 300);
    const QPoint head = grid.viewport()->mapTo(&grid, QPoint(grid.columnWidth(0) + 5, 3));
    EXPECT_EQ(grid.grab().toImage().pixelColor(head), QColor(200, 100, 50));
}

TEST(FlexGrid, TheCurrentRowShowsHighlightedOnlyWhenTheModeSaysSo) {
    FlexGrid grid;
    grid.setRows(5);
    grid.setCols(4);
    grid.resize(400, 200);
    // Whole-row selection, so the current row 3 is what the highlight mode governs.
    grid.setSelectionMode(FlexGrid::SelectionByRow);
    grid.show();
    grid.setRow(3);
    const QColor highlight = grid.palette().color(QPalette::Highlight);
    const QColor base = grid.palette().color(QPalette::Base);
    const QPoint cell = grid.viewport()->mapTo(&grid, grid.visualRect(grid.model()->index(3, 2)).center());
    const struct { FlexGrid::HighLightMode mode; QColor shown; } cases[] = {
        {FlexGrid::HighlightAlways, highlight}, {FlexGrid::HighlightWithFocus, base}, {FlexGrid::HighlightNever, base}};
    // Only HighlightAlways paints the row in the palette's highlight; the other two modes leave
    // cell (3,2) in the base colour here.
    for (const auto &c : cases) {
        grid.setHighLight(c.mode);
        EXPECT_EQ(grid.grab().toImage().pixelColor(cell), c.shown) << c.mode;
    }
}

// Builds two fixed rows, the first marked for merging, over ticks, numbers and coloured cells. It
// saves pictures for a person to look at and checks a few painted pixels.
TEST(FlexGrid, MergedColouredGridLooksRight) {
    FlexGrid grid;
    grid.setRows(8);
    grid.setCols(5);
    grid.setFixedRows(2);
    grid.setExtendLastCol(true);
    grid.setMergeCells(FlexGrid::MergeRestrictRows);
    grid.setMergeRow(0, true);
    grid.resize(480, 220);
    // The format string sets five columns and their heads in row 0; the two equal heads in columns
    // 1 and 2 merge.
    grid.setFormatString("Sensor|Warning and Alarm point|Warning and Alarm point|Alarm|Auto Cal.");
    grid.setTextMatrix(1, 1, "Enable");
    grid.setTextMatrix(1, 2, "Warning");
    grid.setTextMatrix(1, 3, "Alarm");
    // Rows 0 to 1 across columns 0 to 4 are centred.
    grid.setCellAlignment(0, 0, 1, 4, FlexGrid::AlignCenterCenter);
    for (int r = 2; r < 8; ++r) {
        grid.setTextMatrix(r, 0, QString("Gas %1").arg(r - 1));
        grid.setCellChecked(r, 1, r % 2 ? FlexGrid::Checked : FlexGrid::Unchecked);
        grid.setTextMatrix(r, 2, QString::number(r * 12.5, 'f', 1));
        grid.setTextMatrix(r, 3, "50.0");
        grid.setTextMatrix(r, 4, "-----");
        grid.setCellAlignment(r, 1, r, 4, FlexGrid::AlignCenterCenter);
    }
    // (3,1) takes the fixed colour and is later sampled for it.
    grid.setCellBackColor(3, 1, grid.BackColorFixed());
    grid.setCellBackColor(4, 2, Rgb(255, 0, 0));
    grid.setCellBackColor(4, 3, Rgb(255, 0, 0));
    grid.setCellBackColor(6, 4, Rgb(192, 255, 255));
    grid.setColWidth(0, 1578);
    grid.setColWidth(1, 842);
    grid.setColWidth(2, 1400);
    grid.setColWidth(3, 1400);
    // The last column is extended, so it fills what the others leave; its 100 twips is only the
    // least it may have.
    grid.setColWidth(4, 100);
    grid.show();
    const QImage picture = grid.grab().toImage();
    // Pictures go to an artefacts folder beside the test program's folder, made if missing; the
    // test only checks that the saves succeed.
    const QString folder = QApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(folder);
    EXPECT_TRUE(picture.save(folder + "/flexgrid-merged.png"));

    // Sample the painted colours: a red cell, the fixed row, and the merged head across columns 1 to 2.
    const QPoint red = grid.visualRect(grid.model()->index(4, 2)).topLeft() + QPoint(3, 3);
    // Three pixels in from the cell's top-left corner the fill is read clear of the grid lines;
    // viewport points are mapped to the grid because the grab covers the whole widget.
    EXPECT_EQ(picture.pixelColor(grid.viewport()->mapTo(&grid, red)), QColor(255, 0, 0));
    const QPoint locked = grid.visualRect(grid.model()->index(3, 1)).topLeft() + QPoint(3, 3);
    EXPECT_EQ(picture.pixelColor(grid.viewport()->mapTo(&grid, locked)), ColorFromRgbValue(grid.BackColorFixed()));
    EXPECT_EQ(grid.MergedRange(0, 1), QRect(1, 0, 2, 1));

    // Scrolled down and sideways, the head rows and the first column stay in view.
    grid.setRows(40);
    for (int r = 8; r < 40; ++r) grid.setTextMatrix(r, 0, QString("Row %1").arg(r));
    // Widening column 4 to 4000 twips (about 267 pixels) makes the columns overflow the width, so
    // LeftCol can scroll to 2.
    grid.setColWidth(4, 4000);
    grid.setTopRow(30);
    grid.setLeftCol(2);
    EXPECT_EQ(grid.TopRow(), 30);
    EXPECT_EQ(grid.LeftCol(), 2);
    EXPECT_TRUE(grid.grab().save(folder + "/flexgrid-scrolled.png"));
}

// A current cell far down and to the right scrolls the cells to it; the head rows and the first
// column stay as they are, not scrolled to that cell themselves.
TEST(FlexGrid, ADistantCurrentCellLeavesTheFixedCellsInPlace) {
    FlexGrid grid;
    grid.setRows(40);
    grid.setCols(6);
    grid.setFixedRows(2);
    // Six columns of 2000 twips (about 133 pixels) and 40 rows in a 300 by 150 grid leave most
    // cells out of view.
    for (int c = 0; c < 6; ++c) grid.setColWidth(c, 2000);
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 6; ++c) grid.setTextMatrix(r, c, QString("%1,%2").arg(r).arg(c));
    grid.setEditable(FlexGrid::EditKeyboardMouse);
    grid.resize(300, 150);
    grid.show();
    // Making (35,5) current and starting an edit there with F2 scrolls to the cell, as TopRow past
    // 2 and LeftCol past 1 show.
    grid.setCurrentCell(35, 5);
    Key(&grid, Qt::Key_F2);
    EXPECT_GT(grid.TopRow(), 2);
    EXPECT_GT(grid.LeftCol(), 1);
    // A visible child table view shorter than the viewport holds the head rows, and one narrower
    // holds the first column; each must still show row 0 or column 0 at its top-left corner.
    for (QTableView *frozen : grid.findChildren<QTableView *>()) {
        if (!frozen->isVisible()) continue;
        const QModelIndex shown = frozen->indexAt(QPoint(1, 1));
        const bool headRows = frozen->height() < grid.viewport()->height();
        const bool firstColumn = frozen->width() < grid.viewport()->width();
        if (headRows) {
            EXPECT_EQ(shown.row(), 0);
        }
        if (firstColumn) {
            EXPECT_EQ(shown.column(), 0);
        }
    }
}

// Making a scrolling cell current (as a routine that colours cells one by one does) leaves the
// fixed row and column where they stand.
TEST(FlexGrid, CurrentCellKeepsTheFixedCellsInPlace) {
    FlexGrid grid;
    grid.setRows(10);
    grid.setCols(5);
    grid.resize(600, 400);
    grid.show();
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 5; ++c)
            grid.setTextMatrix(r, c, QString("%1,%2").arg(r).arg(c));
    // This picture, taken before the move, is the reference for the fixed cells.
    const QImage before = grid.grab().toImage();
    grid.setRow(8);
    grid.setCol(4);
    // Lets any queued scrolling and repainting run before the later pictures are taken.
    QApplication::processEvents();
    // Points 5 pixels into the corner cell, into the head row beside it and into the first column
    // below it must read the same colour as before.
    for (const QPoint &fixed : {QPoint(5, 5), QPoint(grid.columnWidth(0) + 5, 5), QPoint(5, grid.rowHeight(0) + 5)}) {
        const QPoint at = grid.viewport()->mapTo(&grid, fixed);
        EXPECT_EQ(grid.grab().toImage().pixelColor(at), before.pixelColor(at)) << fixed.x() << "," << fixed.y();
    }
    // Each child table view still has cell (0,0) at its top-left, so none of them has scrolled.
    for (QTableView *view : grid.findChildren<QTableView *>())
        EXPECT_EQ(view->indexAt(QPoint(1, 1)), grid.model()->index(0, 0));
}
