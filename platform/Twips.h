#pragma once
#include <QRect>
#include <cmath>

class QSize;
class QWidget;

// Layout is computed in twips (1440 per inch); the screen has 15 twips per pixel at 96 dpi.
// Layout arithmetic may keep fractions of a twip (a control 3467.1 twips high); the widget gets
// the nearest whole pixel, halves to the even pixel (the default rounding mode).
inline constexpr int kTwipsPerInch = 1440;
inline constexpr int kTwipsPerPixel = 15;

inline int TwipsToPixels(double twips) { return int(std::lrint(twips / kTwipsPerPixel)); }
inline int PixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }
inline double PixelsToTwipsF(double pixels) { return pixels * kTwipsPerPixel; }

// A rectangle in twips as pixels. Its edges are rounded, not its size, so controls laid
// edge to edge in twips stay edge to edge on the screen.
QRect TwipsRectToPixels(double left, double top, double width, double height);

// Moves and sizes a widget to a rectangle given in twips.
void PlaceInTwips(QWidget &widget, double left, double top, double width, double height);

// How much the window's frame and title bar add to its client size: the platform's frame margins
// once the window exists natively (even before it is shown), nothing before.
QSize FrameExtent(const QWidget &window);
