#include "platform/TerminationSignals.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

// The mask the program was started with: every process it starts begins with it again.
sigset_t starterMask;
std::atomic<bool> starterMaskKept = false;

// The kinds the living object takes, the descriptor they are read from, and the object. Set and
// cleared by the thread that makes and destroys the object, while no watching thread runs.
sigset_t handledKinds;
int signalDescriptor = -1;
TerminationSignals *owner = nullptr;

// Set by the watching thread before it takes a signal, so that Caught() finds every signal
// sent either still pending or marked here; and the kinds it has taken, one bit each.
std::atomic<bool> signalSeen = false;
std::atomic<unsigned> kindsTaken = 0;

unsigned bitOf(int number) { return 1U << number; }

// The termination signals whose action is not to ignore them: a kind the program was started
// to ignore stays ignored, never blocked, so it is never pending either.
sigset_t kindsNotIgnored() {
    sigset_t set;
    sigemptyset(&set);
    for (int number : kSignals) {
        struct sigaction current {};
        if (::sigaction(number, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
            current.sa_handler == SIG_IGN)
            continue;
        sigaddset(&set, number);
    }
    return set;
}

// The kind is the system's again on the calling thread: the next signal of it ends the program.
void giveBackToTheSystem(int number) {
    struct sigaction systems {};
    systems.sa_handler = SIG_DFL;
    sigemptyset(&systems.sa_mask);
    ::sigaction(number, &systems, nullptr);
    sigset_t kind;
    sigemptyset(&kind);
    sigaddset(&kind, number);
    ::pthread_sigmask(SIG_UNBLOCK, &kind, nullptr);
}

QString nameOf(int number) {
    switch (number) {
    case SIGTERM: return QStringLiteral("SIGTERM");
    case SIGINT: return QStringLiteral("SIGINT");
    case SIGHUP: return QStringLiteral("SIGHUP");
    default: return QStringLiteral("signal %1").arg(number);
    }
}

// The C library's exec functions, found as the program loads, before any thread starts (a child
// forked by a thread may not look them up: another thread may have held the loader's lock).
using Execv = int (*)(const char *, char *const[]);
using Execve = int (*)(const char *, char *const[], char *const[]);

template <typename Function>
Function libraryFunction(Function &found, const char *name) {
    if (!found)  // only an exec before the program's own initialisation comes here first
        found = reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
    return found;
}

Execv libraryExecv = nullptr;
Execv libraryExecvp = nullptr;
Execve libraryExecve = nullptr;
Execve libraryExecvpe = nullptr;
[[maybe_unused]] const bool libraryExecsFound = [] {
    return libraryFunction(libraryExecv, "execv") && libraryFunction(libraryExecvp, "execvp") &&
           libraryFunction(libraryExecve, "execve") && libraryFunction(libraryExecvpe, "execvpe");
}();

// The exec path runs in children that share the parent's memory until they exec (QProcess starts
// its children so): the address sanitizer's marks on the frames of this path would land in the
// parent's stack records, so these frames are left unmarked.
#define EXEC_PATH __attribute__((no_sanitize("address")))

// Runs an exec with the mask the program was started with; an exec that fails gives the thread
// its mask back.
template <typename Exec>
EXEC_PATH int withTheStartersMask(Exec exec) {
    if (!starterMaskKept)
        return exec();
    sigset_t before;
    ::pthread_sigmask(SIG_SETMASK, &starterMask, &before);
    const int result = exec();
    const int error = errno;
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = error;
    return result;
}

}  // namespace

// A process the program starts would inherit the block through fork and exec, and no termination
// signal would end it. A fork handler gives a child the starter's mask, but a library may set the
// mask of the thread that forked again before it execs (libdbus does so when it starts
// dbus-launch), so the exec functions, which libraries find here before the C library's (the
// program exports them), give it once more.
extern "C" EXEC_PATH int execv(const char *path, char *const argv[]) noexcept {
    return withTheStartersMask([&] { return libraryFunction(libraryExecv, "execv")(path, argv); });
}
extern "C" EXEC_PATH int execvp(const char *file, char *const argv[]) noexcept {
    return withTheStartersMask([&] { return libraryFunction(libraryExecvp, "execvp")(file, argv); });
}
extern "C" EXEC_PATH int execve(const char *path, char *const argv[], char *const envp[]) noexcept {
    return withTheStartersMask([&] { return libraryFunction(libraryExecve, "execve")(path, argv, envp); });
}
extern "C" EXEC_PATH int execvpe(const char *file, char *const argv[], char *const envp[]) noexcept {
    return withTheStartersMask([&] { return libraryFunction(libraryExecvpe, "execvpe")(file, argv, envp); });
}

