/*
 * Shows the stored latest calibrations from the log database in the history grid, in one of two
 * layouts chosen by the option buttons: one row per record with each channel's calibration date,
 * or seven rows per record with each channel's before, after and span values. Each layout runs
 * `StartLayout` first, which sets up the grid and reads the rows, and ends in `AlignCells`.
 * Right-click delete (password, then confirmation) and last-calibration print both act on the
 * current row. User events are passed through `host_.run`.
 */
#include "ui/instrument/CalibrationHistoryPage.h"

#include "core/LogDatabase.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/ProgramValues.h"
#include "core/Readings.h"
#include "core/TextForms.h"
#include "core/TextHelpers.h"
#include "platform/Dialogs.h"
#include "platform/FlexGrid.h"
#include "platform/Twips.h"
#include "ui/common/GridRow.h"
#include "ui/common/MainWindowState.h"
#include "ui/common/frmPassword.h"
#include "ui/instrument/PageValues.h"

#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>

namespace {

// The channel count of the database columns, which are numbered 1 to 7.
constexpr int kChannels = 7;

// Builds a per-channel column name; for example, `column(3, "Full")` gives "Gas3Full".
QString column(int channel, const char *field) {
    return QStringLiteral("Gas%1%2").arg(channel).arg(QLatin1String(field));
}

// The channel's title; a Null full scale shows as "-----" in its place.
QString channelTitle(const DatabaseRow &row, int channel) {
    // Missing name or unit text reads as an empty string.
    const QString name = TextColumn(row, column(channel, "Name"), QString());
    const QString unit = TextColumn(row, column(channel, "Unit"), QString());
    // A Null full scale passes -1 and puts the dash in front of the unit.
    if (row.isNull(column(channel, "Full")))
        return GasTitle(name, kDash + unit, -1);
    return GasTitle(name, unit, float(NumberColumn(row, column(channel, "Full"), 0)));
}

QString identityCell(const DatabaseRow &row, const char *field) {
    return BlankToStar(TextColumn(row, QLatin1String(field), QString()));
}

// A missing date is read as `kUnsetDate`, which the formatter shows as a dash.
QString dateCell(const DatabaseRow &row, const QString &field) {
    return FormatDateOrDash(DateColumn(row, field, kUnsetDate));
}

// The value is formatted with the same channel's "Point" column as its decimal count; a Null value
// shows as a dash.
QString readingCell(const DatabaseRow &row, int channel, const char *field) {
    const QString name = column(channel, field);
    if (row.isNull(name))
        return kDash;
    const int16_t decimals = ToInteger(NumberColumn(row, column(channel, "Point"), 0));
    return FormatReading(float(NumberColumn(row, name, 0)), decimals, false);
}

// Opens the log database on each call.
std::vector<DatabaseRow> LatestCalibrations() {
    Database db = OpenLogDatabase(false);
    // Newest write date first; `SeqNo` orders rows that share a write date.
    return db.query(QStringLiteral("SELECT * FROM cLatestHist ORDER BY WriteDates DESC, SeqNo DESC"));
}

}  // namespace

// Option 0 is hidden, so only the dates and full-option layouts can be chosen. Each grid, menu and
// button handler runs inside `host_.run`.
CalibrationHistoryPage::CalibrationHistoryPage(const Controls &controls, MainWindowState &state, Host host,
                                               QObject *parent)
    : QObject(parent), c_(controls), state_(state), host_(std::move(host)) {
    c_.optHistory[0]->hide();
    QAction *mnuHistDel = c_.mnuHistDels->findChild<QAction *>(QStringLiteral("mnuHistDel"));

    // Turns a no-argument handler into a slot that calls it through `host_.run`.
    auto entry = [this](void (CalibrationHistoryPage::*handler)()) {
        return [this, handler] { host_.run([this, handler] { (this->*handler)(); }); };
    };
    // The mouse handler needs its arguments, so it gets its own lambda instead of going through
    // `entry`.
    connect(c_.vfgHistory, &FlexGrid::MouseDown, this, [this](int button, int shift, float x, float y) {
        host_.run([&] { vfgHistoryMouseDown(button, shift, x, y); });
    });
    connect(c_.vfgHistory, &FlexGrid::SelChange, this, entry(&CalibrationHistoryPage::vfgHistorySelChange));
    connect(mnuHistDel, &QAction::triggered, this, entry(&CalibrationHistoryPage::mnuHistDelClick));
    connect(c_.cmdLastCal, &QPushButton::clicked, this, entry(&CalibrationHistoryPage::cmdLastCalClick));
}

