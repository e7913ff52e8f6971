/*
 * Copies a grid's cells into a GridSnapshot and reads them back. Cells lie row by row in two
 * parallel vectors at index row × cols + col; with 3 columns, cell (2, 1) is element 7.
 */
#include "ui/print/PrintRequest.h"

#include "platform/FlexGrid.h"

#include <algorithm>

QString GridSnapshot::text(int row, int col) const {
    // A cell outside the snapshot reads as empty text.
    if (row < 0 || row >= rows || col < 0 || col >= cols) return {};
    return texts.at(row * cols + col);
}

int32_t GridSnapshot::backColor(int row, int col) const {
    // A cell outside the snapshot reads as 0, no colour of its own.
    if (row < 0 || row >= rows || col < 0 || col >= cols) return 0;
    return backColors.at(row * cols + col);
}

GridSnapshot TakeGridSnapshot(const FlexGrid &grid, int firstCol, int lastCol) {
    if (lastCol < 0) lastCol = grid.Cols() - 1;
    GridSnapshot snapshot;
    snapshot.rows = grid.Rows();
    // A last column before the first gives zero columns and empty vectors.
    snapshot.cols = std::max(0, lastCol - firstCol + 1);
    snapshot.texts.reserve(snapshot.rows * snapshot.cols);
    snapshot.backColors.reserve(snapshot.rows * snapshot.cols);
    for (int r = 0; r < snapshot.rows; ++r)
        for (int c = firstCol; c <= lastCol; ++c) {
            snapshot.texts.push_back(grid.TextMatrix(r, c));
            snapshot.backColors.push_back(grid.CellBackColor(r, c));
        }
    return snapshot;
}
