/*
 * Builds a log database once per test program and copies it into each test's program folder. The
 * database holds three instruments' trends, event logs, calibration histories and latest
 * calibrations. Each log is made the way a download makes it: the simulator's line builders
 * produce the lines, a log collection parses them in two passes, and each record is stored with
 * the connected instrument attached. StoredLogs() is derived from the same Trends() and
 * kEventKinds tables as the stored data, which is what keeps the two in agreement.
 */
#include "support/StoredLogsFixture.h"

#include "core/FakeGasTable.h"
#include "core/LogDatabase.h"
#include "core/Settings.h"
#include "core/OleDate.h"
#include "instrument/clsInstrument.h"
#include "logs/clsAlarms.h"
#include "logs/clsAlarmEvents.h"
#include "logs/clsHistorys.h"
#include "logs/clsIntervals.h"
#include "logs/clsPowerEvents.h"
#include "logs/clsTroubleEvents.h"
#include "sim/LogLines.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

namespace testsupport {

namespace {

// The identities as the instruments send them, before trimming.
const sim::LogIdentity kSentIdentities[] = {
    {"USER 01", "STATION A", "SN-0001"},
    {"O'HARA", "ST B", "SN 0002"},
    {"", "", "SN0003"},
};

// Gas names are padded to three characters, as the received lines carry them.
const sim::LogGasTable kGases{sim::LogGas{"CH4", 100, 1}, sim::LogGas{"O2 ", 25, 0.1}, sim::LogGas{"CO ", 500, 1},
                              sim::LogGas{"H2S", 30, 0.1}};

// Every fixture time lies in 2024 and is exact to the minute.
QDateTime when(int month, int day, int hour, int minute) { return QDateTime(QDate(2024, month, day), QTime(hour, minute)); }

// The form the Dates column is compared in, e.g. 2024-02-03 09:30:00.
QString iso(const QDateTime &t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// What each instrument's clock reads when its event logs are downloaded.
QDateTime clockOf(int instrument) { return when(4, 28 + instrument, 9, 0); }

// One trend log: its instrument index, its Types code (1 for interval, 2 for alarm) and its start.
struct Trend {
    int instrument;
    int types;
    QDateTime start;  // an alarm trend's alarm point
};

// Thirteen trends from January to April: four interval and one alarm for the first instrument,
// three and two for the second, two and one for the third. Their order within each instrument sets
// the record numbers and sample seeds that storeInstrument gives them.
const QList<Trend> &Trends() {
    static const QList<Trend> trends{
        {0, 1, when(1, 5, 8, 0)},   {0, 1, when(2, 3, 9, 30)},  {0, 1, when(2, 17, 14, 0)}, {0, 1, when(3, 8, 7, 15)},
        {0, 2, when(2, 10, 11, 0)}, {1, 1, when(2, 21, 10, 0)}, {1, 1, when(3, 2, 10, 0)},  {1, 1, when(4, 11, 16, 45)},
        {1, 2, when(3, 15, 12, 30)}, {1, 2, when(4, 12, 13, 0)}, {2, 1, when(1, 19, 6, 0)},  {2, 1, when(4, 25, 18, 20)},
        {2, 2, when(1, 20, 7, 40)},
    };
    return trends;
}

// The event kinds and the calibration history each instrument holds.
const QList<QList<int>> kEventKinds{{3, 5, 6, 7}, {7}, {3, 5, 6}};

// Four readings per sample, varied by position and seed: samples(2, 1) gives {1, 20.9, 0, 0} and
// {2, 20.8, 3, 0.5}.
std::vector<std::array<double, 4>> samples(int count, int seed) {
    std::vector<std::array<double, 4>> values;
    for (int k = 0; k < count; ++k)
        values.push_back({double((k + seed) % 9), 20.9 - 0.1 * (k % 5), double(3 * k), 0.5 * (k % 4)});
    return values;
}

// The link's two passes over the received lines: every line tested, then every line kept.
template <typename Collection, typename Hand>
void handLines(Collection &collection, const QList<QByteArray> &lines, Hand hand) {
    // Every line goes through the test pass before any line goes through the keeping pass. A
    // refusal in either pass throws with the line's text, which aborts the database build.
    for (bool test : {true, false})
        for (const QByteArray &line : lines)
            if (!hand(collection, QString::fromLatin1(line), test))
                throw std::runtime_error("fixture line refused: " + line.toStdString());
}

// Each parsed record gets the instrument attached before its Update stores it.
template <typename Collection>
void storeAll(Collection &collection, const std::shared_ptr<clsInstrument> &instrument) {
    for (auto &record : collection) {
        record.setInstrument(instrument);
        record.Update();
    }
}

// One download of one collection type: all lines are parsed first, then every record is stored
// against the instrument.
template <typename Collection>
void download(const QList<QByteArray> &lines, const std::shared_ptr<clsInstrument> &instrument) {
    Collection collection;
    collection.setInstruments(instrument);
    handLines(collection, lines, [](Collection &c, const QString &line, bool test) { return c.SetDatas(line, test); });
    storeAll(collection, instrument);
}

// An instrument as the link leaves it after connecting: its identity untrimmed as sent, ROM number
// 1200 plus the index, its clock at clockOf(index), and four enabled gas channels. The third
// instrument differs only in CO's full scale (300) and H2S's point (2).
std::shared_ptr<clsInstrument> connectedInstrument(int index) {
    auto instrument = std::make_shared<clsInstrument>();
    const sim::LogIdentity &id = kSentIdentities[index];
    instrument->setUserID(QString::fromLatin1(id.userId));
    instrument->setStationID(QString::fromLatin1(id.stationId));
    instrument->setSerialNo(QString::fromLatin1(id.serialNo));
    instrument->setRomNumber(1200 + index);
    instrument->setIntervals(60);
    instrument->setSysDate(OleDateFromDateTime(clockOf(index)));
    const char *names[] = {"CH4", "O2", "CO", "H2S"};
    const char *units[] = {"%LEL", "vol%", "ppm", "ppm"};
    const float fullScales[] = {100, 25, index == 2 ? 300.0f : 500.0f, 30};
    const int16_t points[] = {0, 1, 0, int16_t(index == 2 ? 2 : 1)};
    for (int16_t c = 0; c < 4; ++c) {
        instrument->setGasName(c, QString::fromLatin1(names[c]));
        instrument->setGasUnit(c, QString::fromLatin1(units[c]));
        instrument->setGasEnabled(c, true);
        instrument->setGasFullScale(c, fullScales[c]);
        instrument->setGasPoint(c, points[c]);
    }
    return instrument;
}

// The latest calibration of one channel: date, readings before and after, span gas value.
struct Calibration {
    QDateTime date;
    float before, after, autoCal;
};

// Channels 1 to 4 of each instrument carry its gases; channel 5 has no gas but a date of its own.
void storeLatestCalibration(int index) {
    // The zero OLE date as a QDateTime, so channel 2 of the first instrument is stored with the
    // zero date.
    const QDateTime zero = OleDateToDateTime(kZeroDate);
    // The first instrument has five entries and the others four. Entry c sets channel index c, so
    // the fifth entry lands on index 4, which has no gas.
    const QList<QList<Calibration>> calibrations{
        {{when(4, 20, 10, 30), -109, 50, 50},
         {zero, 20.9f, 20.9f, 20.9f},
         {QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)), 0, 250, 250},
         {QDateTime(QDate(2000, 1, 1), QTime(0, 0)), 12.5f, 15, -101},
         {when(4, 20, 10, 30), 5, 5, 5}},
        {{when(4, 22, 8, 15), 0, 50, 50},
         {when(4, 22, 8, 15), 20.9f, 20.9f, 20.9f},
         {when(4, 22, 8, 15), 0, 250, 250},
         {when(4, 22, 8, 15), 0, 15, 15}},
        {{when(4, 27, 14, 0), 1, 50, 50},
         {when(4, 27, 14, 0), 20.8f, 20.9f, 20.9f},
         {when(4, 27, 14, 0), 2, 150, 150},
         {when(4, 27, 14, 0), 0.5f, 15, 15}},
    };
    // Each call builds a fresh instrument; its calibration fields are set before HistoryUpdate
    // writes them.
    const auto instrument = connectedInstrument(index);
    for (int16_t c = 0; c < int16_t(calibrations[index].size()); ++c) {
        const Calibration &calibration = calibrations[index][c];
        instrument->setCalibDate(c, OleDateFromDateTime(calibration.date));
        instrument->setCalibBefore(c, calibration.before);
        instrument->setCalibAfter(c, calibration.after);
        instrument->setAutoCalib(c, calibration.autoCal);
    }
    // The UPDATE runs after HistoryUpdate so that the row it rewrites already exists. WriteDates
    // then reads April 28, 29 and 30 at 09:00 for the three instruments, which makes SN0003's row
    // the newest.
    instrument->HistoryUpdate();
    // Written when the instrument's event logs were downloaded.
    OpenLogDatabase(false).exec(QStringLiteral("UPDATE cLatestHist SET WriteDates = ? WHERE SerialNo = ?"),
                                {iso(clockOf(index)), instrument->SerialNo()});
}

// Stores every log of one instrument: its trends first, then its event kinds in kEventKinds order,
// then its latest calibration.
void storeInstrument(int index) {
    const auto instrument = connectedInstrument(index);
    const sim::LogIdentity &id = kSentIdentities[index];

    QList<QByteArray> intervals, alarms;
    // Interval and alarm records are numbered separately from 1. Each record's number also seeds
    // its samples, so the first interval trend of every instrument carries samples(10, 1).
    int intervalRecord = 0, alarmRecord = 0;
    for (const Trend &trend : Trends()) {
        if (trend.instrument != index)
            continue;
        if (trend.types == 1)
            intervals += sim::intervalTrend(++intervalRecord, id, kGases, trend.start, 60, samples(10, intervalRecord),
                                            {{1, 2, 4, 10}});
        else
            alarms += sim::alarmTrend(++alarmRecord, id, kGases, trend.start, 10, samples(20, alarmRecord), 351);
    }
    // An instrument without trends of a kind makes no download of that kind.
    if (!intervals.isEmpty())
        download<clsIntervals>(intervals, instrument);
    if (!alarms.isEmpty())
        download<clsAlarms>(alarms, instrument);

    // Event logs are dated three days before the instrument's clock, e.g. 2024-04-25 09:00 for the
    // first instrument.
    const QDateTime eventTime = clockOf(index).addDays(-3);
    // Kind 3 goes to the calibration history collection, 5 to alarm events, 6 to trouble events
    // and 7 to power events.
    for (int kind : kEventKinds[index]) {
        switch (kind) {
        case 3: {
            clsHistorys history;
            history.setInstruments(instrument);
            // Seven channels with two entries each: entry 1 is dated January 10 and entry 2
            // February 10, both at 10:30. Each line is handed alone through both passes.
            for (int16_t channel = 0; channel <= 6; ++channel)
                for (int entry = 1; entry <= 2; ++entry) {
                    const double before = channel == 3 ? 12.5 : 0.0;  // H2S
                    const QByteArray line = sim::historyLine(entry, when(entry, 10, 10, 30), before, 100.0, 1);
                    handLines(history, {line}, [channel](clsHistorys &c, const QString &l, bool test) {
                        return c.SetDatas(channel, l, test);
                    });
                }
            // Only item 1 is given the instrument, and its HistoryUpdate stores the history.
            clsHistory &record = *history.Item(1);
            record.setInstrument(instrument);
            record.HistoryUpdate();
            break;
        }
        case 5:
            // Two alarm event logs joined into one download, the second dated 600 s after the
            // first.
            download<clsAlarmEvents>(sim::eventLog(1, 'C', id, kGases, eventTime, 1, 2) +
                                         sim::eventLog(2, 'C', id, kGases, eventTime.addSecs(600), 3, 1),
                                     instrument);
            break;
        case 6:
            // One trouble event log, dated a minute after eventTime.
            download<clsTroubleEvents>(sim::eventLog(1, 'D', id, kGases, eventTime.addSecs(60), 5, 8), instrument);
            break;
        case 7:
            // A power log of two entries an hour apart, the first flagged true and the second
            // false.
            download<clsPowerEvents>(sim::powerLog(1, {{eventTime, true}, {eventTime.addSecs(3600), false}}),
                                     instrument);
            break;
        }
    }
    storeLatestCalibration(index);
}

// The database is built on the first call into a static temporary folder that lives until the
// program ends, and later calls reuse it. TQ35X_HOME points at that folder while building and is
// restored afterwards. The returned path assumes the database is written as TQ-35X.mdb in that
// folder.
QString cachedDatabase() {
    static QTemporaryDir folder;
    static bool built = false;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("TQ-35X.mdb"));
    if (!built) {
        const QByteArray home = qgetenv("TQ35X_HOME");
        qputenv("TQ35X_HOME", folder.path().toLocal8Bit());
        // The settings' gas table gives the trend and event columns their units: the fixture's
        // own, so what earlier tests left in the program-wide one does not reach the stored logs.
        FakeGasTable gasTable;
        // The program-wide pointer is swapped for the local FakeGasTable and put back before the
        // block ends, because the local table is destroyed there.
        SettingsInstrument *const programGasTable = Settings().DefaultGasTable;
        Settings().DefaultGasTable = &gasTable;
        CreateLogDatabase(LogDatabasePath());
        for (int index = 0; index < 3; ++index)
            storeInstrument(index);
        Settings().DefaultGasTable = programGasTable;
        qputenv("TQ35X_HOME", home);
        built = true;
    }
    return path;
}

}  // namespace

