#pragma once
// A program folder whose log database holds logs of every kind of three instruments over four
// months, stored as downloads store them: the instrument's lines, built by the simulator's line
// builders, handed to the log collections, and every record stored by its own Update
// (HistoryUpdate for the calibration history). The navigator, view and printing tests share it.
#include <QList>
#include <QString>
#include <QStringList>

namespace testsupport {

// An instrument's identity as it is stored: trimmed, "*" when blank.
struct StoredIdentity {
    QString user, station, serial;
};

// One stored log: its instrument (index into StoredInstruments()), its Types code, its FolderID
// and, for trends, its start (or alarm point) as stored in Dates ("yyyy-MM-dd HH:mm:ss").
struct StoredLog {
    int instrument = 0;
    int types = 0;
    QString folder;
    QString dates;
};

// "USER 01"/"STATION A"/"SN-0001", "O'HARA"/"ST B"/"SN 0002" and a blank user and station with
// "SN0003".
const QList<StoredIdentity> &StoredInstruments();

// Every Log_Head row of the fixture. Interval trends (1) and alarm trends (2) lie in the month
// folders "01/24" to "04/24"; the one head per instrument of each event kind and of the
// calibration history carries the folder "-----". The second instrument has power events only
// there, so outside service mode its "-----" folder holds no listed kind.
const QList<StoredLog> &StoredLogs();

// The folder of every event and calibration-history head.
inline constexpr const char *kEventFolder = "-----";

// Puts the fixture's database into the running test's program folder (built once per test
// program, then copied).
void InstallStoredLogs();

}  // namespace testsupport
