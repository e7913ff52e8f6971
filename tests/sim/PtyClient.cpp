/*
 * Plays the host's end of the simulator's pseudo-terminal in tests. `send` and the read calls all
 * go through `pollOnce`, which first runs the Qt event loop briefly, so a simulator in the same
 * thread can answer, and then appends any waiting input to `buffer_`. `readFrame` and `readFor`
 * take their results out of that buffer. Bytes left over stay there for the next read until
 * `close`.
 */
#include "PtyClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

PtyClient::PtyClient(const QString &path) : path_(path) {
    open();
}

PtyClient::~PtyClient() {
    close();
}

void PtyClient::open() {
    // With O_NONBLOCK, reads and writes return at once instead of waiting. A failed open leaves
    // fd_ at -1, so isOpen() is false. Calling open again while the port is open does nothing.
    if (fd_ < 0)
        fd_ = ::open(path_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
}

void PtyClient::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    // Unread bytes are dropped, so a reopened port starts with an empty buffer.
    buffer_.clear();
}

void PtyClient::send(const QByteArray &bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A short or refused write is retried after pollOnce, which gives the simulator a chance
        // to drain the line.
        const ssize_t n = ::write(fd_, bytes.constData() + done, bytes.size() - done);
        if (n > 0)
            done += n;
        else
            pollOnce();
    }
}

void PtyClient::pollOnce() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 2) > 0 && (p.revents & POLLIN)) {
        char buf[4096];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0)
            buffer_.append(buf, n);
    }
}

QByteArray PtyClient::readFrame(int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        for (qsizetype i = 0; i < buffer_.size(); ++i) {
            // The first 0x04 or 0x17 byte ends a frame. The frame keeps that byte, and anything
            // after it waits in the buffer for the next call.
            if (buffer_.at(i) == 0x04 || buffer_.at(i) == 0x17) {
                const QByteArray frame = buffer_.left(i + 1);
                buffer_.remove(0, i + 1);
                return frame;
            }
        }
        if (clock.elapsed() > timeoutMs)
            break;
        pollOnce();
    }
    // On timeout the partial bytes are returned, and an empty array means nothing arrived.
    const QByteArray rest = buffer_;
    buffer_.clear();
    return rest;
}

QByteArray PtyClient::readFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    // This always waits the full `ms`, even after data has arrived.
    while (clock.elapsed() < ms)
        pollOnce();
    const QByteArray all = buffer_;
    buffer_.clear();
    return all;
}
