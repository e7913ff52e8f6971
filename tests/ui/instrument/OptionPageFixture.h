#pragma once
// The main window with the Option page ready to be filled from a connected record that was read.
#include "ui/main/MainWindowFixture.h"

#include "support/TestSupport.h"

#include "core/OleDate.h"
#include "instrument/clsInstrument.h"
#include "link/uclHvif.h"
#include "platform/FlexGrid.h"
#include "platform/RgbValue.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

// The back colour of a channel's warning and alarm cells while its levels are out of order.
inline constexpr int32_t kRed = RgbValue(255, 0, 0);

inline QStringList RowTexts(const FlexGrid &grid, int row) {
    QStringList texts;
    for (int column = 0; column < grid.Cols(); ++column)
        texts << grid.TextMatrix(row, column);
    return texts;
}

class OptionPageTest : public MainWindowTest {
protected:
    // The connected record of an instrument that was read: channel 0 in order, channel 1 with its
    // warning level above its alarm level, channel 2 switched off, channel 3 locked with equal
    // levels, channels 4 to 6 without gas.
    void DescribeReadInstrument() {
        clsInstrument &r = window->ConnectedInstrument();
        r.setSerialNo("SN-0042");
        r.setStationID("Pit 7");
        r.setUserID("crew");
        r.setIntervals(60);
        const struct { const char *name, *unit; float fullScale; int16_t point; bool on; float warning, alarm, span; } gases[] = {
            {"CH4", "%LEL", 100, 1, true, 10, 50, 50},
            {"O2", "VOL%", 25, 1, true, 19.5f, 18, 20.9f},
            {"CO", "ppm", 1000, 0, false, 25, 50, 100},
            {"H2S", "ppm", 100, 0, true, 60, 60, -101},
        };
        for (int16_t i = 0; i < 4; ++i) {
            const auto &g = gases[i];
            r.setGasName(i, g.name);
            r.setGasUnit(i, g.unit);
            r.setGasFullScale(i, g.fullScale);
            r.setGasPoint(i, g.point);
            r.setGasEnabled(i, g.on);
            r.setWarning(i, g.warning);
            r.setAlarm(i, g.alarm);
            r.setAutoCalib(i, g.span);
        }
        Settings().GasLocked[3] = true;
        r.ClearChangeFlags();
    }

    FlexGrid &settingsGrid() const { return *control<FlexGrid>("vfgOption"); }
    FlexGrid &calibrationGrid() const { return *control<FlexGrid>("vfgCal"); }
    QLineEdit &box(int index) const { return *control<QLineEdit>(Indexed("txtOption", index)); }
    QComboBox &intervalList() const { return *control<QComboBox>("cmbInterval"); }

    // Types one key into a box; the text the box then holds.
    static QString type(QLineEdit &target, int key, const QString &text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        testsupport::Key(&target, key, text, modifiers);
        return target.text();
    }

    static void leave(QLineEdit &target) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&target, &out);
    }

    // The settings grid's open editor, null when none is open.
    QLineEdit *cellEditor() const { return qobject_cast<QLineEdit *>(testsupport::OpenEditor(settingsGrid())); }

    // Enters a text into a cell of the settings grid as a person does. False when no editor opened.
    bool enterCell(int row, int col, const QString &text) { return testsupport::EditCell(settingsGrid(), row, col, text); }

    // Drops an entry the grid kept open.
    void escapeCell() {
        if (QLineEdit *editor = cellEditor())
            testsupport::Key(editor, Qt::Key_Escape);
    }

    // A click on a cell of the settings grid.
    void clickCell(int row, int col) {
        FlexGrid &grid = settingsGrid();
        const QPointF at = grid.visualRect(grid.model()->index(row, col)).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, grid.viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(grid.viewport(), &event);
        }
        QApplication::processEvents();
    }
};
