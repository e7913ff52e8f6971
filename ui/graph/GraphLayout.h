#pragma once
#include "ui/graph/GraphModel.h"
#include "ui/graph/GraphSurface.h"

#include <cstdint>

// Layout and scales of the graph: plot rectangle, visible X range, Y auto-scale, the transforms
// between data (seconds from sample 0, series values) and twips, and the frame, grid and labels.
// The layout writes its results into the model, where the transforms and hit tests read them.

// The inner size of the graph control, in twips.
struct GraphFrame {
    float width = 0;
    float height = 0;
};

// Series 0 to LeftSeriesCount - 1 keep their labels and flag rows on the left/top side.
int16_t LeftSeriesCount(int seriesCount);

// The picture's height inside the control: room for the scroll bar while zoomed.
float PictureHeight(const GraphFrame &frame, int16_t zoom, float scrollBarHeight);

// Plot rectangle, X range and scale, then AutoScaleY. onPicture: the surface is the control's
// own picture (already sized to the control), which fills the whole surface; any other surface
// gets the target rectangle SetDrawLeft/Top/Width/Height, a zero size taken from the frame.
void LayoutPlotArea(GraphModel &model, GraphSurface &surface, bool onPicture, const GraphFrame &frame);
void AutoScaleY(GraphModel &model);

// Frame, titles, X labels with ticks and grid, Y grid and ticks, series names and Y labels.
void DrawScales(GraphModel &model, GraphSurface &surface);

// The X-label stride in samples: SampleCount / (10 x Zoom), at least 1.
int32_t XLabelStride(const GraphModel &model);

// Mixes the red, green and blue of two colours: ratio 1 gives colour1, 0 colour2.
RgbColor BlendColor(RgbColor colour1, RgbColor colour2, float ratio);

float xPos(const GraphModel &model, float seconds);
float yPos(const GraphModel &model, float value, int series);
float xData(const GraphModel &model, float x);
float yData(const GraphModel &model, float y, int series);
