#include "platform/TerminationSignals.h"

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler may only write: the number goes through a socket pair to the event loop, and is
// kept where the start-up can see it before the event loop has delivered it.
int signalSockets[2] = {-1, -1};
volatile std::sig_atomic_t caughtSignal = 0;

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

void onSignal(int number) {
    const int savedErrno = errno;
    caughtSignal = number;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[0], &byte, 1);
    errno = savedErrno;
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

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent) {
    if (signalSockets[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSockets) != 0) {
        qWarning("Termination signals are not caught: %s", signalSockets[0] >= 0 ? "already caught" : std::strerror(errno));
        return;
    }
    notifier_ = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::onReadable);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Restarted system calls; the first signal of a kind is handled here, the next one is the
    // system's.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int number : kSignals)
        ::sigaction(number, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    if (!notifier_)
        return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int number : kSignals)
        ::sigaction(number, &action, nullptr);
    for (int &socket : signalSockets) {
        ::close(socket);
        socket = -1;
    }
    // What this object caught goes with it: a later one starts with no signal caught.
    caughtSignal = 0;
}

bool TerminationSignals::Caught() { return caughtSignal != 0; }

void TerminationSignals::onReadable() {
    unsigned char byte = 0;
    if (::read(signalSockets[1], &byte, 1) == 1)
        emit Received(nameOf(byte));
}
