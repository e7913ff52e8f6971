#pragma once
#include "ui/graph/GraphSurface.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QTransform>
#include <memory>
#include <vector>

// The graph drawn through a QPainter on any device: a printer, a PDF file, a picture. The
// painter's world transform maps twips to the device (TwipsTransform gives it for a device), so
// lines, curves and triangles land in twips on every device; texts are set in the device's own
// font size at the mapped point.
class PainterSurface : public GraphSurface {
public:
    // The painter must be active and keep its twips transform while the surface is used.
    PainterSurface(QPainter &painter, float scaleWidth, float scaleHeight, bool printer = false,
                   RgbColor backColor = RgbValue(255, 255, 255));

    // Twips to device units of the device at its logical resolution.
    static QTransform TwipsTransform(const QPaintDevice &device);

    bool isPrinter() const override { return printer_; }
    int twipsPerDeviceX() const override { return 1; }
    int twipsPerDeviceY() const override { return 1; }
    float scaleWidth() const override { return scaleWidth_; }
    float scaleHeight() const override { return scaleHeight_; }
    RgbColor backColor() const override { return backColor_; }
    float textWidth(const QString &text) const override;
    float textHeight(const QString &text) const override;
    void line(float x1, float y1, float x2, float y2, RgbColor colour, bool box) override;
    void polyline(const QPointF *points, int count, RgbColor colour) override;
    void printText(const QString &text) override;
    void triangle(const QPoint (&points)[3]) override;
    // All triangles with one pen and brush.
    void triangles(std::span<const DeviceTriangle> list) override;
    // The glyphs of all texts, in one drawing per font.
    void printTexts(std::span<const PlacedText> texts) override;

protected:
    // For a surface that begins its painter later (the kept picture).
    PainterSurface(float scaleWidth, float scaleHeight, RgbColor backColor);
    void attach(QPainter *painter, QPaintDevice *device) {
        painter_ = painter;
        device_ = device;
    }
    void setScaleSize(float width, float height) {
        scaleWidth_ = width;
        scaleHeight_ = height;
    }
    void setBackColorValue(RgbColor colour) { backColor_ = colour; }
    // The pen of lines and outlines in a colour, and the brush of fills, as the state sets them.
    QPen pen(RgbColor colour) const;
    QBrush fillBrush() const;

private:
    void usePen(RgbColor colour);
    // The metrics, measured widths and laid-out texts of one font on the device. A graph prints
    // the same few flag texts thousands of times, and a report's pages switch between the page
    // header's font and the table's, so the last few fonts each keep theirs.
    struct FontTexts {
        QFont font;
        QFontMetricsF metrics;
        QHash<QString, QList<QGlyphRun>> laidOut;
        QHash<QString, qreal> widths;
    };
    FontTexts &fontTexts() const;
    // The glyphs of a text laid out as a static text lays it out, placed from (0, 0) in device
    // units.
    const QList<QGlyphRun> &laidOut(const QString &text);
    // Device units per twip of the device, for text measures.
    double deviceScaleX() const;
    double deviceScaleY() const;

    QPainter *painter_ = nullptr;
    QPaintDevice *device_ = nullptr;
    float scaleWidth_;
    float scaleHeight_;
    bool printer_ = false;
    RgbColor backColor_;
    // The fonts used last on fontsDevice_, the latest first.
    mutable std::vector<FontTexts> fonts_;
    mutable const QPaintDevice *fontsDevice_ = nullptr;
};

// The graph's own picture: an image kept between paints, shown by the graph's picture box and
// copied or saved as the graph's picture. Sizes are twips at 15 twips per pixel; triangles are
// rounded to whole pixels.
class PictureSurface : public PainterSurface {
public:
    PictureSurface();
    ~PictureSurface() override;

    int twipsPerDeviceX() const override;
    int twipsPerDeviceY() const override;

    // New size in twips; the picture is blank afterwards.
    void resize(float widthTwips, float heightTwips);
    void setBackColor(RgbColor colour) { setBackColorValue(colour); }
    // Fills the picture with the back colour.
    void clear();
    void triangles(std::span<const DeviceTriangle> list) override;
    // Drawing happens between begin and end.
    void begin();
    void end();

    const QImage &image() const { return image_; }

private:
    QImage image_;
    std::unique_ptr<QPainter> painter_;
};
