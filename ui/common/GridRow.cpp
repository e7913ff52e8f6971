/*
 * Writes the ValueText of each value into consecutive cells of one row, stopping at the grid's
 * last column. With repeatLast, the last text written is copied into every remaining column.
 */
#include "ui/common/GridRow.h"

#include "core/TextForms.h"
#include "platform/FlexGrid.h"

void WriteGridRow(FlexGrid &grid, int row, int startColumn, bool repeatLast, const QVariantList &values) {
    if (values.isEmpty())
        return;
    int last = startColumn + int(values.size()) - 1;
    if (last >= grid.Cols())
        last = grid.Cols() - 1;
    for (int column = startColumn; column <= last; ++column)
        grid.setTextMatrix(row, column, ValueText(values[column - startColumn]));
    // The check fails when startColumn lies past the grid. For example, start 5 with two values on
    // a 4-column grid gives last 6, clamped to 3, so nothing is written.
    if (repeatLast && last >= startColumn && last + 1 < grid.Cols()) {
        const QString lastText = ValueText(values[last - startColumn]);
        for (int column = last + 1; column < grid.Cols(); ++column)
            grid.setTextMatrix(row, column, lastText);
    }
}
