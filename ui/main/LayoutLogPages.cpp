// Layout of the Data, Log Browse and Calibration History pages.
#include "ui/main/LayoutPass.h"
#include "ui/views/BrowseColumns.h"

#include <vector>

namespace {

// Sets columns 0, 1, 2, ... of a grid to the given fractions of its width.
void SetColumnFractions(LayoutPass &pass, const QString &grid, const std::vector<double> &fractions) {
    const double w = pass.width(grid);
    for (size_t column = 0; column < fractions.size(); ++column)
        pass.setColumnWidth(grid, int(column), fractions[column] * w);
}

// Column fractions of the stored-log summary grid; its last column stretches.
std::vector<double> LogSummaryFractions(int columns, bool english) {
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

void LayOutDataPage(LayoutPass &pass, double w, double h) {
    pass.place("tvwLog", 120, 240, 0.35 * w, 0.75 * h);
    pass.place("fraLog", 120, pass.bottom("tvwLog"), pass.width("tvwLog"), h - pass.bottom("tvwLog") - 120);
    pass.move("fraLogCenter", pass.width("fraLog") / 2 - pass.width("fraLogCenter") / 2,
              pass.height("fraLog") / 2 - pass.height("fraLogCenter") / 2);
    pass.place("lvwLog", pass.right("tvwLog") + 120, 240, w - pass.right("tvwLog") - 240, 0.42 * h);
    pass.place("vfgLog", pass.right("tvwLog") + 120, pass.bottom("lvwLog") + 120, pass.width("lvwLog"),
               0.42 * h);
    pass.place("cmdDetail", pass.right("tvwLog") + 180 + 0.48 * pass.width("vfgLog") / 2,
               pass.bottom("vfgLog") + 240, 0.48 * pass.width("vfgLog"), h - pass.bottom("vfgLog") - 480);

    const bool english = pass.language() == QLatin1String("EN");
    SetColumnFractions(pass, "vfgLog", LogSummaryFractions(pass.columnCount("vfgLog"), english));
}

void LayOutLogBrowsePage(LayoutPass &pass, double w, double h) {
    const bool table = pass.isChecked(Indexed("optBrowse", 0));
    const bool graph = pass.isChecked(Indexed("optBrowse", 1));
    pass.setVisible("vfgBrowse", table);
    pass.setVisible("zelGraph", graph);
    // The gas boxes belong to the graph: hidden with any other view, left to the graph set-up
    // when the graph is shown.
    if (!graph) {
        for (int box = 0; box < 7; ++box)
            pass.setVisible(Indexed("chkBrowse", box), false);
    }
    pass.setVisible(Indexed("lblTitle", 1), graph);
    pass.setVisible("cmbBrowse", graph);
    pass.setVisible("chkEvent", table);

    // Top row, placed whether shown or not.
    pass.move(Indexed("optBrowse", 0), 120, 240);
    pass.move(Indexed("optBrowse", 1), pass.right(Indexed("optBrowse", 0)) + 120, 240);
    pass.move("chkEvent", pass.right(Indexed("optBrowse", 1)) + 120, 240);
    pass.move("chkOutline", pass.right("chkEvent") + 120, 240);

    // The views: the table, and the graph on its top and width leaving two rows under it.
    const double y0 = pass.bottom(Indexed("optBrowse", 0));
    const bool summary = pass.isVisible("vfgSummary");
    if (summary) {
        pass.place("vfgSummary", 120, y0 + 120, w - 240, 0.3 * h);
        const double below = pass.bottom("vfgSummary");
        pass.place("vfgBrowse", 120, below + 120, w - 240, h - below - 240);
        pass.place("zelGraph", 120, pass.top("vfgBrowse"), pass.width("vfgBrowse"), h - below - 920);
    } else {
        pass.place("vfgBrowse", 120, y0 + 120, w - 240, h - y0 - 240);
        pass.place("zelGraph", 120, pass.top("vfgBrowse"), pass.width("vfgBrowse"), h - y0 - 920);
    }

    const double y1 = pass.bottom("zelGraph") + 120;
    pass.move(Indexed("chkBrowse", 0), 120, y1);
    pass.move(Indexed("chkBrowse", 1), w / 4, y1);
    pass.move(Indexed("chkBrowse", 2), w / 2, y1);
    pass.move(Indexed("chkBrowse", 3), 3 * w / 4, y1);
    const double y2 = pass.bottom(Indexed("chkBrowse", 0));
    pass.move(Indexed("lblTitle", 1), 120, y2);
    pass.move("cmbBrowse", pass.right(Indexed("lblTitle", 1)) + 240, y2);
    pass.move(Indexed("chkBrowse", 4), w / 4, y2);
    pass.move(Indexed("chkBrowse", 5), w / 2, y2);
    pass.move(Indexed("chkBrowse", 6), 3 * w / 4, y2);

    // Command buttons, right-aligned from Return leftwards; Summary keeps a gap of 240 from
    // Return, the others touch.
    const double b = 0.12 * pass.width("vfgBrowse");
    const QString returnButton = Indexed("cmdBrowse", 4);
    pass.place(returnButton, pass.right("vfgBrowse") - b, 240, b, pass.height("chkEvent"));
    pass.place(Indexed("cmdBrowse", 3), pass.left(returnButton) - pass.width(returnButton) - 240, 240,
               pass.width(returnButton), pass.height(returnButton));
    for (int button = 2; button >= 0; --button) {
        const QString next = Indexed("cmdBrowse", button + 1);
        pass.place(Indexed("cmdBrowse", button), pass.left(next) - pass.width(next), 240, pass.width(next),
                   pass.height(next));
    }

    SetColumnFractions(pass, "vfgBrowse", BrowseColumnFractions(pass.columnCount("vfgBrowse"), false));
    if (summary)
        SetColumnFractions(pass, "vfgSummary", SummaryColumnFractions(pass.columnCount("vfgSummary")));
}

void LayOutHistoryPage(LayoutPass &pass, double w, double h) {
    constexpr int options = 3;
    const QString first = Indexed("optHistory", 0);
    pass.place(first, 60, 240, w / (options + 1), pass.height(first));
    for (int option = 1; option < options; ++option) {
        const QString previous = Indexed("optHistory", option - 1);
        const QString name = Indexed("optHistory", option);
        pass.place(name, pass.right(previous) + 120, 240, w / (options + 1), pass.height(name));
    }
    pass.place("vfgHistory", 60, pass.bottom(first) + 60, w - 120, h - pass.bottom(first) - 120);

    if (pass.isChecked(Indexed("optHistory", 0)) || pass.isChecked(Indexed("optHistory", 1))) {
        std::vector<double> fractions{0.05, 0.12, 0.11, 0.11};
        fractions.insert(fractions.end(), 6, 0.13);
        fractions.push_back(0.1);
        SetColumnFractions(pass, "vfgHistory", fractions);
    } else if (pass.isChecked(Indexed("optHistory", 2))) {
        SetColumnFractions(pass, "vfgHistory", {0.05, 0.12, 0.11, 0.11, 0.13, 0.1, 0.1, 0.1});
    }

    const double gw = pass.width("vfgHistory");
    pass.place("cmdLastCal", pass.right("vfgHistory") - 0.142 * gw, 240, 0.142 * gw, pass.height(first));
}