void CalibrationHistoryPage::ShowCalibrationHistory() {
    // With neither layout option checked, the grid is left as it is and only re-aligned and laid
    // out.
    if (c_.optHistory[1]->isChecked())
        ShowCalibrationDates();
    else if (c_.optHistory[2]->isChecked())
        ShowFullOption();
    AlignCells();
    host_.layOut();
}

// Resets the grid to a single head row, sets its heads, highlight and selection mode, and returns
// the records; when there are none it shows a message box and returns the empty list.
std::vector<DatabaseRow> CalibrationHistoryPage::StartLayout(int columns, const QString &heads, int highLight,
                                                             int selection) {
    FlexGrid &grid = *c_.vfgHistory;
    grid.Clear();
    grid.setCols(columns);
    grid.setRows(1);
    if (!heads.isEmpty())
        grid.setFormatString(heads);
    grid.setHighLight(highLight);
    grid.setSelectionMode(selection);
    std::vector<DatabaseRow> rows = LatestCalibrations();
    if (rows.empty())
        MsgBox(LoadMessage(5352), MsgButtons::OK, MsgIcon::Critical, LoadMessage(5353));
    return rows;
}

void CalibrationHistoryPage::ShowCalibrationDates() {
    FlexGrid &grid = *c_.vfgHistory;
    // 11 columns and whole-row selection; the heads are set below, once the titles are known.
    const std::vector<DatabaseRow> rows = StartLayout(11, QString(), FlexGrid::HighlightAlways, FlexGrid::SelectionByRow);
    if (rows.empty())
        return;
    QStringList titles;
    // The head titles come from the first row, which is the newest record.
    for (int channel = 1; channel <= kChannels; ++channel)
        titles << channelTitle(rows.front(), channel);
    // One data row per record, plus the head row.
    grid.setFormatString(LoadMessage(5661, titles));
    grid.setRows(int(rows.size()) + 1);

    // `i` is both the record's number in the first column and its grid row.
    int i = 0;
    for (const DatabaseRow &row : rows) {
        ++i;
        QVariantList cells{i, identityCell(row, "SerialNo"), identityCell(row, "UserID"),
                           identityCell(row, "StationID")};
        for (int channel = 1; channel <= kChannels; ++channel)
            cells << (channelTitle(row, channel) == kNoGasTitle ? kDash : dateCell(row, column(channel, "CalDate")));
        cells << dateCell(row, QStringLiteral("WriteDates"));
        WriteGridRow(grid, i, 0, false, cells);
    }
}

void CalibrationHistoryPage::ShowFullOption() {
    FlexGrid &grid = *c_.vfgHistory;
    const std::vector<DatabaseRow> rows =
        StartLayout(8, LoadMessage(5662), FlexGrid::HighlightNever, FlexGrid::SelectionFree);
    if (rows.empty())
        return;
    grid.Clear();
    // Seven rows per record. Example: record 2, channel 3 goes to grid row 7 × 1 + 3 = 10.
    grid.setRows(kChannels * int(rows.size()) + 1);
    grid.setFormatString(LoadMessage(5662));

    int i = 0;
    for (const DatabaseRow &row : rows) {
        ++i;
        // Only a record's first channel row shows its number and identity; the other six leave
        // those cells empty.
        for (int channel = 1; channel <= kChannels; ++channel) {
            QVariantList cells;
            if (channel == 1)
                cells << i << identityCell(row, "SerialNo") << identityCell(row, "UserID")
                      << identityCell(row, "StationID");
            else
                cells << QString() << QString() << QString() << QString();
            const QString title = channelTitle(row, channel);
            cells << title;
            for (const char *field : {"Before", "After", "AutoCal"})
                cells << (title == kNoGasTitle ? kDash : readingCell(row, channel, field));
            // Channel rows of a channel with no gas show dashes in place of readings.
            WriteGridRow(grid, kChannels * (i - 1) + channel, 0, false, cells);
        }
    }
}

// Heads centred; the number centred, the identity (and in the full-option layout the gas) left,
// the rest left for dates and centred for readings. The last row ends current, as the pass that
// walks the rows leaves it: print and delete act on it until the user picks another.
void CalibrationHistoryPage::AlignCells() {
    // The last row and last column; a grid with neither has nothing to align.
    FlexGrid &grid = *c_.vfgHistory;
    const int last = grid.Rows() - 1;
    const int lastCol = grid.Cols() - 1;
    if (last < 0 || lastCol < 0)
        return;
    grid.setCellAlignment(0, 0, 0, lastCol, FlexGrid::AlignCenterCenter);
    if (last >= 1) {
        // The layout is told apart by column count, since only the full-option layout has 8
        // columns; there the identity range also takes in the gas column 4.
        const bool dates = grid.Cols() != 8;
        const int identityEnd = dates ? 3 : 4;
        grid.setCellAlignment(1, 0, last, 0, FlexGrid::AlignCenterCenter);
        grid.setCellAlignment(1, 1, last, identityEnd, FlexGrid::AlignLeftCenter);
        if (identityEnd < lastCol)
            grid.setCellAlignment(1, identityEnd + 1, last, lastCol,
                                  dates ? FlexGrid::AlignLeftCenter : FlexGrid::AlignCenterCenter);
    }
    // The list stays in view from its top while its last row is current.
    grid.setRow(last);
    grid.setTopRow(grid.FixedRows());
    grid.setLeftCol(grid.FixedCols());
}

