#pragma once
#include <QColor>
#include <cstdint>

// Colours as the program keeps them (pane lines, lamps, graph colours): one 32-bit value with red
// in the low byte, then green, then blue.
constexpr int32_t RGB(int red, int green, int blue) {
    return static_cast<int32_t>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

inline QColor ToQColor(int32_t rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }
