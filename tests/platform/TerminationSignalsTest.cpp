#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <future>
#include <optional>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::array<int, 3> kTerminationSignals = {SIGTERM, SIGINT, SIGHUP};

// The mask of blocked signals a status file of /proc gives, one bit for each signal.
qulonglong BlockedIn(const QByteArray &status) {
    for (const QByteArray &line : status.split('\n'))
        if (line.startsWith("SigBlk:"))
            return line.mid(7).trimmed().toULongLong(nullptr, 16);
    return ~0ULL;
}

qulonglong BitOf(int number) { return 1ULL << (number - 1); }

QByteArray ReadAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString MainThread() { return QString::number(getpid()); }

// The threads of this process (by id; the main thread's is the process id) whose mask lets the
// signal through, so that the system may deliver it to them.
QStringList ThreadsOpenTo(int number) {
    QStringList open;
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray status = ReadAll(QStringLiteral("/proc/self/task/%1/status").arg(task));
        if (!status.isEmpty() && (BlockedIn(status) & BitOf(number)) == 0)
            open << task;
    }
    return open;
}

bool Pending(int number) {
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, number) == 1;
}

// Sends a signal to the process, as a session or a terminal does.
void Send(int number) { kill(getpid(), number); }

// A process set up as the program is: the termination signals blocked on the main thread before
// any other starts, then threads of other work (here they wait), which inherit the block. A
// process of the test that hangs ends on SIGALRM, which the test then reports.
class ProgramLikeProcess {
public:
    ProgramLikeProcess() {
        alarm(60);
        TerminationSignals::BlockOnEveryThread();
        const std::shared_future<void> ended = ended_.get_future().share();
        for (int i = 0; i < 4; ++i)
            others_.emplace_back([ended] { ended.wait(); });
    }
    ~ProgramLikeProcess() {
        ended_.set_value();
        for (std::thread &other : others_)
            other.join();
    }

private:
    std::promise<void> ended_;
    std::vector<std::thread> others_;
};

// Runs the checks in a fresh process of this test program, where no thread but the main one has
// started yet and no other test left anything behind; they return what went wrong, which that
// process writes to its error output.
void ExpectNoFaultsInAFreshProcess(const std::function<QStringList()> &checks) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const QStringList faults = checks();
            std::fputs(qPrintable(faults.join(QLatin1Char('\n'))), stderr);
            _exit(faults.isEmpty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

class Faults : public QStringList {
public:
    void expect(bool holds, const QString &what) {
        if (!holds)
            append(what);
    }
};

}  // namespace

// A signal sent to the process is seen by the thread that owns the object at its very next look,
// before the event loop delivers it; the watching thread takes it, and only there does its kind
// become the system's again. The event loop delivers each kind once. Once the object is gone, a
// kind taken stays the system's, now on the main thread; a kind never sent stays blocked.
TEST(TerminationSignalsDeathTest, ASignalToTheProcessIsSeenAtOnceAndDeliveredOnce) {
    ExpectNoFaultsInAFreshProcess([] {
        Faults faults;
        ProgramLikeProcess process;
        {
            TerminationSignals terminationSignals;
            QStringList received;
            QObject::connect(&terminationSignals, &TerminationSignals::Received,
                             [&received](const QString &name) { received << name; });
            for (int number : kTerminationSignals)
                faults.expect(ThreadsOpenTo(number).isEmpty(), QStringLiteral("a thread lets signal %1 through").arg(number));
            faults.expect(!TerminationSignals::Caught(), "caught before any signal");
            Send(SIGHUP);
            faults.expect(TerminationSignals::Caught(), "SIGHUP not seen at the next look");
            faults.expect(received.isEmpty(), "delivered before the event loop ran");
            Send(SIGINT);
            while (received.count() < 2)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            QCoreApplication::processEvents();
            received.sort();
            faults.expect(received == QStringList({QStringLiteral("SIGHUP"), QStringLiteral("SIGINT")}),
                          "not delivered once each: " + received.join(' '));
            const QStringList openToHangUp = ThreadsOpenTo(SIGHUP);
            faults.expect(openToHangUp.size() == 1 && !openToHangUp.contains(MainThread()),
                          "SIGHUP, once taken, is let through by other threads than the watching one: " +
                              openToHangUp.join(' '));
            faults.expect(ThreadsOpenTo(SIGINT) == openToHangUp, "SIGINT, once taken, not let through as SIGHUP");
            faults.expect(ThreadsOpenTo(SIGTERM).isEmpty(), "SIGTERM let through before it came");
        }
        faults.expect(!TerminationSignals::Caught(), "caught after the object went");
        faults.expect(ThreadsOpenTo(SIGHUP) == QStringList{MainThread()}, "SIGHUP not the main thread's once the object went");
        faults.expect(ThreadsOpenTo(SIGTERM).isEmpty(), "SIGTERM let through once the object went");
        return QStringList(faults);
    });
}

