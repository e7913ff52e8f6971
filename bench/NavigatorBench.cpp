// The first stored-log tree after the program starts: what a person waits for on the first
// click of the Data page. Every figure comes from a fresh process of its own (this program started
// again with --child), so no warm heap or statement cache of an earlier build helps it.
//
// - The program: the navigator's tree shown in a window; the database prepared as the start
//   prepares it; then BuildLogTree and the tree's paint are timed, and once more as a rebuild.
//   The statements SQLite prepares during the build are counted by SQLite itself.
// - The baseline: a bare sqlite3 prepared statement of the navigator's own grouped query, every
//   row stepped and every column read as text, in a fresh process as well. The baseline is the
//   query alone, so a grouping whose query no index covers has a slow baseline too: its ratio
//   then says what the tree adds to the query, and the baseline's own time shows the query.
//
// The stored logs have every column of Log_Head filled and dates spread over their months: 10,000
// and 50,000 of them, under each of the eight groupings the Data page's three boxes give (serial
// number, station and user, each ticked or not; the month folders always). The two processes run
// turn about and the medians are printed with their ratio. The goal: under 0.3 s for 10,000 logs
// and under 0.6 s for 50,000.
#include "BenchSupport.h"
#include "core/LogDatabase.h"
#include "core/ProgramValues.h"
#include "core/Settings.h"
#include "ui/views/LogNavigator.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <dlfcn.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <stdexcept>

// Every statement SQLite prepares in this process, the database driver's included, is counted
// here on its way to the library.
namespace {
std::atomic<int> preparedStatements{0};

template <typename Function>
Function Next(const char *name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}
}  // namespace

extern "C" {
int sqlite3_prepare_v2(sqlite3 *db, const char *sql, int bytes, sqlite3_stmt **statement, const char **tail) {
    static const auto next = Next<decltype(&sqlite3_prepare_v2)>("sqlite3_prepare_v2");
    ++preparedStatements;
    return next(db, sql, bytes, statement, tail);
}
int sqlite3_prepare_v3(sqlite3 *db, const char *sql, int bytes, unsigned flags, sqlite3_stmt **statement,
                       const char **tail) {
    static const auto next = Next<decltype(&sqlite3_prepare_v3)>("sqlite3_prepare_v3");
    ++preparedStatements;
    return next(db, sql, bytes, flags, statement, tail);
}
int sqlite3_prepare16_v2(sqlite3 *db, const void *sql, int bytes, sqlite3_stmt **statement, const void **tail) {
    static const auto next = Next<decltype(&sqlite3_prepare16_v2)>("sqlite3_prepare16_v2");
    ++preparedStatements;
    return next(db, sql, bytes, statement, tail);
}
int sqlite3_prepare16_v3(sqlite3 *db, const void *sql, int bytes, unsigned flags, sqlite3_stmt **statement,
                         const void **tail) {
    static const auto next = Next<decltype(&sqlite3_prepare16_v3)>("sqlite3_prepare16_v3");
    ++preparedStatements;
    return next(db, sql, bytes, flags, statement, tail);
}
}

