// The stored-log tree over 10,000 stored logs of 200 instruments over 24 months. The build reads
// Log_Head with one grouped, ordered query; next to it, the same query read alone, and a walk
// that asks the database once per folder (the distinct values of each level, then one existence
// query per kind of every month folder), which counts its queries.
#include "core/LogDatabase.h"
#include "core/ProgramValues.h"
#include "core/Settings.h"
#include "ui/views/LogNavigator.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kInstruments = 200;
constexpr int kMonths = 24;
constexpr int kLogs = 10000;

// Per instrument one head of each event kind and of the calibration history (folder "-----"),
// the rest interval and alarm trends spread over the months.
void FillDatabase() {
    CreateLogDatabase(LogDatabasePath());
    Database db = OpenLogDatabase(false);
    Database::Transaction transaction(db);
    {
        Database::Statement insert = db.prepare(QStringLiteral(
            "INSERT INTO Log_Head (SeqNo,Names,Types,SerialNo,StationID,UserID,FolderID,Dates) VALUES (?,?,?,?,?,?,?,?)"));
        int seqNo = 0;
        const auto add = [&](int instrument, int types, const QString &folder) {
            ++seqNo;
            insert.exec({seqNo, QStringLiteral("log%1").arg(seqNo), types, QStringLiteral("SN%1").arg(instrument, 4, 10, QLatin1Char('0')),
                         QStringLiteral("ST%1").arg(instrument % 20), QStringLiteral("USER%1").arg(instrument % 50),
                         folder, QStringLiteral("2024-01-01 00:00:00")});
        };
        for (int instrument = 0; instrument < kInstruments; ++instrument)
            for (int types : {3, 5, 6, 7})
                add(instrument, types, QStringLiteral("-----"));
        for (int n = 0; seqNo < kLogs; ++n) {
            const int month = (n / kInstruments) % kMonths;
            add(n % kInstruments, n % 3 == 0 ? 2 : 1,
                QStringLiteral("%1/%2").arg(month % 12 + 1, 2, 10, QLatin1Char('0')).arg(23 + month / 12));
        }
    }
    transaction.commit();
}

const std::array<const char *, 3> kColumns{"SerialNo", "StationID", "UserID"};

// Grouping by serial number (range 0) or by serial number, station and user (range 1).
void Group(const benchmark::State &state) {
    const bool all = state.range(0) == 1;
    Settings().DataSelect = {true, all, all};
    ServiceMode = true;
}

void BM_BuildLogTree(benchmark::State &state) {
    Group(state);
    LogNavigator navigator;
    int nodes = 0;
    for (auto _ : state) {
        TreeDirty = true;
        navigator.BuildLogTree();
        nodes = navigator.tvwLog()->topLevelItem(0)->childCount();
    }
    state.counters["queries"] = 1;  // BuildLogTree's one grouped query
    state.counters["top_folders"] = nodes;
}

void BM_GroupedQueryAlone(benchmark::State &state) {
    Group(state);
    QStringList columns;
    for (size_t i = 0; i < kColumns.size(); ++i)
        if (Settings().DataSelect[i])
            columns << QLatin1String(kColumns[i]);
    columns << QStringLiteral("FolderID") << QStringLiteral("Types");
    const QString list = columns.join(u',');
    for (auto _ : state) {
        Database db = OpenLogDatabase(false);
        benchmark::DoNotOptimize(db.query(QStringLiteral("SELECT %1 FROM Log_Head GROUP BY %1 ORDER BY %1").arg(list)));
    }
    state.counters["queries"] = 1;
}

// One query per folder, with bound values, without building any widget.
void Walk(Database &db, const QStringList &levels, int level, const QString &where, const QVariantList &values,
          int &queries) {
    if (level == levels.size()) {
        for (int types : {1, 2, 3, 5, 6, 7}) {
            ++queries;
            benchmark::DoNotOptimize(db.query(
                QStringLiteral("SELECT 1 FROM Log_Head WHERE Types=? AND %1 LIMIT 1").arg(where), QVariantList{types} + values));
        }
        return;
    }
    ++queries;
    const QString column = levels[level];
    const auto rows = db.query(QStringLiteral("SELECT DISTINCT %1 FROM Log_Head%2")
                                   .arg(column, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                               values);
    for (const DatabaseRow &row : rows) {
        const QString clause = column + QStringLiteral("=?");
        Walk(db, levels, level + 1, where.isEmpty() ? clause : where + QStringLiteral(" AND ") + clause,
             values + QVariantList{row.values().front()}, queries);
    }
}

void BM_QueryPerFolder(benchmark::State &state) {
    Group(state);
    QStringList levels;
    for (size_t i = 0; i < kColumns.size(); ++i)
        if (Settings().DataSelect[i])
            levels << QLatin1String(kColumns[i]);
    levels << QStringLiteral("FolderID");
    int queries = 0;
    for (auto _ : state) {
        queries = 0;
        Database db = OpenLogDatabase(false);
        Walk(db, levels, 0, QString(), {}, queries);
    }
    state.counters["queries"] = queries;
}

BENCHMARK(BM_BuildLogTree)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupedQueryAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryPerFolder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    qputenv("TQ35X_HOME", folder.path().toLocal8Bit());
    FillDatabase();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
