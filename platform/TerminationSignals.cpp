#include "platform/TerminationSignals.h"

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <cstring>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

// The descriptor the pending termination signals are read from, the first signal taken, and the
// object that delivers them; all belong to the thread that made the object.
int signalDescriptor = -1;
int caughtSignal = 0;
TerminationSignals *owner = nullptr;

sigset_t terminationSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int number : kSignals)
        sigaddset(&set, number);
    return set;
}

// Takes one pending termination signal, 0 when none is pending. The next signal of the kind
// taken is the system's again: it ends the program at once.
int takePending() {
    signalfd_siginfo info{};
    if (signalDescriptor < 0 || ::read(signalDescriptor, &info, sizeof info) != sizeof info)
        return 0;
    const int number = static_cast<int>(info.ssi_signo);
    if (caughtSignal == 0)
        caughtSignal = number;
    struct sigaction systems {};
    systems.sa_handler = SIG_DFL;
    sigemptyset(&systems.sa_mask);
    ::sigaction(number, &systems, nullptr);
    sigset_t kind;
    sigemptyset(&kind);
    sigaddset(&kind, number);
    ::pthread_sigmask(SIG_UNBLOCK, &kind, nullptr);
    return number;
}

QString nameOf(int number) {
    switch (number) {
    case SIGTERM: return QStringLiteral("SIGTERM");
    case SIGINT: return QStringLiteral("SIGINT");
    case SIGHUP: return QStringLiteral("SIGHUP");
    default: return QStringLiteral("signal %1").arg(number);
    }
}

}  // namespace

void TerminationSignals::BlockOnEveryThread() {
    const sigset_t set = terminationSet();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent) {
    if (owner) {
        qWarning("Termination signals are not caught: already caught");
        return;
    }
    const sigset_t set = terminationSet();
    ::pthread_sigmask(SIG_BLOCK, &set, &maskBefore_);
    signalDescriptor = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (signalDescriptor < 0) {
        qWarning("Termination signals are not caught: %s", std::strerror(errno));
        ::pthread_sigmask(SIG_SETMASK, &maskBefore_, nullptr);
        return;
    }
    owner = this;
    notifier_ = new QSocketNotifier(signalDescriptor, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::onReadable);
}

TerminationSignals::~TerminationSignals() {
    if (owner != this)
        return;
    // What this object was sent goes with it: a later one starts with no signal caught, and the
    // thread gets back the mask it had.
    while (takePending() != 0) {
    }
    ::close(signalDescriptor);
    signalDescriptor = -1;
    caughtSignal = 0;
    owner = nullptr;
    ::pthread_sigmask(SIG_SETMASK, &maskBefore_, nullptr);
}

bool TerminationSignals::Caught() {
    // A signal taken here is delivered by the event loop as one the descriptor announced.
    if (caughtSignal == 0) {
        if (const int number = takePending()) {
            TerminationSignals *self = owner;
            QMetaObject::invokeMethod(self, [self, number] { emit self->Received(nameOf(number)); }, Qt::QueuedConnection);
        }
    }
    return caughtSignal != 0;
}

void TerminationSignals::onReadable() {
    if (const int number = takePending())
        emit Received(nameOf(number));
}
