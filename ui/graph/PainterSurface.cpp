#include "ui/graph/PainterSurface.h"

#include "platform/Twips.h"

#include <QPolygonF>
#include <cmath>

PainterSurface::PainterSurface(QPainter &painter, float scaleWidth, float scaleHeight, bool printer,
                               RgbColor backColor)
    : painter_(&painter), device_(painter.device()), scaleWidth_(scaleWidth),
      scaleHeight_(scaleHeight), printer_(printer), backColor_(backColor) {}

PainterSurface::PainterSurface(float scaleWidth, float scaleHeight, RgbColor backColor)
    : scaleWidth_(scaleWidth), scaleHeight_(scaleHeight), backColor_(backColor) {}

QTransform PainterSurface::TwipsTransform(const QPaintDevice &device) {
    return QTransform::fromScale(device.logicalDpiX() / double(kTwipsPerInch),
                                 device.logicalDpiY() / double(kTwipsPerInch));
}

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

const QFontMetricsF &PainterSurface::metrics() const {
    if (!metrics_ || metricsDevice_ != device_ || metricsFont_ != font()) {
        metrics_.emplace(font(), device_);
        metricsFont_ = font();
        metricsDevice_ = device_;
        widths_.clear();
    }
    return *metrics_;
}

const QStaticText &PainterSurface::laidOut(const QString &text) {
    if (metricsFont_ != font() || metricsDevice_ != device_) {
        metrics();
        texts_.clear();
    }
    auto found = texts_.find(text);
    if (found == texts_.end()) {
        if (texts_.size() > 256)
            texts_.clear();
        QStaticText laid(text);
        laid.setTextFormat(Qt::PlainText);
        laid.setPerformanceHint(QStaticText::AggressiveCaching);
        laid.prepare(QTransform(), font());
        found = texts_.insert(text, laid);
    }
    return *found;
}

float PainterSurface::textWidth(const QString &text) const {
    const QFontMetricsF &measure = metrics();
    auto found = widths_.constFind(text);
    if (found == widths_.cend()) {
        if (widths_.size() > 256)
            widths_.clear();
        found = widths_.insert(text, measure.horizontalAdvance(text));
    }
    return float(*found / deviceScaleX());
}

float PainterSurface::textHeight(const QString &) const {
    return float(metrics().height() / deviceScaleY());
}

void PainterSurface::usePen(RgbColor colour) {
    QPen pen(ColorFromRgbValue(colour));
    pen.setCosmetic(true);
    pen.setWidthF(std::max(1.0f, drawWidth()));
    pen.setStyle(drawStyle() == LineStyle::DashDotDot ? Qt::DashDotDotLine : Qt::SolidLine);
    painter_->setPen(pen);
}

void PainterSurface::line(float x1, float y1, float x2, float y2, RgbColor colour, bool box) {
    if (!painter_)
        return;
    usePen(colour);
    if (box) {
        painter_->setBrush(Qt::NoBrush);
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
    if (painter_) {
        // Text is set in device units so the font keeps its point size on every device.
        const QTransform twips = painter_->transform();
        const QPointF topLeft = twips.map(QPointF(currentX(), currentY()));
        const QStaticText &laid = laidOut(text);
        painter_->resetTransform();
        if (painter_->font() != font())
            painter_->setFont(font());
        painter_->setPen(ColorFromRgbValue(foreColor()));
        painter_->drawStaticText(topLeft, laid);
        painter_->setTransform(twips);
    }
    advanceLine(text);
}

void PainterSurface::triangle(const QPoint (&points)[3]) {
    if (!painter_)
        return;
    const int unitX = twipsPerDeviceX();
    const int unitY = twipsPerDeviceY();
    QPolygonF polygon;
    for (const QPoint &p : points)
        polygon << QPointF(double(p.x()) * unitX, double(p.y()) * unitY);
    usePen(foreColor());
    painter_->setBrush(fillSolid() ? QBrush(ColorFromRgbValue(fillColor())) : QBrush(Qt::NoBrush));
    painter_->drawPolygon(polygon);
    painter_->setBrush(Qt::NoBrush);
}

PictureSurface::PictureSurface() : PainterSurface(0, 0, RgbValue(255, 255, 255)) {
    attach(nullptr, &image_);
    resize(kTwipsPerPixel, kTwipsPerPixel);
}

PictureSurface::~PictureSurface() { end(); }

int PictureSurface::twipsPerDeviceX() const { return kTwipsPerPixel; }
int PictureSurface::twipsPerDeviceY() const { return kTwipsPerPixel; }

void PictureSurface::resize(float widthTwips, float heightTwips) {
    const int width = std::max(1, TwipsToPixels(int(std::lround(widthTwips))));
    const int height = std::max(1, TwipsToPixels(int(std::lround(heightTwips))));
    setScaleSize(float(PixelsToTwips(width)), float(PixelsToTwips(height)));
    if (image_.width() == width && image_.height() == height)
        return;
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
    painter_->save();
    painter_->resetTransform();
    painter_->fillRect(image_.rect(), ColorFromRgbValue(backColor()));
    painter_->restore();
}

void PictureSurface::begin() {
    if (painter_)
        return;
    painter_ = std::make_unique<QPainter>(&image_);
    painter_->setTransform(TwipsTransform(image_));
    attach(painter_.get(), &image_);
}

void PictureSurface::end() {
    if (!painter_)
        return;
    attach(nullptr, &image_);
    painter_.reset();
}
