// The row writer shared by every grid of the main window's pages.
#include "core/TextForms.h"
#include "platform/FlexGrid.h"
#include "support/TestSupport.h"
#include "ui/common/GridRow.h"

#include <QDateTime>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

// The texts of row 0, one per column, to compare a whole row at once.
QStringList Row(const FlexGrid &grid) {
    QStringList row;
    for (int column = 0; column < grid.Cols(); ++column)
        row << grid.TextMatrix(0, column);
    return row;
}

}  // namespace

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
        // Every cell starts as "-", so cells the writer leaves alone show. In the first case,
        // column 0 keeps "-", "a" and "b" fill columns 1 and 2, and "c" and "d" find no column.
        // With repeat, the last value fills the rest of the row; a null QVariant writes an empty
        // text.
        for (int column = 0; column < c.columns; ++column)
            grid.setTextMatrix(0, column, "-");
        WriteGridRow(grid, 0, c.start, c.repeat, c.values);
        EXPECT_EQ(Row(grid), c.row);
    }
}

// Numbers, Booleans and dates take the system's own text forms, not Qt's.
TEST(GridRows, WriteGridRowWritesValuesAsTheSystemWritesThem) {
    // 0.1 + 0.2 is not exactly 0.3 in binary, yet the cell must read "0.3"; exponents come with a
    // capital E, a sign and two digits. Dates are checked against GeneralDateText of the same
    // moment, not against a fixed text.
    const QDateTime noon(QDate(2024, 5, 1), QTime(12, 0, 0));
    const QVariantList values{0.1 + 0.2, 1e20, -1.5e-7, 2.5f, true, false, noon, QDate(2024, 5, 1), QTime(8, 5, 3),
                              -5, "text"};
    const QStringList texts{"0.3", "1E+20", "-1.5E-07", "2.5", "True", "False",
                            GeneralDateText(testsupport::at(2024, 5, 1, 12)), GeneralDateText(DateSerial(2024, 5, 1)),
                            GeneralDateText(TimeSerial(8, 5, 3)), "-5", "text"};
    FlexGrid grid;
    grid.setCols(int(values.size()));
    grid.setRows(1);
    WriteGridRow(grid, 0, 0, false, values);
    EXPECT_EQ(Row(grid), texts);
}

// Numbers take the user's decimal separator and no group separators: German writes a comma.
TEST(GridRows, WriteGridRowWritesTheUsersDecimalSeparator) {
    // Only the child started with the German locale goes on; the parent takes the child's outcome.
    if (!testsupport::RunsInLocale("de_DE.UTF-8"))
        return;
    if (QLocale::system().name() != QLatin1String("de_DE"))
        GTEST_SKIP() << "the system locale did not take the German settings";
    FlexGrid grid;
    grid.setCols(4);
    grid.setRows(1);
    // Four columns and three values with repeat, so 2.5 also fills column 3; 1234567.25 comes with
    // no group separator.
    WriteGridRow(grid, 0, 0, true, {0.1 + 0.2, 1234567.25, 2.5f});
    EXPECT_EQ(Row(grid), (QStringList{"0,3", "1234567,25", "2,5", "2,5"}));
}
