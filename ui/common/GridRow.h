#pragma once
#include <QVariantList>

class FlexGrid;

// Writes values into a row of a grid from the start column on, each in the text the system makes
// of it (ValueText: Singles in 7 and Doubles in 15 significant digits with the user's decimal
// separator, "True"/"False", dates in the general date form, Null as the empty text). Values
// beyond the last column are dropped; with `repeatLast` the last value also fills every further
// column. Every grid of the main window's pages is filled through it.
void WriteGridRow(FlexGrid &grid, int row, int startColumn, bool repeatLast, const QVariantList &values);
