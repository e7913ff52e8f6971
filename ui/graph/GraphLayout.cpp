/*
 * Lays out the graph and draws its scales. LayoutPlotArea measures the Y-label columns and title
 * rows to fix the plot rectangle, settles the X range and scale, and then calls AutoScaleY for
 * each series' Y range, step and scale. All results go into the model. xPos/yPos and xData/yData
 * read PlotLeft, PlotTop, PlotHeight, MinX, XScale, MinY and ScaleY from there, so the layout must
 * run before any transform or DrawScales.
 */
#include "ui/graph/GraphLayout.h"

#include "core/Numbers.h"
#include "platform/Twips.h"
#include "core/VbError.h"
#include "ui/graph/GraphFormat.h"

#include <algorithm>
#include <cmath>

namespace {

// Written into the model on every layout, replacing any earlier FormatX.
const QString kFormatX = QStringLiteral("mm/dd hh:nn:ss");

// Throws SubscriptOutOfRange for a negative index or one above n().
const GraphSeries &SeriesAt(const GraphModel &model, int series) {
    if (series < 0 || series > model.n())
        throw VbError(VbError::SubscriptOutOfRange);
    return model.series[series];
}

}  // namespace

// Halves the count and rounds it with RoundHalfEven; with ties going to the even neighbour, 3
// series give 2 on the left and 5 give 2.
int16_t LeftSeriesCount(int seriesCount) { return int16_t(RoundHalfEven(seriesCount / 2.0)); }

float PictureHeight(const GraphFrame &frame, int16_t zoom, float scrollBarHeight) {
    // Only a zoom above 1 reserves the scroll bar plus 60 twips.
    return zoom > 1 ? frame.height - scrollBarHeight - 60 : frame.height;
}

void LayoutPlotArea(GraphModel &model, GraphSurface &surface, bool onPicture, const GraphFrame &frame) {
    model.FormatX = kFormatX;
    // Zero sizes are filled from the frame and stay set in the model for later calls.
    if (!onPicture) {
        if (model.SetDrawWidth == 0)
            model.SetDrawWidth = frame.width;
        if (model.SetDrawHeight == 0)
            model.SetDrawHeight = frame.height;
    }
    const int n = model.n();
    const int titles = (model.TitleTop.isEmpty() ? 0 : 1) + (model.TitleBottom.isEmpty() ? 0 : 1);
    const int left = LeftSeriesCount(n);
    double widthAll = 0;
    double widthLeft = 0;
    for (int i = 0; i < n; ++i) {
        // Each column is the width of the series' FormatY pattern text plus 180. Two series at 400
        // give columns of 580: PlotLeft becomes origin + 580 and PlotWidth becomes width - 1160.
        const double column = surface.textWidth(model.series[i].FormatY) + 180.0;
        widthAll += column;
        if (i < left)
            widthLeft += column;
    }
    // The top margin and both title rows use the bottom title's height.
    const double titleHeight = surface.textHeight(model.TitleBottom);
    const double digitHeight = surface.textHeight(QStringLiteral("8"));
    const double originX = onPicture ? 0 : model.SetDrawLeft;
    const double originY = onPicture ? 0 : model.SetDrawTop;
    const double width = onPicture ? surface.scaleWidth() : model.SetDrawWidth;
    const double height = onPicture ? surface.scaleHeight() : model.SetDrawHeight;
    model.PlotLeft = float(originX + widthLeft);
    model.PlotTop = float(originY + 120 + (titles > 0 ? titleHeight : 0));
    model.PlotWidth = float(width - widthAll);
    // With height 3000, digit 200, title 240 and two titles: 3000 - 200 - 720 - 120 = 1960.
    model.PlotHeight = float(height - digitHeight - (titles + 1) * titleHeight - 120);
    // The negated tests also catch NaN; the rectangle never drops below 1 twip.
    if (!(model.PlotWidth > 0))
        model.PlotWidth = 1;
    if (!(model.PlotHeight > 0))
        model.PlotHeight = 1;

    // A MaxX of 0 means automatic: MinX resets to 0 and MaxX becomes the largest sample X. With no
    // samples it stays at -1e11.
    if (model.MaxX == 0)
        model.MinX = 0;
    if (!(model.MaxX > 0) || !(model.MinX < model.MaxX)) {
        double largest = -1e11;
        for (int i = 0; i < model.sampleCount; ++i)
            largest = std::max(largest, double(model.xTable[i].X));
        model.MaxX = float(largest);
    }
    model.PosXStp = (model.MaxX - model.MinX) / 10;
    // XScale is twips per second; an empty range gives 0, which xData treats as "return MinX".
    model.XScale = model.MaxX != model.MinX ? float(model.PlotWidth / double(model.MaxX - model.MinX)) : 0;
    AutoScaleY(model);
}

