/*
 * Writes values into consecutive cells of one grid row, stopping at the grid's last column. Null
 * becomes the empty text, a float goes through SingleText, and anything else through QVariant's
 * own toString. With repeatLast, the last text written fills the remaining columns.
 */
#include "ui/common/GridRows.h"

#include "core/TextForms.h"
#include "platform/FlexGrid.h"

void WriteGridRow(FlexGrid &grid, int row, int startColumn, bool repeatLast, const QVariantList &values) {
    if (values.isEmpty())
        return;
    auto text = [](const QVariant &value) {
        if (value.isNull())
            return QString();
        if (value.typeId() == QMetaType::Float)
            return SingleText(value.toFloat());
        return value.toString();
    };
    // For example, start 2 with three values on 4 columns gives last 4, clamped to 3, so the third
    // value is dropped.
    int last = startColumn + int(values.size()) - 1;
    if (last >= grid.Cols())
        last = grid.Cols() - 1;
    for (int column = startColumn; column <= last; ++column)
        grid.setTextMatrix(row, column, text(values[column - startColumn]));
    if (repeatLast && last >= startColumn && last + 1 < grid.Cols()) {
        const QString lastText = text(values[last - startColumn]);
        for (int column = last + 1; column < grid.Cols(); ++column)
            grid.setTextMatrix(row, column, lastText);
    }
}
