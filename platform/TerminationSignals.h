#pragma once
#include <QObject>
#include <QString>

#include <csignal>

class QSocketNotifier;

// The termination signals a session sends a program (SIGTERM at a logout or shutdown, SIGINT
// for Ctrl+C in a terminal, SIGHUP when the terminal goes away), turned into a Qt signal in the
// event loop, so the program can end as its own Exit does. A second signal of the same kind
// ends the program at once, as the system would.
//
// The signals are never handled asynchronously: they are blocked, wait pending, and are taken
// through a descriptor by the thread that owns this object, either when its event loop sees the
// descriptor readable or when that thread asks Caught(). So a step that asks first and then
// begins is never overtaken by a signal taken on another thread meanwhile.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // Blocks the termination signals on the calling thread. Called first in main, before any
    // thread starts, so that every thread inherits the block and none can take a signal sent to
    // the process; only the thread that asks takes it.
    static void BlockOnEveryThread();

    // True from the moment a termination signal is pending or taken, before the event loop
    // delivers it, as long as the object that takes it lives: a step of the start or of a run,
    // or a request to the instrument, that must not begin when the program is ending asks here.
    // Asked on the thread that owns the object.
    static bool Caught();

signals:
    // The signal's name: "SIGTERM", "SIGINT" or "SIGHUP".
    void Received(const QString &name);

private:
    void onReadable();

    QSocketNotifier *notifier_ = nullptr;
    sigset_t maskBefore_{};
};
