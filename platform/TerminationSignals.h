#pragma once
#include <QObject>
#include <QString>

class QSocketNotifier;

// The termination signals a session sends a program (SIGTERM at a logout or shutdown, SIGINT
// for Ctrl+C in a terminal, SIGHUP when the terminal goes away), turned into a Qt signal in the
// event loop, so the program can end as its own Exit does. A second signal of the same kind
// ends the program at once, as the system would.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // True from the moment a termination signal comes, before the event loop delivers it, as long
    // as the object that caught it lives: a step of the start or of a run, or a request to the
    // instrument, that must not begin when the program is ending asks here.
    static bool Caught();

signals:
    // The signal's name: "SIGTERM", "SIGINT" or "SIGHUP".
    void Received(const QString &name);

private:
    void onReadable();

    QSocketNotifier *notifier_ = nullptr;
};
