#pragma once
// The far end of a pseudo-terminal pair, for tests that talk byte by byte to a port opened on
// the near end (`path()`). It keeps its own descriptor of the near end open, so the port can
// be closed and opened again, and records every byte that arrives while the event loop runs.
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace testsupport {

class PtyPeer {
public:
    PtyPeer() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            return;
        path_ = QString::fromLocal8Bit(ptsname(master_));
        slave_ = ::open(ptsname(master_), O_RDWR | O_NOCTTY);
        termios raw{};
        tcgetattr(slave_, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave_, TCSANOW, &raw);
        notifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readAvailable(); });
    }
    ~PtyPeer() {
        hangUp();
        if (slave_ >= 0)
            ::close(slave_);
    }
    PtyPeer(const PtyPeer &) = delete;
    PtyPeer &operator=(const PtyPeer &) = delete;

    bool ok() const { return master_ >= 0 && slave_ >= 0; }
    QString path() const { return path_; }

    // Closes the far end: the port on the near end sees its device hang up. The peer's own
    // descriptor of the near end stays open until the peer goes, so the terminal's number is
    // not given to another process while the port may still hold its lock on it.
    void hangUp() {
        notifier_.reset();
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }

    void write(const QByteArray &bytes) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.constData() + done, bytes.size() - done);
            if (n > 0)
                done += n;
        }
    }

    // Everything received so far.
    const QByteArray &received() const { return received_; }
    void clearReceived() { received_.clear(); }

    // Called with every piece that arrives.
    void onReceive(std::function<void(const QByteArray &)> handler) { handler_ = std::move(handler); }

    // Runs the event loop until the condition holds or the time is up. Between events it sleeps
    // rather than spins, so that the tests running beside it keep the processor; the short timer
    // wakes it for a condition that no event of this thread announces.
    static bool waitFor(const std::function<bool()> &condition, int ms = 3000) {
        QElapsedTimer clock;
        clock.start();
        QTimer wake;
        wake.start(5);
        while (!condition()) {
            if (clock.elapsed() > ms)
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return true;
    }

private:
    void readAvailable() {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(master_, buffer, sizeof buffer)) > 0) {
            const QByteArray piece(buffer, n);
            received_ += piece;
            if (handler_)
                handler_(piece);
        }
    }

    int master_ = -1;
    int slave_ = -1;
    QString path_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QByteArray received_;
    std::function<void(const QByteArray &)> handler_;
};

}  // namespace testsupport
