#pragma once
#include "platform/RgbValue.h"

#include <QFont>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <array>
#include <cstdint>
#include <span>

// A colour as the program stores it (see RgbValue): red in bits 0 to 7, green in 8 to 15, blue
// in 16 to 23.
using RgbColor = int32_t;

// What the graph draws on: its own kept picture, a painter on any device (printer, PDF, an
// exported picture), or a recording for tests. Every coordinate and length is in twips, X to the
// right and Y downward; the pen, fill, font and text position are the surface's drawing state,
// as the graph sets them before each operation.
class GraphSurface {
public:
    enum class LineStyle { Solid = 0, DashDotDot = 4 };
    // Corners of a triangle in device units.
    using DeviceTriangle = std::array<QPoint, 3>;
    // A text with its top-left corner, in twips.
    struct PlacedText {
        float x = 0;
        float y = 0;
        QString text;
    };

    virtual ~GraphSurface() = default;

    // Identity: the printer counts as white and places triangles on its own unit grid.
    virtual bool isPrinter() const { return false; }
    // Twips per device unit: the grid the event triangles are rounded to (a screen pixel is 15).
    virtual int twipsPerDeviceX() const = 0;
    virtual int twipsPerDeviceY() const = 0;

    virtual float scaleWidth() const = 0;
    virtual float scaleHeight() const = 0;
    virtual RgbColor backColor() const = 0;

    virtual float textWidth(const QString &text) const = 0;
    virtual float textHeight(const QString &text) const = 0;

    // A line in the given colour; with box, the outline of the rectangle the two points span.
    virtual void line(float x1, float y1, float x2, float y2, RgbColor colour, bool box = false) = 0;
    // One run of a curve in the given colour; a run of one point draws that point.
    virtual void polyline(const QPointF *points, int count, RgbColor colour) = 0;
    // The text with its top-left corner at (currentX, currentY), in the fore colour and font.
    virtual void printText(const QString &text) = 0;
    // A triangle in device units (twipsPerDevice twips each), outlined in the fore colour and
    // filled with the fill colour.
    virtual void triangle(const QPoint (&points)[3]) = 0;

    // A surface of pages (the printer) ends its page and starts the next one, or ends its
    // document and hands it on; other surfaces have one page and ignore both.
    virtual void newPage() {}
    virtual void endDoc() {}
    // The whole page, margins included; the drawing area for a surface without margins.
    virtual float pageWidth() const { return scaleWidth(); }
    virtual float pageHeight() const { return scaleHeight(); }

    // The text at the pen; the pen then stands at the end of the text on the same line.
    void printInLine(const QString &text) {
        const float x = currentX_, y = currentY_;
        printText(text);
        currentX_ = x + textWidth(text);
        currentY_ = y;
    }

    // Many of the same: what drawing each in turn draws, where a surface may draw them at once.
    // Triangles of one colour cover the same pixels in any order.
    virtual void triangles(std::span<const DeviceTriangle> list) {
        for (const DeviceTriangle &corners : list) {
            const QPoint points[3] = {corners[0], corners[1], corners[2]};
            triangle(points);
        }
    }
    // Each text printed at its place in turn; the text position ends as after the last.
    virtual void printTexts(std::span<const PlacedText> texts) {
        for (const PlacedText &placed : texts) {
            setCurrentX(placed.x);
            setCurrentY(placed.y);
            printText(placed.text);
        }
    }

    // Drawing state.
    RgbColor foreColor() const { return foreColor_; }
    void setForeColor(RgbColor colour) { foreColor_ = colour; }
    float drawWidth() const { return drawWidth_; }
    void setDrawWidth(float width) { drawWidth_ = width; }
    LineStyle drawStyle() const { return drawStyle_; }
    void setDrawStyle(LineStyle style) { drawStyle_ = style; }
    RgbColor fillColor() const { return fillColor_; }
    void setFillColor(RgbColor colour) { fillColor_ = colour; }
    bool fillSolid() const { return fillSolid_; }
    void setFillSolid(bool solid) { fillSolid_ = solid; }
    float currentX() const { return currentX_; }
    float currentY() const { return currentY_; }
    void setCurrentX(float x) { currentX_ = x; }
    void setCurrentY(float y) { currentY_ = y; }
    QFont &font() { return font_; }
    const QFont &font() const { return font_; }
    void setFont(const QFont &font) { font_ = font; }

protected:
    // After printing, the next text starts on the following line at the left edge.
    void advanceLine(const QString &text) {
        currentX_ = 0;
        currentY_ += textHeight(text);
    }

private:
    RgbColor foreColor_ = 0;
    float drawWidth_ = 1;
    LineStyle drawStyle_ = LineStyle::Solid;
    RgbColor fillColor_ = 0;
    bool fillSolid_ = false;
    float currentX_ = 0;
    float currentY_ = 0;
    QFont font_;
};
