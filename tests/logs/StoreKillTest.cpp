// A process killed at any moment while it creates the log database or stores into it leaves a
// file that opens, holding each log whole or not at all.
#include "core/LogDatabase.h"
#include "logs/TrendLines.h"
#include "logs/clsIntervals.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace trendlines;

namespace {

constexpr int kSamplesPerLog = 300;

// Interval trend number `n` of a run: its own start time, samples and a few events.
QStringList numberedLog(int n) {
    const int minutes = n * 600;
    QStringList lines{gasTable("01", "AC", {"CH4  100  0.1", "H2S 30.0  0.1", " O2 25.0 0.05", "CO   500    1"}),
                      header("01", "AD", 10 + n / 1680 % 90, 1, 1 + minutes / 1440 % 28, minutes / 60 % 24, minutes % 60, n % 60, 60)};
    for (int i = 1; i <= kSamplesPerLog; ++i)
        lines << sample("01", "A0", i, {"  1.0", "  2.0", " 20.9", QString::number(i % 100).rightJustified(5)});
    for (int i = 1; i <= 4; ++i)
        lines << event("01", "A3", 2, 10 * i, 20);
    return lines;
}

// The child: stores one log after another, from `first` on, until it is killed.
[[noreturn]] void StoreUntilKilled(int first) {
    try {
        auto instrument = testInstrument(2, 7);
        for (int n = first;; ++n) {
            clsIntervals logs;
            logs.setInstruments(instrument);
            if (!handBlock(logs, numberedLog(n)))
                _exit(2);
            logs.Item(1)->Update();
        }
    } catch (...) {
        _exit(3);
    }
}

int64_t Count(Database &db, const QString &sql, const QVariantList &values = {}) {
    return db.query(sql, values).front().values().front().toLongLong();
}

// What the next start finds: no file or a whole database, every stored log complete.
void ExpectWholeLogs(const QString &path, int trial) {
    SCOPED_TRACE(testing::Message() << "trial " << trial);
    if (!QFileInfo::exists(path))
        return;
    ASSERT_TRUE(Database::isSqliteFile(path)) << "size " << QFileInfo(path).size();
    {
        Database db = Database::open(path);
        EXPECT_EQ(db.query("PRAGMA integrity_check").front().values().front().toString(), "ok");
        EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'"), 9);
        for (const DatabaseRow &head : db.query("SELECT SeqNo, Dcount FROM Log_Head")) {
            const QVariant seqNo = head.value("SeqNo");
            EXPECT_EQ(head.value("Dcount").toLongLong(), kSamplesPerLog + 4);
            EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM Interval_Data WHERE RelNo = ?", {seqNo}), kSamplesPerLog)
                << "log " << seqNo.toInt();
            EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM Interval_Event WHERE RelNo = ?", {seqNo}), 4);
        }
        for (const char *table : {"Interval_Data", "Interval_Event"})
            EXPECT_EQ(Count(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE RelNo NOT IN (SELECT SeqNo FROM "
                                               "Log_Head)")
                                    .arg(table)),
                      0)
                << table;
    }
    EXPECT_NO_THROW(CreateLogDatabase(path));
}

}  // namespace

TEST(StoreKill, AKilledStoreLeavesWholeLogsOrNone) {
    const QString path = LogDatabasePath();
    std::mt19937 random(20061231);
    // A log takes some tens of milliseconds to parse and as many to store, the first one of a
    // trial without a file also the creation: the kills fall into the creation, into a store and
    // between them.
    std::uniform_int_distribution<int> creatingMicroseconds(0, 80000), storingMicroseconds(0, 200000);
    int logsSoFar = 0;
    for (int trial = 0; trial < 36; ++trial) {
        const bool creating = trial % 3 == 0;
        if (creating)
            QFile::remove(path);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            StoreUntilKilled(logsSoFar);
        usleep(useconds_t(creating ? creatingMicroseconds(random) : storingMicroseconds(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with " << WEXITSTATUS(status);
        ExpectWholeLogs(path, trial);
        logsSoFar += 1000;
    }
}
