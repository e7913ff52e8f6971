/*
 * Runs the calibration frame of the Option page: it fills the calibration grid on opening, checks
 * span gas values as they are typed, and runs Zero and Span over the link. Typed values go into
 * the shared `Settings().FactoryAutoCal`, and `Span` builds its request text from the grid's ticks
 * and the values the cells show. Zero and Span both pass through `BeginCalibration`, and a scope
 * guard always reaches `EndCalibration`, so the commands, the progress window and the reading poll
 * come back however the command ends. `MainWindowState` carries the edit-busy flag, the span ticks
 * and the current readings that this frame shares with the rest of the window.
 */
#include "ui/instrument/CalibrationFrame.h"

#include "core/DateText.h"
#include "core/Messages.h"
#include "core/OleDate.h"
#include "core/ProgramValues.h"
#include "core/Readings.h"
#include "core/Settings.h"
#include "core/TextForms.h"
#include "instrument/clsInstrument.h"
#include "link/WireReading.h"
#include "link/uclHvif.h"
#include "platform/Dialogs.h"
#include "platform/FlexGrid.h"
#include "ui/common/CalibrationHistoryRead.h"
#include "ui/common/MainWindowState.h"
#include "ui/common/OperationGreying.h"
#include "ui/common/TransferLog.h"
#include "ui/common/frmUpload.h"
#include "ui/instrument/CalibrationGrid.h"
#include "ui/instrument/OptionPage.h"
#include "ui/instrument/PageValues.h"

#include <QPushButton>
#include <QScopeGuard>

namespace {

// Message numbers passed to `LoadMessage`, named by where each is used.
enum Text : int {
    StepRefused = 5337,
    StepRefusedTitle = 5338,
    NoSensorSelected = 5345,
    SpanNotPerformed = 5346,
    AdjustmentComplete = 5354,
    AdjustmentTitle = 5355,
    SpanValueRefused = 5378,
    CalibrationFail = 5413,
    CalibrationStartedSerial = 5515,
    CalibrationFailedSerial = 5516,
    AdjustingZero = 6002,
    AdjustingSpan = 6003,
};

// Column layout of vfgCal; grid row `channel + 1` holds channel `channel`, and row 0 holds the
// heads.
enum Column : int { GasColumn = 0, TickColumn = 1, SpanValueColumn = 2, ReadingColumn = 3 };

// Values written to `OperationState`: idle between commands, or the kind of calibration now
// running.
enum : int32_t { Idle = 0, ZeroCalibration = 3, SpanCalibration = 4 };

// Wire field for a channel that takes no part in the span.
const QString kNotSent = QStringLiteral("00000");

}  // namespace

// The greying covers the command that opens the frame, Zero and Span; Return (`cmdCal[2]`) stays
// usable while a link operation runs.
CalibrationFrame::CalibrationFrame(Controls controls, Links links, MainWindowState &state, Hooks hooks,
                                   QObject *parent)
    : QObject(parent),
      c_(controls),
      l_(std::move(links)),
      state_(state),
      hooks_(std::move(hooks)),
      greying_(new OperationGreying({c_.place.cmdOption[2], c_.cmdCal[0], c_.cmdCal[1]}, this)) {
    FlexGrid &grid = *c_.grid;
    grid.setEditable(FlexGrid::EditKeyboardMouse);
    connect(&grid, &FlexGrid::BeforeEdit, this, &CalibrationFrame::vfgCal_BeforeEdit);
    connect(&grid, &FlexGrid::ValidateEdit, this, &CalibrationFrame::vfgCal_ValidateEdit);
    connect(&grid, &FlexGrid::AfterEdit, this, &CalibrationFrame::vfgCal_AfterEdit);
    // The link reports each start and end of an operation, so the three greyed commands follow it
    // without polling.
    connect(&l_.link, &uclHvif::OperationRunningChanged, greying_, &OperationGreying::setRunning);
}