namespace {

constexpr int kRuns = 9;
constexpr int kMonths = 24;
constexpr int kLogsPerInstrument = 50;

constexpr int kGroupings = 8;

// A grouping's bits 0, 1 and 2 tick the boxes of serial number, station and user.
void Group(int grouping) {
    Settings().DataSelect = {(grouping & 1) != 0, (grouping & 2) != 0, (grouping & 4) != 0};
    ServiceMode = false;
}
QString GroupingName(int grouping) {
    QStringList levels;
    const char *names[] = {"serial", "station", "user"};
    for (int i = 0; i < 3; ++i)
        if (grouping & (1 << i))
            levels << QLatin1String(names[i]);
    return levels.isEmpty() ? QStringLiteral("month only") : levels.join(QStringLiteral(", "));
}

// One value for every column of a head, as a download stores it: identity, kind, month folder,
// a date inside that month, the interval and seven gases with their summaries.
QVariant HeadValue(const QString &column, int seqNo, int instrument, int types, int month, const QString &folder,
                   const QString &date) {
    if (column == QLatin1String("SeqNo"))
        return seqNo;
    if (column == QLatin1String("Names"))
        return QStringLiteral("SN%1_%2").arg(instrument, 4, 10, QLatin1Char('0')).arg(seqNo);
    if (column == QLatin1String("SerialNo"))
        return QStringLiteral("SN%1").arg(instrument, 4, 10, QLatin1Char('0'));
    // An instrument goes to two stations and is carried by three users in turn.
    if (column == QLatin1String("StationID"))
        return QStringLiteral("ST%1").arg((instrument + (seqNo % 2) * 7) % 20);
    if (column == QLatin1String("UserID"))
        return QStringLiteral("USER%1").arg((instrument * 3 + seqNo % 3) % 50);
    if (column == QLatin1String("Types"))
        return types;
    if (column == QLatin1String("FolderID"))
        return folder;
    if (column == QLatin1String("Dates") || column.endsWith(QLatin1String("Date")))
        return date;
    if (column == QLatin1String("RomNum"))
        return 212;
    if (column == QLatin1String("Dcount"))
        return 16361 - month;
    if (column == QLatin1String("Interval"))
        return 60;
    if (column.endsWith(QLatin1String("Name")))
        return QStringList{"CH4", "O2", "CO", "H2S", "CO2", "HC", "NH3"}[column.mid(3, 1).toInt() - 1];
    if (column.endsWith(QLatin1String("Unit")))
        return QStringLiteral("ppm");
    if (column.endsWith(QLatin1String("Enable")) || column.endsWith(QLatin1String("Point")))
        return 1;
    return 0.5 + (seqNo % 97) * 0.25;  // full scales, alarms and the summaries
}

void FillDatabase(const QString &path, int logs) {
    CreateLogDatabase(path);
    Database db = Database::open(path);
    QStringList columns;
    for (const DatabaseRow &row : db.query(QStringLiteral("PRAGMA table_info(Log_Head)")))
        columns << row.value(QStringLiteral("name")).toString();
    Database::Transaction transaction(db);
    {
        Database::Statement insert = db.prepare(QStringLiteral("INSERT INTO Log_Head (%1) VALUES (%2)")
                                                    .arg(columns.join(u','), Placeholders(columns.size())));
        const int instruments = logs / kLogsPerInstrument;
        const QDateTime first(QDate(2023, 1, 1), QTime(0, 0));
        int seqNo = 0;
        const auto add = [&](int instrument, int types, int month, const QString &folder) {
            ++seqNo;
            const QString date = first.addMonths(month)
                                     .addSecs(qint64(seqNo % 27) * 86400 + (seqNo * 7919) % 86400)
                                     .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            QVariantList values;
            for (const QString &column : columns)
                values << HeadValue(column, seqNo, instrument, types, month, folder, date);
            insert.exec(values);
        };
        // Per instrument its calibration history and its three event logs (folder "-----"), the
        // rest interval and alarm trends spread over the months.
        for (int instrument = 0; instrument < instruments; ++instrument)
            for (int types : {3, 5, 6, 7})
                add(instrument, types, 0, QStringLiteral("-----"));
        for (int n = 0; seqNo < logs; ++n) {
            const int month = (n / instruments) % kMonths;
            add(n % instruments, n % 3 == 0 ? 2 : 1, month,
                QStringLiteral("%1/%2").arg(month % 12 + 1, 2, 10, QLatin1Char('0')).arg(23 + month / 12));
        }
    }
    transaction.commit();
}

// The program's side in a fresh process: prints the first build and a rebuild in ms, the
// statements prepared during the first build and the number of nodes under the root.
int ChildTree(int grouping) {
    // The start creates or completes the database before the window opens.
    CreateLogDatabase(LogDatabasePath());
    Group(grouping);
    LogNavigator navigator;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(navigator.tvwLog());
    window.resize(320, 720);
    window.show();
    QApplication::processEvents();

    // The tree is built and then painted: the time runs until its viewport's first paint after
    // the build.
    struct PaintWatch : QObject {
        bool painted = false;
        bool eventFilter(QObject *, QEvent *event) override {
            if (event->type() == QEvent::Paint)
                painted = true;
            return false;
        }
    } watch;
    navigator.tvwLog()->viewport()->installEventFilter(&watch);
    const auto buildAndPaint = [&] {
        watch.painted = false;
        TreeDirty = true;
        navigator.BuildLogTree();
        while (!watch.painted)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    preparedStatements = 0;
    const double first = bench::Milliseconds(buildAndPaint);
    const int statements = preparedStatements;
    const double rebuild = bench::Milliseconds(buildAndPaint);
    const QTreeWidgetItem *root = navigator.tvwLog()->topLevelItem(0);
    std::printf("%.3f %.3f %d %d\n", first, rebuild, statements, root ? root->childCount() : 0);
    return 0;
}

// The baseline in a fresh process: the same grouped query with a bare prepared statement.
int ChildBare(int grouping) {
    Group(grouping);
    const QByteArray path = LogDatabasePath().toUtf8();
    const QByteArray sql = LogTreeQuery().toUtf8();
    long long characters = 0;
    preparedStatements = 0;
    const double ms = bench::Milliseconds([&] {
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open the database");
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        while (sqlite3_step(statement) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                if (const unsigned char *text = sqlite3_column_text(statement, c))
                    characters += std::strlen(reinterpret_cast<const char *>(text));
        sqlite3_finalize(statement);
        sqlite3_close(db);
    });
    std::printf("%.3f %d %lld\n", ms, int(preparedStatements), characters);
    return 0;
}

QStringList RunChild(const QString &home, const char *mode, int grouping) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TQ35X_HOME"), home);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), QLatin1String(mode), QString::number(grouping)});
    if (!child.waitForFinished(120000) || child.exitCode() != 0)
        throw std::runtime_error(std::string("the child process failed: ") + child.readAllStandardError().toStdString());
    return QString::fromLatin1(child.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts);
}

void CompareFirstTree(const QString &home, int logs, int grouping) {
    std::vector<double> rebuilds;
    QStringList tree, bare;
    const bench::Pair pair = bench::CompareTurnAbout(
        kRuns,
        [&] {
            tree = RunChild(home, "tree", grouping);
            rebuilds.push_back(tree[1].toDouble());
            return tree[0].toDouble();
        },
        [&] {
            bare = RunChild(home, "bare", grouping);
            return bare[0].toDouble();
        });
    const QByteArray name = QStringLiteral("%1 logs by %2").arg(logs).arg(GroupingName(grouping)).toUtf8();
    bench::PrintPair(name.constData(), pair);
    std::printf("%-52s rebuild %9.3f ms   statements prepared %s (baseline %s)   top folders %s",
                "", bench::Median(rebuilds), qPrintable(tree[2]), qPrintable(bare[1]), qPrintable(tree[3]));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        if (argc == 4 && std::strcmp(argv[1], "--child") == 0)
            return std::strcmp(argv[2], "tree") == 0 ? ChildTree(std::atoi(argv[3])) : ChildBare(std::atoi(argv[3]));
        std::printf("First stored-log tree in a fresh process against a bare prepared statement of its query;\n"
                    "median of %d runs each, turn about:\n",
                    kRuns);
        for (int logs : {10000, 50000}) {
            QTemporaryDir home;
            qputenv("TQ35X_HOME", home.path().toLocal8Bit());
            FillDatabase(LogDatabasePath(), logs);
            for (int grouping = 0; grouping < kGroupings; ++grouping)
                CompareFirstTree(home.path(), logs, grouping);
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
