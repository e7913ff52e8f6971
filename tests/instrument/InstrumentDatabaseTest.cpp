/*
 * Tests clsInstrument's exchange with the log database: LoadDatabase copies one Log_Head row,
 * found by SeqNo, into the record, and HistoryUpdate writes the record's identity and calibration
 * into cLatestHist, keeping one row per identity. Helpers insert head rows with chosen columns,
 * read back cLatestHist in SeqNo order and give all seven channels a full calibration. The cases
 * cover a missing database file, a missing row, values that fail conversion, a failed write and a
 * file that is not a database of this kind.
 */
#include "core/LogDatabase.h"
#include "core/OleDate.h"
#include "core/VbError.h"
#include "instrument/clsInstrument.h"
#include "platform/Database.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// For example gas(2, "Name") gives "Gas2Name", the column for gas 2 counted from 1.
QString gas(int n, const char *field) { return QStringLiteral("Gas%1%2").arg(n).arg(QLatin1String(field)); }

// Inserts a Log_Head row with the given columns set and every other column Null.
void insertHead(int32_t seqNo, const std::vector<std::pair<QString, QVariant>> &columns) {
    // SeqNo is always the first column and its value the first bound value, so names and values
    // stay in step.
    QStringList names{"SeqNo"};
    QVariantList values{seqNo};
    for (const auto &[name, value] : columns) {
        names << name;
        values << value;
    }
    // The query goes through bound placeholders, so quotes and blanks in the values reach the row
    // unchanged.
    Database db = OpenLogDatabase(true);
    db.exec(QStringLiteral("INSERT INTO Log_Head (%1) VALUES (%2)")
                .arg(names.join(QLatin1Char(',')), Placeholders(names.size())),
            values);
}

// Ordering by SeqNo makes the row order stable for comparisons.
std::vector<DatabaseRow> latestRows() { return OpenLogDatabase(false).query("SELECT * FROM cLatestHist ORDER BY SeqNo"); }

// A record whose seven channels hold a full calibration state.
void fillCalibration(clsInstrument &r) {
    // Channel i gets name "G<i>", full scale 100+i, calibration date March 1+i at 10:20:30, and is
    // enabled only for even i, so each column can be traced back to its channel.
    for (int16_t i = 0; i < clsInstrument::kChannels; ++i) {
        r.setGasName(i, QStringLiteral("G%1").arg(i));
        r.setGasFullScale(i, 100 + i);
        r.setGasDesit(i, 0.05f);
        r.setGasPoint(i, 2);
        r.setGasUnit(i, "%LEL");
        r.setGasEnabled(i, i % 2 == 0);
        r.setAutoCalib(i, 50.5f);
        r.setCalibDate(i, DateSerial(2024, 3, 1 + i) + TimeSerial(10, 20, 30));
        r.setCalibBefore(i, 0.1f);
        r.setCalibAfter(i, -101);
    }
}

}  // namespace

// With no database file, loading leaves the record as it was, HistoryUpdate returns 0, and neither
// call makes the file.
TEST(InstrumentDatabase, NothingHappensWithoutADatabaseFile) {
    clsInstrument r;
    r.setGasName(0, "CO");
    r.setUserID("U");
    r.LoadDatabase(1);
    EXPECT_EQ(r.HistoryUpdate(), 0);
    EXPECT_EQ(r.GasName(0), "CO");
    EXPECT_EQ(r.UserID(), "U");
    EXPECT_FALSE(QFileInfo::exists(LogDatabasePath()));
}

