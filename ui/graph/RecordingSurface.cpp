/*
 * Records every drawing call as an Op appended to ops in call order, taking the pen, font and fill
 * state the surface holds at that moment. of, texts and findText then read the list back for
 * tests. Text measures come only from the public fields, so a test sets characterWidth, lineHeight
 * or lineHeights before the code under test measures anything.
 */
#include "ui/graph/RecordingSurface.h"

#include <QStringList>

RecordingSurface::RecordingSurface(float scaleWidth, float scaleHeight)
    : width(scaleWidth), height(scaleHeight) {}

float RecordingSurface::textWidth(const QString &text) const {
    // Every character counts the same, e.g. "12:30" with characterWidth 100 measures 500.
    return characterWidth * float(text.size());
}

float RecordingSurface::textHeight(const QString &text) const {
    // Only an empty text with emptyTextHeight set takes that value; any other empty text falls
    // through to the font lookup.
    if (text.isEmpty() && emptyTextHeight)
        return *emptyTextHeight;
    // The lookup is an exact match on the point size, so 9.5 with only 10 in lineHeights gets
    // lineHeight.
    const auto sized = lineHeights.find(font().pointSizeF());
    return sized != lineHeights.end() ? sized->second : lineHeight;
}

void RecordingSurface::line(float x1, float y1, float x2, float y2, RgbColor colour, bool box) {
    Op op;
    op.kind = box ? Kind::Box : Kind::Line;
    op.points = {QPointF(x1, y1), QPointF(x2, y2)};
    op.colour = colour;
    op.style = drawStyle();
    op.width = drawWidth();
    ops.push_back(op);
}

void RecordingSurface::polyline(const QPointF *points, int count, RgbColor colour) {
    Op op;
    op.kind = Kind::Polyline;
    op.points = QList<QPointF>(points, points + count);
    op.colour = colour;
    op.style = drawStyle();
    op.width = drawWidth();
    ops.push_back(op);
}

void RecordingSurface::printText(const QString &text) {
    Op op;
    op.kind = Kind::Text;
    op.points = {QPointF(currentX(), currentY())};
    op.colour = foreColor();
    op.text = text;
    op.fontSize = font().pointSizeF();
    op.bold = font().bold();
    ops.push_back(op);
    // The position is advanced after the op is stored, so the op keeps the point where the text
    // began.
    advanceLine(text);
}

void RecordingSurface::triangle(const QPoint (&points)[3]) {
    Op op;
    op.kind = Kind::Triangle;
    op.points = {QPointF(points[0]), QPointF(points[1]), QPointF(points[2])};
    op.colour = foreColor();
    op.width = drawWidth();
    // The outline takes foreColor and the fill its own colour, so a test can check both.
    op.fillColour = fillColor();
    op.filled = fillSolid();
    ops.push_back(op);
}

void RecordingSurface::newPage() {
    Op op;
    op.kind = Kind::NewPage;
    ops.push_back(op);
}

void RecordingSurface::endDoc() {
    Op op;
    op.kind = Kind::EndDoc;
    ops.push_back(op);
}

// Matching ops are copied out, so the result stays valid while ops keeps growing.
std::vector<RecordingSurface::Op> RecordingSurface::of(Kind kind) const {
    std::vector<Op> result;
    for (const Op &op : ops)
        if (op.kind == kind)
            result.push_back(op);
    return result;
}

QStringList RecordingSurface::texts() const {
    QStringList result;
    for (const Op &op : ops)
        if (op.kind == Kind::Text)
            result << op.text;
    return result;
}

// Returns the first match. The pointer goes into ops, and a later push_back that reallocates ops
// leaves it dangling.
const RecordingSurface::Op *RecordingSurface::findText(const QString &text) const {
    for (const Op &op : ops)
        if (op.kind == Kind::Text && op.text == text)
            return &op;
    return nullptr;
}
