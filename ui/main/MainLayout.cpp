/*
 * Implements LayoutPass on top of an input snapshot and the result being built, and provides the
 * top-level layout passes. LayoutPass reads a control's rectangle and visibility from the result
 * first and from the input only after that, so each block sees the changes earlier blocks made.
 * ComputeMainLayout raises the window to its minimum size, places the six page frames and hands
 * the first visible page to its block. It then stacks the side buttons. ComputePageContent runs
 * one block alone.
 */
#include "ui/main/MainLayout.h"

#include "core/Numbers.h"
#include "ui/main/LayoutPass.h"

#include <algorithm>

LayoutPass::LayoutPass(const MainLayoutInput &input, MainLayout &result)
    : input_(input), result_(result) {}

// Lookup order: the rectangle placed in this pass, then the input geometry, then an empty
// rectangle at the origin.
TwipRect LayoutPass::rect(const QString &name) const {
    if (auto placed = result_.places.find(name); placed != result_.places.end())
        return placed->second;
    if (auto current = input_.controls.find(name); current != input_.controls.end())
        return current->second;
    return {};
}

void LayoutPass::place(const QString &name, double left, double top, double width, double height) {
    result_.places[name] = {left, top, width, height};
}

// The size comes from rect(), so a control already placed in this pass keeps that new size, not
// its input size.
void LayoutPass::move(const QString &name, double left, double top) {
    const TwipRect current = rect(name);
    place(name, left, top, current.width, current.height);
}

// A value set in this pass wins. Otherwise only names listed in input.visible count as visible,
// and an unlisted control is treated as hidden.
bool LayoutPass::isVisible(const QString &name) const {
    if (auto set = result_.visibility.find(name); set != result_.visibility.end())
        return set->second;
    return input_.visible.contains(name);
}

void LayoutPass::setVisible(const QString &name, bool visible) { result_.visibility[name] = visible; }

int LayoutPass::columnCount(const QString &grid) const {
    auto count = input_.columnCounts.find(grid);
    return count == input_.columnCounts.end() ? 0 : count->second;
}

// The width is rounded even when the column is out of range, and the rounded value is returned
// either way. LayOutCompensationFrame sums these returned values to find a left edge. Examples:
// 12.5 rounds to 12 and 13.5 rounds to 14. A grid missing from columnCounts has 0 columns, so
// nothing is stored for it.
int LayoutPass::setColumnWidth(const QString &grid, int column, double width) {
    const int rounded = int(RoundHalfEven(width));
    if (column >= 0 && column < columnCount(grid))
        result_.columnWidths[grid][column] = rounded;
    return rounded;
}

// Every control is put at the origin. visible, checked and language stay empty, so
// ComputeMainLayout on this input finds no visible page frame and lays out no page content. Only
// vfgCompens and vfgCal get columns.
MainLayoutInput DesignLayoutInput(TwipSize client) {
    MainLayoutInput input;
    input.outer = client;
    input.client = client;
    auto size = [&](const QString &name, double width, double height) {
        input.controls[name] = {0, 0, width, height};
    };
    // Download page
    size(Indexed("fraDown", 0), 0, 612);
    for (int lamp = 0; lamp < 4; ++lamp)
        size(Indexed("shpStatus", lamp), 200, 200);
    size(Indexed("lblStatus", 0), 1092, 252);
    for (int label : {1, 8, 9})
        size(Indexed("lblStatus", label), 852, 252);
    size(Indexed("lblTitle", 0), 900, 225);
    size(Indexed("fraDown", 1), 0, 852);
    size("fraDown3Ceneter", 5055, 1095);
    size("picOptionToTavrell", 0, 615);
    // Instrument Information page
    size("fraInstCeneter", 2415, 3015);
    // Data and Log Browse pages
    size("fraLogCenter", 2655, 975);
    size(Indexed("optBrowse", 0), 855, 252);
    size(Indexed("optBrowse", 1), 855, 252);
    size("chkEvent", 1215, 252);
    size("chkOutline", 975, 252);
    size(Indexed("chkBrowse", 0), 1800, 252);
    for (int box = 1; box <= 3; ++box)
        size(Indexed("chkBrowse", box), 1575, 252);
    for (int box = 4; box <= 6; ++box)
        size(Indexed("chkBrowse", box), 1092, 252);
    size(Indexed("lblTitle", 1), 900, 225);
    size("cmbBrowse", 1452, 345);
    // Calibration History page
    for (int option = 0; option < 3; ++option)
        size(Indexed("optHistory", option), 0, 252);
    // Option page
    size("fraOptionCenter0", 2115, 4575);
    size("fraOptionCenter1", 4215, 2535);
    for (int button = 0; button < 4; ++button)
        size(Indexed("cmdOption", button), 0, 372);
    size("cmdCompen", 735, 0);
    size(Indexed("cmdCoefficient", 0), 1515, 0);
    size(Indexed("cmdCoefficient", 1), 1515, 0);
    input.columnCounts["vfgCompens"] = 8;
    input.columnCounts["vfgCal"] = 4;
    return input;
}

