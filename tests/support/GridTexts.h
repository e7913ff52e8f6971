#pragma once
#include "platform/FlexGrid.h"

#include <QList>
#include <QStringList>

namespace testsupport {

// Every cell text of a grid, row by row.
inline QList<QStringList> GridTexts(const FlexGrid &grid) {
    QList<QStringList> rows;
    for (int row = 0; row < grid.Rows(); ++row) {
        QStringList cells;
        for (int column = 0; column < grid.Cols(); ++column)
            cells << grid.TextMatrix(row, column);
        rows << cells;
    }
    return rows;
}

}  // namespace testsupport