// Blank or Null identity texts load as "*" and others are trimmed, a blank gas name loads as "*"
// and a Null unit as " ", while a gas unit keeps its spaces.
TEST(InstrumentDatabase, LoadFillsIdentityAndFiveGasesWithNullDefaults) {
    QDateTime when(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);
    std::vector<std::pair<QString, QVariant>> columns{
        {"UserID", "  user  "}, {"StationID", "  "}, {"Interval", 600}};
    for (int n = 1; n <= 4; ++n)  // a trend head: gases 1 to 4 only
        columns.insert(columns.end(), {{gas(n, "Name"), n == 2 ? " " : QStringLiteral("CO%1").arg(n)},
                                       {gas(n, "Desit"), 0.5},
                                       {gas(n, "Point"), 1},
                                       {gas(n, "Unit"), n == 3 ? QVariant() : QVariant(" ppm ")},
                                       {gas(n, "Full"), 300},
                                       {gas(n, "Enable"), 0},
                                       {gas(n, "Max"), 12.5},
                                       {gas(n, "Min"), -1},
                                       {gas(n, "Avr"), 3.25},
                                       {gas(n, "MaxDate"), when.toString("yyyy-MM-dd HH:mm:ss")},
                                       {gas(n, "MinDate"), "1899-09-20 00:00:00"}});
    insertHead(7, columns);

    clsInstrument r;
    r.setSerialNo("old");
    for (int16_t i = 0; i < clsInstrument::kChannels; ++i) {
        r.setGasName(i, "OLD");
        r.setLogMax(i, 99);
    }
    // Flags are cleared first, so the final checks show that loading itself sets no change flag.
    r.ClearChangeFlags();
    r.LoadDatabase(7);

    EXPECT_EQ(r.UserID(), "user");
    EXPECT_EQ(r.StationID(), "*");
    EXPECT_EQ(r.SerialNo(), "*");  // Null
    EXPECT_EQ(r.Intervals(), 600);
    struct Expected {
        QString name;
        float desit;
        int16_t point;
        QString unit;
        float full;
        bool enabled;
        float max, min, avr;
        QString maxDate, minDate;
    };
    const QString whenText = "2024-05-06 07:08:09", unset = "1899-09-20 00:00:00";
    const Expected expected[] = {
        {"CO1", 0.5f, 1, " ppm ", 300, false, 12.5f, -1, 3.25f, whenText, unset},
        {"*", 0.5f, 1, " ppm ", 300, false, 12.5f, -1, 3.25f, whenText, unset},
        {"CO3", 0.5f, 1, " ", 300, false, 12.5f, -1, 3.25f, whenText, unset},
        {"CO4", 0.5f, 1, " ppm ", 300, false, 12.5f, -1, 3.25f, whenText, unset},
        {"*", 0, 0, " ", 0, true, -101, -101, -101, unset, unset},  // gas 5 all Null
    };
    for (int16_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const Expected &e = expected[i];
        EXPECT_EQ(r.GasName(i), e.name);
        EXPECT_EQ(r.GasDesit(i), e.desit);
        EXPECT_EQ(r.GasPoint(i), e.point);
        EXPECT_EQ(r.GasUnit(i), e.unit);
        EXPECT_EQ(r.GasFullScale(i), e.full);
        EXPECT_EQ(r.GasEnabled(i), e.enabled);
        EXPECT_EQ(r.LogMax(i), e.max);
        EXPECT_EQ(r.LogMin(i), e.min);
        EXPECT_EQ(r.LogAvr(i), e.avr);
        EXPECT_EQ(OleDateToIso(r.LogMaxDate(i)), e.maxDate);
        EXPECT_EQ(OleDateToIso(r.LogMinDate(i)), e.minDate);
    }
    // Only five gases are loaded, so channels 5 and 6 keep the values set before the load.
    for (int16_t i = 5; i < clsInstrument::kChannels; ++i) {
        EXPECT_EQ(r.GasName(i), "OLD");
        EXPECT_EQ(r.LogMax(i), 99);
    }
    EXPECT_FALSE(r.Change_UserID() || r.Change_StationID() || r.Change_SerialNo() || r.Change_Interval());
    for (int16_t i = 0; i < clsInstrument::kChannels; ++i)
        EXPECT_FALSE(r.Change_GasEnable(i) || r.Change_GasPoint(i)) << i;
}

