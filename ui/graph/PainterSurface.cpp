/*
 * Draws the graph through a QPainter whose transform maps twips to device units, and sets text in
 * device units so fonts keep their point size. Metrics and glyph layouts are cached per font, in a
 * short most-recently-used list of fonts that is cleared whenever the device changes. Single-item
 * calls such as printText and triangle go through the batch methods, so both share one path.
 * PictureSurface owns an RGB32 image and its own painter; begin and end attach and detach the
 * painter, and resize replaces the image. While its painter maps twips to whole pixels, it draws
 * triangles by stamping images that are drawn once per shape.
 */
#include "ui/graph/PainterSurface.h"

#include "platform/Twips.h"

#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

// Draws with a painter supplied by the caller, on whatever device that painter is active on.
PainterSurface::PainterSurface(QPainter &painter, float scaleWidth, float scaleHeight, bool printer,
                               RgbColor backColor)
    : painter_(&painter), device_(painter.device()), scaleWidth_(scaleWidth),
      scaleHeight_(scaleHeight), printer_(printer), backColor_(backColor) {}

// Starts with no painter and no device, so drawing calls do nothing until a painter is attached.
PainterSurface::PainterSurface(float scaleWidth, float scaleHeight, RgbColor backColor)
    : scaleWidth_(scaleWidth), scaleHeight_(scaleHeight), backColor_(backColor) {}

// Gives device units per twip. At 96 dots per inch this is 96/1440, so one pixel is 15 twips.
QTransform PainterSurface::TwipsTransform(const QPaintDevice &device) {
    return QTransform::fromScale(device.logicalDpiX() / double(kTwipsPerInch),
                                 device.logicalDpiY() / double(kTwipsPerInch));
}

// With an active painter, the scale is the length of the transform's X column, which stays correct
// even under rotation. This value converts device-unit font metrics back to twips.
double PainterSurface::deviceScaleX() const {
    if (painter_ && painter_->isActive())
        return std::hypot(painter_->transform().m11(), painter_->transform().m12());
    return device_ ? device_->logicalDpiX() / double(kTwipsPerInch) : 1.0 / kTwipsPerPixel;
}

double PainterSurface::deviceScaleY() const {
    if (painter_ && painter_->isActive())
        return std::hypot(painter_->transform().m22(), painter_->transform().m21());
    return device_ ? device_->logicalDpiY() / double(kTwipsPerInch) : 1.0 / kTwipsPerPixel;
}

namespace {
// Fonts kept at once: a graph's or a report's few.
constexpr size_t kKeptFonts = 4;
// Texts kept per font: a table page sets some 400 texts, and the readings that recur from page
// to page are laid out once for several pages.
constexpr qsizetype kKeptTexts = 4096;
}  // namespace

// Metrics depend on the device, so a change of device discards every cached font. The current font
// is moved to the front; when four fonts are already kept, the least recently used one at the back
// is dropped.
PainterSurface::FontTexts &PainterSurface::fontTexts() const {
    if (fontsDevice_ != device_) {
        fonts_.clear();
        fontsDevice_ = device_;
    }
    const QFont &current = font();
    auto found = std::find_if(fonts_.begin(), fonts_.end(), [&](const FontTexts &kept) { return kept.font == current; });
    if (found == fonts_.end()) {
        if (fonts_.size() >= kKeptFonts)
            fonts_.pop_back();
        fonts_.insert(fonts_.begin(), FontTexts{current, QFontMetricsF(current, device_), {}, {}});
    } else if (found != fonts_.begin()) {
        std::rotate(fonts_.begin(), found, found + 1);
    }
    return fonts_.front();
}

