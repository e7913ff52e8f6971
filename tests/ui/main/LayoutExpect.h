#pragma once
#include "ui/main/MainLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace layouttest {

// The size of a page frame in the window of its design size.
inline constexpr double kDesignPageWidth = 10760, kDesignPageHeight = 7620;

struct Expected {
    QString name;
    TwipRect rect;
};

// Every named control is placed at the expected rectangle, to a hundredth of a twip.
inline void ExpectPlaces(const MainLayout &layout, const std::vector<Expected> &expected) {
    for (const auto &[name, rect] : expected) {
        SCOPED_TRACE(name.toStdString());
        auto placed = layout.places.find(name);
        ASSERT_NE(placed, layout.places.end()) << "not placed";
        EXPECT_NEAR(placed->second.left, rect.left, 0.01);
        EXPECT_NEAR(placed->second.top, rect.top, 0.01);
        EXPECT_NEAR(placed->second.width, rect.width, 0.01);
        EXPECT_NEAR(placed->second.height, rect.height, 0.01);
    }
}

inline std::map<int, int> Widths(const MainLayout &layout, const QString &grid) {
    auto widths = layout.columnWidths.find(grid);
    return widths == layout.columnWidths.end() ? std::map<int, int>{} : widths->second;
}

// Column widths 0, 1, 2, ... as a map.
inline std::map<int, int> Columns(std::initializer_list<int> widths) {
    std::map<int, int> columns;
    int column = 0;
    for (int width : widths)
        columns[column++] = width;
    return columns;
}

inline bool Placed(const MainLayout &layout, const QString &name) { return layout.places.contains(name); }

}  // namespace layouttest