TEST(InstrumentDatabase, LoadOfAMissingRowChangesNothing) {
    insertHead(1, {{"UserID", "U"}});
    clsInstrument r;
    r.setGasName(4, "H2S");
    // SeqNo 2 does not exist; the record keeps its own values, and UserID stays at the "*" a new
    // record starts with.
    r.LoadDatabase(2);
    EXPECT_EQ(r.UserID(), "*");
    EXPECT_EQ(r.GasName(4), "H2S");
}

TEST(InstrumentDatabase, LoadPassesConversionFailuresToTheCaller) {
    // 40000 is above 32767, the largest 16-bit Integer, so converting the interval raises an
    // Overflow VbError.
    insertHead(1, {{"Interval", 40000}});
    // "yesterday" cannot be read as a date, so this load must also throw VbError.
    insertHead(2, {{gas(1, "MaxDate"), "yesterday"}});
    clsInstrument r;
    try {
        r.LoadDatabase(1);
        ADD_FAILURE() << "Interval 40000 fits no Integer";
    } catch (const VbError &e) {
        EXPECT_EQ(e.number(), VbError::Overflow);
    }
    EXPECT_THROW(r.LoadDatabase(2), VbError);
}

// Apostrophes in the identity texts must be stored verbatim, which shows values are bound rather
// than spliced into the SQL.
TEST(InstrumentDatabase, HistoryUpdateWritesEveryChannelWithBoundValues) {
    CreateLogDatabase(LogDatabasePath());
    clsInstrument r;
    r.setStationID("St'n");
    r.setUserID("O'Neil");
    r.setSerialNo("SN-1");
    fillCalibration(r);
    // kUnsetDate is expected to be written as "1899-09-20 00:00:00", as checked for Gas7CalDate.
    r.setCalibDate(6, kUnsetDate);
    // Starting a second early lets the lower bound tolerate the stamp being rounded to whole
    // seconds.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);

    EXPECT_EQ(r.HistoryUpdate(), 0);

    auto rows = latestRows();
    ASSERT_EQ(rows.size(), 1u);
    const DatabaseRow &row = rows[0];
    EXPECT_EQ(row.value("SeqNo").toInt(), 1);
    EXPECT_EQ(row.value("StationID").toString(), "St'n");
    EXPECT_EQ(row.value("UserID").toString(), "O'Neil");
    EXPECT_EQ(row.value("SerialNo").toString(), "SN-1");
    OleDate written = 0;
    ASSERT_TRUE(OleDateFromIso(row.value("WriteDates").toString(), written));
    // The written stamp is read as UTC, so the local wall-clock time is relabelled as UTC before
    // comparing.
    EXPECT_GE(OleDateToDateTime(written), QDateTime(before.date(), before.time(), Qt::UTC));
    // The upper bound is passed through OleDate as well, so both sides carry the same precision.
    EXPECT_LE(OleDateToDateTime(written), OleDateToDateTime(OleDateFromDateTime(QDateTime::currentDateTime().addSecs(1))));
    for (int n = 1; n <= 7; ++n) {
        SCOPED_TRACE(n);
        // Column GasN holds channel N-1.
        EXPECT_EQ(row.value(gas(n, "Name")).toString(), QStringLiteral("G%1").arg(n - 1));
        EXPECT_EQ(row.value(gas(n, "Full")).toDouble(), 100 + n - 1);
        EXPECT_EQ(row.value(gas(n, "Desit")).toDouble(), 0.05);  // not 0.0500000007
        EXPECT_EQ(row.value(gas(n, "Point")).toInt(), 2);
        EXPECT_EQ(row.value(gas(n, "Unit")).toString(), "%LEL");
        // Odd N means channel N-1 is even and therefore enabled.
        EXPECT_EQ(row.value(gas(n, "Enable")).toInt(), n % 2 == 1 ? 1 : 0);
        EXPECT_EQ(row.value(gas(n, "AutoCal")).toDouble(), 50.5);
        EXPECT_EQ(row.value(gas(n, "Before")).toDouble(), 0.1);
        EXPECT_EQ(row.value(gas(n, "After")).toDouble(), -101);
    }
    EXPECT_EQ(row.value("Gas1CalDate").toString(), "2024-03-01 10:20:30");
    EXPECT_EQ(row.value("Gas7CalDate").toString(), "1899-09-20 00:00:00");
}

