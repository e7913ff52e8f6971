#pragma once
// A program folder whose log database holds logs of every kind of three instruments over four
// months, stored as downloads store them: the instrument's lines, built by the simulator's line
// builders, handed to the log collections, and every record stored by its own Update
// (HistoryUpdate for the calibration history). The navigator, view and printing tests share it.
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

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
// The calibration histories (SN-0001 and SN0003) hold two entries, of 2024-01-10 and 2024-02-10
// 10:30, each reading 0 before and 100 after on every channel but H2S, which reads 12.5 before.
const QList<StoredLog> &StoredLogs();

// Channels 1 to 4 of every instrument are CH4 (full scale 100 %LEL, 0 decimals), O2 (25 vol%, 1),
// CO (500 ppm, 0; 300 ppm on SN0003) and H2S (30 ppm, 1; 2 on SN0003); 5 to 7 have no gas. The
// calibration histories carry these gases. The trend and event logs take their units from a gas
// table of the fixture's own, which has none, whatever the program-wide one holds when the fixture
// is built.
// Each instrument also has its latest calibration (cLatestHist), written when its event logs were
// downloaded, so SN0003 is the newest row and SN-0001 the oldest. SN-0001 holds the odd values: channel 1 calibrated 2024-04-20 10:30 with
// Before -109, channel 2 on the zero date, channel 3 on 1999-12-31 23:59:59, channel 4 on
// 2000-01-01 00:00 with A.Cal. -101, and channel 5 a date and readings though it has no gas. SN 0002
// was calibrated 2024-04-22 08:15, SN0003 2024-04-27 14:00.

// The folder of every event and calibration-history head.
inline constexpr const char *kEventFolder = "-----";

// Puts the fixture's database into the running test's program folder (built once per test
// program, then copied).
void InstallStoredLogs();

// The SeqNo of the installed log of this kind and serial number.
int32_t StoredSeqNo(int types, const QString &serialNo);

}  // namespace testsupport
