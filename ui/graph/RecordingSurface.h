#pragma once
#include "ui/graph/GraphSurface.h"

#include <QList>
#include <QPointF>
#include <map>
#include <optional>
#include <vector>

// A surface that keeps every drawing operation, for tests. Text measures are fixed numbers (a
// width per character, a height per font size) so layout arithmetic can be checked exactly.
class RecordingSurface : public GraphSurface {
public:
    enum class Kind { Line, Box, Polyline, Text, Triangle, NewPage, EndDoc };
    struct Op {
        Kind kind = Kind::Line;
        QList<QPointF> points;  // line ends, box corners, run points, text top-left, triangle
        RgbColor colour = 0;
        LineStyle style = LineStyle::Solid;
        float width = 1;
        QString text;
        double fontSize = 0;
        bool bold = false;
        RgbColor fillColour = 0;
        bool filled = false;
    };

    RecordingSurface(float scaleWidth = 15000, float scaleHeight = 6000);

    // Measures: characterWidth twips per character; a text is as high as lineHeights gives for
    // the font's point size, else lineHeight. An empty text measures emptyTextHeight when it is
    // set; otherwise it is a line high, as on a real surface.
    float characterWidth = 100;
    float lineHeight = 200;
    std::map<double, float> lineHeights;
    std::optional<float> emptyTextHeight;
    bool printer = false;
    int unitX = 15;
    int unitY = 15;
    RgbColor back = RgbValue(255, 255, 255);
    float width;
    float height;
    // The whole page; 0 for the drawing area's size.
    float paperWidth = 0;
    float paperHeight = 0;

    bool isPrinter() const override { return printer; }
    int twipsPerDeviceX() const override { return unitX; }
    int twipsPerDeviceY() const override { return unitY; }
    float scaleWidth() const override { return width; }
    float scaleHeight() const override { return height; }
    RgbColor backColor() const override { return back; }
    float textWidth(const QString &text) const override;
    float textHeight(const QString &text) const override;
    void line(float x1, float y1, float x2, float y2, RgbColor colour, bool box) override;
    void polyline(const QPointF *points, int count, RgbColor colour) override;
    void printText(const QString &text) override;
    void triangle(const QPoint (&points)[3]) override;
    void newPage() override;
    void endDoc() override;
    float pageWidth() const override { return paperWidth > 0 ? paperWidth : width; }
    float pageHeight() const override { return paperHeight > 0 ? paperHeight : height; }

    std::vector<Op> ops;
    // The operations of one kind, in drawing order.
    std::vector<Op> of(Kind kind) const;
    // The texts printed, in order.
    QStringList texts() const;
    // The printed text op with this text; nullptr when none.
    const Op *findText(const QString &text) const;
};
