// Layout of the Data, Log Browse and Calibration History pages.
#include "ui/main/LayoutPass.h"
#include "ui/views/BrowseViewLayout.h"

#include <vector>

namespace {

// Sets columns 0, 1, 2, ... of a grid to the given fractions of its width.
void SetColumnFractions(LayoutPass &pass, const QString &grid, const std::vector<double> &fractions) {
    // The width is read once, before any column changes. Columns beyond the list are left alone.
    // Example: grid width 1000 with {0.3} sets column 0 to 300.
    const double w = pass.width(grid);
    for (size_t column = 0; column < fractions.size(); ++column)
        pass.setColumnWidth(grid, int(column), fractions[column] * w);
}

// Column fractions of the stored-log summary grid; its last column stretches.
std::vector<double> LogSummaryFractions(int columns, bool english) {
    // The last column gets no entry, so it keeps whatever is left. Example: 3 columns set column 0
    // to 0.3 and column 1 to 0.35 of the width. Any count other than 2 to 5 gets an empty list,
    // and no width is set.
    switch (columns) {
    case 2: return {0.3};
    case 3: return {0.3, 0.7 / 2};
    case 4: return {0.3, 0.7 / 3, 0.7 / 3};
    case 5:
        if (english)
            return {0.25, 0.7 / 4, 0.7 / 4, 0.7 / 4};
        return {0.2, 0.8 / 4, 0.8 / 4, 0.8 / 4};
    default: return {};
    }
}

}  // namespace

// The tree view takes 35% of the page width and 75% of its height. fraLog fills the rest down to
// 120 above the page bottom.
void LayOutDataPage(LayoutPass &pass, double w, double h) {
    pass.place("tvwLog", 120, 240, 0.35 * w, 0.75 * h);
    pass.place("fraLog", 120, pass.bottom("tvwLog"), pass.width("tvwLog"), h - pass.bottom("tvwLog") - 120);
    // The centre panel keeps its own size and is centred in fraLog's own coordinates.
    pass.move("fraLogCenter", pass.width("fraLog") / 2 - pass.width("fraLogCenter") / 2,
              pass.height("fraLog") / 2 - pass.height("fraLogCenter") / 2);
    // lvwLog starts 120 right of the tree view. Subtracting 240 leaves the same 120 margin at the
    // page's right edge.
    pass.place("lvwLog", pass.right("tvwLog") + 120, 240, w - pass.right("tvwLog") - 240, 0.42 * h);
    pass.place("vfgLog", pass.right("tvwLog") + 120, pass.bottom("lvwLog") + 120, pass.width("lvwLog"),
               0.42 * h);
    // Example: vfgLog width 1000 gives the button width 480 and a left edge 420 past the tree
    // view's right edge. The height runs to 240 above the page bottom.
    pass.place("cmdDetail", pass.right("tvwLog") + 180 + 0.48 * pass.width("vfgLog") / 2,
               pass.bottom("vfgLog") + 240, 0.48 * pass.width("vfgLog"), h - pass.bottom("vfgLog") - 480);

    // Only an exact "EN" picks the English five-column fractions; every other language gets the
    // other set.
    const bool english = pass.language() == QLatin1String("EN");
    SetColumnFractions(pass, "vfgLog", LogSummaryFractions(pass.columnCount("vfgLog"), english));
}

void LayOutLogBrowsePage(LayoutPass &pass, double w, double h) {
    const bool table = pass.isChecked(Indexed("optBrowse", 0));
    BrowseViewLayoutInput input;
    input.width = w;
    input.height = h;
    input.graphView = pass.isChecked(Indexed("optBrowse", 1));
    input.summaryVisible = pass.isVisible("vfgSummary");
    // These sizes are read through the pass, so a control already placed in this pass is passed at
    // its new size.
    const QString moved[] = {Indexed("optBrowse", 0), Indexed("optBrowse", 1), "chkEvent", Indexed("lblTitle", 1),
                             "cmbBrowse"};
    for (const QString &name : moved)
        input.sizes[name] = {pass.width(name), pass.height(name)};
    for (int box = 0; box < 7; ++box)
        input.sizes[Indexed("chkBrowse", box)] = {pass.width(Indexed("chkBrowse", box)), pass.height(Indexed("chkBrowse", box))};
    input.tableColumns = pass.columnCount("vfgBrowse");
    input.summaryColumns = pass.columnCount("vfgSummary");
    // The browse layout's results are applied first. The setVisible calls below then overwrite the
    // entries for vfgBrowse, zelGraph and chkEvent, so they win.
    const BrowseViewLayout layout = LayOutBrowseView(input);

    for (const auto &[name, rect] : layout.places)
        pass.place(name, rect.left(), rect.top(), rect.width(), rect.height());
    for (const auto &[name, visible] : layout.visibility)
        pass.setVisible(name, visible);
    for (const auto &[column, width] : layout.tableWidths)
        pass.setColumnWidth("vfgBrowse", column, width);
    for (const auto &[column, width] : layout.summaryWidths)
        pass.setColumnWidth("vfgSummary", column, width);
    // The page shows one view at a time; Event Only belongs to the table, and the hidden Outline
    // box keeps its place after it.
    pass.setVisible("vfgBrowse", table);
    pass.setVisible("zelGraph", input.graphView);
    pass.setVisible("chkEvent", table);
    // chkEvent's right edge is read as placed by the browse layout, if it placed it. chkOutline
    // follows it even while chkEvent is hidden.
    pass.move("chkOutline", pass.right("chkEvent") + 120, 240);
}

void LayOutHistoryPage(LayoutPass &pass, double w, double h) {
    constexpr int options = 3;
    const QString first = Indexed("optHistory", 0);
    // Each of the three buttons is w/4 wide and keeps its height; the buttons sit 120 apart on top
    // 240.
    pass.place(first, 60, 240, w / (options + 1), pass.height(first));
    for (int option = 1; option < options; ++option) {
        const QString previous = Indexed("optHistory", option - 1);
        const QString name = Indexed("optHistory", option);
        pass.place(name, pass.right(previous) + 120, 240, w / (options + 1), pass.height(name));
    }
    pass.place("vfgHistory", 60, pass.bottom(first) + 60, w - 120, h - pass.bottom(first) - 120);

    // Options 0 and 1 set 11 columns and option 2 sets 8. With none checked, no column widths are
    // set.
    if (pass.isChecked(Indexed("optHistory", 0)) || pass.isChecked(Indexed("optHistory", 1))) {
        std::vector<double> fractions{0.05, 0.12, 0.11, 0.11};
        fractions.insert(fractions.end(), 6, 0.13);
        fractions.push_back(0.1);
        SetColumnFractions(pass, "vfgHistory", fractions);
    } else if (pass.isChecked(Indexed("optHistory", 2))) {
        SetColumnFractions(pass, "vfgHistory", {0.05, 0.12, 0.11, 0.11, 0.13, 0.1, 0.1, 0.1});
    }

    const double gw = pass.width("vfgHistory");
    // The button's right edge is aligned with the grid's right edge, and its width is 14.2% of the
    // grid width.
    pass.place("cmdLastCal", pass.right("vfgHistory") - 0.142 * gw, 240, 0.142 * gw, pass.height(first));
}
