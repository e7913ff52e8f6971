// Layout of the Download and Instrument Information pages.
#include "ui/main/LayoutPass.h"

namespace {

// The command buttons stack in the given order, each 120 below the previous one, all as wide
// and as high as cmdDown(0).
void StackCommands(LayoutPass &pass, std::initializer_list<int> order, double width, double height) {
    // Each button's top is the previous button's bottom plus 120, starting at 240; buttons 300
    // high would have their tops at 240, 660 and 1080.
    double top = 240;
    for (int index : order) {
        const QString name = Indexed("cmdDown", index);
        pass.place(name, 120, top, width, height);
        top = pass.bottom(name) + 120;
    }
}

}  // namespace

// The left column, 60% of the width, holds the status frame (at its own height), the title, the
// log and the status box. The right column holds the automatic-download frame and, below it, the
// command frame.
void LayOutDownloadPage(LayoutPass &pass, double w, double h) {
    const QString statusFrame = Indexed("fraDown", 0);
    const QString autoFrame = Indexed("fraDown", 1);
    const QString commandFrame = Indexed("fraDown", 2);
    const QString statusBox = Indexed("fraDown", 3);
    const QString title = Indexed("lblTitle", 0);

    pass.place(statusFrame, 120, 240, 0.6 * w, pass.height(statusFrame));
    const double f = pass.width(statusFrame);
    // The first lamp keeps a left of 120, and the others stand at a quarter, a half and three
    // quarters of the status frame's width. Labels 0, 1, 8 and 9 pair with lamps 0 to 3 in that
    // order, each 60 right of its lamp.
    const double lampLefts[4] = {120, f / 4, f / 2, 3 * f / 4};
    const int lampLabels[4] = {0, 1, 8, 9};
    for (int lamp = 0; lamp < 4; ++lamp)
        pass.move(Indexed("shpStatus", lamp), lampLefts[lamp], 240);
    for (int lamp = 0; lamp < 4; ++lamp)
        pass.move(Indexed("lblStatus", lampLabels[lamp]), pass.right(Indexed("shpStatus", lamp)) + 60, 240);

    pass.move(title, 120, pass.bottom(statusFrame) + 60);
    pass.place("rtbLog", 120, pass.bottom(title) + 120, 0.6 * w, 0.55 * h);
    // The status box fills the height below the log, less 240: with h = 9000 and the log's bottom
    // at 6000, it is 2760 high.
    pass.place(statusBox, 120, pass.bottom("rtbLog") + 120, 0.6 * w, h - pass.bottom("rtbLog") - 240);

    // The right column's width is w less the log's width and 240: with w = 10000 and a log 6000
    // wide, it is 3760.
    pass.place(autoFrame, pass.right("rtbLog") + 60, 240, w - pass.width("rtbLog") - 240,
               pass.height(autoFrame));
    const double a = pass.width(autoFrame);
    const double aHeight = pass.height(autoFrame);
    // Each check box is a fifth of the automatic-download frame's height, and the second sits 60
    // under the first.
    pass.place(Indexed("chkAutoLoad", 0), 120, 240, a - 240, aHeight / 5);
    pass.place(Indexed("chkAutoLoad", 1), 120, pass.bottom(Indexed("chkAutoLoad", 0)) + 60, a - 240,
               aHeight / 5);
    // The command frame starts at the automatic-download frame's bottom and runs to 120 above h.
    pass.place(commandFrame, pass.right("rtbLog") + 60, pass.bottom(autoFrame),
               w - pass.width("rtbLog") - 240, h - pass.bottom(autoFrame) - 120);

    const double d = pass.width(commandFrame);
    const double e = pass.height(commandFrame);
    const double b = pass.width(statusBox);
    const double g = pass.height(statusBox);
    const QString identity = "fraDown3Ceneter";
    const QString suffix = "picOptionToTavrell";
    if (pass.serviceMode()) {
        // Ten rows: 0 to 8, then 10 in the slot of the hidden 9.
        pass.setVisible(Indexed("cmdDown", 6), true);
        pass.setVisible(Indexed("cmdDown", 10), true);
        // Each button is 240 narrower than the command frame; with e = 6580, each is (6580 − 1080)
        // / 11 = 500 high.
        StackCommands(pass, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, d - 240, (e - 1080) / 11);
        const QString first = Indexed("cmdDown", 0);
        // Button 10 goes 120 under button 8, sized like button 0.
        pass.place(Indexed("cmdDown", 10), 120, pass.bottom(Indexed("cmdDown", 8)) + 120,
                   pass.width(first), pass.height(first));
        // The identity panel stands higher to leave room for the suffix box under it.
        pass.move(identity, b / 2 - pass.width(identity) / 2, g / 2 - pass.height(identity) / 2 - 240);
        pass.setVisible(suffix, true);
        // The suffix box keeps its own height and lines up under the identity panel, with the same
        // left and width.
        pass.place(suffix, pass.left(identity), pass.bottom(identity), pass.width(identity),
                   pass.height(suffix));
    } else {
        // Eight rows: 0 to 5, 7, 8; the hidden buttons are not moved.
        for (int hidden : {6, 9, 10})
            pass.setVisible(Indexed("cmdDown", hidden), false);
        // With e = 5400, each of the eight buttons is (5400 − 900) / 9 = 500 high.
        StackCommands(pass, {0, 1, 2, 3, 4, 5, 7, 8}, d - 240, (e - 900) / 9);
        // The identity panel is centred in the status box, halfway across its width and its
        // height.
        pass.move(identity, b / 2 - pass.width(identity) / 2, g / 2 - pass.height(identity) / 2);
        pass.setVisible(suffix, false);
    }
}

