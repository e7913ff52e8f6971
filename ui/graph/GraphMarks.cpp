/*
 * Draws data curves, event flags and looks up the event nearest a point. Curves go out as
 * polylines, one per unbroken run of in-range samples that hold data. DrawEventMarks draws one
 * flag row per visible series, with an optional global row along the bottom. It records RowDrawn
 * and RowY per series, which SearchEvent reads, so a search reflects the last draw. Positions come
 * from xPos and yPos, so the layout must already be done.
 */
#include "ui/graph/GraphMarks.h"

#include "core/Numbers.h"
#include "platform/Twips.h"
#include "ui/graph/GraphLayout.h"

#include <cmath>
#include <vector>

void DrawSeriesCurves(const GraphModel &model, GraphSurface &surface) {
    surface.setDrawWidth(model.DrawLineWidth);
    surface.setDrawStyle(GraphSurface::LineStyle::Solid);
    // One buffer is reused for every run and series.
    std::vector<QPointF> run;
    run.reserve(GraphModel::SampleCapacity);
    for (int i = 0; i < model.n(); ++i) {
        const GraphSeries &s = model.series[i];
        if (!s.Visible)
            continue;
        // A segment j to j + 1 is drawn when sample j lies in [MinX, MaxX); its end may lie
        // beyond MaxX. Consecutive drawn segments whose samples hold data form one run.
        int runEnd = -1;  // the last sample in the run
        auto flush = [&] {
            if (!run.empty())
                surface.polyline(run.data(), int(run.size()), s.Color);
            run.clear();
            runEnd = -1;
        };
        // Skips a sample already at the end of the run and starts a new run when the sample is not
        // the next one. For data at 3, 4 and 5, the calls 3, 4, 4, 5 build a single run 3, 4, 5.
        auto add = [&](int sample) {
            if (runEnd == sample)
                return;
            if (runEnd != sample - 1)
                flush();
            run.emplace_back(xPos(model, float(model.xTable[sample].X)),
                             yPos(model, s.Values[sample], i));
            runEnd = sample;
        };
        // Reads Values[j + 1], so the sample at LastSample serves only as a segment end.
        for (int j = 0; j < s.LastSample; ++j) {
            const float x = float(model.xTable[j].X);
            // An out-of-range sample ends the current run.
            if (!(model.MinX <= x && x < model.MaxX)) {
                flush();
                continue;
            }
            const bool here = !GraphModel::IsNoData(s.Values[j]);
            const bool next = !GraphModel::IsNoData(s.Values[j + 1]);
            if (here && next) {
                add(j);
                add(j + 1);
            } else if (here) {
                add(j);
                flush();
            } else if (next) {
                flush();
                add(j + 1);
            } else {
                flush();
            }
        }
        flush();
    }
    surface.setFillSolid(false);
}

namespace {

// The corners of a flag's triangle on the surface's device grid: pointing down (direction 0)
// onto (x, y) or up from it.
GraphSurface::DeviceTriangle EventTriangle(const GraphSurface &surface, float x, float y, int16_t direction,
                                           float size) {
    // Corners are rounded to device units. The tip is offset one device unit toward the base, and
    // the base lies 2.2 x size twips away; at size 50 that is 110 twips, with a half-width of
    // 41.5.
    const double px = surface.twipsPerDeviceX();
    const double py = surface.twipsPerDeviceY();
    const double half = 0.83 * size;
    const double height = 2.2 * size;
    const double sign = direction == 0 ? -1 : 1;
    auto device = [](double v) { return int(RoundHalfEven(v)); };
    return {QPoint{device(x / px), device(y / py + sign)},
            QPoint{device((x - half) / px), device((y + sign * height) / py)},
            QPoint{device((x + half) / px), device((y + sign * height) / py)}};
}

// One row of flags in one colour: every triangle at once, then every text at once. Triangle and
// text share the colour, so drawing all triangles before the texts covers what drawing them
// flag by flag covered.
class FlagRow {
public:
    FlagRow(const GraphModel &model, GraphSurface &surface) : model_(model), surface_(surface) {}
    // The text is centred on the flag's x.
    void add(float x, float y, int16_t direction, const QString &text, float textY) {
        triangles_.push_back(EventTriangle(surface_, x, y, direction, 50));
        texts_.push_back({x - surface_.textWidth(text) / 2, textY, text});
    }
    bool empty() const { return triangles_.empty(); }
    // Clears both lists afterwards so the same row object serves the next series.
    void draw(RgbColor colour) {
        if (triangles_.empty())
            return;
        surface_.setFillColor(colour);
        surface_.setForeColor(colour);
        surface_.setFillSolid(true);
        surface_.setDrawWidth(model_.DrawLineWidth);
        surface_.triangles(triangles_);
        surface_.setFillSolid(false);
        surface_.printTexts(texts_);
        triangles_.clear();
        texts_.clear();
    }

private:
    const GraphModel &model_;
    GraphSurface &surface_;
    std::vector<GraphSurface::DeviceTriangle> triangles_;
    std::vector<GraphSurface::PlacedText> texts_;
};

}  // namespace