// When the table for a font is full, it is emptied as a whole rather than one entry at a time.
const QList<QGlyphRun> &PainterSurface::laidOut(const QString &text) {
    QHash<QString, QList<QGlyphRun>> &texts = fontTexts().laidOut;
    auto found = texts.find(text);
    if (found == texts.end()) {
        if (texts.size() >= kKeptTexts)
            texts.clear();
        // One line per line of text, leading included, never wrapped: the layout of a plain
        // static text, in the font as the device resolves it.
        QTextLayout layout(text, font(), device_);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        qreal height = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(std::numeric_limits<int>::max() / 256);
            line.setPosition(QPointF(0, height));
            height += line.height();
            // Negative leading is added back, rounded up, so lines with negative leading stack no
            // further apart than their height allows.
            if (line.leading() < 0)
                height += std::ceil(line.leading());
        }
        layout.endLayout();
        found = texts.insert(text, layout.glyphRuns());
    }
    return *found;
}

// Advances are cached in device units and turned into twips on each call. For example, 150 device
// units at a scale of 1/15 give 2250 twips.
float PainterSurface::textWidth(const QString &text) const {
    FontTexts &kept = fontTexts();
    auto found = kept.widths.constFind(text);
    if (found == kept.widths.cend()) {
        if (kept.widths.size() >= kKeptTexts)
            kept.widths.clear();
        found = kept.widths.insert(text, kept.metrics.horizontalAdvance(text));
    }
    return float(*found / deviceScaleX());
}

// The text is ignored: every text is one line of the font's height.
float PainterSurface::textHeight(const QString &) const {
    return float(fontTexts().metrics.height() / deviceScaleY());
}

// A cosmetic pen keeps its width in device pixels however the twips transform scales. The width is
// at least one pixel.
QPen PainterSurface::pen(RgbColor colour) const {
    QPen pen(ColorFromRgbValue(colour));
    pen.setCosmetic(true);
    pen.setWidthF(std::max(1.0f, drawWidth()));
    pen.setStyle(drawStyle() == LineStyle::DashDotDot ? Qt::DashDotDotLine : Qt::SolidLine);
    return pen;
}

QBrush PainterSurface::fillBrush() const {
    return fillSolid() ? QBrush(ColorFromRgbValue(fillColor())) : QBrush(Qt::NoBrush);
}

void PainterSurface::usePen(RgbColor colour) { painter_->setPen(pen(colour)); }

void PainterSurface::line(float x1, float y1, float x2, float y2, RgbColor colour, bool box) {
    if (!painter_)
        return;
    usePen(colour);
    if (box) {
        painter_->setBrush(Qt::NoBrush);
        // The brush is cleared so that only the outline is drawn, and normalizing accepts the
        // corners in any order.
        painter_->drawRect(QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized());
    } else if (x1 == x2 && y1 == y2) {
        painter_->drawPoint(QPointF(x1, y1));
    } else {
        painter_->drawLine(QPointF(x1, y1), QPointF(x2, y2));
    }
}

void PainterSurface::polyline(const QPointF *points, int count, RgbColor colour) {
    if (!painter_ || count <= 0)
        return;
    usePen(colour);
    if (count == 1)
        painter_->drawPoint(points[0]);
    else
        painter_->drawPolyline(points, count);
}

void PainterSurface::printText(const QString &text) {
    const PlacedText placed{currentX(), currentY(), text};
    printTexts({&placed, 1});
}