void LayOutInstrumentPage(LayoutPass &pass, double w, double h) {
    // The frame takes the top left, a quarter of the width and 45% of the height; the grid fills
    // the rest of that band, and the sensor grid spans the full width below both.
    pass.place("fraInst", 120, 240, 0.25 * w, 0.45 * h);
    const double i = pass.width("fraInst");
    const double iHeight = pass.height("fraInst");
    pass.move("fraInstCeneter", i / 2 - pass.width("fraInstCeneter") / 2,
              iHeight / 2 - pass.height("fraInstCeneter") / 2);

    pass.place("vfgInst", pass.right("fraInst") + 120, 360, w - pass.right("fraInst") - 240,
               pass.height("fraInst") - 120);
    const double v = pass.width("vfgInst");
    // Columns 0 and 1 take 19% and 25% of the grid's width, and columns 2 and 3 share the
    // remaining 56% equally.
    pass.setColumnWidth("vfgInst", 0, 0.19 * v);
    pass.setColumnWidth("vfgInst", 1, 0.25 * v);
    pass.setColumnWidth("vfgInst", 2, 0.56 * v / 3);
    pass.setColumnWidth("vfgInst", 3, 0.56 * v / 3);

    const QString sensor = "vfgInstSensor";
    pass.place(sensor, 120, pass.bottom("fraInst") + 120, w - 240, h - pass.bottom("fraInst") - 360);
    const double s = pass.width(sensor);
    const int n = pass.columnCount(sensor);
    // English has a narrower first column pair; every other language takes the second row.
    const bool english = pass.language() == QLatin1String("EN");
    pass.setColumnWidth(sensor, 0, 0.25 * s);
    pass.setColumnWidth(sensor, 1, (english ? 0.08 : 0.05) * s);
    // Each middle column gets 67% (English) or 70% of the width, divided by n − 2: with s = 10000
    // and n = 6, that is 1675 each in English. The last column is fixed at 100.
    for (int column = 2; column <= n - 2; ++column)
        pass.setColumnWidth(sensor, column, (english ? 0.67 : 0.7) * s / (n - 2));
    pass.setColumnWidth(sensor, n - 1, 100);
}
