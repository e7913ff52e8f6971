// The Option page's settings grid: typed warning and alarm levels, and the enable ticks that
// switch a channel on with a chosen gas or off after a confirmation.
#include "ui/instrument/OptionPage.h"

#include "core/Messages.h"
#include "core/ProgramValues.h"
#include "core/Readings.h"
#include "core/Settings.h"
#include "core/TextForms.h"
#include "core/VbError.h"
#include "instrument/clsInstrument.h"
#include "link/WireReading.h"
#include "platform/Dialogs.h"
#include "platform/FlexGrid.h"
#include "ui/instrument/PageValues.h"
#include "ui/instrument/frmGasSel.h"

#include <QScopeGuard>
#include <QWidget>

namespace {

// Holds GridEditBusy while a handler acts; it is False again however the handler ends.
[[nodiscard]] auto HoldBusy(bool &busy) {
    busy = true;
    return qScopeGuard([&busy] { busy = false; });
}

}  // namespace

LevelEntry ReadLevelEntry(const QString &text, float fullScale, float step, int16_t decimals) {
    if (text.trimmed().isEmpty())
        return {LevelEntry::Stored, kUnset};
    double number = 0;
    if (!ParseUserNumber(text, number))
        return text.contains(QStringLiteral("--")) ? LevelEntry{LevelEntry::Stored, kUnset} : LevelEntry{};
    const float value = float(number);
    if (value < 0 || value > fullScale)
        return {};
    float level = 0;
    try {
        level = RoundToStep(value, step);
    } catch (const VbError &) {
        return {LevelEntry::StepRefused, 0};
    }
    // The instrument takes a level in five characters: one that would be cut is refused here.
    if (!WireReading5(level, decimals))
        return {};
    return {LevelEntry::Stored, level};
}

void OptionPage::vfgOption_BeforeEdit(int row, int col, bool &cancel) {
    if (state_.GridEditBusy) {
        cancel = true;
        return;
    }
    const auto busy = HoldBusy(state_.GridEditBusy);
    FlexGrid &grid = *c_.vfgOption;
    grid.setCurrentCell(row, col);
    // Typed text goes into the levels of a channel that is not locked; the ticks only toggle.
    const bool locked = grid.CellData(row, col).toBool();
    cancel = row < kFirstChannelRow || locked || col == 0 || col == 1 || col == 4;
}

void OptionPage::vfgOption_ValidateEdit(int row, int col, bool &cancel) {
    if (state_.GridEditBusy) {
        cancel = true;  // nothing changes while another edit of the grid acts
        return;
    }
    FlexGrid &grid = *c_.vfgOption;
    const QString text = grid.EditText();
    const auto busy = HoldBusy(state_.GridEditBusy);
    if (col <= 1) {
        // A tick toggled: only the service switch lets a channel be switched on or off.
        cancel = !ServiceMode;
        grid.Refresh();
        return;
    }
    if (row < kFirstChannelRow || col > 3)
        return;
    const int16_t channel = int16_t(row - kFirstChannelRow);
    const LevelEntry entry = ReadLevelEntry(text, connected_.GasFullScale(channel), connected_.GasDesit(channel),
                                            connected_.GasPoint(channel));
    if (entry.outcome == LevelEntry::Stored) {
        if (col == 2)
            connected_.setWarning(channel, entry.level);
        else
            connected_.setAlarm(channel, entry.level);
        grid.setEditText(FormatReading(entry.level, connected_.GasPoint(channel), false));
    } else {
        cancel = true;
        if (entry.outcome == LevelEntry::StepRefused)
            MsgBox(LoadMessage(5337), MsgButtons::OK, MsgIcon::Exclamation, LoadMessage(5338));
    }
    ShowOptionPage();
    // The entry closes on what the refilled cell shows ("-----" for a channel that is off).
    if (!cancel)
        grid.setEditText(grid.TextMatrix(row, col));
    grid.Refresh();
}

void OptionPage::vfgOption_AfterEdit(int row, int col) {
    if (state_.GridEditBusy || !ServiceMode)
        return;
    const auto busy = HoldBusy(state_.GridEditBusy);
    if (col != 1 || row < kFirstChannelRow)
        return;
    switchChannel(int16_t(row - kFirstChannelRow));
    clearSpanTicksOfChannelsOff();
}

void OptionPage::switchChannel(int16_t channel) {
    FlexGrid &grid = *c_.vfgOption;
    const int row = kFirstChannelRow + channel;
    const bool switchedOn = grid.CellChecked(row, 1) == FlexGrid::Checked;
    const auto tickBack = [&] { grid.setCellChecked(row, 1, switchedOn ? FlexGrid::Unchecked : FlexGrid::Checked); };

    if (Settings().GasLocked[channel]) {
        MsgBox(LoadMessage(5331), MsgButtons::OK, MsgIcon::Information, LoadMessage(5332));
        tickBack();
        return;
    }
    if (switchedOn) {
        frmGasSel dialog(c_.fraMenu->window());
        dialog.setGasNo(channel);
        ShowModal(dialog);
        if (dialog.Flags() && dialog.SelNum() >= 0) {
            ApplyGasSelection(connected_, channel, dialog.SelNum());
            Settings().FactoryAutoCal[channel] = connected_.AutoCalib(channel);
        } else {
            tickBack();
        }
        ShowOptionPage();
        return;
    }
    if (MsgBox(LoadMessage(5335), MsgButtons::YesNo, MsgIcon::Question, LoadMessage(5336)) != MsgResult::Yes) {
        tickBack();
        return;
    }
    for (int16_t k = 0; k < clsInstrument::kChannels; ++k)
        connected_.setGasEnabled(k, grid.CellChecked(kFirstChannelRow + k, 1) == FlexGrid::Checked);
    connected_.setWarning(channel, kUnset);
    connected_.setAlarm(channel, kUnset);
    connected_.setAutoCalib(channel, kUnset);
    ShowOptionPage();
}

// A span tick of channels 0 to 3 stays only while the channel is switched on.
void OptionPage::clearSpanTicksOfChannelsOff() {
    const FlexGrid &grid = *c_.vfgOption;
    for (int16_t channel = 0; channel <= 3; ++channel) {
        const bool on = grid.CellChecked(kFirstChannelRow + channel, 1) == FlexGrid::Checked &&
                        connected_.GasEnabled(channel);
        if (!on)
            c_.vfgCal->setCellChecked(channel + 1, 1, FlexGrid::Unchecked);
    }
}
