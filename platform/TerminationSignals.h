#pragma once
#include <QObject>
#include <QString>

#include <csignal>
#include <thread>

// The termination signals a session sends a program (SIGTERM at a logout or shutdown, SIGINT
// for Ctrl+C in a terminal, SIGHUP when the terminal goes away), turned into a Qt signal in the
// event loop, so the program can end as its own Exit does. A second signal of the same kind
// ends the program at once, as the system would, however busy the program is.
//
// The signals are never handled asynchronously: they are blocked on every thread, and a small
// thread of this object's, which does nothing else, takes each from a descriptor and posts it to
// the event loop of the thread that made the object. That thread learns of a signal the moment
// it was sent by asking Caught(), so a step that asks first and then begins never begins after
// a signal. Once the watching thread has taken a kind, it gives the kind back its default action,
// unblocked on itself only: the next signal of that kind ends the program there.
//
// A kind the program was started to ignore (nohup ignores SIGHUP, a shell's background job
// SIGINT) is left ignored.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // Blocks the termination signals the program was not started to ignore on the calling
    // thread. Called first in main, before any thread starts, so that every thread inherits the
    // block and none can take a signal sent to the process. Every process started later begins
    // with the mask the first call found, the one the program was started with.
    static void BlockOnEveryThread();

    // True from the moment a termination signal was sent, before the event loop delivers it,
    // as long as the object that takes it lives: a step of the start or of a run, or a request
    // to the instrument, that must not begin when the program is ending asks here. Asked on the
    // thread that owns the object.
    static bool Caught();

signals:
    // The signal's name: "SIGTERM", "SIGINT" or "SIGHUP"; once for each kind.
    void Received(const QString &name);

private:
    void watch();

    int stopDescriptor_ = -1;
    std::thread watcher_;
    sigset_t maskBefore_{};
};
