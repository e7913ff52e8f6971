// Storing and reloading a full-size interval trend (10,000 samples, 2,049 events), next to a raw
// SQLite insert and select of the same rows in one transaction on the same file and schema.
#include "core/LogDatabase.h"
#include "core/Numbers.h"
#include "core/OleDate.h"
#include "instrument/DefaultInstrument.h"
#include "logs/clsInterval.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSamples = clsInterval::kSamples;
constexpr int kEvents = clsInterval::kEvents;

// The downloaded trend: header line, gas table, then every sample and event entry in use.
std::unique_ptr<clsInterval> MakeTrend() {
    auto trend = std::make_unique<clsInterval>();
    auto instrument = std::make_shared<clsInstrument>();
    instrument->setMeasType(2);
    trend->setInstrument(instrument);
    trend->SetDataAD(QStringLiteral("01AD0604101230450060    "), false);
    trend->SetDataAC(QStringLiteral("01ACCH4  100  0.1H2S 30.0  0.1 O2 25.0 0.05CO   500    1"), false);
    const OleDate start = DateSerial(2006, 4, 10) + TimeSerial(12, 30, 45);
    for (int i = 0; i < kSamples; ++i)
        for (int16_t g = 0; g < 4; ++g)
            trend->AddValue(g, AddSeconds(start, 60 * (i + 1)), 0.1f * float((i + g) % 997));
    for (int i = 0; i < kEvents; ++i)
        trend->AddEvents(int16_t(i % 4), AddSeconds(start, 60 * (i + 1) + 7), -102 - i % 12, start);
    return trend;
}

// A fresh database file with the program's schema.
void FreshDatabase() {
    QFile::remove(LogDatabasePath());
    CreateLogDatabase(LogDatabasePath());
}

void BM_StoreIntervalTrend(benchmark::State &state) {
    auto trend = MakeTrend();
    for (auto _ : state) {
        state.PauseTiming();
        FreshDatabase();
        state.ResumeTiming();
        trend->Update();
    }
    state.SetItemsProcessed(state.iterations() * (kSamples + kEvents));
}

// The same rows, values ready in memory, inserted with the SQLite C interface.
struct RawRows {
    std::vector<std::string> sampleTimes, eventTimes;
    std::vector<double> values;
    std::string baseDate;
};

RawRows MakeRawRows(const clsInterval &trend) {
    RawRows rows;
    for (int16_t i = 0; i < trend.DataCount(); ++i) {
        rows.sampleTimes.push_back(OleDateToIso(trend.DateTimes(i)).toStdString());
        for (int16_t g = 0; g < 4; ++g)
            rows.values.push_back(SingleToDouble(trend.GasValue(g, i).toFloat()));
    }
    for (int16_t i = 0; i < trend.EventCount(); ++i)
        rows.eventTimes.push_back(OleDateToIso(trend.EventDateTimes(i)).toStdString());
    rows.baseDate = OleDateToIso(OleDateFromDateTime(trend.GasBaseInfo(1).toDateTime())).toStdString();
    return rows;
}

