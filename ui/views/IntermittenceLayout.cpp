#include "ui/views/IntermittenceLayout.h"

#include "core/Numbers.h"
#include "ui/views/BrowseColumns.h"

#include <algorithm>
#include <vector>

namespace {

QString Indexed(const char *name, int index) { return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index); }

// Places controls, reading back the ones already placed.
class Places {
public:
    Places(const IntermittenceLayoutInput &input, IntermittenceLayout &result) : input_(input), result_(result) {}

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
    void move(const QString &name, double left, double top) {
        const QRectF current = rect(name);
        place(name, left, top, current.width(), current.height());
    }
    // The right and bottom edges as the sum of their parts, left + width, top + height.
    double right(const QString &name) const { return rect(name).left() + rect(name).width(); }
    double bottom(const QString &name) const { return rect(name).top() + rect(name).height(); }

private:
    const IntermittenceLayoutInput &input_;
    IntermittenceLayout &result_;
};

std::map<int, int> Widths(const std::vector<double> &fractions, double width) {
    std::map<int, int> widths;
    for (size_t column = 0; column < fractions.size(); ++column)
        widths[int(column)] = int(RoundHalfEven(fractions[column] * width));
    return widths;
}

}  // namespace

std::map<int, int> IntermittenceColumnWidths(int columns, double width) { return Widths(BrowseColumnFractions(columns, true), width); }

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

    Places pass(input, result);
    // The frame leaves a strip on the right empty, where the main window has its side buttons.
    const double fw = innerWidth - 0.12 * innerWidth - 240;
    const double fh = innerHeight - 180;
    pass.place(QStringLiteral("fraMenu"), 0, 120, fw, fh);

    const bool graph = input.graphView;
    if (!graph)
        for (int box = 0; box < 7; ++box)
            result.visibility[Indexed("chkBrowse", box)] = false;
    result.visibility[Indexed("lblTitle", 1)] = graph;
    result.visibility[QStringLiteral("cmbBrowse")] = graph;

    const QString table = Indexed("optBrowse", 0);
    pass.move(table, 120, 240);
    pass.move(Indexed("optBrowse", 1), pass.right(table) + 120, 240);
    pass.move(QStringLiteral("chkEvent"), pass.right(Indexed("optBrowse", 1)) + 120, 240);

    // The table reaches to 120 above the frame's bottom; the graph on its place stops 680 higher,
    // leaving two rows for the boxes.
    double above = pass.bottom(table);
    if (input.summaryVisible) {
        pass.place(QStringLiteral("vfgSummary"), 120, above + 120, fw - 240, 0.3 * fh);
        above = pass.bottom(QStringLiteral("vfgSummary"));
    }
    pass.place(QStringLiteral("vfgBrowse"), 120, above + 120, fw - 240, fh - above - 240);
    pass.place(QStringLiteral("zelGraph"), 120, above + 120, fw - 240, fh - above - 920);

    const double firstRow = pass.bottom(QStringLiteral("zelGraph")) + 120;
    pass.move(Indexed("chkBrowse", 0), 120, firstRow);
    pass.move(Indexed("chkBrowse", 1), fw / 4, firstRow);
    pass.move(Indexed("chkBrowse", 2), fw / 2, firstRow);
    pass.move(Indexed("chkBrowse", 3), 3 * fw / 4, firstRow);
    const double secondRow = pass.bottom(Indexed("chkBrowse", 0));
    pass.move(Indexed("lblTitle", 1), 120, secondRow);
    pass.move(QStringLiteral("cmbBrowse"), pass.right(Indexed("lblTitle", 1)) + 240, secondRow);
    pass.move(Indexed("chkBrowse", 4), fw / 4, secondRow);
    pass.move(Indexed("chkBrowse", 5), fw / 2, secondRow);
    pass.move(Indexed("chkBrowse", 6), 3 * fw / 4, secondRow);

    // The buttons in the top row, Return flush with the table's right edge, Summary 240 to its
    // left, the others touching their right neighbour.
    const QRectF tableRect = pass.rect(QStringLiteral("vfgBrowse"));
    const double buttonWidth = 0.12 * tableRect.width();
    const double buttonHeight = pass.rect(QStringLiteral("chkEvent")).height();
    double left = pass.right(QStringLiteral("vfgBrowse")) - buttonWidth;
    pass.place(Indexed("cmdBrowse", 4), left, 240, buttonWidth, buttonHeight);
    left -= buttonWidth + 240;
    for (int button = 3; button >= 0; --button, left -= buttonWidth)
        pass.place(Indexed("cmdBrowse", button), left, 240, buttonWidth, buttonHeight);

    result.tableWidths = IntermittenceColumnWidths(input.tableColumns, tableRect.width());
    if (input.summaryVisible) {
        const double sw = pass.rect(QStringLiteral("vfgSummary")).width();
        result.summaryWidths = Widths(SummaryColumnFractions(input.summaryColumns), sw);
    }
    return result;
}
