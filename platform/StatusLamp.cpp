/*
 * Draws a round lamp that fills the widget, sized from twips when it is made. Both single-colour
 * setters go through setColors, which repaints only when the pair really changes.
 */
#include "platform/StatusLamp.h"

#include "platform/Twips.h"

#include <QPainter>

namespace {
constexpr int kLampTwips = 200;
constexpr int kBorderPixels = 2;
}  // namespace

StatusLamp::StatusLamp(QWidget *parent) : QWidget(parent) {
    // 200 twips / 15 gives 13.33, rounded to a 13 by 13 pixel lamp.
    resize(TwipsToPixels(kLampTwips), TwipsToPixels(kLampTwips));
}

void StatusLamp::setFillColor(int32_t rgb) { setColors({rgb, colors_.border}); }

void StatusLamp::setBorderColor(int32_t rgb) { setColors({colors_.fill, rgb}); }

void StatusLamp::setColors(const LampColors &colors) {
    // Equal colours skip the repaint; setFillColor and setBorderColor pass the other colour
    // unchanged.
    if (colors == colors_) return;
    colors_ = colors;
    update();
}

void StatusLamp::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ColorFromRgbValue(colors_.border), kBorderPixels));
    painter.setBrush(ColorFromRgbValue(colors_.fill));
    // The pen is centred on the outline: keep it inside the widget.
    const qreal inset = kBorderPixels / 2.0;
    painter.drawEllipse(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
}

#include "moc_StatusLamp.cpp"