void CalibrationFrame::OpenCalibration() {
    FillCalibrationGrid(*c_.grid, l_.link, *l_.connected);
    c_.place.Open(c_.frame);
    if (hooks_.layOut)
        hooks_.layOut();
    state_.CalibrationPageActive = true;
    // Starts the current-reading poll that `ShowCalibrationReadings` displays; `Return` and
    // `BeginCalibration` turn it off again.
    l_.link.setRunDensty(true);
}

void CalibrationFrame::ShowCalibrationReadings() {
    FlexGrid &grid = *c_.grid;
    // Writes one reading per channel into column 3, formatted with that channel's decimal point.
    for (int16_t channel = 0; channel < clsInstrument::kChannels; ++channel)
        grid.setTextMatrix(channel + 1, ReadingColumn,
                           FormatReading(state_.Readings.CurrentReadings[channel], l_.connected->GasPoint(channel), false));
    // Re-centres every cell below the heads and right of the gas column, because text set through
    // `setTextMatrix` keeps no alignment of its own.
    grid.setCellAlignment(1, 1, grid.Rows() - 1, grid.Cols() - 1, FlexGrid::AlignCenterCenter);
    grid.Refresh();
}

// A comparison with `>=`, so a value exactly at the warning level passes.
bool CalibrationFrame::ReachesWarningLevel(int16_t channel, float value) const {
    return value >= l_.connected->Warning(channel);
}

void CalibrationFrame::vfgCal_BeforeEdit(int, int col, bool &cancel) {
    // Typed text goes into the span gas values only; the ticks toggle without an editor.
    cancel = state_.GridEditBusy || col != SpanValueColumn;
}

// Validates a typed span gas value before the cell accepts it, and stores any accepted value
// straight into the factory settings.
void CalibrationFrame::vfgCal_ValidateEdit(int row, int col, bool &cancel) {
    if (state_.GridEditBusy) {
        cancel = true;  // nothing changes while the grid is being filled
        return;
    }
    if (col != SpanValueColumn)
        return;
    // Set while the edit is handled; the scope guard clears the flag on every return path, so
    // later edits are not refused forever.
    state_.GridEditBusy = true;
    const auto idle = qScopeGuard([this] { state_.GridEditBusy = false; });

    FlexGrid &grid = *c_.grid;
    const QString text = grid.EditText();
    const clsInstrument &record = *l_.connected;
    const int16_t channel = int16_t(row - 1);
    // A reference into the shared settings, so each branch below writes the stored value directly.
    float &factory = Settings().FactoryAutoCal[channel];
    const LevelEntry entry =
        ReadLevelEntry(text, record.GasFullScale(channel), record.GasDesit(channel), record.GasPoint(channel));
    double typed = 0;
    // A cell that is emptied, or that still shows the unset value, makes the channel unset (next
    // comment).
    if (entry.outcome == LevelEntry::Stored && entry.level == kUnset) {
        // An emptied cell, or one still showing the unset value, leaves the channel without a
        // span gas value: it is no longer ticked for a span.
        factory = kUnset;
        grid.setCellChecked(row, TickColumn, FlexGrid::Unchecked);
    } else if (entry.outcome == LevelEntry::Stored && ParseUserNumber(text, typed) &&
               ReachesWarningLevel(channel, float(typed))) {
        // Stores the level as read by `ReadLevelEntry`, not the raw typed number; that raw number
        // is used only for the warning check.
        factory = entry.level;
    } else {
        // Any other case, including a number below the warning level, refuses the edit; only a
        // refused step gets its own message box.
        cancel = true;
        if (entry.outcome == LevelEntry::StepRefused)
            MsgBox(LoadMessage(StepRefused), MsgButtons::OK, MsgIcon::Exclamation, LoadMessage(StepRefusedTitle));
    }
    // What the cell keeps: the stored value rounded and formatted, or again after a refusal.
    grid.setEditText(FormatReading(factory, record.GasPoint(channel), false));
}

// Runs after a tick toggles; it unticks the tick again on a channel whose gas is disabled, so only
// enabled channels can be ticked.
void CalibrationFrame::vfgCal_AfterEdit(int row, int col) {
    if (state_.GridEditBusy)
        return;
    if (col == TickColumn && !l_.connected->GasEnabled(int16_t(row - 1)))
        c_.grid->setCellChecked(row, TickColumn, FlexGrid::Unchecked);
}

