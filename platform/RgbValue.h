#pragma once
#include <QColor>
#include <cstdint>

// An RGB value keeps red in bits 0 to 7, green in 8 to 15 and blue in 16 to 23.
inline constexpr int32_t RgbValue(int red, int green, int blue) { return red | (green << 8) | (blue << 16); }
inline QColor ColorFromRgbValue(int32_t rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }
inline int32_t RgbValueOf(const QColor &color) { return RgbValue(color.red(), color.green(), color.blue()); }
