/*
 * Plays the instrument on the master side of a pseudo-terminal. onReadable gathers bytes into
 * frames and records them, and handleFrame sends acknowledgements to the running block answer and
 * requests to the command table, whose Reply dispatch turns into frames. Each outgoing frame goes
 * through answer, where active faults alter, drop, split or delay it. enqueue then places it in
 * out_ in due-time order, and pump writes it without blocking, resuming from the write notifier or
 * the timer. The power state, the modem lines and the block state (blocks_, acked_, sent_) are
 * shared by these paths.
 */
#include "sim/Simulator.h"

#include <QMutexLocker>
#include <QSaveFile>
#include <QStringList>
#include <QSocketNotifier>

#include <algorithm>
#include <utility>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

Reply Reply::shortAnswer(char c) {
    Reply r;
    r.kind = Kind::Short;
    r.answer = c;
    return r;
}

Reply Reply::single(const QByteArray &body) {
    Reply r;
    r.kind = Kind::Single;
    r.body = body;
    return r;
}

Reply Reply::blockAnswer(const QList<QByteArray> &bodies) {
    Reply r;
    r.kind = Kind::Blocks;
    r.blocks = bodies;
    return r;
}

namespace {

QString systemError(const char *what) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// The reply head of a frame the instrument built: "XX,F," at characters 6 to 10.
QByteArray headOf(const QByteArray &frame) {
    // Byte 0 is STX and bytes 1 to 4 are the station field, so a frame built from "DR,R,..."
    // yields "DR,R,".
    return frame.mid(5, 5);
}

}  // namespace

Simulator::Simulator(QObject *parent) : QObject(parent), outTimer_(this), busyTimer_(this) {
    // pump arms this timer with the remaining wait of the first queued chunk.
    outTimer_.setSingleShot(true);
    outTimer_.setTimerType(Qt::PreciseTimer);
    connect(&outTimer_, &QTimer::timeout, this, &Simulator::pump);
    connect(&busyTimer_, &QTimer::timeout, this, &Simulator::repeatBusy);
}

Simulator::~Simulator() {
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
}

bool Simulator::start() {
    // A second call keeps the open pair and opens no other.
    if (master_ >= 0)
        return true;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) {
        error_ = systemError("posix_openpt");
        return false;
    }
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        // The error is read before close, so errno still holds the grantpt or unlockpt failure.
        error_ = systemError("grantpt/unlockpt");
        ::close(master);
        return false;
    }
    const char *name = ::ptsname(master);
    const int slave = name ? ::open(name, O_RDWR | O_NOCTTY) : -1;
    if (slave < 0) {
        error_ = systemError("open slave");
        ::close(master);
        return false;
    }
    // Raw line: no echo, no CR/LF translation, so bytes pass exactly as on a serial line.
    termios tio{};
    ::tcgetattr(slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

    // The members are set only once every step has succeeded, so a failed start leaves master_ at
    // -1 and can be called again.
    master_ = master;
    slave_ = slave;
    slavePath_ = QString::fromLocal8Bit(name);
    readNotifier_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
    connect(readNotifier_, &QSocketNotifier::activated, this, &Simulator::onReadable);
    writeNotifier_ = new QSocketNotifier(master_, QSocketNotifier::Write, this);
    // pump enables this notifier only while the line will not take more bytes, and onWritable
    // disables it again.
    writeNotifier_->setEnabled(false);
    connect(writeNotifier_, &QSocketNotifier::activated, this, &Simulator::onWritable);
    return true;
}

void Simulator::setCommand(const QByteArray &head, Handler handler) {
    // A second handler for the same head replaces the first.
    commands_.insert(head, std::move(handler));
}

void Simulator::removeCommand(const QByteArray &head) {
    commands_.remove(head);
}

void Simulator::setFault(Fault fault, int times, const QByteArray &head, int after) {
    // A new setting replaces the old one whole, its remaining times and after count included.
    if (times == 0)
        faults_.remove(fault);
    else
        faults_.insert(fault, {times, head, after});
}

void Simulator::setBusyRepeat(int ms) {
    if (ms > 0)
        busyTimer_.start(ms);
    else
        busyTimer_.stop();
}

void Simulator::repeatBusy() {
    if (poweredOn_ && !blocks_.isEmpty())
        sayBusy(blockHead_);
}