void TerminationSignals::BlockOnEveryThread() {
    static std::once_flag starterMaskTaken;
    std::call_once(starterMaskTaken, [] {
        ::pthread_sigmask(SIG_BLOCK, nullptr, &starterMask);
        starterMaskKept = true;
        ::pthread_atfork(nullptr, nullptr, [] { ::pthread_sigmask(SIG_SETMASK, &starterMask, nullptr); });
    });
    const sigset_t set = kindsNotIgnored();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent) {
    if (owner) {
        qWarning("Termination signals are not caught: already caught");
        return;
    }
    const sigset_t set = kindsNotIgnored();
    ::pthread_sigmask(SIG_BLOCK, &set, &maskBefore_);
    signalDescriptor = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    stopDescriptor_ = signalDescriptor < 0 ? -1 : ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (stopDescriptor_ < 0) {
        qWarning("Termination signals are not caught: %s", std::strerror(errno));
        if (signalDescriptor >= 0)
            ::close(signalDescriptor);
        signalDescriptor = -1;
        ::pthread_sigmask(SIG_SETMASK, &maskBefore_, nullptr);
        return;
    }
    handledKinds = set;
    owner = this;
    // Started with the block of this thread, which it keeps but for the kinds it takes.
    watcher_ = std::thread([this] { watch(); });
}

TerminationSignals::~TerminationSignals() {
    if (owner != this)
        return;
    const std::uint64_t stop = 1;
    if (::write(stopDescriptor_, &stop, sizeof stop) != sizeof stop)
        qWarning("Termination signals: the watching thread was not told to stop: %s", std::strerror(errno));
    watcher_.join();
    // A kind taken stays the system's, now on this thread: a second signal of it, also one that
    // came since the watching thread ended, ends the program here, however long the way out of
    // the program takes. A signal still pending came as the object went: it counts as taken, and
    // a later one of its kind is the system's too. Taking it here also leaves nothing pending for
    // a later object.
    for (int number : kSignals)
        if (kindsTaken & bitOf(number))
            giveBackToTheSystem(number);
    signalfd_siginfo info{};
    while (::read(signalDescriptor, &info, sizeof info) == sizeof info) {
        const int number = static_cast<int>(info.ssi_signo);
        kindsTaken |= bitOf(number);
        giveBackToTheSystem(number);
    }
    sigset_t mask = maskBefore_;
    for (int number : kSignals)
        if (kindsTaken & bitOf(number))
            sigdelset(&mask, number);
    ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    ::close(signalDescriptor);
    ::close(stopDescriptor_);
    signalDescriptor = -1;
    sigemptyset(&handledKinds);
    signalSeen = false;
    kindsTaken = 0;
    owner = nullptr;
}

bool TerminationSignals::Caught() {
    if (!owner)
        return false;
    // The pending set first: a signal the watching thread takes meanwhile was marked before it
    // left that set.
    sigset_t pending;
    if (::sigpending(&pending) == 0) {
        for (int number : kSignals)
            if (sigismember(&handledKinds, number) == 1 && sigismember(&pending, number) == 1)
                return true;
    }
    return signalSeen;
}

void TerminationSignals::watch() {
    std::array<pollfd, 2> descriptors{{{signalDescriptor, POLLIN, 0}, {stopDescriptor_, POLLIN, 0}}};
    for (;;) {
        if (::poll(descriptors.data(), descriptors.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            qWarning("Termination signals are no longer watched: %s", std::strerror(errno));
            return;
        }
        if (descriptors[1].revents != 0)
            return;
        if ((descriptors[0].revents & POLLIN) == 0)
            continue;
        signalSeen = true;
        signalfd_siginfo info{};
        if (::read(signalDescriptor, &info, sizeof info) != sizeof info)
            continue;
        const int number = static_cast<int>(info.ssi_signo);
        kindsTaken |= bitOf(number);
        // A second signal of the kind sent since it was taken ends the program here and now.
        giveBackToTheSystem(number);
        QMetaObject::invokeMethod(this, [this, number] { emit Received(nameOf(number)); }, Qt::QueuedConnection);
    }
}

#include "moc_TerminationSignals.cpp"
