#pragma once
// The trend-search window's layout as pure functions of its size and state, in twips. Controls
// are named by their objectName ("cmdBrowse(4)"); positions and sizes keep fractions of a twip,
// grid column widths are whole twips (half to even).
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <map>
#include <optional>

inline constexpr double kIntermittenceMinimumWidth = 11640;
inline constexpr double kIntermittenceMinimumHeight = 8250;

struct IntermittenceLayoutInput {
    bool minimised = false;
    QSizeF outer;   // the window with its frame and title bar
    QSizeF client;  // its client area (the inner size)
    bool graphView = false;       // the Graph option is selected
    bool summaryVisible = false;  // vfgSummary is shown
    // The sizes of the controls the layout moves without sizing them (the option buttons,
    // chkEvent, the boxes, lblTitle(1), cmbBrowse); a control missing here counts as 0 x 0.
    std::map<QString, QSizeF> sizes;
    int tableColumns = 0;
    int summaryColumns = 0;
};

struct IntermittenceLayout {
    bool laidOut = false;              // false for a minimised window: nothing changes
    std::optional<QSizeF> outerSize;   // the window raised to its minimum size
    std::map<QString, QRectF> places;  // final rectangles, in the frame's coordinates but the frame's own
    std::map<QString, bool> visibility;
    std::map<int, int> tableWidths;    // vfgBrowse: column -> width
    std::map<int, int> summaryWidths;  // vfgSummary: column -> width
};

// One layout pass.
IntermittenceLayout ComputeIntermittenceLayout(const IntermittenceLayoutInput &input);
