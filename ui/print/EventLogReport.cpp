/*
 * Prints the alarm, trouble or power events of a stored log. PrepareEventLog reads the log's head
 * row and its event rows before returning, and the layout then prints the identity block and a
 * numbered table of the events, repeating its heads after each page break. EventTableOf picks the
 * table and the head titles for a kind, and EventCells builds each row to match those heads: three
 * cells for power events and four otherwise. A kind outside 5 to 7 reads nothing and only sets the
 * columns and starts the body.
 */
#include "ui/print/Reports.h"

#include "core/LogDatabase.h"
#include "core/Messages.h"
#include "core/Readings.h"
#include "core/TextForms.h"
#include "ui/print/ReportPage.h"

#include <vector>

namespace {

// The table holding a kind's events, with the head titles of its printed columns.
struct EventTable {
    const char *table;
    QStringList heads;
};

// Every kind other than alarm and trouble falls to the power table; PrepareEventLog asks for it
// only for kinds 5 to 7.
EventTable EventTableOf(int32_t dataType) {
    const QString number = LoadMessage(5620), when = LoadMessage(5621);
    switch (dataType) {
    case AlarmEventReport: return {"Alarm_Event", {number, when, QStringLiteral("Gas"), QStringLiteral("Event")}};
    case TroubleEventReport: return {"Trouble_Event", {number, when, QStringLiteral("Gas/Body"), QStringLiteral("Event")}};
    default: return {"Power_Event", {number, when, QStringLiteral("Power")}};
    }
}

QStringList EventCells(int32_t dataType, int number, const DatabaseRow &row) {
    // kZeroDate is the value DateColumn is given as its fallback for the row's date.
    QStringList cells{QString::number(number), GeneralDateText(DateColumn(row, QStringLiteral("Dates"), kZeroDate))};
    // A nonzero Power_Type prints as ON; zero, or no value (fallback 0), prints as OFF.
    if (dataType == PowerEventReport)
        cells << (NumberColumn(row, QStringLiteral("Power_Type"), 0) != 0 ? QStringLiteral("ON") : QStringLiteral("OFF"));
    else
        cells << TextColumn(row, QStringLiteral("GasName"), QString())
              << EventCodeText(int32_t(NumberColumn(row, QStringLiteral("Alarm_Type"), 0)));
    return cells;
}

}  // namespace

ReportLayout PrepareEventLog(int32_t dataType, int32_t seqNo) {
    // Only kinds 5, 6 and 7 read the database.
    const bool events = dataType >= AlarmEventReport && dataType <= PowerEventReport;
    std::vector<DatabaseRow> heads, rows;
    if (events) {
        Database db = OpenLogDatabase(false);
        heads = db.query(QStringLiteral("SELECT * FROM Log_Head WHERE SeqNo = ?"), {seqNo});
        if (heads.empty())
            throw LogNotStored();
        // The event rows are found by the SeqNo read back from the head row and come newest first.
        rows = db.query(NewestFirstRowsQuery(QLatin1String(EventTableOf(dataType).table)),
                        {heads.front().value(QStringLiteral("SeqNo"))});
    }
    // Everything read is captured by value, so the layout can run after this function has
    // returned.
    return [=](ReportPage &page) {
        page.setColumns({0, 0.1, 0.4, 0.55, 0.7, 0.85, 1.0});
        page.BeginBody();
        // A kind without events stops after the columns and the body's start.
        if (!events)
            return;
        const DatabaseRow &head = heads.front();
        page.PrintIdentityBlock(TextColumn(head, QStringLiteral("SerialNo"), QString()),
                                TextColumn(head, QStringLiteral("StationID"), QString()),
                                TextColumn(head, QStringLiteral("UserID"), QString()),
                                GeneralDateText(DateColumn(head, QStringLiteral("Dates"), kZeroDate)));
        // A log with no events prints only its identity block.
        if (rows.empty())
            return;

        const QStringList titles = EventTableOf(dataType).heads;
        // The heads are centred in every column; columns 1 onward are then set to left, so the
        // entry number in column 0 stays centred in the data rows.
        auto printHeads = [&] {
            page.setAlignments(0, ReportPage::kColumns - 1, CellCentred);
            page.PrintTableRow(titles);
            page.setAlignments(1, ReportPage::kColumns - 1, CellLeft);
            page.Rule();
        };
        printHeads();
        const int count = int(rows.size());
        for (int i = 0; i < count; ++i) {
            page.PrintTableRow(EventCells(dataType, i + 1, rows[size_t(i)]));
            // No break is tested after the last row, so a table that ends near the foot never
            // leaves an empty page.
            if (page.BreakPage(i < count - 1))
                printHeads();
        }
    };
}
