/*
 * Computes where the browse view's controls go, which show, and how wide the grid columns are,
 * from the frame's size and state. It has no side effects. Places writes each rectangle into the
 * result as it goes, and later steps read back earlier placements, so the order is fixed: the
 * option row first, then the summary, table and graph under it, then the two box rows under the
 * graph, then the commands leftwards from the table's right edge. Column widths come from fraction
 * lists chosen by column count, scaled by each grid's placed width.
 */
#include "ui/views/BrowseViewLayout.h"

#include "core/Numbers.h"
#include "ui/common/ControlNames.h"

#include <cstddef>

namespace {

// Places controls, reading back the ones already placed.
class Places {
public:
    Places(const BrowseViewLayoutInput &input, BrowseViewLayout &result) : input_(input), result_(result) {}

    // A rectangle already placed in this pass wins. Otherwise the control's given size is used at
    // the origin. A control with neither gives an empty rectangle at (0, 0).
    QRectF rect(const QString &name) const {
        if (auto placed = result_.places.find(name); placed != result_.places.end())
            return placed->second;
        if (auto size = input_.sizes.find(name); size != input_.sizes.end())
            return QRectF(QPointF(0, 0), size->second);
        return {};
    }
    void place(const QString &name, double left, double top, double width, double height) {
        result_.places[name] = QRectF(left, top, width, height);
    }
    // Only the position changes: the width and height come from rect, so an unsized control keeps
    // its input size.
    void move(const QString &name, double left, double top) {
        const QRectF current = rect(name);
        place(name, left, top, current.width(), current.height());
    }
    // The right and bottom edges as the sum of their parts, left + width, top + height.
    double right(const QString &name) const { return rect(name).left() + rect(name).width(); }
    double bottom(const QString &name) const { return rect(name).top() + rect(name).height(); }

private:
    const BrowseViewLayoutInput &input_;
    BrowseViewLayout &result_;
};

}  // namespace

// With two columns only column 0 gets a width. With three, 0.29 and 0.355 are set, and the last
// column keeps its own. Column counts not listed here (1, 9, over 10) and the search window's ten
// columns give an empty list, so no widths are set.
std::vector<double> BrowseColumnFractions(int columns, bool searchWindow) {
    switch (columns) {
    case 2: return {0.29};
    case 3: return {0.29, 0.71 / 2};
    case 4: return {0.1, 0.3, 0.28};
    case 5: return {0.1, 0.3, 0.2, 0.2};
    case 6: return {0.1, 0.19, 0.71 / 4, 0.71 / 4, 0.71 / 4};
    case 7: return {0.07, 0.22, 0.14, 0.14, 0.14, 0.14};
    case 8:
        if (searchWindow)
            return {0.1, 0.25, 0.1, 0.1, 0.1, 0.1, 0.1};
        return {0.07, 0.19, 0.08, 0.14, 0.14, 0.14, 0.14};
    case 10:
        if (searchWindow)
            return {};
        return {0.07, 0.19, 0.08, 0.14, 0.14, 0.14, 0.14, 0.14, 0.14, 0.14};
    default: return {};
    }
}

// For example, five columns give 0.29, 0.1775, 0.1775 and 0.1775, leaving the fifth column unset.
// Fewer than two columns give an empty list.
std::vector<double> SummaryColumnFractions(int columns) {
    std::vector<double> fractions;
    if (columns >= 2) {
        fractions.assign(std::size_t(columns - 1), 0.71 / 4);
        fractions[0] = 0.29;
    }
    return fractions;
}

// The map keys are column indexes from 0, one per fraction. With a width of 10000, 0.29 gives 2900
// and 0.71 / 4 gives 1775.
std::map<int, int> ColumnWidths(const std::vector<double> &fractions, double width) {
    std::map<int, int> widths;
    for (std::size_t column = 0; column < fractions.size(); ++column)
        widths[int(column)] = int(RoundHalfEven(fractions[column] * width));
    return widths;
}

