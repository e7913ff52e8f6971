#include "ui/main/MainLayoutBinder.h"

#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/ProgramValues.h"
#include "platform/Twips.h"
#include "platform/FlexGrid.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QHash>
#include <QTableView>
#include <QWidget>
#include <QWindow>

namespace {

int Pixels(double twips) { return TwipsToPixels(int(RoundHalfEven(twips))); }

// A child's own visibility, whether or not its window is shown yet: only an explicit hide
// turns it off (a child of a window not shown yet counts as hidden to isHidden()).
bool OwnVisible(const QWidget &widget) {
    return !(widget.testAttribute(Qt::WA_WState_ExplicitShowHide) && widget.testAttribute(Qt::WA_WState_Hidden));
}

TwipRect Twips(const QRect &pixels) {
    return {double(PixelsToTwips(pixels.x())), double(PixelsToTwips(pixels.y())),
            double(PixelsToTwips(pixels.width())), double(PixelsToTwips(pixels.height()))};
}

// Pixel rectangle whose edges are the nearest pixels to the twip edges, so neighbours that
// touch in twips touch on screen.
QRect Pixels(const TwipRect &rect) {
    const int left = Pixels(rect.left);
    const int top = Pixels(rect.top);
    return QRect(left, top, Pixels(rect.right()) - left, Pixels(rect.bottom()) - top);
}

}  // namespace

MainLayoutInput ReadMainLayoutInput(const QWidget &window) {
    const QSize frame = window.size() + FrameExtent(window);
    MainLayoutInput input = DesignLayoutInput(
        {double(PixelsToTwips(window.width())), double(PixelsToTwips(window.height()))});
    input.outer = {double(PixelsToTwips(frame.width())), double(PixelsToTwips(frame.height()))};
    input.minimised = window.isMinimized();
    input.maximised = window.isMaximized();
    input.language = LanguageCode();
    input.serviceMode = ServiceMode;
    input.settingsMode = SettingsMode;

    for (const QWidget *child : window.findChildren<QWidget *>()) {
        const QString name = child->objectName();
        if (name.isEmpty())
            continue;
        input.controls[name] = Twips(child->geometry());
        if (OwnVisible(*child))
            input.visible.insert(name);
        if (auto *button = qobject_cast<const QAbstractButton *>(child); button && button->isChecked())
            input.checked.insert(name);
        if (auto *grid = qobject_cast<const QTableView *>(child); grid && grid->model()) {
            input.columnCounts[name] = grid->model()->columnCount();
            if (name == QLatin1String("vfgCompens") && grid->model()->rowCount() > 0)
                input.compensRowHeight = PixelsToTwips(grid->rowHeight(0));
        }
    }
    return input;
}

void ApplyMainLayout(QWidget &window, const MainLayout &layout) {
    if (!layout.laidOut)
        return;
    if (layout.outerSize) {
        const QSize frameExtra = FrameExtent(window);
        window.resize(Pixels(layout.outerSize->width) - frameExtra.width(),
                      Pixels(layout.outerSize->height) - frameExtra.height());
    }
    // One walk over the children for every name the layout touches: this runs on each resize.
    QHash<QString, QWidget *> named;
    for (QWidget *child : window.findChildren<QWidget *>()) {
        const QString name = child->objectName();
        if (!name.isEmpty() && !named.contains(name))
            named.insert(name, child);
    }
    const auto widget = [&named](const QString &name) { return named.value(name); };
    for (const auto &[name, rect] : layout.places) {
        QWidget *placed = widget(name);
        if (!placed)
            continue;
        // A control the layout only moves keeps its size: rounding its two edges apart could take
        // a pixel off it and cut the right edge of the controls it holds.
        QRect pixels = Pixels(rect);
        const TwipRect before = Twips(placed->geometry());
        if (rect.width == before.width && rect.height == before.height)
            pixels.setSize(placed->size());
        placed->setGeometry(pixels);
    }
    for (const auto &[name, visible] : layout.visibility) {
        if (QWidget *shown = widget(name))
            shown->setVisible(visible);
    }
    for (const auto &[name, widths] : layout.columnWidths) {
        // Through the grid's own widths in twips: it lays its columns out again from them on
        // every later resize, which would undo widths set on the view alone.
        if (auto *grid = qobject_cast<FlexGrid *>(widget(name))) {
            for (const auto &[column, width] : widths)
                grid->setColWidth(column, width);
        }
    }
    for (const QString &name : layout.redraw) {
        if (auto *grid = qobject_cast<QTableView *>(widget(name)))
            grid->viewport()->update();
    }
}

void LayOutMainWindow(QWidget &window) { ApplyMainLayout(window, ComputeMainLayout(ReadMainLayoutInput(window))); }