void CalibrationFrame::cmdCal_Click(int index) {
    switch (index) {
    case 0:
        Zero();
        break;
    case 1:
        Span();
        break;
    case 2:
        Return();
        break;
    default:
        break;
    }
}

// Builds the span request. Example: with only channels 0 and 2 requested, the text is "1010000"
// followed by seven comma-led fields, where fields 0 and 2 hold the wire values and the rest hold
// "00000".
SpanCalTextResult CalibrationFrame::SpanCalText(const std::array<bool, 7> &requested) const {
    const FlexGrid &grid = *c_.grid;
    SpanCalTextResult result;
    QString values;
    for (int16_t channel = 0; channel < clsInstrument::kChannels; ++channel) {
        result.text += requested[channel] ? u'1' : u'0';
        const int row = channel + 1;
        // Starts as "not sent"; a requested channel that has a gas clears it, and only a
        // successful parse and encode fills it again.
        std::optional<QString> wire = kNotSent;
        // A requested channel whose row shows no gas is sent as "00000" and is not counted as
        // refused.
        if (requested[channel] && grid.TextMatrix(row, GasColumn) != kNoGasTitle) {
            // The value the cell shows; "-----" or a status word is no span gas value.
            double value = 0;
            wire.reset();
            // A negative number, or text that does not parse, leaves `wire` empty.
            if (ParseUserNumber(grid.TextMatrix(row, SpanValueColumn), value) && value >= 0)
                wire = WireReading5(float(value), l_.connected->GasPoint(channel));
            // Only the first refused channel is recorded; the loop still runs to the end, so the
            // text always has seven fields.
            if (!wire && result.refusedChannel < 0)
                result.refusedChannel = channel;
        }
        // A refused channel also falls back to "00000" here, which is why `Span` checks
        // `refusedChannel` before sending.
        values += u',' + wire.value_or(kNotSent);
    }
    result.text += values;
    return result;
}

// Zero and Span share this method and pass in their own link status getter as a member pointer;
// `taken` chooses which channels get a line.
QString CalibrationFrame::ResultText(const std::array<bool, 7> &taken, bool (uclHvif::*status)(int16_t) const) const {
    const clsInstrument &record = *l_.connected;
    QString text;
    for (int16_t channel = 0; channel < clsInstrument::kChannels; ++channel) {
        if (!taken[channel])
            continue;
        if ((l_.link.*status)(channel))
            text += record.GasName(channel) + QStringLiteral("  ") + LoadMessage(AdjustmentComplete);
        else
            text += record.GasName(channel) + u'(' +
                    FormatReading(state_.Readings.CurrentReadings[channel], record.GasPoint(channel), false) +
                    QStringLiteral(") Failed");
        text += QStringLiteral("\r\n");
    }
    return text;
}

void CalibrationFrame::WriteFailureLine() {
    l_.pane.AppendLogLine(LoadMessage(CalibrationFail), LogColor::Failure);
}

void CalibrationFrame::ShowFailureBox() {
    MsgBox(LoadMessage(CalibrationFail), MsgButtons::OK, MsgIcon::Critical, LoadMessage(AdjustmentTitle));
}

void CalibrationFrame::EnableCommands(bool enabled) {
    for (QPushButton *button : c_.cmdCal)
        button->setEnabled(enabled);
}

// The `caption` is a message number, loaded into the progress window.
void CalibrationFrame::BeginCalibration(int32_t operation, int caption) {
    EnableCommands(false);
    OperationState = operation;
    l_.upload.Show();
    l_.upload.setCaption(LoadMessage(caption));
    // Stops the current-reading poll while the instrument calibrates; `EndCalibration` restarts
    // it.
    l_.link.setRunDensty(false);
    // The readings now held are the last ones before the calibration.
    state_.Readings.ReadingsFresh = false;
}

void CalibrationFrame::EndCalibration() {
    EnableCommands(true);
    l_.upload.Unload();
    l_.link.setRunDensty(true);
    OperationState = Idle;
}