// The print command is off for option 2, the full-option layout. While a page reset is pending,
// the grid is not refilled.
void CalibrationHistoryPage::optHistoryClick(int index) {
    c_.cmdLastCal->setEnabled(index != 2);
    if (!state_.ResetPagesPending)
        ShowCalibrationHistory();
}

// Opens the delete menu on a right-click (button 2), only in the dates layout; the grid reports
// positions in twips.
void CalibrationHistoryPage::vfgHistoryMouseDown(int button, int, float x, float y) {
    if (button != 2 || !c_.optHistory[1]->isChecked())
        return;
    const QPoint at(TwipsToPixels(x), TwipsToPixels(y));
    c_.mnuHistDels->popup(c_.vfgHistory->viewport()->mapToGlobal(at));
}

// A selection never spans more than the current row. Changing it raises this handler again,
// which the busy flag absorbs.
void CalibrationHistoryPage::vfgHistorySelChange() {
    if (state_.HistorySelectBusy)
        return;
    // The rollback clears the busy flag again when the handler returns.
    const QScopedValueRollback busy(state_.HistorySelectBusy, true);
    c_.vfgHistory->setRowSel(c_.vfgHistory->Row());
}

// Deletes the current record's entries after a password and a confirmation, then refills the grid.
void CalibrationHistoryPage::mnuHistDelClick() {
    FlexGrid &grid = *c_.vfgHistory;
    const int row = grid.Row();
    // Row 0 is the head row, so there is nothing to delete.
    if (row <= 0)
        return;
    // Cleared first, so an acceptance from an earlier prompt cannot carry over to this one.
    PasswordAccepted = false;
    {
        frmPassword prompt(grid.window());
        ShowModal(prompt);
    }
    if (!PasswordAccepted)
        return;
    // The confirmation names the serial number shown in column 1.
    if (MsgBox(LoadMessage(5357, {grid.TextMatrix(row, 1)}), MsgButtons::YesNo, MsgIcon::Information,
               LoadMessage(5358)) != MsgResult::Yes)
        return;
    // The identity cells go through `BlankToStar` again, so they match the form the SQL below
    // compares against.
    DeleteLatestCalibration(BlankToStar(grid.TextMatrix(row, 1)), BlankToStar(grid.TextMatrix(row, 2)),
                            BlankToStar(grid.TextMatrix(row, 3)));
    ShowCalibrationHistory();
}

// Asks for a print of the current grid; nothing happens while the head row is current.
void CalibrationHistoryPage::cmdLastCalClick() {
    if (c_.vfgHistory->Row() <= 0)
        return;
    PrintRequest request;
    // The request carries a snapshot of the grid, so the print does not depend on the grid
    // changing later.
    request.DataType = 4;
    request.grid = TakeGridSnapshot(*c_.vfgHistory, 0, 10);
    emit PrintRequested(request);
}

// Deletes every row whose three identity columns, in the form the page shows, match
// case-insensitively; more than one row can go.
void DeleteLatestCalibration(const QString &serialNo, const QString &userId, const QString &stationId) {
    // The identity as the page shows it: trimmed of blanks, "*" when nothing is left.
    auto shown = [](const char *field) {
        // Mirrors `BlankToStar` in SQL: NULL or blank-only text compares as "*", and anything else
        // compares with its spaces trimmed.
        return QStringLiteral("(CASE WHEN trim(coalesce(%1, ''), ' ') = '' THEN '*' ELSE trim(%1, ' ') END)"
                              " = ? COLLATE NOCASE")
            .arg(QLatin1String(field));
    };
    Database db = OpenLogDatabase(false);
    // The delete runs inside a transaction, which is committed once the statement has run.
    Database::Transaction transaction(db);
    db.exec(QStringLiteral("DELETE FROM cLatestHist WHERE %1 AND %2 AND %3")
                .arg(shown("SerialNo"), shown("UserID"), shown("StationID")),
            {serialNo, userId, stationId});
    transaction.commit();
}

#include "moc_CalibrationHistoryPage.cpp"
