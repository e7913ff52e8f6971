/*
 * Fills the Instrument Information page from the shared instrument record, or with a blank form
 * built from the settings file's gas table when InstrumentSettingsRead reports that no settings
 * are at hand. ShowInstrumentPage writes the identity labels and then rebuilds both grids, each
 * through StartGrid: one title row, one head row and one row per channel. The summary grid checks
 * a running span calibration against the calibration date of each requested channel.
 * RefreshInstrumentViews runs after a download and fills this page and the other pages again
 * through the window's hooks.
 */
#include "ui/instrument/InstrumentPage.h"

#include "core/Messages.h"
#include "core/OleDate.h"
#include "core/ProgramValues.h"
#include "core/Readings.h"
#include "core/Settings.h"
#include "core/TextForms.h"
#include "instrument/DefaultInstrument.h"
#include "instrument/clsInstrument.h"
#include "link/uclHvif.h"
#include "platform/FlexGrid.h"
#include "platform/RgbValue.h"
#include "ui/common/GridRow.h"
#include "ui/common/MainWindowState.h"
#include "ui/instrument/CalibrationGrid.h"
#include "ui/instrument/PageValues.h"

#include <QGroupBox>
#include <QLabel>

namespace {

constexpr int32_t kFailColor = RgbValue(255, 0, 0);
// OleDate counts in days, so 2.0 / 24 is two hours; at a now of 10.5, a span date must lie above
// about 10.4167.
constexpr OleDate kSpanWindow = 2.0 / 24;  // a span's calibration date lies within two hours

// The title of a channel of the settings file's gas table.
QString DefaultGasTitle(int16_t channel) {
    // A blank row takes its gas name, unit and full scale from the settings file's gas table,
    // never from the connected record.
    const clsInstrument &gases = *DefaultInstrument();
    return GasTitle(gases.GasName(channel), gases.GasUnit(channel), gases.GasFullScale(channel));
}

void PrepareGrid(FlexGrid &grid) {
    grid.setFixedRows(2);
    grid.setFixedCols(1);
    grid.setEditable(FlexGrid::EditNone);
    grid.setFocusRect(false);
    grid.setHighLight(FlexGrid::HighlightNever);
    grid.setMergeCells(FlexGrid::MergeFree);
}

// Cleared and sized, its two header rows written, only row 0 merging.
void StartGrid(FlexGrid &grid, int columns, const QVariantList &title, const QVariantList &heads) {
    grid.Clear();
    grid.setCols(columns);
    // The row count is fixed at two head rows plus one row per channel, so row 2 + n always
    // belongs to channel n.
    grid.setRows(2 + clsInstrument::kChannels);
    for (int row = 0; row < grid.Rows(); ++row)
        grid.setMergeRow(row, row == 0);
    WriteGridRow(grid, 0, 0, true, title);
    WriteGridRow(grid, 1, 0, false, heads);
}

}  // namespace

InstrumentPage::InstrumentPage(InstrumentPageControls controls, std::array<QWidget *, 6> pages, const uclHvif &link,
                               clsInstrument &connected, const MainWindowState &state, Hooks hooks, QObject *parent)
    : QObject(parent),
      controls_(controls),
      pages_(pages),
      link_(link),
      connected_(connected),
      state_(state),
      hooks_(std::move(hooks)) {
    PrepareGrid(*controls_.vfgInst);
    PrepareGrid(*controls_.vfgInstSensor);
    // These are the value labels; the caption labels keep their own palette.
    for (int value : {3, 4, 5, 7, 9}) {
        QLabel *label = controls_.lblInst[value];
        label->setAutoFillBackground(true);
        QPalette white = label->palette();
        white.setColor(QPalette::Window, Qt::white);
        label->setPalette(white);
    }
}

void InstrumentPage::ShowInstrumentPage() {
    QGroupBox &page = *controls_.page;
    // The page is filled while hidden and is shown again only if it was showing before.
    const bool wasVisible = !page.isHidden();
    page.hide();

    const bool blank = !InstrumentSettingsRead(link_, connected_);
    page.setTitle(LoadMessage(blank ? 5057 : 5059));

    auto &labels = controls_.lblInst;
    // Caption and value labels 6 to 9 appear only in service mode, whether or not the page is
    // blank.
    for (int service : {6, 7, 8, 9})
        labels[service]->setVisible(ServiceMode);
    if (blank) {
        for (int value : {3, 4, 5, 7, 9})
            labels[value]->clear();
    } else {
        labels[3]->setText(connected_.SerialNo());
        labels[4]->setText(connected_.StationID());
        labels[5]->setText(connected_.UserID());
        labels[7]->setText(ZeroPaddedText(connected_.RomNumber(), 5));
        labels[9]->setText(connected_.SUM());
    }

    FillCalibrationSummary(blank);
    FillSensors(blank);
    page.setVisible(wasVisible);
}

