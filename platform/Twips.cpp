#include "platform/Twips.h"

#include <QWidget>

QRect TwipsRectToPixels(double left, double top, double width, double height) {
    const int x0 = TwipsToPixels(left);
    const int y0 = TwipsToPixels(top);
    const int x1 = TwipsToPixels(left + width);
    const int y1 = TwipsToPixels(top + height);
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

void PlaceInTwips(QWidget &widget, double left, double top, double width, double height) {
    widget.setGeometry(TwipsRectToPixels(left, top, width, height));
}
