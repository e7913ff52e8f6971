#pragma once

// Layout is computed in twips (1440 per inch); the screen has 15 twips per pixel at 96 dpi.
inline constexpr int kTwipsPerInch = 1440;
inline constexpr int kTwipsPerPixel = 15;

int TwipsToPixels(int twips);
int PixelsToTwips(int pixels);
