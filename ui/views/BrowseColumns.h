#pragma once
// Column widths of the browse views' grids as fractions of the grid's width, shared by the Log
// Browse page and the trend-search window.
#include <vector>

// vfgBrowse by its column count: columns 0, 1, 2 ... get these fractions and the last column
// keeps its width, except on the page with ten columns, where all are set. The trend-search
// window has rules of its own for eight and ten columns.
std::vector<double> BrowseColumnFractions(int columns, bool searchWindow);
// vfgSummary: column 0 0.29, each further column but the last 0.71 / 4.
std::vector<double> SummaryColumnFractions(int columns);
