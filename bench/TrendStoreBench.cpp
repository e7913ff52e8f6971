// Storing logs with the program's own code next to a raw SQLite insert of the same rows.
//
// Each comparison runs both in turn, several times over, each time into a fresh copy of the same
// database (empty, or already holding 10,000 logs), and prints the median of each. The raw insert
// binds exactly the values the program stored (read back from a store made before the timing)
// in one transaction on the same file and schema: the difference is the program's own cost.
// Reloading a full-size trend is compared the same way, turn about, with a raw select of every
// column of its rows; the merged time walk is measured with Google Benchmark after that.
//
// The folder of the files is a temporary one under $TMPDIR; TMPDIR=/dev/shm leaves the disk's
// flushes out of the times.
#include "BenchSupport.h"
#include "core/LogDatabase.h"
#include "core/Numbers.h"
#include "core/OleDate.h"
#include "instrument/DefaultInstrument.h"
#include "logs/clsAlarmEvents.h"
#include "logs/clsInterval.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace {

constexpr int kRuns = 15;
constexpr int kStoredLogs = 10000;

void Check(int code, sqlite3 *db) {
    if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// An interval trend of `samples` samples and `events` events, starting at minute `start` of 2006.
std::unique_ptr<clsInterval> MakeTrend(int samples, int events, int start = 0) {
    auto trend = std::make_unique<clsInterval>();
    auto instrument = std::make_shared<clsInstrument>();
    instrument->setMeasType(2);
    trend->setInstrument(instrument);
    const OleDate begin = DateSerial(2006, 4, 10) + TimeSerial(12, 30, 45) + start / 1440.0;
    trend->SetDataAD(QStringLiteral("01AD") + OleDateToDateTime(begin).toString(QStringLiteral("yyMMddHHmmss")) +
                         QStringLiteral("0060    "),
                     false);
    trend->SetDataAC(QStringLiteral("01ACCH4  100  0.1H2S 30.0  0.1 O2 25.0 0.05CO   500    1"), false);
    for (int i = 0; i < samples; ++i)
        for (int16_t g = 0; g < 4; ++g)
            trend->AddValue(g, AddSeconds(begin, 60 * (i + 1)), 0.1f * float((i + g) % 997));
    for (int i = 0; i < events; ++i)
        trend->AddEvents(int16_t(i % 4), AddSeconds(begin, 60 * (i + 1) + 7), -102 - i % 12, begin);
    return trend;
}

// One alarm event of an instrument without identity, as the instrument sends it.
QStringList AlarmEventLines() {
    auto line = [](const QString &fields, int length) { return (QStringLiteral("01") + fields).leftJustified(length); };
    return {line(QStringLiteral("CA"), 24), line(QStringLiteral("CB") + QString(12, u' ') + QStringLiteral(" 0001"), 24),
            line(QStringLiteral("CCCH4100   0.05AB 25   0.1  ***          H2S30   1    "), 56),
            line(QStringLiteral("CD070101000000"), 20), line(QStringLiteral("C10210"), 26)};
}

void StoreAlarmEvent(const std::shared_ptr<clsInstrument> &instrument) {
    clsAlarmEvents events;
    events.setInstruments(instrument);
    for (bool test : {true, false})
        for (const QString &line : AlarmEventLines())
            if (!events.SetDatas(line, test))
                throw std::runtime_error("alarm event line refused");
    for (auto &record : events.NewEnum()) {
        record.setInstrument(instrument);
        record.Update();
    }
}

// A file with the schema and, when asked, 10,000 interval trends of one instrument (ten samples
// and two events each) and an alarm-event log of that instrument holding 10,000 events.
QString MakeTemplate(const QString &path, bool withStoredLogs) {
    QFile::remove(path);
    CreateLogDatabase(path);
    if (!withStoredLogs)
        return path;
    sqlite3 *db = nullptr;
    Check(sqlite3_open(path.toUtf8().constData(), &db), db);
    Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    sqlite3_stmt *head = nullptr, *sample = nullptr, *event = nullptr, *alarm = nullptr;
    Check(sqlite3_prepare_v2(db, "INSERT INTO Log_Head (SeqNo, Names, UserID, StationID, SerialNo, Types, Dcount, "
                                 "Dates) VALUES (?, 'stored', '*', '*', '*', ?, 12, ?)", -1, &head, nullptr), db);
    Check(sqlite3_prepare_v2(db, "INSERT INTO Interval_Data (SeqNo, RelNo, Datetimes, Gas1Value) VALUES (?, ?, ?, 1.5)",
                             -1, &sample, nullptr), db);
    Check(sqlite3_prepare_v2(db, "INSERT INTO Interval_Event (SeqNo, RelNo, Datetimes, Gas1Event) VALUES (?, ?, ?, -104)",
                             -1, &event, nullptr), db);
    Check(sqlite3_prepare_v2(db, "INSERT INTO Alarm_Event (SeqNo, RelNo, GasNo, GasName, Alarm_Type, Dates, NowEv, NowCl) "
                                 "VALUES (?, ?, 0, 'CH4(100%LEL)', -104, ?, 1, 0)", -1, &alarm, nullptr), db);
    auto run = [db](sqlite3_stmt *statement) {
        Check(sqlite3_step(statement), db);
        sqlite3_reset(statement);
    };
    const OleDate first = DateSerial(1990, 1, 1);
    int sampleSeq = 0, eventSeq = 0;
    for (int log = 1; log <= kStoredLogs; ++log) {
        const std::string date = OleDateToIso(first + log / 24.0).toStdString();
        sqlite3_bind_int(head, 1, log);
        sqlite3_bind_int(head, 2, 1);
        sqlite3_bind_text(head, 3, date.c_str(), -1, SQLITE_TRANSIENT);
        run(head);
        for (int i = 0; i < 10; ++i) {
            sqlite3_bind_int(sample, 1, ++sampleSeq);
            sqlite3_bind_int(sample, 2, log);
            sqlite3_bind_text(sample, 3, date.c_str(), -1, SQLITE_TRANSIENT);
            run(sample);
        }
        for (int i = 0; i < 2; ++i) {
            sqlite3_bind_int(event, 1, ++eventSeq);
            sqlite3_bind_int(event, 2, log);
            sqlite3_bind_text(event, 3, date.c_str(), -1, SQLITE_TRANSIENT);
            run(event);
        }
        sqlite3_bind_int(alarm, 1, log);
        sqlite3_bind_int(alarm, 2, kStoredLogs + 1);
        sqlite3_bind_text(alarm, 3, date.c_str(), -1, SQLITE_TRANSIENT);
        run(alarm);
    }
    sqlite3_bind_int(head, 1, kStoredLogs + 1);
    sqlite3_bind_int(head, 2, 5);
    sqlite3_bind_text(head, 3, "2007-03-02 14:05:09", -1, SQLITE_STATIC);
    run(head);
    for (sqlite3_stmt *statement : {head, sample, event, alarm})
        sqlite3_finalize(statement);
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
    return path;
}

void FreshCopy(const QString &from) {
    const QString path = LogDatabasePath();
    QFile::remove(path);
    if (!QFile::copy(from, path))
        throw std::runtime_error("cannot copy the database");
}

// The rows of one table as the program stored them, values ready to bind.
struct RawTable {
    std::string insert;
    std::vector<std::vector<std::variant<std::monostate, int64_t, double, std::string>>> rows;
};

// What the program's store of the newest log wrote, read back.
std::vector<RawTable> StoredRows() {
    Database db = OpenLogDatabase(false);
    const QVariant head = db.query(QStringLiteral("SELECT MAX(SeqNo) AS S FROM Log_Head")).front().value("S");
    std::vector<RawTable> tables;
    for (const char *sql : {"SELECT * FROM Log_Head WHERE SeqNo = ?", "SELECT * FROM Interval_Data WHERE RelNo = ?",
                            "SELECT * FROM Interval_Event WHERE RelNo = ?"}) {
        const QString table = QString::fromLatin1(sql).section(u' ', 3, 3);
        std::vector<DatabaseRow> rows = db.query(QString::fromLatin1(sql), {head});
        QStringList columns;
        for (const DatabaseRow &row : db.query(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
            columns << row.value("name").toString();
        RawTable raw;
        raw.insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(table, columns.join(u','), Placeholders(columns.size()))
                         .toStdString();
        for (const DatabaseRow &row : rows) {
            auto &values = raw.rows.emplace_back();
            for (const QVariant &value : row.values()) {
                if (value.isNull())
                    values.emplace_back(std::monostate());
                else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
                    values.emplace_back(int64_t(value.toLongLong()));
                else if (value.typeId() == QMetaType::Double)
                    values.emplace_back(value.toDouble());
                else
                    values.emplace_back(value.toString().toStdString());
            }
        }
        tables.push_back(std::move(raw));
    }
    return tables;
}

void RawInsert(const std::vector<RawTable> &tables) {
    sqlite3 *db = nullptr;
    Check(sqlite3_open(LogDatabasePath().toUtf8().constData(), &db), db);
    Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    for (const RawTable &table : tables) {
        sqlite3_stmt *insert = nullptr;
        Check(sqlite3_prepare_v2(db, table.insert.c_str(), -1, &insert, nullptr), db);
        for (const auto &row : table.rows) {
            for (size_t c = 0; c < row.size(); ++c) {
                const int index = int(c + 1);
                if (const auto *number = std::get_if<int64_t>(&row[c]))
                    sqlite3_bind_int64(insert, index, *number);
                else if (const auto *real = std::get_if<double>(&row[c]))
                    sqlite3_bind_double(insert, index, *real);
                else if (const auto *text = std::get_if<std::string>(&row[c]))
                    sqlite3_bind_text(insert, index, text->c_str(), int(text->size()), SQLITE_STATIC);
                else
                    sqlite3_bind_null(insert, index);
            }
            Check(sqlite3_step(insert), db);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
    }
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

// The program's store of a trend and the raw insert of the rows it stores, turn about, each
// into a fresh copy of the template.
void CompareTrendStore(const char *name, clsInterval &trend, const QString &templatePath) {
    FreshCopy(templatePath);
    trend.Update();
    const std::vector<RawTable> rows = StoredRows();
    const bench::Pair pair = bench::CompareTurnAbout(
        kRuns,
        [&] {
            FreshCopy(templatePath);
            return bench::Milliseconds([&] { trend.Update(); });
        },
        [&] {
            FreshCopy(templatePath);
            return bench::Milliseconds([&] { RawInsert(rows); });
        });
    bench::PrintPair(name, pair);
}

void TimeEventStore(const char *name, const QString &templatePath) {
    auto instrument = std::make_shared<clsInstrument>();
    instrument->setSysDate(DateSerial(2007, 3, 2) + TimeSerial(14, 5, 9));
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        FreshCopy(templatePath);
        times.push_back(bench::Milliseconds([&] { StoreAlarmEvent(instrument); }));
    }
    std::printf("%-52s program %9.3f ms\n", name, bench::Median(times));
}

void RunStoreComparisons(const QString &folder) {
    const QString empty = MakeTemplate(folder + QStringLiteral("/empty.db"), false);
    const QString stored = MakeTemplate(folder + QStringLiteral("/stored.db"), true);
    const auto fullSize = MakeTrend(clsInterval::kSamples, clsInterval::kEvents);
    const auto small = MakeTrend(60, 4, 5);
    std::printf("Median of %d runs each, the two turn about:\n", kRuns);
    CompareTrendStore("full-size trend into an empty database", *fullSize, empty);
    CompareTrendStore("full-size trend into 10,000 stored logs", *fullSize, stored);
    CompareTrendStore("small trend into an empty database", *small, empty);
    CompareTrendStore("small trend into 10,000 stored logs", *small, stored);
    TimeEventStore("one alarm event into an empty database", empty);
    TimeEventStore("one alarm event beside 10,000 stored events", stored);
    std::fflush(stdout);
}

void FreshDatabase() {
    QFile::remove(LogDatabasePath());
    CreateLogDatabase(LogDatabasePath());
}

// Every column of a stored trend's rows read with the SQLite C interface.
double RawSqliteSelect() {
    double sum = 0;
    const double ms = bench::Milliseconds([&sum] {
        sqlite3 *db = nullptr;
        Check(sqlite3_open(LogDatabasePath().toUtf8().constData(), &db), db);
        for (const char *sql : {"SELECT * FROM Interval_Data WHERE RelNo = 1 ORDER BY SeqNo",
                                "SELECT * FROM Interval_Event WHERE RelNo = 1 ORDER BY SeqNo"}) {
            sqlite3_stmt *query = nullptr;
            Check(sqlite3_prepare_v2(db, sql, -1, &query, nullptr), db);
            while (sqlite3_step(query) == SQLITE_ROW)
                for (int c = 0; c < sqlite3_column_count(query); ++c)
                    sum += sqlite3_column_type(query, c) == SQLITE_TEXT ? double(sqlite3_column_bytes(query, c))
                                                                        : sqlite3_column_double(query, c);
            sqlite3_finalize(query);
        }
        sqlite3_close(db);
    });
    benchmark::DoNotOptimize(sum);
    return ms;
}

// The program's reload of a full-size trend and the raw select of the same rows, turn about, so
// the heap and the file cache are alike for both.
void CompareReload() {
    FreshDatabase();
    MakeTrend(clsInterval::kSamples, clsInterval::kEvents)->Update();
    const bench::Pair pair = bench::CompareTurnAbout(
        kRuns,
        [] {
            clsInterval trend;
            trend.setSeqNo(1);
            const double ms = bench::Milliseconds([&trend] { trend.ReLoad(); });
            if (trend.DataCount() != clsInterval::kSamples)
                throw std::runtime_error("the trend did not reload whole");
            return ms;
        },
        [] { return RawSqliteSelect(); });
    bench::PrintPair("reload of a full-size trend against a raw select", pair);
}

void BM_WalkIntervalTrend(benchmark::State &state) {
    auto trend = MakeTrend(clsInterval::kSamples, clsInterval::kEvents);
    for (auto _ : state) {
        trend->FlagClear();
        OleDate time = DateSerial(2006, 4, 10);
        int rows = 0;
        for (int16_t row = trend->SerchValue(time); row != 0; row = trend->SerchValue(time), ++rows)
            time = row > 0 ? trend->DateTimes(row - 1) : trend->EventDateTimes(-row - 1);
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * (clsInterval::kSamples + clsInterval::kEvents));
}

BENCHMARK(BM_WalkIntervalTrend)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    qputenv("TQ35X_HOME", folder.path().toLocal8Bit());
    DefaultInstrument();
    RunStoreComparisons(folder.path());
    CompareReload();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
