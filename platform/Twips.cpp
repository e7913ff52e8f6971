/*
 * Turns twips rectangles into pixel geometry for widgets, and measures how much a window's frame
 * adds to its client size.
 */
#include "platform/Twips.h"

#include <QWidget>
#include <QWindow>

QRect TwipsRectToPixels(double left, double top, double width, double height) {
    const int x0 = TwipsToPixels(left);
    const int y0 = TwipsToPixels(top);
    // For example, left 7 and width 15 give x0 = lrint(0.47) = 0 and x1 = lrint(1.47) = 1, so the
    // width is 1 pixel.
    const int x1 = TwipsToPixels(left + width);
    const int y1 = TwipsToPixels(top + height);
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

void PlaceInTwips(QWidget &widget, double left, double top, double width, double height) {
    widget.setGeometry(TwipsRectToPixels(left, top, width, height));
}

QSize FrameExtent(const QWidget &window) {
    if (const QWindow *native = window.windowHandle()) {
        const QMargins margins = native->frameMargins();
        return {margins.left() + margins.right(), margins.top() + margins.bottom()};
    }
    // Falls back to the frame geometry minus the client size.
    return window.frameGeometry().size() - window.size();
}