// Zeroes all channels at once; the result box lists only the channels whose gas is enabled.
void CalibrationFrame::Zero() {
    if (l_.link.OperationRunning())
        return;  // never beside another operation (the command is greyed meanwhile)
    BeginCalibration(ZeroCalibration, AdjustingZero);
    const auto end = qScopeGuard([this] { EndCalibration(); });

    // Each of the seven flags asks for its channel to be zeroed.
    const bool ok = l_.link.ZeroCal(QStringLiteral("1111111"));
    // Closes the progress window before any message box shows; the scope guard calls `Unload`
    // again at the end.
    l_.upload.Unload();
    if (ok) {
        std::array<bool, 7> enabled{};
        for (int16_t channel = 0; channel < clsInstrument::kChannels; ++channel)
            enabled[channel] = l_.connected->GasEnabled(channel);
        MsgBox(ResultText(enabled, &uclHvif::ZeroStatus), MsgButtons::OK, MsgIcon::Information,
               LoadMessage(AdjustmentTitle));
        return;
    }
    // The failure line goes into the transfer pane; a second, time-stamped line goes into the link
    // log unless the link has written one already.
    WriteFailureLine();
    // The link has written the failure line itself when the instrument refused the start.
    if (!l_.link.CalibrationFailLogged())
        l_.link.AddLog(LoadMessage(CalibrationFailedSerial, {DateTimeStampText(OleNow())}));
    ShowFailureBox();
}

void CalibrationFrame::Span() {
    if (l_.link.OperationRunning())
        return;
    const FlexGrid &grid = *c_.grid;
    // The ticks are kept in the shared state, and a tick counts only while its channel's gas is
    // enabled.
    std::array<bool, 7> &requested = state_.SpanRequested;
    for (int16_t channel = 0; channel < clsInstrument::kChannels; ++channel)
        requested[channel] = grid.CellChecked(channel + 1, TickColumn) == FlexGrid::Checked &&
                             l_.connected->GasEnabled(channel);
    const SpanCalTextResult span = SpanCalText(requested);
    // All seven flags are "0", so no channel was both ticked and enabled; nothing is sent.
    if (span.text.left(7) == QStringLiteral("0000000")) {
        MsgBox(LoadMessage(NoSensorSelected), MsgButtons::OK, MsgIcon::Critical, LoadMessage(SpanNotPerformed));
        OperationState = Idle;
        return;
    }
    // A channel without a span gas value the instrument can take is never sent as gas 0.
    if (span.refusedChannel >= 0) {
        // The message names the refused channel by the gas title its row shows.
        MsgBox(LoadMessage(SpanValueRefused, {grid.TextMatrix(span.refusedChannel + 1, GasColumn)}), MsgButtons::OK,
               MsgIcon::Critical, LoadMessage(SpanNotPerformed));
        OperationState = Idle;
        return;
    }

    BeginCalibration(SpanCalibration, AdjustingSpan);
    const auto end = qScopeGuard([this] { EndCalibration(); });

    // The start line is logged before the span is sent, so it is there even if the span fails.
    l_.link.AddLog(LoadMessage(CalibrationStartedSerial, {DateTimeStampText(OleNow())}));
    const bool ok = l_.link.SpanCal(span.text);
    QString result;
    if (ok)
        result = ResultText(requested, &uclHvif::SpanStatus);
    else
        WriteFailureLine();
    // The instrument's latest calibration and its history are read and stored whatever the span
    // gave: a failed span may still have calibrated some channels.
    ReadCalibrationHistory(l_.link, l_.connected, l_.downloadedHistories);
    // Gives back the commands and closes the progress window before the box shows;
    // `EndCalibration` repeats both when the guard runs.
    EnableCommands(true);
    l_.upload.Unload();
    if (ok)
        MsgBox(result, MsgButtons::OK, MsgIcon::Information, LoadMessage(AdjustmentTitle));
    else
        ShowFailureBox();
}

void CalibrationFrame::Return() {
    // Stops the reading poll that `OpenCalibration` started, then puts back whatever the frame had
    // replaced.
    l_.link.setRunDensty(false);
    c_.place.Close(c_.frame);
    if (hooks_.layOut)
        hooks_.layOut();
}
