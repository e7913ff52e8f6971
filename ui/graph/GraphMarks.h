#pragma once
#include "ui/graph/GraphModel.h"
#include "ui/graph/GraphSurface.h"

#include <QString>

// Curves, event flags and the search for the flag at a point.

// Every visible series over the visible X range; each run of samples holding data is one
// polyline, and a lone data sample between no-data samples is a point.
void DrawSeriesCurves(const GraphModel &model, GraphSurface &surface);

// The flags of every series whose flags are shown (a triangle on the series' row with its text)
// and of the global row. Leaves each drawn row's Y in the model for the search.
void DrawEventMarks(GraphModel &model, GraphSurface &surface);

// A filled triangle of the given size pointing down (direction 0) onto (x, y) or up (any other
// direction) from it, rounded to the surface's device grid.
void DrawEventTriangle(const GraphModel &model, GraphSurface &surface, float x, float y,
                       int16_t direction, float size, RgbColor colour);

// The series flag nearest to a point: X in seconds, Y in twips. Among the rows drawn by the last
// drawing, the nearest flag by X and, at the same X, by row; found when it lies within a fortieth
// of the visible range and 180 twips of its row. Otherwise the zero date and an empty text.
void SearchEvent(const GraphModel &model, float valueX, int32_t valueY, OleDate &EvtDate,
                 QString &EvtName);
