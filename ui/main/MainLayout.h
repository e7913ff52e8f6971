#pragma once
#include "ui/common/ControlNames.h"

#include <QString>

#include <map>
#include <optional>
#include <set>

// The main window's layout as pure functions of its size and state. Everything is in twips;
// positions and sizes stay fractional, only grid column widths are whole twips (half to even).
// Controls are named by their objectName: the control name with its index, e.g. "cmdInst(4)".

struct TwipRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;

    double right() const { return left + width; }
    double bottom() const { return top + height; }
    bool operator==(const TwipRect &) const = default;
};

struct TwipSize {
    double width = 0;
    double height = 0;
    bool operator==(const TwipSize &) const = default;
};

// What one layout pass reads.
struct MainLayoutInput {
    bool minimised = false;
    bool maximised = false; // a maximised window keeps the screen's size, even below the minimum
    TwipSize outer;   // the window with frame and title bar
    TwipSize client;  // its client area, which everything is computed from
    QString language; // message text 101: "EN", "JP"
    bool serviceMode = false;
    bool settingsMode = false;
    // Current geometry of the controls whose size or place the pass reads (containers'
    // coordinates). Controls missing here count as 0 x 0 at the origin.
    std::map<QString, TwipRect> controls;
    // Controls whose own visibility is on, among those the pass tests.
    std::set<QString> visible;
    // Option buttons that are selected.
    std::set<QString> checked;
    // Column counts of the grids; a grid missing here has none.
    std::map<QString, int> columnCounts;
    double compensRowHeight = 0; // height of row 0 of vfgCompens
};

// What one layout pass changes.
struct MainLayout {
    bool laidOut = false;                 // false when the window is minimised: nothing changes
    std::optional<TwipSize> outerSize;    // the window raised to its minimum outer size
    std::map<QString, TwipRect> places;   // final rectangle of every control the pass places
    std::map<QString, bool> visibility;   // visibility the pass sets
    std::map<QString, std::map<int, int>> columnWidths; // grid -> column -> width
    std::set<QString> redraw;             // grids asked to redraw
};

inline constexpr double kMinimumOuterWidth = 12640;
inline constexpr double kMinimumOuterHeight = 8250;
inline constexpr int kPageCount = 6;
inline constexpr int kSideButtonCount = 6;

// The geometry that the window definition gives the controls which the layout moves without
// sizing (and the other fixed values it reads), for a window of the given client size.
MainLayoutInput DesignLayoutInput(TwipSize client);

// One complete layout pass: minimum size, page frames, the first visible page's content and
// the side-button column.
MainLayout ComputeMainLayout(const MainLayoutInput &input);

// The content of one page (0 to 5) inside a page frame of width w and height h, as the layout
// pass lays out the first visible page.
MainLayout ComputePageContent(const MainLayoutInput &input, int page, double w, double h);
