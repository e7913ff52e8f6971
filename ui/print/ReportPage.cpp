/*
 * Lays out report pages by moving the surface's pen: each row, rule and header sets the pen's X
 * and Y, so successive calls stack down the page. Column boundaries are kept in twips, computed
 * from fractions of the printable width, and textX turns a column's alignment code, including the
 * two codes that depend on the text, into a start X. setColumns must come before the first row,
 * since the positions are read from ColumnX.
 */
#include "ui/print/ReportPage.h"

#include "core/Messages.h"
#include "core/OleDate.h"
#include "core/TextForms.h"
#include "core/VbError.h"
#include "ui/graph/GraphSurface.h"

#include <vector>


QString ReportTitleSuffix(int32_t dataType) {
    switch (dataType) {
    case IntervalTrendReport: return QStringLiteral(" (Interval Trend)");
    case AlarmTrendReport: return QStringLiteral(" (Alarm Trend)");
    case CalibrationHistoryReport: return QStringLiteral(" (Calibration History)");
    case LastCalibrationReport: return QStringLiteral(" (Last Calibration)");
    case AlarmEventReport: return QStringLiteral(" (Alarm Event)");
    case TroubleEventReport: return QStringLiteral(" (Trouble Event)");
    case PowerEventReport: return QStringLiteral(" (Power Event)");
    default: return {};
    }
}

bool ReportIsLandscape(int32_t dataType) { return dataType == LastCalibrationReport; }

ReportPage::ReportPage(GraphSurface &surface, int32_t dataType) : surface_(surface), dataType_(dataType) {}

// Boundaries beyond those given keep their earlier values, zero at first; a seventeenth fraction
// throws VbError 9 once sixteen are set.
void ReportPage::setColumns(std::initializer_list<double> fractions) {
    int i = 0;
    for (double fraction : fractions) {
        if (i >= kColumns)
            throw VbError(VbError::SubscriptOutOfRange);
        // With a printable width of 11000 twips, 0.04 gives a boundary at 440.
        ColumnX[i++] = float(fraction * surface_.scaleWidth());
    }
}

// Columns from 16 on are skipped, and a first beyond last changes nothing.
void ReportPage::setAlignments(int first, int last, int32_t code) {
    for (int i = first; i <= last && i < kColumns; ++i)
        ColumnAlign[i] = code;
}

void ReportPage::PrintPageHeader() {
    surface_.setForeColor(0);
    // The font is a reference, so every change below applies to the surface's own font.
    QFont &font = surface_.font();
    // The print form has no font of its own: the header takes the windows' default, Arial.
    font.setFamily(QStringLiteral("Arial"));
    font.setPointSize(12);
    font.setBold(true);
    surface_.setCurrentX(10);
    surface_.setCurrentY(10);
    surface_.printInLine(QStringLiteral("Data Sample"));
    surface_.printInLine(ReportTitleSuffix(dataType_));
    font.setPointSize(9);
    const QString printed = GeneralDateText(OleNow());
    // With a width of 11000 twips and a date 1500 twips wide, the date starts at 9200.
    surface_.setCurrentX(surface_.scaleWidth() - surface_.textWidth(printed) - 300);
    surface_.printText(printed);
    font.setBold(false);
}

void ReportPage::BeginBody() {
    surface_.setForeColor(0);
    // With a printable height of 15000 twips the body begins at 750.
    surface_.setCurrentY(surface_.scaleHeight() / 20);
}

float ReportPage::textX(int column, const QString &text) const {
    auto isNumber = [&] {
        double value = 0;
        return ParseUserNumber(text.trimmed(), value);
    };
    int32_t code = ColumnAlign[column];
    // Code 3 becomes 2 for a number and 1 otherwise; code 4 becomes 1 for "---" or a number and 0
    // otherwise. Numbers are tested on the trimmed text.
    if (code == CellNumberAt80)
        code = isNumber() ? CellAt80 : CellCentred;
    else if (code == CellDashOrNumberCentred)
        code = text.contains(QLatin1String("---")) || isNumber() ? CellCentred : CellLeft;
    if (code == CellLeft)
        return ColumnX[column];
    // Any alignment but left needs the next boundary, so column 15 can only be left-aligned.
    if (column + 1 >= kColumns)
        throw VbError(VbError::SubscriptOutOfRange);
    const float width = ColumnX[column + 1] - ColumnX[column];
    // For a column from 1000 to 2000 and text 400 wide, centred starts at 1300.
    if (code == CellCentred)
        return ColumnX[column] + (width - surface_.textWidth(text)) / 2;
    // At 80 % the text ends at 1800 for that column, so it starts at 1400.
    return ColumnX[column] + 0.8f * width - surface_.textWidth(text);
}

void ReportPage::PrintTableRow(const QStringList &cells) {
    // Row height is measured in the surface's current font.
    const float height = 1.1f * surface_.textHeight(QStringLiteral("W"));
    const float y = surface_.currentY();
    // More than sixteen cells throw before anything is drawn.
    if (cells.size() > kColumns)
        throw VbError(VbError::SubscriptOutOfRange);
    // The row's cells go down in one drawing; the pen ends at the end of the last, one row lower.
    std::vector<GraphSurface::PlacedText> placed;
    placed.reserve(size_t(cells.size()));
    for (int i = 0; i < cells.size(); ++i)
        placed.push_back({textX(i, cells[i]), y, cells[i]});
    surface_.printTexts(placed);
    // An empty list leaves the pen's X where it was.
    if (!placed.empty())
        surface_.setCurrentX(placed.back().x + surface_.textWidth(placed.back().text));
    surface_.setCurrentY(y + height);
}

// The single empty cell passes through textX for column 0, so it needs column 0's alignment to be
// workable.
void ReportPage::PrintBlankRow() { PrintTableRow({QString()}); }

void ReportPage::PrintIdentityBlock(const QString &serialNo, const QString &stationId, const QString &userId,
                                    const QString &date) {
    // The block leaves columns 0 to 2 left-aligned; callers set alignments again after it.
    setAlignments(0, 2, CellCentred);
    PrintTableRow({LoadMessage(5604), QString(), LoadMessage(5605)});
    Rule();
    PrintBlankRow();
    setAlignments(0, 2, CellLeft);
    PrintTableRow({LoadMessage(5608), QString(), serialNo});
    PrintTableRow({LoadMessage(5609), QString(), stationId});
    PrintTableRow({LoadMessage(5610), QString(), userId});
    PrintTableRow({LoadMessage(5668), QString(), date});
    PrintBlankRow();
    PrintBlankRow();
}

void ReportPage::Rule(float drawWidth, float below) {
    const float y = surface_.currentY() + below;
    surface_.setCurrentX(0);
    surface_.setDrawWidth(drawWidth);
    surface_.line(0, y, surface_.scaleWidth(), y, 0);
    surface_.setDrawWidth(1);
    surface_.setCurrentX(surface_.scaleWidth());
    surface_.setCurrentY(y);
}

bool ReportPage::BreakPage(bool rowsFollow) {
    // With a printable height of 15000 twips the page breaks once the pen passes 14250.
    if (!rowsFollow || !(surface_.currentY() > 0.95f * surface_.scaleHeight()))
        return false;
    surface_.newPage();
    PrintPageHeader();
    // With a printable width of 11000 twips the pen starts at 1100 on the new page.
    surface_.setCurrentY(0.1f * surface_.scaleWidth());
    return true;
}
