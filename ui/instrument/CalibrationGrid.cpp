/*
 * Fills the Option page's calibration grid from the connected instrument, or from the default
 * instrument while that one's settings are not yet read, and completes the factory span gas values
 * that are still unset. `InstrumentSettingsRead` decides which of the two records gives the titles
 * and the own span values, and the global `ServiceMode` decides what column 2 shows and which head
 * format applies.
 */
#include "ui/instrument/CalibrationGrid.h"

#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/ProgramValues.h"
#include "core/Readings.h"
#include "core/Settings.h"
#include "instrument/DefaultInstrument.h"
#include "instrument/clsInstrument.h"
#include "link/uclHvif.h"
#include "platform/FlexGrid.h"
#include "platform/Twips.h"
#include "ui/instrument/PageValues.h"

namespace {

// The grid title of one channel: its name, unit and full scale.
QString TitleOf(const clsInstrument &record, int16_t channel) {
    return GasTitle(record.GasName(channel), record.GasUnit(channel), record.GasFullScale(channel));
}

}  // namespace

bool InstrumentSettingsRead(const uclHvif &link, const clsInstrument &connected) {
    const int32_t status = link.Status();
    // Both conditions must hold: a link status other than 0 or 1, and a record whose communication
    // flags are set.
    return status != 0 && status != 1 && connected.CommFlags();
}

void FillDefaultSpanValues(const clsInstrument &connected) {
    std::array<float, 8> &factory = Settings().FactoryAutoCal;
    // Only channels 0 to 3 are filled; entries 4 to 7 keep whatever they hold.
    for (int16_t channel = 0; channel <= 3; ++channel) {
        if (factory[channel] != kUnset)
            continue;
        const float own = connected.AutoCalib(channel);
        // An entry that is still unset keeps the connected instrument's value first; if that value
        // is also unset, the default instrument's value is used.
        factory[channel] = own != kUnset ? own : DefaultInstrument()->AutoCalib(channel);
    }
}

// Clears the grid and builds it again on each call, so nothing from an earlier fill is left over.
void FillCalibrationGrid(FlexGrid &vfgCal, const uclHvif &link, const clsInstrument &connected) {
    vfgCal.Clear();
    const bool linked = InstrumentSettingsRead(link, connected);
    vfgCal.setCols(4);
    vfgCal.setRows(8);

    if (linked) {
        for (int16_t channel = 0; channel < clsInstrument::kChannels; ++channel)
            vfgCal.setTextMatrix(channel + 1, 0, TitleOf(connected, channel));
        vfgCal.setCellAlignment(0, 0, 0, 3, FlexGrid::AlignCenterCenter);
    } else {
        const clsInstrument &defaults = *DefaultInstrument();
        for (int16_t channel = 0; channel <= 3; ++channel)
            vfgCal.setTextMatrix(channel + 1, 0, TitleOf(defaults, channel));
    }

    // The ticks always follow the connected record, even when the titles came from the default
    // instrument; a disabled channel's tick cell is greyed.
    for (int16_t channel = 0; channel < clsInstrument::kChannels; ++channel) {
        const int row = channel + 1;
        const bool enabled = connected.GasEnabled(channel);
        vfgCal.setCellChecked(row, 1, enabled ? FlexGrid::Checked : FlexGrid::Unchecked);
        vfgCal.setCellBackColor(row, 1, enabled ? vfgCal.BackColor() : RgbValue(192, 192, 192));
        vfgCal.setCellAlignment(row, 1, row, 1, FlexGrid::AlignCenterCenter);
    }

    // Service mode uses its own head format, which also sets the heads of the columns.
    vfgCal.setFormatString(LoadMessage(ServiceMode ? 5666 : 5656));
    for (int16_t channel = 0; channel < clsInstrument::kChannels; ++channel) {
        const int row = channel + 1;
        const bool hasGas = vfgCal.TextMatrix(row, 0) != kNoGasTitle;
        // Every cell starts as the unset value; it is replaced only for a row that has a gas.
        QString value = FormatReading(kUnset, 0, false);
        if (ServiceMode && hasGas)
            value = FormatReading(Settings().FactoryAutoCal[channel], connected.GasPoint(channel), false);
        else if (!ServiceMode && linked && hasGas)
            value = FormatReading(connected.AutoCalib(channel), connected.GasPoint(channel), false);
        vfgCal.setTextMatrix(row, 2, value);
        if (ServiceMode)
            vfgCal.setCellBackColor(row, 2, RgbValue(192, 255, 255));
    }

    // Columns 0 to 2 take 30, 10 and 30 per cent of the grid's width, and column 3 keeps its own
    // width. Example: a width of 3000 twips gives 900, 300 and 900.
    const double width = PixelsToTwips(vfgCal.width());
    const double shares[3] = {0.3, 0.1, 0.3};
    for (int column = 0; column < 3; ++column)
        vfgCal.setColWidth(column, int(RoundHalfEven(shares[column] * width)));
    vfgCal.Refresh();
}
