// Layout of the Option page: the display-options frame, one of the three exchangeable frames
// beside it, and the settings grid across the bottom.
#include "ui/main/LayoutPass.h"

namespace {

// Moves a borderless panel to the centre of its frame, keeping its size.
void CentreIn(LayoutPass &pass, const QString &panel, const QString &frame) {
    pass.move(panel, pass.width(frame) / 2 - pass.width(panel) / 2,
              pass.height(frame) / 2 - pass.height(panel) / 2);
}

void LayOutInstrumentFrame(LayoutPass &pass, double l, double r, double f) {
    const QString frame = Indexed("fraOption", 1);
    pass.place(frame, l, 240, r, f - pass.height(Indexed("cmdOption", 0)) - 120);
    // Every button keeps its slot, shown or not.
    double left = pass.left(frame);
    for (int button = 0; button < 4; ++button) {
        const QString name = Indexed("cmdOption", button);
        pass.place(name, left, pass.bottom(frame) + 120, pass.width(frame) / 4.2, pass.height(name));
        left = pass.right(name) + 120;
    }
    CentreIn(pass, "fraOptionCenter1", frame);
}

void LayOutCalibrationFrame(LayoutPass &pass, double l, double r, double f) {
    const QString frame = Indexed("fraOption", 2);
    pass.place(frame, l, 240, r, f);
    pass.place("vfgCal", 120, 240, pass.width(frame) - 240, 0.7 * pass.height(frame));
    const double g = pass.width("vfgCal");
    const double y = pass.bottom("vfgCal") + 120;
    const double h = pass.height(frame) - pass.bottom("vfgCal") - 240;
    pass.place(Indexed("cmdCal", 0), 120, y, 0.31 * g, h);
    pass.place(Indexed("cmdCal", 1), g - 0.666 * g, y, 0.31 * g, h);
    pass.place(Indexed("cmdCal", 2), g - 0.333 * g - 120, y, 0.31 * g, h);
}

void LayOutCompensationFrame(LayoutPass &pass, double l, double r, double f) {
    const QString frame = Indexed("fraOption", 3);
    const QString grid = "vfgCompens";
    pass.place(frame, l, 240, r, f);
    pass.place(grid, 120, 240, pass.width(frame) - 240, 0.7 * pass.height(frame));

    // The grid does not stretch its last column: every column is set, the gas columns to one
    // single-precision share of a fixed fifth.
    const double c = pass.width(grid);
    const int x0 = pass.setColumnWidth(grid, 0, 0.125 * c) + pass.setColumnWidth(grid, 1, 0.08 * c) +
                   pass.setColumnWidth(grid, 2, 0.08 * c);
    const float u = float(0.705 * c / 5);
    for (int column = 3; column < pass.columnCount(grid); ++column)
        pass.setColumnWidth(grid, column, u);

    // Labels framing blocks of cells, in the grid's own coordinates; every row as high as row 0.
    const double row = pass.compensRowHeight();
    const double labelWidth = 2 * double(u);
    for (int block = 0; block < 2; ++block) {
        const double left = x0 + block * labelWidth;
        const int first = 5 * block;
        pass.place(Indexed("lblcompens", first), left, 2 * row, labelWidth, 2 * row);
        for (int k = 1; k <= 4; ++k)
            pass.place(Indexed("lblcompens", first + k), left, (3 + k) * row, labelWidth, row);
    }

    // Buttons right-aligned with the grid, touching one another.
    const QString back = "cmdCompen";
    pass.place(back, pass.right(grid) - pass.width(back), pass.bottom(grid) + 120, pass.width(back),
               pass.height(frame) - pass.bottom(grid) - 240);
    QString next = back;
    for (int button = 1; button >= 0; --button) {
        const QString name = Indexed("cmdCoefficient", button);
        pass.place(name, pass.left(next) - pass.width(name), pass.top(back), pass.width(name), pass.height(back));
        next = name;
    }
}

void SetSettingsColumns(LayoutPass &pass) {
    const QString grid = "vfgOption";
    const double s = pass.width(grid);
    const int n = pass.columnCount(grid);
    double first = 0, second = 0, middle = 0;
    if (pass.language() == QLatin1String("EN")) {
        first = 0.15, second = 0.08, middle = 0.77;
    } else if (pass.language() == QLatin1String("JP")) {
        first = 0.13, second = 0.05, middle = 0.82;
    } else {
        return;
    }
    pass.setColumnWidth(grid, 0, first * s);
    pass.setColumnWidth(grid, 1, second * s);
    for (int column = 2; column <= n - 2; ++column)
        pass.setColumnWidth(grid, column, s * middle / (n - 2));
    pass.setColumnWidth(grid, n - 1, 100);
}

}  // namespace

void LayOutOptionPage(LayoutPass &pass, double w, double h) {
    const QString display = Indexed("fraOption", 0);
    pass.place(display, 120, 240, 0.25 * w, 0.65 * h);
    CentreIn(pass, "fraOptionCenter0", display);

    const double l = pass.right(display) + 120;
    const double r = w - pass.right(display) - 360;
    const double f = pass.height(display);
    if (pass.isVisible(Indexed("fraOption", 1)))
        LayOutInstrumentFrame(pass, l, r, f);
    else if (pass.isVisible(Indexed("fraOption", 2)))
        LayOutCalibrationFrame(pass, l, r, f);
    else if (pass.isVisible(Indexed("fraOption", 3)))
        LayOutCompensationFrame(pass, l, r, f);

    // The settings grid exists only in the service and settings modes.
    if (!pass.serviceMode() && !pass.settingsMode())
        return;
    pass.place("vfgOption", 120, pass.bottom(display) + 120, w - 240, h - pass.bottom(display) - 360);
    SetSettingsColumns(pass);
    const double g = pass.width("vfgCal");
    pass.setColumnWidth("vfgCal", 0, 0.3 * g);
    pass.setColumnWidth("vfgCal", 1, 0.1 * g);
    pass.setColumnWidth("vfgCal", 2, 0.3 * g);
    pass.redraw("vfgOption");
}