void Check(int code, sqlite3 *db) {
    if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

void RawInsert(const RawRows &rows) {
    sqlite3 *db = nullptr;
    Check(sqlite3_open(LogDatabasePath().toUtf8().constData(), &db), db);
    Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    Check(sqlite3_exec(db, "INSERT INTO Log_Head (SeqNo, Types) VALUES (1, 1)", nullptr, nullptr, nullptr), db);
    sqlite3_stmt *sample = nullptr;
    Check(sqlite3_prepare_v2(db,
                             "INSERT INTO Interval_Data (SeqNo, RelNo, Datetimes, Gas1Value, Gas1NowCl, Gas2Value, "
                             "Gas2NowCl, Gas3Value, Gas3NowCl, Gas4Value, Gas4NowCl) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                             -1, &sample, nullptr),
          db);
    for (size_t i = 0; i < rows.sampleTimes.size(); ++i) {
        sqlite3_bind_int(sample, 1, int(i + 1));
        sqlite3_bind_int(sample, 2, 1);
        sqlite3_bind_text(sample, 3, rows.sampleTimes[i].c_str(), -1, SQLITE_STATIC);
        for (int g = 0; g < 4; ++g) {
            sqlite3_bind_double(sample, 4 + 2 * g, rows.values[4 * i + g]);
            sqlite3_bind_int(sample, 5 + 2 * g, 0);
        }
        Check(sqlite3_step(sample), db);
        sqlite3_reset(sample);
    }
    sqlite3_finalize(sample);
    sqlite3_stmt *event = nullptr;
    Check(sqlite3_prepare_v2(db,
                             "INSERT INTO Interval_Event (SeqNo, RelNo, Datetimes, BaseDate, Gas1Event, Gas2Event, "
                             "Gas3Event, Gas4Event) VALUES (?,?,?,?,?,?,?,?)",
                             -1, &event, nullptr),
          db);
    for (size_t i = 0; i < rows.eventTimes.size(); ++i) {
        sqlite3_bind_int(event, 1, int(i + 1));
        sqlite3_bind_int(event, 2, 1);
        sqlite3_bind_text(event, 3, rows.eventTimes[i].c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(event, 4, rows.baseDate.c_str(), -1, SQLITE_STATIC);
        for (int g = 0; g < 4; ++g)
            sqlite3_bind_int(event, 5 + g, -104);
        Check(sqlite3_step(event), db);
        sqlite3_reset(event);
    }
    sqlite3_finalize(event);
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

void BM_RawSqliteInsert(benchmark::State &state) {
    const RawRows rows = MakeRawRows(*MakeTrend());
    for (auto _ : state) {
        state.PauseTiming();
        FreshDatabase();
        state.ResumeTiming();
        RawInsert(rows);
    }
    state.SetItemsProcessed(state.iterations() * (kSamples + kEvents));
}

void BM_ReloadIntervalTrend(benchmark::State &state) {
    FreshDatabase();
    MakeTrend()->Update();
    for (auto _ : state) {
        clsInterval trend;
        trend.setSeqNo(1);
        trend.ReLoad();
        benchmark::DoNotOptimize(trend.DataCount());
    }
    state.SetItemsProcessed(state.iterations() * (kSamples + kEvents));
}

// Every column of the same rows read with the SQLite C interface.
void BM_RawSqliteSelect(benchmark::State &state) {
    FreshDatabase();
    MakeTrend()->Update();
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        Check(sqlite3_open(LogDatabasePath().toUtf8().constData(), &db), db);
        double sum = 0;
        for (const char *sql : {"SELECT * FROM Interval_Data WHERE RelNo = 1 ORDER BY SeqNo",
                                "SELECT * FROM Interval_Event WHERE RelNo = 1 ORDER BY SeqNo"}) {
            sqlite3_stmt *query = nullptr;
            Check(sqlite3_prepare_v2(db, sql, -1, &query, nullptr), db);
            while (sqlite3_step(query) == SQLITE_ROW)
                for (int c = 0; c < sqlite3_column_count(query); ++c)
                    sum += sqlite3_column_type(query, c) == SQLITE_TEXT
                               ? double(sqlite3_column_bytes(query, c))
                               : sqlite3_column_double(query, c);
            sqlite3_finalize(query);
        }
        sqlite3_close(db);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * (kSamples + kEvents));
}

void BM_WalkIntervalTrend(benchmark::State &state) {
    auto trend = MakeTrend();
    for (auto _ : state) {
        trend->FlagClear();
        OleDate time = DateSerial(2006, 4, 10);
        int rows = 0;
        for (int16_t row = trend->SerchValue(time); row != 0; row = trend->SerchValue(time), ++rows)
            time = row > 0 ? trend->DateTimes(row - 1) : trend->EventDateTimes(-row - 1);
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * (kSamples + kEvents));
}

BENCHMARK(BM_StoreIntervalTrend)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RawSqliteInsert)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReloadIntervalTrend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSqliteSelect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkIntervalTrend)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    qputenv("TQ35X_HOME", folder.path().toLocal8Bit());
    DefaultInstrument();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
