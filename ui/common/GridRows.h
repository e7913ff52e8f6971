#pragma once
#include <QVariantList>

class FlexGrid;

// Writes values as texts into a row of a grid from the start column on: values beyond the last
// column are dropped; with `repeatLast` the last value also fills every further column. A Null
// value writes an empty text.
void WriteGridRow(FlexGrid &grid, int row, int startColumn, bool repeatLast, const QVariantList &values);
