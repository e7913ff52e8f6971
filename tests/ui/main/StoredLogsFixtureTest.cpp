// The shared stored-logs database holds what it promises: one head per listed log, with the
// identity, kind, folder and date the navigator tests rely on, and detail rows behind every head.
#include "support/StoredLogsFixture.h"

#include "core/LogDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace testsupport;

TEST(StoredLogsFixture, HeadsMatchTheListedLogsAndEachHasItsRows) {
    // The stored-logs fixture is installed before the database is opened, so the heads read below
    // come from it.
    InstallStoredLogs();
    Database db = OpenLogDatabase(false);

    QStringList stored;
    for (const DatabaseRow &row : db.query(QStringLiteral("Select * From Log_Head"))) {
        const int types = row.value(QStringLiteral("Types")).toInt();
        // Each head becomes one pipe-joined key. Dates are blanked for type 3, so a listed type 3
        // log only matches if its own dates are empty.
        stored << QStringList{row.value(QStringLiteral("UserID")).toString(), row.value(QStringLiteral("StationID")).toString(),
                              row.value(QStringLiteral("SerialNo")).toString(), QString::number(types),
                              row.value(QStringLiteral("FolderID")).toString(),
                              types == 3 ? QString() : row.value(QStringLiteral("Dates")).toString()}
                      .join(u'|');
        // The head's type indexes the detail table it links to; for example, type 2 checks
        // Alarm_Data and type 7 checks Power_Event.
        const char *details[] = {"", "Interval_Data", "Alarm_Data", "cHistory", "", "Alarm_Event", "Trouble_Event",
                                 "Power_Event"};
        // This counts the detail rows whose RelNo equals the head's SeqNo.
        const auto rows = db.query(QStringLiteral("Select Count(*) As N From %1 Where RelNo=?").arg(details[types]),
                                   {row.value(QStringLiteral("SeqNo"))});
        EXPECT_GT(rows.front().value(QStringLiteral("N")).toInt(), 0) << stored.last().toStdString();
    }
    QStringList expected;
    for (const StoredLog &log : StoredLogs()) {
        // Each listed log names its instrument by index, and that instrument supplies the user,
        // station and serial.
        const StoredIdentity &id = StoredInstruments()[log.instrument];
        expected << QStringList{id.user, id.station, id.serial, QString::number(log.types), log.folder, log.dates}.join(u'|');
    }
    // Both lists are sorted, so the query's row order doesn't matter, but duplicate heads must
    // still match in number.
    stored.sort();
    expected.sort();
    EXPECT_EQ(stored, expected);
}