// However the watching thread's take falls between a signal's sending and the main thread's
// looks, a look after the sending never misses it. The main thread is busy meanwhile: it only
// looks, and its event loop does not run.
TEST(TerminationSignalsDeathTest, ALookAfterASignalWasSentNeverMissesIt) {
    ExpectNoFaultsInAFreshProcess([] {
        Faults faults;
        ProgramLikeProcess process;
        for (int round = 0; round < 200 && faults.isEmpty(); ++round) {
            for (int number : kTerminationSignals) {
                TerminationSignals::BlockOnEveryThread();  // the kind the last object took, blocked again
                TerminationSignals terminationSignals;
                Send(number);
                for (int look = 0; look < 1000; ++look) {
                    if (!TerminationSignals::Caught()) {
                        faults << QStringLiteral("signal %1 missed at look %2 of round %3").arg(number).arg(look).arg(round);
                        break;
                    }
                }
            }
        }
        return QStringList(faults);
    });
}

namespace {

enum class SecondSignal {
    WhileTheMainThreadIsBusy,    // the first taken, the main thread neither looks nor runs its loop
    AfterTheObjectTookTheFirst,  // the first taken, then the object gone on the way out of main
    AfterTheObjectWent,          // the object gone right after the first, taken or not
};

struct SecondSignalCase {
    const char *name;
    int number;
    SecondSignal when;
};

constexpr SecondSignalCase kSecondSignalCases[] = {
    {"SIGTERMWhileBusy", SIGTERM, SecondSignal::WhileTheMainThreadIsBusy},
    {"SIGINTWhileBusy", SIGINT, SecondSignal::WhileTheMainThreadIsBusy},
    {"SIGHUPWhileBusy", SIGHUP, SecondSignal::WhileTheMainThreadIsBusy},
    {"SIGTERMAfterTheObjectTookTheFirst", SIGTERM, SecondSignal::AfterTheObjectTookTheFirst},
    {"SIGTERMAfterTheObjectWent", SIGTERM, SecondSignal::AfterTheObjectWent},
};

void PrintTo(const SecondSignalCase &signalCase, std::ostream *out) { *out << signalCase.name; }

class TheSecondSignalOfAKindDeathTest : public testing::TestWithParam<SecondSignalCase> {};

// Waits, without looking or running the event loop, until the watching thread has taken the
// signal: it is no longer pending.
void WaitUntilTaken(int number) {
    while (Pending(number))
        std::this_thread::yield();
}

}  // namespace

// The first signal of a kind is the program's to end in order; the second ends it at once, as
// the system would, while its main thread is busy and after the object went on the way out.
TEST_P(TheSecondSignalOfAKindDeathTest, EndsTheProgramAtOnce) {
    const SecondSignalCase &signalCase = GetParam();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ProgramLikeProcess process;
            std::optional<TerminationSignals> terminationSignals(std::in_place);
            Send(signalCase.number);
            if (signalCase.when != SecondSignal::AfterTheObjectWent)
                WaitUntilTaken(signalCase.number);
            if (signalCase.when != SecondSignal::WhileTheMainThreadIsBusy)
                terminationSignals.reset();
            Send(signalCase.number);
            for (;;)
                pause();  // busy: the program neither looks nor runs its loop
        },
        testing::KilledBySignal(signalCase.number), "");
}

INSTANTIATE_TEST_SUITE_P(, TheSecondSignalOfAKindDeathTest, testing::ValuesIn(kSecondSignalCases),
                         [](const testing::TestParamInfo<SecondSignalCase> &info) { return std::string(info.param.name); });

namespace {

class AnIgnoredKindDeathTest : public testing::TestWithParam<int> {};

}  // namespace

