#pragma once
#include "platform/Twips.h"

#include <QRect>

class QWidget;

// A rectangle in twips as pixels. Its edges are rounded, not its size, so controls laid
// edge to edge in twips stay edge to edge on the screen.
QRect TwipsRectToPixels(double left, double top, double width, double height);

// Moves and sizes a widget to a rectangle given in twips.
void PlaceInTwips(QWidget &widget, double left, double top, double width, double height);