// Without a painter, nothing is drawn, but the text position still advances as if it had been.
void PainterSurface::printTexts(std::span<const PlacedText> texts) {
    if (texts.empty())
        return;
    if (painter_) {
        // Text is set in device units so the font keeps its point size on every device. Glyph
        // positions go in whole 64ths of a unit, the way a text's own drawing places them. The
        // glyphs are drawn in the order of the texts (overlapping texts blend in that order), one
        // drawing per stretch of glyphs in one font.
        const QTransform twips = painter_->transform();
        struct Glyphs {
            QRawFont font;
            QList<quint32> indexes;
            QList<QPointF> positions;
        };
        std::vector<Glyphs> stretches;
        for (const PlacedText &placed : texts) {
            const QPointF topLeft = twips.map(QPointF(placed.x, placed.y));
            // Truncating to 64ths moves the origin toward zero. For example, 10.99 becomes 703/64,
            // which is 10.984375.
            const QPointF origin(std::trunc(topLeft.x() * 64) / 64, std::trunc(topLeft.y() * 64) / 64);
            for (const QGlyphRun &run : laidOut(placed.text)) {
                if (stretches.empty() || !(stretches.back().font == run.rawFont()))
                    stretches.push_back(Glyphs{run.rawFont(), {}, {}});
                Glyphs &glyphs = stretches.back();
                glyphs.indexes += run.glyphIndexes();
                for (const QPointF &position : run.positions())
                    glyphs.positions << origin + position;
            }
        }
        // Glyph positions are in device units, so the twips transform is removed while drawing and
        // restored afterwards.
        painter_->resetTransform();
        if (painter_->font() != font())
            painter_->setFont(font());
        painter_->setPen(ColorFromRgbValue(foreColor()));
        for (const Glyphs &glyphs : stretches) {
            QGlyphRun run;
            run.setRawFont(glyphs.font);
            run.setGlyphIndexes(glyphs.indexes);
            run.setPositions(glyphs.positions);
            painter_->drawGlyphRun(QPointF(), run);
        }
        painter_->setTransform(twips);
    }
    // The position ends at the start of the line below the last text.
    setCurrentX(texts.back().x);
    setCurrentY(texts.back().y);
    advanceLine(texts.back().text);
}

void PainterSurface::triangle(const QPoint (&points)[3]) {
    const DeviceTriangle corners{points[0], points[1], points[2]};
    triangles({&corners, 1});
}

// Corners are multiplied into twips for the twips transform. A corner at (10, 4) with 15 twips per
// unit lands at (150, 60).
void PainterSurface::triangles(std::span<const DeviceTriangle> list) {
    if (!painter_ || list.empty())
        return;
    const double unitX = twipsPerDeviceX();
    const double unitY = twipsPerDeviceY();
    usePen(foreColor());
    painter_->setBrush(fillBrush());
    for (const DeviceTriangle &corners : list) {
        QPointF points[3];
        for (int k = 0; k < 3; ++k)
            points[k] = QPointF(corners[k].x() * unitX, corners[k].y() * unitY);
        painter_->drawPolygon(points, 3);
    }
    // Clearing the brush keeps the fill from carrying over into later shapes.
    painter_->setBrush(Qt::NoBrush);
}

// Starts detached, with a one-pixel image.
PictureSurface::PictureSurface() : PainterSurface(0, 0, RgbValue(255, 255, 255)) {
    attach(nullptr, &image_);
    resize(kTwipsPerPixel, kTwipsPerPixel);
}

// The painter draws on image_, so it is ended before the image is destroyed.
PictureSurface::~PictureSurface() { end(); }

int PictureSurface::twipsPerDeviceX() const { return kTwipsPerPixel; }
int PictureSurface::twipsPerDeviceY() const { return kTwipsPerPixel; }

void PictureSurface::resize(float widthTwips, float heightTwips) {
    // The size is rounded to whole pixels, at least one. The scale size is then set to the twips
    // of those pixels, so it can differ slightly from the size requested.
    const int width = std::max(1, TwipsToPixels(int(std::lround(widthTwips))));
    const int height = std::max(1, TwipsToPixels(int(std::lround(heightTwips))));
    setScaleSize(float(PixelsToTwips(width)), float(PixelsToTwips(height)));
    // An unchanged pixel size keeps the image and whatever is drawn on it.
    if (image_.width() == width && image_.height() == height)
        return;
    // A painter cannot stay on an image that is being replaced, so it is ended here and started
    // again on the new image if it was drawing.
    const bool drawing = painter_ != nullptr;
    end();
    image_ = QImage(width, height, QImage::Format_RGB32);
    // 96 dots per inch: a point of font size is 20 twips, as on the screen.
    image_.setDotsPerMeterX(3780);
    image_.setDotsPerMeterY(3780);
    image_.fill(ColorFromRgbValue(backColor()));
    if (drawing)
        begin();
}