// A kind the program was started to ignore (nohup ignores SIGHUP, a shell's background job
// SIGINT) stays ignored: it is not caught, not delivered and ends nothing; the others are taken
// as ever.
TEST_P(AnIgnoredKindDeathTest, StaysIgnored) {
    const int ignored = GetParam();
    ExpectNoFaultsInAFreshProcess([ignored] {
        Faults faults;
        std::signal(ignored, SIG_IGN);  // as the starter left it
        ProgramLikeProcess process;
        faults.expect(ThreadsOpenTo(ignored).contains(MainThread()), "the ignored kind is blocked");
        {
            TerminationSignals terminationSignals;
            QStringList received;
            QObject::connect(&terminationSignals, &TerminationSignals::Received,
                             [&received](const QString &name) { received << name; });
            Send(ignored);
            faults.expect(!TerminationSignals::Caught(), "the ignored kind is caught");
            Send(SIGTERM);
            faults.expect(TerminationSignals::Caught(), "SIGTERM not caught");
            while (received.isEmpty())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            QCoreApplication::processEvents();
            faults.expect(received == QStringList{QStringLiteral("SIGTERM")}, "delivered: " + received.join(' '));
        }
        faults.expect(std::signal(ignored, SIG_IGN) == SIG_IGN, "the ignored kind is no longer ignored");
        Send(ignored);
        Send(ignored);  // ends nothing, as a second one of a kind taken would
        return QStringList(faults);
    });
}

INSTANTIATE_TEST_SUITE_P(, AnIgnoredKindDeathTest, testing::Values(SIGHUP, SIGINT),
                         [](const testing::TestParamInfo<int> &info) {
                             return std::string(info.param == SIGHUP ? "SIGHUP" : "SIGINT");
                         });

namespace {

struct ChildCase {
    const char *name;
    bool fromAnotherThread;
    bool asLibdbus;  // the child sets the forking thread's mask again, then execs as a library does
};

void PrintTo(const ChildCase &childCase, std::ostream *out) { *out << childCase.name; }

constexpr ChildCase kChildCases[] = {
    {"FromTheMainThread", false, false},
    {"FromAnotherThread", true, false},
    {"FromAnotherThreadAsLibdbusStartsDbusLaunch", true, true},
};

// The status file of a child started by fork and exec: cat, a compiled program that keeps the
// mask it starts with (a shell would clear it), reads its own.
QByteArray StatusOfAChild(bool asLibdbus) {
    sigset_t forkingThreads;
    pthread_sigmask(SIG_BLOCK, nullptr, &forkingThreads);
    using Execv = int (*)(const char *, char *const[]);
    const auto execvAsALibraryFindsIt = reinterpret_cast<Execv>(dlsym(RTLD_DEFAULT, "execv"));
    char cat[] = "/bin/cat";
    char file[] = "/proc/self/status";
    char *const arguments[] = {cat, file, nullptr};
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        if (asLibdbus) {
            pthread_sigmask(SIG_SETMASK, &forkingThreads, nullptr);
            execvAsALibraryFindsIt(cat, arguments);
        } else {
            execl(cat, cat, file, static_cast<char *>(nullptr));
        }
        _exit(127);
    }
    close(out[1]);
    QByteArray status;
    char buffer[4096];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
        status.append(buffer, got);
    close(out[0]);
    waitpid(child, nullptr, 0);
    return status;
}

class AChildDeathTest : public testing::TestWithParam<ChildCase> {};

}  // namespace

// Every process the program starts, from its main thread or from a library's thread (Qt's D-Bus
// connection has libdbus start dbus-launch when no session bus is set), starts with the mask the
// program was started with, not with the program's block.
TEST_P(AChildDeathTest, StartsWithTheMaskTheProgramWasStartedWith) {
    const ChildCase childCase = GetParam();
    ExpectNoFaultsInAFreshProcess([childCase] {
        Faults faults;
        sigset_t startersOwn;
        sigemptyset(&startersOwn);
        sigaddset(&startersOwn, SIGUSR2);
        pthread_sigmask(SIG_BLOCK, &startersOwn, nullptr);  // as the starter left it
        const qulonglong starters = BlockedIn(ReadAll(QStringLiteral("/proc/thread-self/status")));
        ProgramLikeProcess process;
        TerminationSignals terminationSignals;
        QByteArray status;
        if (childCase.fromAnotherThread)
            std::thread([&status, &childCase] { status = StatusOfAChild(childCase.asLibdbus); }).join();
        else
            status = StatusOfAChild(childCase.asLibdbus);
        faults.expect(BlockedIn(status) == starters,
                      QStringLiteral("the child blocks %1, the program was started blocking %2")
                          .arg(BlockedIn(status), 16, 16, QLatin1Char('0'))
                          .arg(starters, 16, 16, QLatin1Char('0')));
        return QStringList(faults);
    });
}

INSTANTIATE_TEST_SUITE_P(, AChildDeathTest, testing::ValuesIn(kChildCases),
                         [](const testing::TestParamInfo<ChildCase> &info) { return std::string(info.param.name); });
