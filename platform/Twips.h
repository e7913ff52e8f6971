#pragma once
#include <cmath>

// Layout is computed in twips (1440 per inch); the screen has 15 twips per pixel at 96 dpi.
// Whole twips become the nearest whole pixel, halves to the even pixel.
inline constexpr int kTwipsPerInch = 1440;
inline constexpr int kTwipsPerPixel = 15;

inline int TwipsToPixels(int twips) { return int(std::lrint(double(twips) / kTwipsPerPixel)); }
inline int PixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }
