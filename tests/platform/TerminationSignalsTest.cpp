#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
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

// A signal sent to the process waits, whatever other threads run, until the thread that owns
// the object asks: a thread started after the block never takes it, and the asking thread sees
// it at its very next look. The event loop then delivers it once. Returns what went wrong.
QStringList SignalsToTheProcessGoToTheAskingThread() {
    QStringList faults;
    const auto expect = [&faults](bool holds, const char *what) {
        if (!holds)
            faults << QString::fromLatin1(what);
    };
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
        const QStringList open = ThreadsThatMayTakeATerminationSignal();
        expect(open.isEmpty(), "a thread does not block the termination signals");
        expect(!TerminationSignals::Caught(), "caught before any signal");
        if (open.isEmpty()) {
            kill(getpid(), SIGHUP);
            expect(TerminationSignals::Caught(), "SIGHUP not seen at the next look");
            expect(received.isEmpty(), "delivered before the event loop ran");
            // Another kind sent meanwhile is delivered too, each once.
            kill(getpid(), SIGINT);
            const QDeadlineTimer deadline(10000);
            while (received.count() < 2 && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QCoreApplication::processEvents();
            received.sort();
            expect(received == QStringList({QStringLiteral("SIGHUP"), QStringLiteral("SIGINT")}),
                   "not delivered once each");
            // A kind once taken is the system's again on this thread; SIGTERM still waits.
            expect(!Blocked(SIGHUP), "SIGHUP still blocked once taken");
            expect(Blocked(SIGTERM), "SIGTERM no longer blocked");
        }
    }
    // What the object took goes with it, and the thread has its mask back.
    expect(!TerminationSignals::Caught(), "caught after the object went");
    expect(Blocked(SIGHUP), "the mask is not given back");
    done = true;
    for (std::thread &other : others)
        other.join();
    return faults;
}

}  // namespace

// In a fresh process of this program, blocked before any thread but the main one starts, as the
// program itself is: threads that other tests leave behind do not have the block.
TEST(TerminationSignalsDeathTest, ASignalToTheProcessIsTakenOnlyByTheThreadThatAsks) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const QStringList faults = SignalsToTheProcessGoToTheAskingThread();
            std::fputs(qPrintable(faults.join(QLatin1Char('\n'))), stderr);
            _exit(faults.isEmpty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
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