TEST(InstrumentDatabase, HistoryUpdateKeepsOneRowPerIdentity) {
    CreateLogDatabase(LogDatabasePath());
    {
        Database db = OpenLogDatabase(false);
        // A row numbered 40000 sits under another identity, so every new SeqNo must go past the
        // 16-bit range.
        db.exec("INSERT INTO cLatestHist (SeqNo, StationID, UserID, SerialNo) VALUES (40000, 'other', '*', '*')");
    }
    struct Step {
        const char *station, *user, *serial;
        int32_t seqNo;  // the row number the identity holds afterwards
        size_t rows;
    };
    // Identities are matched without regard to case; blank ones are kept as "*". The replaced row
    // takes the largest number plus 1 after the old one is gone.
    const Step steps[] = {
        {"O'Hara", "u1", "S1", 40001, 2}, {"", "  ", "", 40002, 3},  {"o'hara", "U1", "s1", 40003, 3},
        {"*", "*", "*", 40004, 3},        {"B", "u1", "S1", 40005, 4}, {"b", "U1", "s1", 40005, 4},
    };
    for (const Step &s : steps) {
        clsInstrument r;
        r.setStationID(s.station);
        r.setUserID(s.user);
        r.setSerialNo(s.serial);
        fillCalibration(r);
        r.HistoryUpdate();
        auto rows = latestRows();
        EXPECT_EQ(rows.size(), s.rows) << s.station;
        // The lookup uses the record's stored forms, so blanks are searched for as "*".
        auto same = OpenLogDatabase(false).query(
            "SELECT SeqNo FROM cLatestHist WHERE StationID = ? AND UserID = ? AND SerialNo = ?",
            {r.StationID(), r.UserID(), r.SerialNo()});
        ASSERT_EQ(same.size(), 1u) << s.station;
        EXPECT_EQ(same[0].value("SeqNo").toInt(), s.seqNo) << s.station;
    }
    // A blank identity and an explicit "*" end up sharing one row.
    EXPECT_EQ(OpenLogDatabase(false).query("SELECT * FROM cLatestHist WHERE StationID = '*' AND UserID = '*' "
                                           "AND SerialNo = '*'").size(), 1u);
}

TEST(InstrumentDatabase, FailedReplacementKeepsTheOldRow) {
    CreateLogDatabase(LogDatabasePath());
    clsInstrument r;
    r.setStationID("S");
    fillCalibration(r);
    r.HistoryUpdate();
    auto before = latestRows();
    ASSERT_EQ(before.size(), 1u);

    // The write fails on this value, and the row from the first call must stay unchanged.
    r.setGasName(3, "TOO LONG");  // wider than the column
    EXPECT_THROW(r.HistoryUpdate(), DatabaseError);

    auto after = latestRows();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].values(), before[0].values());
}

// A file with foreign bytes makes both calls raise DatabaseError, and the check below shows its
// content is not overwritten.
TEST(InstrumentDatabase, AForeignDatabaseFileIsReportedNotReplaced) {
    QFile file(LogDatabasePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Standard Jet DB");
    file.close();
    clsInstrument r;
    EXPECT_THROW(r.HistoryUpdate(), DatabaseError);
    EXPECT_THROW(r.LoadDatabase(1), DatabaseError);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "Standard Jet DB");
}
