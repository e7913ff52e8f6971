#pragma once
#include <QByteArray>
#include <QString>

// The host's end in tests: opens the simulator's terminal as a raw serial line and reads
// answers while letting the event loop run (the simulator may live in this thread).
class PtyClient {
public:
    explicit PtyClient(const QString &path);
    ~PtyClient();
    bool isOpen() const { return fd_ >= 0; }
    void open();
    void close();
    void send(const QByteArray &bytes);
    // Bytes through the first EOT or ETB, or everything received when none came in time.
    QByteArray readFrame(int timeoutMs = 3000);
    // Everything that arrives within `ms`.
    QByteArray readFor(int ms);

private:
    void pollOnce();
    QString path_;
    int fd_ = -1;
    QByteArray buffer_;
};