void AutoScaleY(GraphModel &model) {
    const int count = model.sampleCount;
    for (int i = 0; i < model.n(); ++i) {
        GraphSeries &s = model.series[i];
        // Step 1 below a full scale of 10, otherwise 10; MaxY is rounded up to this step.
        const double step = s.FullScale < 10 ? 1 : 10;
        // MinY is automatic only when MaxY is 0. A negative minimum at or above NoDataSample gets
        // a 1.2 margin: -4.3 gives 5.16, which rounds to 5, so MinY is -5.
        if (s.MaxY == 0) {
            float smallest = 1e11f;
            for (int j = 0; j < count; ++j)
                smallest = std::min(smallest, s.Values[j]);
            if (!(smallest < 0))
                s.MinY = 0;
            else if (smallest < GraphModel::NoDataSample)
                s.MinY = float(-RoundHalfEven(-double(smallest)));
            else
                s.MinY = float(-RoundHalfEven(1.2 * -double(smallest)));
            if (s.MinY == 0)
                s.MinY = 0;  // no negative zero
        }
        // With step 10 and largest 47: 1.2 x 47 = 56.4, rounded to 56; trunc(5.6) + 1 = 6, so MaxY
        // is 60. An exact multiple still adds a step: 50 gives 60.
        if (!(s.MaxY > 0) || !(s.MinY < s.MaxY)) {
            float largest = -1e11f;
            for (int j = 0; j < count; ++j)
                largest = std::max(largest, s.Values[j]);
            if (largest > GraphModel::NoDataSample) {
                const double k = RoundHalfEven(1.2 * double(largest));
                s.MaxY = float(step * (std::trunc(k / step) + 1));
            } else {
                // A series holding only no-data samples gets MaxY 0; if MinY is also 0, ScaleY
                // becomes 0.
                s.MaxY = 0;
            }
        }
        s.StepY = (s.MaxY - s.MinY) / 10;
        s.ScaleY = s.MaxY != s.MinY ? float(model.PlotHeight / double(s.MaxY - s.MinY)) : 0;
    }
}

int32_t XLabelStride(const GraphModel &model) {
    // labels equals 10 x Zoom; 600 samples at zoom 2 give 20 labels and a stride of 30.
    const double perPage = double(model.PosXStp) / model.Zoom;
    const double labels = perPage != 0 ? RoundHalfEven((model.MaxX - model.MinX) / perPage) : 0;
    const double stride = labels != 0 ? RoundHalfEven(model.sampleCount / labels) : 0;
    return stride > 0 ? int32_t(stride) : 1;
}