// A busy answer sent unasked answers no frame: the instrument says it at once, ahead of the
// answers it still holds back, behind any it has begun to write.
void Simulator::sayBusy(const QByteArray &head) {
    if (!clock_.isValid())
        clock_.start();
    const qint64 now = clock_.elapsed();
    // A first chunk that is partly written must finish first. The busy frame then goes after
    // chunks already due and before held-back ones: with one chunk due now and a slow one due 300
    // ms later, at becomes 1.
    qsizetype at = writing_ ? 1 : 0;
    while (at < out_.size() && out_.at(at).dueMs <= now)
        ++at;
    // Its due time of now keeps out_ ordered by due time, since every chunk after it is due later.
    out_.insert(at, {buildFrame(head + SUB), now});
    pump();
}

void Simulator::clearFaults() {
    faults_.clear();
}

QList<QByteArray> Simulator::hostFrames() const {
    QMutexLocker lock(&recordMutex_);
    return record_;
}

QList<QByteArray> Simulator::hostTexts() const {
    QList<QByteArray> texts;
    for (const QByteArray &raw : hostFrames())
        texts << HostFrame::parse(raw).text;
    return texts;
}

void Simulator::clearRecord() {
    QMutexLocker lock(&recordMutex_);
    record_.clear();
}

void Simulator::onReadable() {
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(master_, buf, sizeof buf);
        // The master is non-blocking, so this reads until nothing is left (a negative result) or
        // the line is closed (0).
        if (n <= 0)
            break;
        rx_.append(buf, n);
    }
    // Frames run from an STX through the first EOT or ETB; anything before the STX is line noise.
    for (;;) {
        const qsizetype stx = rx_.indexOf(STX);
        if (stx < 0) {
            // Without an STX every buffered byte is noise and is dropped.
            rx_.clear();
            return;
        }
        rx_.remove(0, stx);
        qsizetype end = -1;
        for (qsizetype i = 0; i < rx_.size(); ++i) {
            if (rx_.at(i) == EOT || rx_.at(i) == ETB) {
                end = i;
                break;
            }
        }
        // An unfinished frame stays in rx_ until more bytes arrive.
        if (end < 0)
            return;
        const QByteArray raw = rx_.left(end + 1);
        rx_.remove(0, end + 1);
        {
            QMutexLocker lock(&recordMutex_);
            // Recording comes before handling, so frames that are then ignored (power off,
            // malformed, LostFrame) are still recorded.
            record_ << raw;
        }
        emit frameReceived(raw);
        handleFrame(HostFrame::parse(raw));
    }
}

void Simulator::handleFrame(const HostFrame &frame) {
    // LostFrame is counted only for well-formed frames that arrive while the instrument is on.
    if (!poweredOn_ || !frame.wellFormed || takeFault(Fault::LostFrame, frame.head()))
        return;
    if (!frame.checksumOk) {
        // A garbled request is refused under its own head when it has one.
        if (frame.text.size() >= 5 && frame.text.at(4) == ',')
            answer(buildFrame(frame.text.left(5) + NAK));
        return;
    }
    if (frame.isAck() || frame.isNak()) {
        // isAck requires a good checksum, so LostAck is counted only on acknowledgements that
        // would otherwise have been taken.
        if (frame.isAck() && takeFault(Fault::LostAck, frame.head()))
            return;
        handleAcknowledgement(frame.isAck());
        return;
    }
    // A new request ends any block answer still running.
    blocks_.clear();
    // Both a head without a handler and a Refuse fault give a NAK short answer without calling the
    // handler, so the request has no effect.
    const auto it = commands_.constFind(frame.head());
    const bool carriedOut = it != commands_.cend() && !takeFault(Fault::Refuse, frame.head());
    const Reply reply = carriedOut ? (*it)(frame) : Reply::shortAnswer(NAK);
    dispatch(frame, reply);
}

