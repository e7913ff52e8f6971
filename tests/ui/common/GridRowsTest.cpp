/*
 * Runs WriteGridRow from GridRows.h through a table of cases. Each grid row starts with "-" in
 * every cell, is written from a start column and read back, so dropped values, untouched cells and
 * repeated last values all show.
 */
#include "platform/FlexGrid.h"
#include "ui/common/GridRows.h"

#include <gtest/gtest.h>

TEST(GridRows, WriteGridRowFillsDropsAndRepeats) {
    const struct {
        int columns, start;
        bool repeat;
        QVariantList values;
        QStringList row;
    } cases[] = {
        {3, 1, false, {"a", "b", "c", "d"}, {"-", "a", "b"}},
        {6, 0, true, {"", "Gas"}, {"", "Gas", "Gas", "Gas", "Gas", "Gas"}},
        {6, 0, false, {"", "Gas"}, {"", "Gas", "-", "-", "-", "-"}},
        {4, 0, true, {QVariant(), 2.5f}, {"", "2.5", "2.5", "2.5"}},
        {3, 1, true, {QVariant()}, {"-", "", ""}},
    };
    for (const auto &c : cases) {
        FlexGrid grid;
        grid.setCols(c.columns);
        grid.setRows(1);
        for (int column = 0; column < c.columns; ++column)
            grid.setTextMatrix(0, column, "-");
        WriteGridRow(grid, 0, c.start, c.repeat, c.values);
        // Read back across every column, including those before the start.
        QStringList row;
        for (int column = 0; column < c.columns; ++column)
            row << grid.TextMatrix(0, column);
        EXPECT_EQ(row, c.row);
    }
}