void DrawScales(GraphModel &model, GraphSurface &surface) {
    // A printer always blends against white.
    const RgbColor background = surface.isPrinter() ? RgbValue(255, 255, 255) : surface.backColor();
    surface.setDrawWidth(model.ScaleLineWidth);
    const float right = model.PlotLeft + model.PlotWidth;
    const float bottom = model.PlotTop + model.PlotHeight;
    surface.setDrawStyle(GraphSurface::LineStyle::Solid);
    surface.line(model.PlotLeft, model.PlotTop, right, bottom, model.ScaleColor, true);
    surface.setForeColor(model.ScaleColor);

    // Titles sit 1.5 rows of "8888" outside the plot and are centred on the whole surface, not on
    // the plot.
    const float titleRow = 1.5f * surface.textHeight(QStringLiteral("8888"));
    if (!model.TitleTop.isEmpty()) {
        surface.setCurrentX((surface.scaleWidth() - surface.textWidth(model.TitleTop)) / 2);
        surface.setCurrentY(model.PlotTop - titleRow);
        surface.printText(model.TitleTop);
    }
    if (!model.TitleBottom.isEmpty()) {
        surface.setCurrentX((surface.scaleWidth() - surface.textWidth(model.TitleBottom)) / 2);
        surface.setCurrentY(bottom + titleRow);
        surface.printText(model.TitleBottom);
    }

    // X labels on every stride-th sample, each only when it clears the previous one.
    const int32_t stride = XLabelStride(model);
    surface.setForeColor(model.ScaleColor);
    float lastRight = 0;
    for (int i = 0; i <= model.sampleCount - 1; i += stride) {
        const GraphXPoint &point = model.xTable[i];
        if (point.X < model.MinX || point.X > model.MaxX)
            continue;
        const float x = xPos(model, float(point.X));
        const QString label = FormatDatePattern(point.Date, model.FormatX);
        const float w = surface.textWidth(label);
        // The left edge must pass lastRight, which sits w/16 beyond the previous label's right
        // edge. A label 800 wide at 1000 sets lastRight to 1450, so one centred at 1800 (left edge
        // 1400) is skipped.
        if (!(lastRight < x - w / 2))
            continue;
        surface.line(x, bottom, x, bottom + 40, surface.foreColor());
        surface.setCurrentX(x - w / 2);
        surface.setCurrentY(bottom + 80);
        surface.printText(label);
        lastRight = x + 1.125f * w / 2;
        // The frame already draws the edges, so only inner positions get the faint dashed line.
        if (float(point.X) != model.MinX && float(point.X) != model.MaxX) {
            surface.setDrawStyle(GraphSurface::LineStyle::DashDotDot);
            surface.line(x, model.PlotTop, x, bottom, BlendColor(background, surface.foreColor(), 0.8f));
            surface.setDrawStyle(GraphSurface::LineStyle::Solid);
        }
    }

    // Horizontal grid in tenths, with ticks of four screen pixels on both sides.
    const float tick = 4.0f * kTwipsPerPixel;
    for (int j = 1; j <= 9; ++j) {
        // j runs 1 to 9 only; the frame covers 0 and 10.
        const float y = model.PlotHeight / 10 * j + model.PlotTop;
        surface.line(model.PlotLeft - tick, y, model.PlotLeft, y, surface.foreColor());
        surface.line(right + tick, y, right, y, surface.foreColor());
        surface.setDrawStyle(GraphSurface::LineStyle::DashDotDot);
        surface.line(model.PlotLeft, y, right, y, BlendColor(background, surface.foreColor(), 0.8f));
        surface.setDrawStyle(GraphSurface::LineStyle::Solid);
    }

    // Name and Y labels of each visible series, in columns 530 twips apart on its side.
    const int left = LeftSeriesCount(model.n());
    // The left column starts at the surface edge and the right at the plot's edge. Each visible
    // series moves its side on by 530, with text right-aligned at column + 530.
    float columnLeft = 0;
    float columnRight = right;
    const float labelHalfHeight = surface.textHeight(QStringLiteral("00000")) / 2;
    for (int i = 0; i < model.n(); ++i) {
        GraphSeries &s = model.series[i];
        if (!s.Visible)
            continue;
        float &column = i < left ? columnLeft : columnRight;
        // Normally 10 steps, so q = 0..10 draws 11 labels, each centred on its grid height.
        const int labels = s.StepY != 0 ? int(RoundHalfEven((s.MaxY - s.MinY) / double(s.StepY))) : 0;
        surface.setForeColor(s.Color);
        surface.setCurrentX(column + 530 - surface.textWidth(s.Name));
        // Names sit two pixels below SetDrawTop, even on the picture.
        surface.setCurrentY(model.SetDrawTop + 2.0f * kTwipsPerPixel);
        surface.printText(s.Name);
        for (int q = 0; q <= labels; ++q) {
            const float value = float(q * s.StepY + s.MinY);
            const QString text = FormatNumberPattern(value, s.FormatY);
            surface.setCurrentX(column + 530 - surface.textWidth(text));
            surface.setCurrentY(yPos(model, value, i) - labelHalfHeight);
            surface.printText(text);
        }
        column += 530;
    }
}

// Blends the bytes at shifts 0, 8 and 16 separately; bits above 23 are dropped. At ratio 0.8, 255
// against 0 gives 204.
RgbColor BlendColor(RgbColor colour1, RgbColor colour2, float ratio) {
    RgbColor result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int c1 = (colour1 >> shift) & 0xFF;
        const int c2 = (colour2 >> shift) & 0xFF;
        const int mixed = int(RoundHalfEven((c1 - c2) * double(ratio) + c2));
        result |= std::clamp(mixed, 0, 255) << shift;
    }
    return result;
}

// With MinX 0, XScale 2 and PlotLeft 500, 100 s maps to 700.
float xPos(const GraphModel &model, float seconds) {
    return float((double(seconds) - model.MinX) * model.XScale + model.PlotLeft);
}

// MinY lands on the plot's bottom edge and MaxY on PlotTop, since ScaleY = PlotHeight / (MaxY -
// MinY).
float yPos(const GraphModel &model, float value, int series) {
    const GraphSeries &s = SeriesAt(model, series);
    return float(double(model.PlotHeight) + model.PlotTop - (double(value) - s.MinY) * s.ScaleY);
}

// Inverse of xPos; a zero scale returns MinX.
float xData(const GraphModel &model, float x) {
    if (model.XScale == 0)
        return model.MinX;
    return float((double(x) - model.PlotLeft) / model.XScale + model.MinX);
}

// Inverse of yPos; a zero scale returns MinY.
float yData(const GraphModel &model, float y, int series) {
    const GraphSeries &s = SeriesAt(model, series);
    if (s.ScaleY == 0)
        return s.MinY;
    return float((double(model.PlotHeight) + model.PlotTop - y) / s.ScaleY + s.MinY);
}
