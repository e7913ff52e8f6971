/*
 * Builds the calibration history report: the stored history is loaded and checked before anything
 * is printed, and the returned layout then prints the identity block, a head row of ten cells (two
 * labels, an empty cell, seven gas titles) and two rows per entry, one with each gas's reading
 * before the calibration and one after. The history is held by a shared pointer that the layout
 * captures, so it outlives this function. The page break is tested only after an entry's second
 * row, and the heads are printed again after every break.
 */
#include "ui/print/Reports.h"

#include "core/Messages.h"
#include "core/OleDate.h"
#include "core/Readings.h"
#include "core/TextForms.h"
#include "logs/clsHistory.h"
#include "ui/print/ReportPage.h"

#include <memory>

namespace {

// The report has one column per gas 0 to 6; GasCells and the title loop both rely on this count.
constexpr int16_t kGases = 7;

// The readings of one entry's line for every gas: "-----" under a gas without a name.
QStringList GasCells(const clsHistory &history, const QStringList &titles, int16_t entry, bool before) {
    QStringList cells;
    for (int16_t gas = 0; gas < kGases; ++gas) {
        // A gas whose title is kNoGasTitle gets dashes instead of a reading, so every line still
        // has seven gas cells.
        if (titles[gas] == kNoGasTitle) {
            cells << QStringLiteral("-----");
            continue;
        }
        const float reading = before ? history.Before(gas, entry) : history.After(gas, entry);
        cells << FormatReading(reading, int16_t(history.GasListInfo(gas, 3).toInt()), false);
    }
    return cells;
}

}  // namespace

ReportLayout PrepareCalibrationHistory(int32_t seqNo) {
    auto history = std::make_shared<clsHistory>();
    history->setSeqNo(seqNo);
    // A failed reload throws here, before any layout exists, so nothing reaches the printer.
    if (!history->ReLoad())
        throw LogNotStored();
    return [history](ReportPage &page) {
        // Eleven boundaries make ten columns: entry number, date, a narrow label column, then
        // seven gas columns of a tenth or more of the width each; with an 11000-twip width the
        // first gas column runs from 2640 to 3850.
        page.setColumns({0, 0.04, 0.2, 0.24, 0.35, 0.46, 0.57, 0.68, 0.79, 0.9, 1.0});
        page.BeginBody();
        page.PrintIdentityBlock(history->GasBaseInfo(4).toString(), history->GasBaseInfo(3).toString(),
                                history->GasBaseInfo(2).toString(),
                                GeneralDateText(OleDateFromDateTime(history->GasBaseInfo(1).toDateTime())));

        QStringList titles;
        for (int16_t gas = 0; gas < kGases; ++gas)
            titles << GasColumnTitle(history.get(), gas, true);
        // Head cells: two messages, an empty cell over the before/after label column, then the
        // seven gas titles.
        const QStringList heads = QStringList{LoadMessage(5620), LoadMessage(5621), QString()} + titles;
        // All columns are centred for the head row, then columns 1 and 2 are set to left for the
        // date and label cells of the entries.
        page.setAlignments(0, ReportPage::kColumns - 1, CellCentred);
        page.PrintTableRow(heads);
        page.setAlignments(1, 2, CellLeft);
        page.Rule();
        page.PrintBlankRow();

        const int count = history->DataCount();
        for (int i = 0; i < count; ++i) {
            const int16_t entry = int16_t(i);
            page.PrintTableRow(QStringList{QString::number(i + 1), GeneralDateText(history->Dates(entry)),
                                           LoadMessage(5633)} +
                               GasCells(*history, titles, entry, true));
            page.PrintTableRow(QStringList{QString(), QString(), LoadMessage(5634)} +
                               GasCells(*history, titles, entry, false));
            // An entry's two lines always stand on one page.
            if (page.BreakPage(i < count - 1)) {
                // The repeated head centres column 1 again and sets it back to left afterwards.
                page.setAlignments(1, 1, CellCentred);
                page.PrintTableRow(heads);
                page.Rule();
                page.setAlignments(1, 1, CellLeft);
            }
        }
        // A rule 4 wide closes the table.
        page.Rule(4);
    };
}
