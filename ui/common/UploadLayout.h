#pragma once
#include <QRectF>
#include <QSizeF>

// Sizes and places of the progress window frmUpload, in twips.

// The design height of the text line lblUpload.
inline constexpr double kUploadLabelHeight = 612;

// The outer size of the window: 288 pixels plus 240 twips wide; 64 pixels plus the label's height
// times 2.6 high with the Cancel button, times 2 without it.
QSizeF UploadWindowSize(bool cancelVisible, double twipsPerPixelX, double twipsPerPixelY,
                        double labelHeight = kUploadLabelHeight);

// Where the outer window stands: centred on the screen.
QPointF UploadWindowPosition(QSizeF screen, QSizeF window);

// The client area inside the fixed dialog frame the window's sizes were made for: a 3-pixel
// border all round and a 19-pixel caption.
QSizeF UploadClientSize(QSizeF outer, double twipsPerPixelX, double twipsPerPixelY);

struct UploadControls {
    QRectF animation;
    QRectF label;
    QRectF cancel;  // empty when the button is hidden
};

// The controls inside a client area of the given size: each 60 twips in from the sides, the
// animation 64 pixels high at the top, the label below it, the Cancel button filling the rest
// down to 60 twips above the bottom.
UploadControls UploadLayout(QSizeF client, bool cancelVisible, double twipsPerPixelY,
                            double labelHeight = kUploadLabelHeight);
