/*
 * TakeGridSnapshot copies a FlexGrid's size, cell texts and back colours at the moment of the
 * call, so the later edit of cell (1, 1) never reaches the first snapshot. Unset colours read 0,
 * and cells outside the grid read as empty text. The second snapshot, of columns 1 and 2, maps
 * grid column 1 to its column 0 and shows the edited text.
 */
#include "platform/FlexGrid.h"
#include "ui/print/PrintRequest.h"

#include <gtest/gtest.h>

TEST(PrintRequest, SnapshotKeepsTextsAndColoursAsTheyStoodAtThePress) {
    FlexGrid grid;
    grid.setRows(3);
    grid.setCols(4);
    grid.setTextMatrix(1, 1, QStringLiteral("ALARM(12.5)"));
    grid.setCellBackColor(1, 1, 0x0000FF);
    grid.setTextMatrix(2, 3, QStringLiteral("last"));

    const GridSnapshot all = TakeGridSnapshot(grid);
    grid.setTextMatrix(1, 1, QStringLiteral("changed later"));
    EXPECT_EQ(all.rows, 3);
    EXPECT_EQ(all.cols, 4);
    EXPECT_EQ(all.text(1, 1), "ALARM(12.5)");
    EXPECT_EQ(all.backColor(1, 1), 0x0000FF);
    EXPECT_EQ(all.backColor(0, 0), 0);
    EXPECT_EQ(all.text(2, 3), "last");
    EXPECT_EQ(all.text(3, 0), "");  // outside: empty

    const GridSnapshot part = TakeGridSnapshot(grid, 1, 2);
    EXPECT_EQ(part.cols, 2);
    EXPECT_EQ(part.text(1, 0), "changed later");
}
