/*
 * Works out the progress window's outer size, its centred position, the client area inside its
 * frame and the controls' rectangles, all in twips. Pixel constants become twips through the
 * twips-per-pixel factors passed in. The client size from UploadClientSize is what UploadLayout
 * takes.
 */
#include "ui/common/UploadLayout.h"

namespace {

constexpr double kMargin = 60;
constexpr double kAnimationPixels = 64;
constexpr double kFrameBorderPixels = 3;
constexpr double kCaptionPixels = 19;

}  // namespace

QSizeF UploadWindowSize(bool cancelVisible, double twipsPerPixelX, double twipsPerPixelY, double labelHeight) {
    // At 15 twips per pixel the width is 288*15+240 = 4560. The height with Cancel is 64*15 +
    // 612*2.6 = 2551.2.
    return {288 * twipsPerPixelX + 240,
            kAnimationPixels * twipsPerPixelY + labelHeight * (cancelVisible ? 2.6 : 2.0)};
}

QPointF UploadWindowPosition(QSizeF screen, QSizeF window) {
    return {(screen.width() - window.width()) / 2, (screen.height() - window.height()) / 2};
}

QSizeF UploadClientSize(QSizeF outer, double twipsPerPixelX, double twipsPerPixelY) {
    return {outer.width() - 2 * kFrameBorderPixels * twipsPerPixelX,
            outer.height() - (kCaptionPixels + 2 * kFrameBorderPixels) * twipsPerPixelY};
}

UploadControls UploadLayout(QSizeF client, bool cancelVisible, double twipsPerPixelY, double labelHeight) {
    const double width = client.width() - 2 * kMargin;
    UploadControls controls;
    controls.animation = QRectF(kMargin, kMargin, width, kAnimationPixels * twipsPerPixelY);
    controls.label = QRectF(kMargin, controls.animation.bottom() + kMargin, width, labelHeight);
    if (cancelVisible) {
        const double top = controls.label.bottom() + kMargin;
        // The button's height is what lies below the label, less one margin above it and one
        // below.
        controls.cancel = QRectF(kMargin, top, width, client.height() - controls.label.bottom() - 2 * kMargin);
    }
    return controls;
}