void DrawEventTriangle(const GraphModel &model, GraphSurface &surface, float x, float y,
                       int16_t direction, float size, RgbColor colour) {
    surface.setFillColor(colour);
    surface.setForeColor(colour);
    surface.setFillSolid(true);
    surface.setDrawWidth(model.DrawLineWidth);
    const GraphSurface::DeviceTriangle corners = EventTriangle(surface, x, y, direction, size);
    const QPoint points[3] = {corners[0], corners[1], corners[2]};
    surface.triangle(points);
    surface.setFillSolid(false);
}

void DrawEventMarks(GraphModel &model, GraphSurface &surface) {
    // Saves the font, then uses it non-bold and 3.5 points smaller, with a floor of 1: 9 pt
    // becomes 5.5. The original is restored at the end.
    const bool bold = surface.font().bold();
    const double size = surface.font().pointSizeF();
    surface.font().setBold(false);
    surface.font().setPointSizeF(std::max(1.0, size - 3.5));

    FlagRow flags(model, surface);
    const int left = LeftSeriesCount(model.n());
    for (int i = 0; i < model.n(); ++i) {
        GraphSeriesEvents &events = model.events[i];
        // Set even when no flag falls in range; SearchEvent then compares against RowY.
        events.RowDrawn = events.EventVisible;
        if (!events.EventVisible)
            continue;
        const bool top = i < left;
        // Top rows step down 150 per series: i = 0 at PlotTop + 300, i = 1 at + 450. Bottom rows
        // step up: i = 3 sits 1050 above the bottom.
        const float row = top ? float(model.PlotTop + (i / 2.0 + 1) * 300)
                              : float(model.PlotTop + model.PlotHeight - (i / 2.0 + 2) * 300);
        for (int j = 0; j < model.eventCounts[i]; ++j) {
            const GraphXPoint &point = events.EventPoints[j];
            const QString &text = events.EventTexts[j];
            if (point.X < model.MinX || point.X > model.MaxX || text.isEmpty())
                continue;
            // Text goes 240 above the flag on the top side and 120 below on the bottom side.
            flags.add(xPos(model, float(point.X)), row, 0, text, top ? row - 240 : row + 120);
        }
        // With no flags drawn, RowY keeps its earlier value.
        if (!flags.empty())
            events.RowY = row;
        flags.draw(model.series[i].Color);
    }

    if (model.GlobalEventVisible) {
        const float bottom = model.PlotTop + model.PlotHeight;
        // Inclusive bound, so up to MaxEvents + 1 samples; each sample's text comes from
        // GlobalEventTexts at the same index.
        const int last = std::min<int>(model.sampleCount - 1, GraphModel::MaxEvents);
        for (int i = 0; i <= last; ++i) {
            const GraphXPoint &point = model.xTable[i];
            const QString &text = model.GlobalEventTexts[i];
            if (point.X < model.MinX || point.X > model.MaxX || text.isEmpty())
                continue;
            flags.add(xPos(model, float(point.X)), bottom - 300, 1, text, bottom - 180);
        }
        if (!flags.empty())
            model.GlobalRowY = bottom - 300;
        flags.draw(RgbValue(1, 0, 0));  // near black
    }

    surface.font().setBold(bold);
    surface.font().setPointSizeF(size);
}

void SearchEvent(const GraphModel &model, float valueX, int32_t valueY, OleDate &EvtDate,
                 QString &EvtName) {
    // Large starting distances so any candidate wins. Only drawn per-series rows are searched,
    // never the global row.
    double bestX = 99999999;
    double bestRow = 99999999;
    OleDate date = kZeroDate;
    QString name;
    if (model.MinX <= valueX && valueX <= model.MaxX) {
        for (int i = 0; i < model.n(); ++i) {
            const GraphSeriesEvents &events = model.events[i];
            if (!events.RowDrawn)
                continue;
            const int count = std::min<int>(model.eventCounts[i], GraphModel::EventCapacity);
            for (int j = 0; j < count; ++j) {
                if (events.EventTexts[j].isEmpty())
                    continue;
                const double dx = std::fabs(double(events.EventPoints[j].X) - valueX);
                const double dy = std::fabs(double(events.RowY) - valueY);
                // Nearest in X wins; equal X distances go to the nearer row.
                if (dx < bestX || (dx == bestX && dy < bestRow)) {
                    date = events.EventPoints[j].Date;
                    name = events.EventTexts[j];
                    bestX = dx;
                    bestRow = dy;
                }
            }
        }
    }
    // A match must be within 1/40 of the visible range in X and under 180 twips of its row. With a
    // range of 4000 s it must lie within 100 s. Otherwise the outputs get the zero date and an
    // empty name.
    if ((double(model.MaxX) - model.MinX) / 40 > bestX && bestRow < 180) {
        EvtDate = date;
        EvtName = name;
    } else {
        EvtDate = kZeroDate;
        EvtName.clear();
    }
}
