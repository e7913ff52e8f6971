/*
 * Maps a grid's column count to fixed width fractions for its leading columns. An empty vector
 * means no width is set for that count.
 */
#include "ui/views/BrowseColumns.h"

#include <cstddef>

std::vector<double> BrowseColumnFractions(int columns, bool searchWindow) {
    switch (columns) {
    case 2: return {0.29};
    case 3: return {0.29, 0.71 / 2};
    case 4: return {0.1, 0.3, 0.28};
    case 5: return {0.1, 0.3, 0.2, 0.2};
    case 6: return {0.1, 0.19, 0.71 / 4, 0.71 / 4, 0.71 / 4};
    case 7: return {0.07, 0.22, 0.14, 0.14, 0.14, 0.14};
    case 8:
        if (searchWindow)
            return {0.1, 0.25, 0.1, 0.1, 0.1, 0.1, 0.1};
        return {0.07, 0.19, 0.08, 0.14, 0.14, 0.14, 0.14};
    case 10:
        if (searchWindow)
            return {};
        return {0.07, 0.19, 0.08, 0.14, 0.14, 0.14, 0.14, 0.14, 0.14, 0.14};
    default: return {};
    }
}

std::vector<double> SummaryColumnFractions(int columns) {
    std::vector<double> fractions;
    if (columns >= 2) {
        // For example, 5 columns give 0.29, 0.1775, 0.1775 and 0.1775; fewer than 2 columns give
        // an empty vector.
        fractions.assign(std::size_t(columns - 1), 0.71 / 4);
        fractions[0] = 0.29;
    }
    return fractions;
}