BrowseViewLayout LayOutBrowseView(const BrowseViewLayoutInput &input) {
    BrowseViewLayout result;
    Places pass(input, result);
    const double w = input.width;
    const double h = input.height;

    const bool graph = input.graphView;
    // Only the table view writes the boxes' visibility. In the graph view no entries are made for
    // them.
    if (!graph)
        for (int box = 0; box < 7; ++box)
            result.visibility[Indexed("chkBrowse", box)] = false;
    result.visibility[Indexed("lblTitle", 1)] = graph;
    result.visibility[QStringLiteral("cmbBrowse")] = graph;

    const QString table = Indexed("optBrowse", 0);
    // The option row sits at top 240. Each control starts 120 right of the one before it.
    pass.move(table, 120, 240);
    pass.move(Indexed("optBrowse", 1), pass.right(table) + 120, 240);
    pass.move(QStringLiteral("chkEvent"), pass.right(Indexed("optBrowse", 1)) + 120, 240);

    // The table reaches to 120 above the frame's bottom; the graph on its place stops 680 higher,
    // leaving two rows for the boxes.
    double above = pass.bottom(table);
    // The summary takes 0.3 of the frame's height under the options, and the table then starts
    // under the summary instead.
    if (input.summaryVisible) {
        pass.place(QStringLiteral("vfgSummary"), 120, above + 120, w - 240, 0.3 * h);
        above = pass.bottom(QStringLiteral("vfgSummary"));
    }
    // Worked example: with h 6000 and the options ending at 600, the table runs from 720 to 5880
    // and the graph from 720 to 5200.
    pass.place(QStringLiteral("vfgBrowse"), 120, above + 120, w - 240, h - above - 240);
    pass.place(QStringLiteral("zelGraph"), 120, above + 120, w - 240, h - above - 920);

    // The box rows are placed under the graph's rectangle even in the table view, where the graph
    // and boxes are hidden.
    const double firstRow = pass.bottom(QStringLiteral("zelGraph")) + 120;
    pass.move(Indexed("chkBrowse", 0), 120, firstRow);
    pass.move(Indexed("chkBrowse", 1), w / 4, firstRow);
    pass.move(Indexed("chkBrowse", 2), w / 2, firstRow);
    pass.move(Indexed("chkBrowse", 3), 3 * w / 4, firstRow);
    // The second row starts directly at the bottom of chkBrowse(0), with no gap.
    const double secondRow = pass.bottom(Indexed("chkBrowse", 0));
    pass.move(Indexed("lblTitle", 1), 120, secondRow);
    pass.move(QStringLiteral("cmbBrowse"), pass.right(Indexed("lblTitle", 1)) + 240, secondRow);
    pass.move(Indexed("chkBrowse", 4), w / 4, secondRow);
    pass.move(Indexed("chkBrowse", 5), w / 2, secondRow);
    pass.move(Indexed("chkBrowse", 6), 3 * w / 4, secondRow);

    // The commands in the top row, Return flush with the table's right edge, Summary 240 to its
    // left, the others touching their right neighbour.
    const QRectF tableRect = pass.rect(QStringLiteral("vfgBrowse"));
    // Buttons are 12% of the table's width wide. Their height is copied from chkEvent, which is 0
    // if its size was not given.
    const double buttonWidth = 0.12 * tableRect.width();
    const double buttonHeight = pass.rect(QStringLiteral("chkEvent")).height();
    double left = pass.right(QStringLiteral("vfgBrowse")) - buttonWidth;
    pass.place(Indexed("cmdBrowse", 4), left, 240, buttonWidth, buttonHeight);
    // For example, with w 10000 the table ends at 9880 and buttons are 1171.2 wide. Return starts
    // at 8708.8, cmdBrowse(3) at 7297.6, then 6126.4, 4955.2 and 3784.
    left -= buttonWidth + 240;
    for (int button = 3; button >= 0; --button, left -= buttonWidth)
        pass.place(Indexed("cmdBrowse", button), left, 240, buttonWidth, buttonHeight);

    result.tableWidths = ColumnWidths(BrowseColumnFractions(input.tableColumns, input.searchWindow), tableRect.width());
    // The summary widths stay empty while the summary is hidden.
    if (input.summaryVisible)
        result.summaryWidths =
            ColumnWidths(SummaryColumnFractions(input.summaryColumns), pass.rect(QStringLiteral("vfgSummary")).width());
    return result;
}