namespace {

using PageBlock = void (*)(LayoutPass &, double, double);
// The order must match the fraMenu indexes, since both the loop below and ComputePageContent index
// this table by page number.
constexpr PageBlock kPageBlocks[kPageCount] = {LayOutDownloadPage, LayOutInstrumentPage, LayOutDataPage,
                                               LayOutLogBrowsePage, LayOutHistoryPage, LayOutOptionPage};

// Page content: the first visible page frame, in index order, is laid out; no other.
void LayOutFirstVisiblePage(LayoutPass &pass, double w, double h) {
    // The loop stops at the first visible frame. If no frame is visible, no page content is laid
    // out.
    for (int page = 0; page < kPageCount; ++page) {
        if (pass.isVisible(Indexed("fraMenu", page))) {
            kPageBlocks[page](pass, w, h);
            return;
        }
    }
}

}  // namespace

// Only the chosen block runs: no minimum size, page frames or side buttons. page must be 0 to 5,
// since it indexes kPageBlocks directly.
MainLayout ComputePageContent(const MainLayoutInput &input, int page, double w, double h) {
    MainLayout result;
    result.laidOut = true;
    LayoutPass pass(input, result);
    kPageBlocks[page](pass, w, h);
    return result;
}

MainLayout ComputeMainLayout(const MainLayoutInput &input) {
    MainLayout result;
    // A minimised window yields laidOut false with every map empty.
    if (input.minimised)
        return result;
    result.laidOut = true;

    // Each dimension is raised to the minimum on its own; the client area grows with it. A
    // maximised window on a screen below the minimum stays as the screen allows.
    TwipSize outer = input.outer;
    if (!input.maximised) {
        outer.width = std::max(outer.width, kMinimumOuterWidth);
        outer.height = std::max(outer.height, kMinimumOuterHeight);
    }
    // outerSize is set only when a dimension was actually raised.
    if (outer != input.outer)
        result.outerSize = outer;
    // The client area grows by the same amount as the outer size. Example: outer width 12000 with
    // client 11800 is raised to 12640, so sw = 11800 + 640 = 12440.
    const double sw = input.client.width + (outer.width - input.outer.width);
    const double sh = input.client.height + (outer.height - input.outer.height);

    LayoutPass pass(input, result);
    // With sw = 12440, the side column is 1492.8 wide and each page frame is 12440 - 1492.8 - 240
    // = 10707.2 wide, placed at top 120.
    const double column = 0.12 * sw;
    const double pageWidth = sw - column - 240;
    const double pageHeight = sh - 180;
    for (int page = 0; page < kPageCount; ++page)
        pass.place(Indexed("fraMenu", page), 0, 120, pageWidth, pageHeight);

    LayOutFirstVisiblePage(pass, pageWidth, pageHeight);

    // Six buttons and five gaps of 120 start at top 180. The bottom of the last button is
    // therefore 180 + (sh - 840) + 600 = sh - 60.
    const double buttonHeight = (sh - 840) / kSideButtonCount;
    pass.place(Indexed("cmdInst", 0), sw - column - 120, 180, column, buttonHeight);
    // Each button copies the left edge and size of the one above it and sits 120 below it.
    for (int k = 1; k < kSideButtonCount; ++k) {
        const QString previous = Indexed("cmdInst", k - 1);
        pass.place(Indexed("cmdInst", k), pass.left(previous), pass.bottom(previous) + 120,
                   pass.width(previous), pass.height(previous));
    }
    return result;
}