void InstrumentPage::FillCalibrationSummary(bool blank) {
    FlexGrid &grid = *controls_.vfgInst;
    StartGrid(grid, 5, {QString(), LoadMessage(5626)},
              {LoadMessage(5631), LoadMessage(5632), LoadMessage(5633), LoadMessage(5634), LoadMessage(5635)});

    const bool spanRunning = OperationState == kSpanCalibration;
    const OleDate now = OleNow();
    for (int16_t n = 0; n < clsInstrument::kChannels; ++n) {
        const int row = 2 + n;
        if (blank) {
            WriteGridRow(grid, row, 0, true, {DefaultGasTitle(n), QString(), kDash});
            continue;
        }
        const QString title = GasColumnTitle(connected_, n, true);
        const OleDate calibrated = connected_.CalibDate(n);
        const int16_t decimals = connected_.GasPoint(n);
        const QString date = FormatDateOrDash(calibrated);
        const QString before = FormatReading(connected_.CalibBefore(n), decimals, false);
        const QString after = FormatReading(connected_.CalibAfter(n), decimals, false);
        // A channel counts only when a span calibration is running and the window state marked
        // that channel as requested; other channels fall through to the plain rows.
        if (spanRunning && state_.SpanRequested[n]) {
            // The date must fall within the last two hours and not after now: a date from three
            // hours ago, or one later than the PC clock, makes the row FAIL.
            if (calibrated > now - kSpanWindow && calibrated <= now) {
                WriteGridRow(grid, row, 0, false, {title, date, before, after, kDash});
            } else {
                // The span did not reach this channel: its latest calibration is an older one.
                WriteGridRow(grid, row, 0, false, {title, date, before, QStringLiteral("FAIL"), kDash});
                // Columns 1 to 4 of a failed row are painted red; the title column keeps its
                // color.
                for (int column = 1; column <= 4; ++column)
                    grid.setCellBackColor(row, column, kFailColor);
            }
        } else if (title == kNoGasTitle) {
            // A channel with no gas gets only its title and a dash, in a row allowed to merge.
            WriteGridRow(grid, row, 0, true, {title, kDash});
        } else {
            WriteGridRow(grid, row, 0, false, {title, date, before, after, kDash});
        }
    }
    // The two head rows are centred across all columns, and from row 2 down only columns 2 to 4
    // are; the date column keeps its default.
    grid.setCellAlignment(0, 0, 1, grid.Cols() - 1, FlexGrid::AlignCenterCenter);
    grid.setCellAlignment(2, 2, grid.Rows() - 1, 4, FlexGrid::AlignCenterCenter);
    grid.Refresh();
}

void InstrumentPage::FillSensors(bool blank) {
    FlexGrid &grid = *controls_.vfgInstSensor;
    StartGrid(grid, 4, {QString(), LoadMessage(5639), LoadMessage(5630)},
              {LoadMessage(5640), LoadMessage(5641), LoadMessage(5642), LoadMessage(5643)});

    for (int16_t n = 0; n < clsInstrument::kChannels; ++n) {
        const int row = 2 + n;
        if (blank) {
            WriteGridRow(grid, row, 0, true, {DefaultGasTitle(n), QString(), kDash});
            // In a blank form every channel shows as switched off.
            grid.setCellChecked(row, 1, FlexGrid::Unchecked);
            continue;
        }
        const bool enabled = connected_.GasEnabled(n);
        const int16_t decimals = connected_.GasPoint(n);
        // A switched-off channel shows dashes instead of its warning and alarm levels, while its
        // stored values are kept as they are.
        const auto level = [&](float value) { return enabled ? FormatReading(value, decimals, false) : kDash; };
        WriteGridRow(grid, row, 0, false,
                     {GasColumnTitle(connected_, n, true), QString(), level(connected_.Warning(n)),
                      level(connected_.Alarm(n))});
        grid.setCellChecked(row, 1, enabled ? FlexGrid::Checked : FlexGrid::Unchecked);
    }
    grid.setCellAlignment(0, 2, 0, 2, FlexGrid::AlignCenterCenter);
    grid.setCellAlignment(1, 0, 1, 0, FlexGrid::AlignCenterCenter);
    // From row 1 down, columns 1 to 3 are centred, which covers the enabled checkbox and both
    // levels.
    grid.setCellAlignment(1, 1, grid.Rows() - 1, 3, FlexGrid::AlignCenterCenter);
    grid.Refresh();
}

void InstrumentPage::RefreshInstrumentViews() {
    QWidget *visible = nullptr;
    // If several frames are showing, the last one in the array is taken; if none is showing, page
    // 0 is used.
    for (QWidget *page : pages_)
        if (!page->isHidden())
            visible = page;
    if (!visible)
        visible = pages_[0];

    const auto &locked = Settings().GasLocked;
    // Only channels 0 to 3 are checked, and only a locked channel that is switched off is changed.
    for (int16_t n = 0; n < 4; ++n)
        if (!connected_.GasEnabled(n) && locked[n])
            connected_.setGasEnabled(n, true);

    if (hooks_.showDownloadStatus)
        hooks_.showDownloadStatus();
    ShowInstrumentPage();
    if (hooks_.showOptionPage)
        hooks_.showOptionPage();
    // The repaint comes last, after both hooks and this page's fill have run.
    visible->repaint();
}
