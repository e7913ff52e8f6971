// The database forms of clsInstrument: loading from a stored log head and keeping the
// latest-calibration row of the instrument.
#include "instrument/clsInstrument.h"

#include "core/LogDatabase.h"
#include "core/Numbers.h"
#include "core/TextHelpers.h"

#include <QFileInfo>
#include <QStringList>

namespace {

// Joins the gas number and the field into a column name: gasColumn(3, "Name") gives "Gas3Name".
QString gasColumn(int n, const char *field) { return QStringLiteral("Gas%1%2").arg(n).arg(QLatin1String(field)); }

}  // namespace

void clsInstrument::LoadDatabase(int32_t SeqNo) {
    // A missing file returns before any open is tried, leaving the record unchanged.
    if (!QFileInfo::exists(LogDatabasePath()))
        return;
    std::vector<DatabaseRow> rows;
    {
        // db goes out of scope right after the query, before the row is read into members.
        Database db = OpenLogDatabase(false);
        rows = db.query(QStringLiteral("SELECT * FROM Log_Head WHERE SeqNo = ?"), {SeqNo});
    }
    if (rows.empty())
        return;
    // If several rows share SeqNo, only the first one returned is used.
    const DatabaseRow &row = rows.front();

    // Members are written directly: loading a stored log marks nothing as changed.
    userID_ = BlankToStar(TextColumn(row, QStringLiteral("UserID"), QString()));
    stationID_ = BlankToStar(TextColumn(row, QStringLiteral("StationID"), QString()));
    serialNo_ = BlankToStar(TextColumn(row, QStringLiteral("SerialNo"), QString()));
    intervals_ = ToInteger(NumberColumn(row, QStringLiteral("Interval"), 0));
    // Gases 1 to 5; trend and event heads leave gas 5 Null, which gives its Null defaults.
    for (int n = 1; n <= 5; ++n) {
        // Gas n fills gas_[n - 1], so Gas1 to Gas5 fill channels 0 to 4. Channels 5 and 6 keep
        // their current values.
        InstrumentGas &g = gas_[n - 1];
        g.GasName = BlankToStar(TextColumn(row, gasColumn(n, "Name"), QString()));
        g.GasDesit = float(NumberColumn(row, gasColumn(n, "Desit"), 0));
        g.GasPoint = ToInteger(NumberColumn(row, gasColumn(n, "Point"), 0));
        // Unlike the name, the unit is not starred when blank; its default is a single space.
        g.GasUnit = TextColumn(row, gasColumn(n, "Unit"), QStringLiteral(" "));
        g.GasFullScale = float(NumberColumn(row, gasColumn(n, "Full"), 0));
        // The default of 1 makes a missing Enable value read as enabled.
        g.GasEnabled = NumberColumn(row, gasColumn(n, "Enable"), 1) != 0;
        g.LogMax = float(NumberColumn(row, gasColumn(n, "Max"), -101));
        g.LogMin = float(NumberColumn(row, gasColumn(n, "Min"), -101));
        g.LogAvr = float(NumberColumn(row, gasColumn(n, "Avr"), -101));
        g.LogMaxDate = DateColumn(row, gasColumn(n, "MaxDate"), kUnsetDate);
        g.LogMinDate = DateColumn(row, gasColumn(n, "MinDate"), kUnsetDate);
    }
}

int16_t clsInstrument::HistoryUpdate() {
    if (!QFileInfo::exists(LogDatabasePath()))
        return 0;

    QStringList columns{QStringLiteral("SeqNo"), QStringLiteral("StationID"), QStringLiteral("UserID"),
                        QStringLiteral("SerialNo"), QStringLiteral("WriteDates")};
    // The SeqNo slot is an empty placeholder, filled inside the transaction. The insert pairs
    // columns and values by position, so both lists must keep the same order.
    QVariantList values{QVariant(), stationID_, userID_, serialNo_,
                        OleDateToIso(OleNow())};
    // Writes all seven channels, although LoadDatabase reads only five. Each channel adds 10
    // columns, so the insert has 5 + 70 = 75 columns and placeholders.
    for (int n = 1; n <= kChannels; ++n) {
        const InstrumentGas &g = gas_[n - 1];
        for (const char *field : {"Name", "Full", "Desit", "Point", "Unit", "Enable", "AutoCal", "CalDate", "Before", "After"})
            columns << gasColumn(n, field);
        values << g.GasName << SingleToDouble(g.GasFullScale) << SingleToDouble(g.GasDesit) << g.GasPoint
               << g.GasUnit << int(g.GasEnabled) << SingleToDouble(g.AutoCalib) << OleDateToIso(g.CalibDate)
               << SingleToDouble(g.CalibBefore) << SingleToDouble(g.CalibAfter);
    }
    const QString insert = QStringLiteral("INSERT INTO cLatestHist (%1) VALUES (%2)")
                               .arg(columns.join(u','), Placeholders(columns.size()));

    // The old row goes only together with the new one coming in.
    Database db = OpenLogDatabase(false);
    Database::Transaction transaction(db);
    // Only the matching row with the lowest SeqNo is deleted; any further matches stay.
    auto old = db.query(QStringLiteral("SELECT SeqNo FROM cLatestHist WHERE StationID = ? AND UserID = ? "
                                       "AND SerialNo = ? ORDER BY SeqNo LIMIT 1"),
                        {stationID_, userID_, serialNo_});
    if (!old.empty())
        db.exec(QStringLiteral("DELETE FROM cLatestHist WHERE SeqNo = ?"), {old.front().value(QStringLiteral("SeqNo"))});
    // The new SeqNo is taken inside the transaction, after the delete.
    values[0] = db.nextSeqNo(QStringLiteral("cLatestHist"));
    db.exec(insert, values);
    transaction.commit();
    return 0;
}
