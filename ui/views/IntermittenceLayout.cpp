#include "ui/views/IntermittenceLayout.h"

#include "ui/views/BrowseViewLayout.h"

#include <algorithm>

IntermittenceLayout ComputeIntermittenceLayout(const IntermittenceLayoutInput &input) {
    IntermittenceLayout result;
    if (input.minimised)
        return result;
    result.laidOut = true;

    // Each dimension is raised to its minimum on its own; the client area grows with it.
    const QSizeF outer(std::max(input.outer.width(), kIntermittenceMinimumWidth),
                       std::max(input.outer.height(), kIntermittenceMinimumHeight));
    if (outer != input.outer)
        result.outerSize = outer;
    const double innerWidth = input.client.width() + (outer.width() - input.outer.width());
    const double innerHeight = input.client.height() + (outer.height() - input.outer.height());

    // The frame leaves a strip on the right empty, where the main window has its side buttons.
    BrowseViewLayoutInput frame;
    frame.width = innerWidth - 0.12 * innerWidth - 240;
    frame.height = innerHeight - 180;
    frame.graphView = input.graphView;
    frame.summaryVisible = input.summaryVisible;
    frame.searchWindow = true;
    frame.sizes = input.sizes;
    frame.tableColumns = input.tableColumns;
    frame.summaryColumns = input.summaryColumns;
    BrowseViewLayout inside = LayOutBrowseView(frame);
    result.places = std::move(inside.places);
    result.places[QStringLiteral("fraMenu")] = QRectF(0, 120, frame.width, frame.height);
    result.visibility = std::move(inside.visibility);
    result.tableWidths = std::move(inside.tableWidths);
    result.summaryWidths = std::move(inside.summaryWidths);
    return result;
}