// The same three instruments as kSentIdentities, in the same order, as storage writes them:
// trimmed, with a blank field stored as "*".
const QList<StoredIdentity> &StoredInstruments() {
    static const QList<StoredIdentity> identities{
        {QStringLiteral("USER 01"), QStringLiteral("STATION A"), QStringLiteral("SN-0001")},
        {QStringLiteral("O'HARA"), QStringLiteral("ST B"), QStringLiteral("SN 0002")},
        {QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("SN0003")},
    };
    return identities;
}

// Built once: first in Trends() order, then instrument by instrument in kEventKinds order. A
// trend's folder is its start month, e.g. a start of 2024-02-03 09:30 gives "02/24" and Dates
// "2024-02-03 09:30:00". Event heads carry kEventFolder and the instrument's clock; a history head
// carries an empty Dates.
const QList<StoredLog> &StoredLogs() {
    static const QList<StoredLog> logs = [] {
        QList<StoredLog> list;
        for (const Trend &trend : Trends())
            list.append({trend.instrument, trend.types, trend.start.toString(QStringLiteral("MM/yy")), iso(trend.start)});
        for (int index = 0; index < 3; ++index)
            for (int kind : kEventKinds[index])
                list.append({index, kind, QString::fromLatin1(kEventFolder),
                             kind == 3 ? QString() : iso(clockOf(index))});  // a history head is dated when stored
        return list;
    }();
    return logs;
}

// QFile::copy does not overwrite an existing file, so the target is removed first; a failed copy
// throws.
void InstallStoredLogs() {
    const QString source = cachedDatabase();
    const QString target = LogDatabasePath();
    QFile::remove(target);
    if (!QFile::copy(source, target))
        throw std::runtime_error("cannot copy the stored-logs database to " + target.toStdString());
}

// Reads the running test's installed database. When several rows match, the first row returned is
// used; when none match, it throws.
int32_t StoredSeqNo(int types, const QString &serialNo) {
    const auto rows = OpenLogDatabase(false).query(
        QStringLiteral("SELECT SeqNo FROM Log_Head WHERE Types = ? AND SerialNo = ?"), {types, serialNo});
    if (rows.empty())
        throw std::runtime_error("no such stored log");
    return rows.front().value(QStringLiteral("SeqNo")).toInt();
}

}  // namespace testsupport