void PictureSurface::clear() {
    if (!painter_) {
        image_.fill(ColorFromRgbValue(backColor()));
        return;
    }
    // The fill is done in device pixels so it covers the whole image, and save and restore keep
    // the painter's state as it was.
    painter_->save();
    painter_->resetTransform();
    painter_->fillRect(image_.rect(), ColorFromRgbValue(backColor()));
    painter_->restore();
}

// The picture's painter maps twips to whole pixels, and a triangle with whole-pixel corners
// covers the same pixels wherever it lies: each shape is drawn once onto a clear stamp of its
// own and the stamp set at every place the shape is drawn. Without antialiasing a stamp's
// pixels are opaque or clear, so it puts down exactly the pixels drawing the shape there would.
void PictureSurface::triangles(std::span<const DeviceTriangle> list) {
    if (!painter_ || list.empty())
        return;
    const QTransform twips = painter_->transform();
    // The stamp approach holds only for unantialiased drawing through the plain twips-to-pixel
    // transform. Anything else is drawn one triangle at a time.
    if (painter_->testRenderHint(QPainter::Antialiasing) || twips != TwipsTransform(image_)) {
        PainterSurface::triangles(list);
        return;
    }
    // The margin leaves room for the pen extending past the corners.
    const int margin = int(std::ceil(std::max(1.0f, drawWidth()))) + 1;
    struct Stamp {
        DeviceTriangle shape;  // corners from the top-left of the triangle's bounds
        QImage image;
    };
    std::vector<Stamp> stamps;
    painter_->resetTransform();
    for (const DeviceTriangle &corners : list) {
        const int left = std::min({corners[0].x(), corners[1].x(), corners[2].x()});
        const int top = std::min({corners[0].y(), corners[1].y(), corners[2].y()});
        const QPoint origin(left, top);
        const DeviceTriangle shape{corners[0] - origin, corners[1] - origin, corners[2] - origin};
        // Stamps are matched by shape within this call only, with a linear search.
        auto stamp = std::find_if(stamps.begin(), stamps.end(), [&shape](const Stamp &s) { return s.shape == shape; });
        if (stamp == stamps.end()) {
            // Take corners (10,20), (16,20) and (13,26) with a pen width of 1. The margin is 2,
            // the shape is (0,0), (6,0) and (3,6), and the stamp is 11 by 11 pixels, set at
            // (8,18).
            const int width = std::max({shape[0].x(), shape[1].x(), shape[2].x()}) + 2 * margin + 1;
            const int height = std::max({shape[0].y(), shape[1].y(), shape[2].y()}) + 2 * margin + 1;
            QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
            image.setDotsPerMeterX(image_.dotsPerMeterX());
            image.setDotsPerMeterY(image_.dotsPerMeterY());
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHints(painter_->renderHints());
            // The stamp has the same dots per inch as the picture, so its twips transform maps
            // each corner back to the whole pixel at shape plus margin.
            painter.setTransform(TwipsTransform(image));
            painter.setPen(pen(foreColor()));
            painter.setBrush(fillBrush());
            QPointF points[3];
            for (int k = 0; k < 3; ++k)
                points[k] = QPointF(double(shape[k].x() + margin) * kTwipsPerPixel,
                                    double(shape[k].y() + margin) * kTwipsPerPixel);
            painter.drawPolygon(points, 3);
            painter.end();
            stamp = stamps.insert(stamps.end(), Stamp{shape, image});
        }
        painter_->drawImage(origin - QPoint(margin, margin), stamp->image);
    }
    painter_->setTransform(twips);
}

// Calling this again while a painter is active does nothing.
void PictureSurface::begin() {
    if (painter_)
        return;
    painter_ = std::make_unique<QPainter>(&image_);
    painter_->setTransform(TwipsTransform(image_));
    // Attaching the painter is what lets the PainterSurface methods draw on the image.
    attach(painter_.get(), &image_);
}

void PictureSurface::end() {
    if (!painter_)
        return;
    // The painter is detached before it is destroyed, so no drawing call reaches a painter that no
    // longer exists.
    attach(nullptr, &image_);
    painter_.reset();
}
