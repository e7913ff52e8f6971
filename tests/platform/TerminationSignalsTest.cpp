#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <signal.h>
#include <thread>
#include <unistd.h>

namespace {

// The threads of this process, other than the calling one, whose mask lets a termination
// signal through.
QStringList ThreadsThatMayTakeATerminationSignal() {
    QStringList open;
    const QString self = QString::number(gettid());
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (task == self)
            continue;
        QFile status(QStringLiteral("/proc/self/task/%1/status").arg(task));
        if (!status.open(QIODevice::ReadOnly))
            continue;  // the thread has ended
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("SigBlk:")) {
                const qulonglong blocked = line.mid(7).trimmed().toULongLong(nullptr, 16);
                const qulonglong termination = (1ULL << (SIGTERM - 1)) | (1ULL << (SIGINT - 1)) | (1ULL << (SIGHUP - 1));
                if ((blocked & termination) != termination)
                    open << task;
            }
        }
    }
    return open;
}

bool Blocked(int number) {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, number) == 1;
}

}  // namespace

// A signal sent to the process waits, whatever other threads run, until the thread that owns
// the object asks: a thread started after the block never takes it, and the asking thread sees
// it at its very next look. The event loop then delivers it once.
TEST(TerminationSignals, ASignalToTheProcessIsTakenOnlyByTheThreadThatAsks) {
    sigset_t maskBefore;
    pthread_sigmask(SIG_BLOCK, nullptr, &maskBefore);
    TerminationSignals::BlockOnEveryThread();
    std::atomic<bool> done = false;
    std::vector<std::thread> others;
    for (int i = 0; i < 4; ++i)
        others.emplace_back([&done] {
            while (!done)
                std::this_thread::yield();
        });
    {
        TerminationSignals terminationSignals;
        QStringList received;
        QObject::connect(&terminationSignals, &TerminationSignals::Received,
                         [&received](const QString &name) { received << name; });
        ASSERT_EQ(ThreadsThatMayTakeATerminationSignal(), QStringList());
        EXPECT_FALSE(TerminationSignals::Caught());

        ASSERT_EQ(kill(getpid(), SIGHUP), 0);
        EXPECT_TRUE(TerminationSignals::Caught());
        EXPECT_EQ(received.count(), 0);  // taken, not yet delivered
        // Another kind sent meanwhile is delivered too, each once.
        ASSERT_EQ(kill(getpid(), SIGINT), 0);
        const QDeadlineTimer deadline(10000);
        while (received.count() < 2 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::processEvents();
        received.sort();
        EXPECT_EQ(received, QStringList({QStringLiteral("SIGHUP"), QStringLiteral("SIGINT")}));
        // A kind once taken is the system's again on this thread; SIGTERM still waits.
        EXPECT_FALSE(Blocked(SIGHUP));
        EXPECT_TRUE(Blocked(SIGTERM));
    }
    // What the object took goes with it, and the thread has its mask back.
    EXPECT_FALSE(TerminationSignals::Caught());
    EXPECT_TRUE(Blocked(SIGHUP));
    done = true;
    for (std::thread &other : others)
        other.join();
    pthread_sigmask(SIG_SETMASK, &maskBefore, nullptr);
}

// Once the first signal of a kind is taken, the next one ends the program at once, as the
// system would, without the program looking again.
TEST(TerminationSignalsDeathTest, TheSecondSignalOfAKindEndsTheProgramAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TerminationSignals::BlockOnEveryThread();
            TerminationSignals terminationSignals;
            std::raise(SIGTERM);
            if (TerminationSignals::Caught())
                std::raise(SIGTERM);
            _exit(0);  // still here: the second signal was not the system's
        },
        testing::KilledBySignal(SIGTERM), "");
}