void Simulator::dispatch(const HostFrame &request, const Reply &reply) {
    // Here the head keeps its comma, five characters such as "DR,R,", and every answer frame is
    // this head followed by the answer or body.
    const QByteArray head = request.text.left(5);
    switch (reply.kind) {
    case Reply::Kind::Silent:
        break;
    case Reply::Kind::Short:
        answer(buildFrame(head + reply.answer));
        break;
    case Reply::Kind::Single:
        answer(buildFrame(head + reply.body));
        break;
    case Reply::Kind::Blocks:
        blockHead_ = head;
        // An empty block list still sends one empty block, closed with EOT, so the host gets an
        // answer.
        blocks_ = reply.blocks.isEmpty() ? QList<QByteArray>{QByteArray()} : reply.blocks;
        acked_ = 0;
        sendBlock(0);
        break;
    }
    // The answer is already queued, and pump ignores the power state, so it still goes out after
    // the power off.
    if (reply.powerOffAfter) {
        setPoweredOn(false);
        // The timer is tied to this object, so it cannot fire after the simulator is destroyed; a
        // negative delay leaves the instrument off.
        if (powerOnDelayMs_ >= 0)
            QTimer::singleShot(powerOnDelayMs_, this, [this] {
                if (modemLineFile_.isEmpty() || modemLines_ != 0)  // still in its cradle
                    poweredOn_ = true;
            });
        emit poweredOff();
    }
}

void Simulator::setPoweredOn(bool on) {
    poweredOn_ = on;
    if (!on)
        blocks_.clear();
}

bool Simulator::setModemLines(int lines) {
    // No instrument in the cradle: nothing answers, nor does the next one put in go on with this
    // one's block answer.
    if (lines == 0)
        setPoweredOn(false);
    else if (modemLines_ == 0)
        setPoweredOn(true);
    // The power test above compares with the previous value: 0 to CTS switches on, while CTS to
    // CTS|DSR leaves the power as it is.
    modemLines_ = lines;
    if (modemLineFile_.isEmpty())
        return true;
    QStringList names;
    for (const auto &[line, name] : {std::pair{CTS, "CTS"}, std::pair{DSR, "DSR"}, std::pair{CD, "CD"}})
        if (lines & line)
            names << QLatin1String(name);
    // QSaveFile writes a temporary file and renames it on commit, so the host never reads a
    // half-written file.
    QSaveFile file(modemLineFile_);
    if (file.open(QIODevice::WriteOnly) && file.write(names.join(u' ').toLatin1() + '\n') >= 0 && file.commit())
        return true;
    // modemLines_ and the power state have already changed when the write fails.
    error_ = QStringLiteral("cannot write the modem lines to %1: %2").arg(modemLineFile_, file.errorString());
    return false;
}

void Simulator::handleAcknowledgement(bool accepted) {
    if (blocks_.isEmpty())
        return;  // no block answer running: nothing to send again, nothing to go on with
    if (!accepted) {
        // A refusal brings back the block still awaiting acknowledgement.
        sendBlock(acked_);
        return;
    }
    // The acknowledgement of the last block ends the answer: nothing lies beyond it, and a
    // refusal after it has no block left to bring again.
    if (acked_ + 1 >= blocks_.size()) {
        blocks_.clear();
        return;
    }
    ++acked_;
    // sent_ is one past the last block written. With blocks 0 to 3 and block 0 merged with 1,
    // sent_ is 2, so the ACK of block 0 sends nothing and the ACK of block 1 sends block 2.
    if (acked_ >= sent_)
        sendBlock(acked_);  // unless it already went out merged with the one before
}

void Simulator::sendBlock(qsizetype index) {
    if (index < 0 || index >= blocks_.size())
        return;
    const auto frameOf = [this](qsizetype i) {
        // Each block ends with ETB except the last, which ends with EOT.
        return buildFrame(blockHead_ + blocks_.at(i), i + 1 < blocks_.size() ? ETB : EOT);
    };
    const bool hasNext = index + 1 < blocks_.size();
    const bool merged = answer(frameOf(index), hasNext ? frameOf(index + 1) : QByteArray());
    sent_ = index + 1 + (merged && hasNext ? 1 : 0);
}

bool Simulator::takeFault(Fault fault, const QByteArray &head) {
    auto it = faults_.find(fault);
    // A fault bound to another head is left untouched, its after and times counts included.
    if (it == faults_.end() || (!it->head.isEmpty() && it->head != head))
        return false;
    // Matching answers first use up the after count, passing unchanged.
    if (it->after > 0) {
        --it->after;
        return false;
    }
    // A negative times never reaches zero, so the fault stays. With times 2 it applies twice and
    // is then removed.
    if (it->times > 0 && --it->times == 0)
        faults_.erase(it);
    return true;
}

bool Simulator::answer(const QByteArray &frame, const QByteArray &next) {
    // The four-character head matches the command keys and the fault heads; headOf keeps the comma
    // for building replacement frames.
    const QByteArray head = frame.mid(5, 4);
    if (takeFault(Fault::Silence, head))
        return false;
    if (takeFault(Fault::LoneCr, head)) {
        // The lone CR goes out in place of the frame, and nothing is merged.
        enqueue(QByteArray(1, CR), 0);
        return false;
    }
    if (takeFault(Fault::BusyAhead, head))
        sayBusy(headOf(frame));
    QByteArray out = frame;
    // Busy is checked first, so a Nak fault keeps its count whenever Busy applies.
    if (takeFault(Fault::Busy, head))
        out = buildFrame(headOf(frame) + SUB);
    else if (takeFault(Fault::Nak, head))
        out = buildFrame(headOf(frame) + NAK);
    // The digits are changed after any Busy or Nak replacement: "0C" becomes "0D", and "FF" wraps
    // to "00".
    if (takeFault(Fault::BadChecksum, head)) {
        const qsizetype at = out.size() - 3;
        const quint8 wrong = static_cast<quint8>(out.mid(at, 2).toUInt(nullptr, 16) + 1);
        out.replace(at, 2, QByteArray::number(wrong, 16).toUpper().rightJustified(2, '0'));
    }
    if (takeFault(Fault::SwappedEnd, head))
        out.back() = out.back() == EOT ? ETB : EOT;
    const bool merged = takeFault(Fault::Merged, head);
    if (merged)
        out += next.isEmpty() ? out : next;
    if (takeFault(Fault::Junk, head))
        out.prepend(junk_);
    const int delay = takeFault(Fault::Slow, head) ? slowDelayMs_ : 0;
    if (takeFault(Fault::Split, head)) {
        qsizetype cut = out.indexOf(CR);
        // The frame is cut after its first CR unless there is none or it is the last byte;
        // otherwise it is cut in half. The second piece is due splitDelayMs_ later, so the order
        // holds.
        cut = cut >= 0 && cut + 1 < out.size() ? cut + 1 : out.size() / 2;
        enqueue(out.left(cut), delay);
        enqueue(out.mid(cut), delay + splitDelayMs_);
    } else {
        enqueue(out, delay);
    }
    // Merging counts only when a separate next block went out, which lets sendBlock skip it.
    return merged && !next.isEmpty();
}

// Each answer is due its own delay after it was made, but the line keeps order: an answer made
// after a late one waits behind it, as the instrument answers its requests one after another.
void Simulator::enqueue(const QByteArray &bytes, int delayMs) {
    if (!clock_.isValid())
        clock_.start();
    const qint64 due = clock_.elapsed() + delayMs;
    // An answer never becomes due before the one queued ahead of it: a 10 ms answer behind a chunk
    // due at 300 ms goes out at 300.
    out_.append({bytes, out_.isEmpty() ? due : std::max(due, out_.last().dueMs)});
    pump();
}

void Simulator::pump() {
    while (!out_.isEmpty()) {
        Chunk &first = out_.first();
        const qint64 wait = first.dueMs - clock_.elapsed();
        // A chunk that has begun to go out is finished regardless of its due time.
        if (wait > 0 && !writing_) {
            outTimer_.start(static_cast<int>(wait));
            return;
        }
        while (!first.bytes.isEmpty()) {
            // A write may take only part of the chunk, so the loop writes the rest until the line
            // blocks.
            const ssize_t n = ::write(master_, first.bytes.constData(), first.bytes.size());
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK) {
                    writing_ = true;
                    writeNotifier_->setEnabled(true);
                    return;
                }
                first.bytes.clear();  // nobody can read the line: drop the answer
                break;
            }
            first.bytes.remove(0, n);
        }
        writing_ = false;
        // The chunk leaves the queue only once it has been written whole or dropped.
        out_.removeFirst();
    }
}

void Simulator::onWritable() {
    // The notifier is disabled before pump, which enables it again only if the line blocks once
    // more.
    writeNotifier_->setEnabled(false);
    pump();
}

}  // namespace sim

#include "moc_Simulator.cpp"
