#pragma once
#include "sim/SimProtocol.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class QSocketNotifier;

namespace sim {

// What the instrument answers to one request.
struct Reply {
    enum class Kind { Silent, Short, Single, Blocks };
    Kind kind = Kind::Silent;
    char answer = ACK;           // Short: ACK, NAK or SUB as the eleventh character
    QByteArray body;             // Single: the text after the head "XX,F,"
    QList<QByteArray> blocks;    // Blocks: one body per block, sent ETB ... EOT
    bool powerOffAfter = false;  // the instrument switches itself off once the answer is out

    static Reply silent() { return {}; }
    static Reply shortAnswer(char c);
    static Reply single(const QByteArray &body);
    static Reply blockAnswer(const QList<QByteArray> &bodies);
};

// Faults the instrument can be told to make. Each applies to the next answers the
// instrument sends (a single reply, a short answer or one block, resends included); LostAck
// applies to the host's acknowledgement frames and Refuse to the host's requests instead.
enum class Fault {
    BadChecksum,  // checksum digits one off
    Nak,          // a NAK short answer in place of the answer (the request was carried out)
    Busy,         // a SUB short answer in place of the answer
    BusyAhead,    // a SUB short answer at once, unasked, ahead of any answer held back, and then
                  // the answer itself (with Slow: busy said while the answer is held back)
    Silence,      // nothing at all
    LoneCr,       // a single CR in place of the answer
    Split,        // the frame in two writes, cut after its first CR (or in its middle)
    Merged,       // two frames in one write: the next block with it, or the answer twice
    Junk,         // junk bytes before the STX
    Slow,         // the answer written only after the slow delay (setSlowDelay; it may be
                  // longer than the host's time-out, so the host's resend comes first); the
                  // answers made meanwhile that are not slow go out before it
    LostAck,      // the host's acknowledgement of a block is lost on the line: the block is not
                  // taken as accepted, so the host's later refusal brings the same block again
    Refuse,       // the request is refused with a NAK short answer and not carried out: nothing
                  // stored, nothing erased, no power off
    SwappedEnd,   // the frame's terminator swapped, EOT for ETB and ETB for EOT: the byte after the
                  // checksum, which no check covers
    LostFrame,    // a frame of the host's is lost on the line: the instrument hears nothing of it
};

// The instrument's end of a pseudo-terminal pair. The host opens slavePath() exactly as a
// serial port. Requests are answered through a command table keyed by the head ("DR,R");
// block answers wait for the host's acknowledgement frame before the next block and send
// the block again when it is refused. Runs in the event loop of the thread it lives in.
class Simulator : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<Reply(const HostFrame &request)>;

    explicit Simulator(QObject *parent = nullptr);
    ~Simulator() override;

    // Opens the pseudo-terminal pair; false (and errorString()) when the system refuses.
    bool start();
    QString slavePath() const { return slavePath_; }
    QString errorString() const { return error_; }

    // The command table; a head without a handler is refused with a NAK short answer.
    void setCommand(const QByteArray &head, Handler handler);
    void removeCommand(const QByteArray &head);

    // times < 0: every answer from now on; times 0 removes the fault. With `head` ("XZ,R")
    // the fault applies only to the answers to that command; the first `after` answers it would
    // apply to pass untouched.
    void setFault(Fault fault, int times = 1, const QByteArray &head = {}, int after = 0);
    void clearFaults();
    void setSlowDelay(int ms) { slowDelayMs_ = ms; }
    void setSplitDelay(int ms) { splitDelayMs_ = ms; }
    void setJunk(const QByteArray &junk) { junk_ = junk; }
    // While a block answer waits for the acknowledgement of its block, a busy short answer of its
    // head goes out every `ms` milliseconds, unasked, ahead of any answer held back (Slow); 0 (the
    // default) stops it.
    void setBusyRepeat(int ms);

    // A switched-off instrument keeps recording what arrives but answers nothing, and forgets the
    // block answer it was giving: switched on again, it goes on with none of it.
    bool poweredOn() const { return poweredOn_; }
    void setPoweredOn(bool on);
    // After a power off, switch on again by itself after `ms` (negative: stay off).
    void setPowerOnDelay(int ms) { powerOnDelayMs_ = ms; }

    // The cradle's modem lines, which a pseudo-terminal lacks: written to the file the host reads
    // in their place ($TQ35X_COM<N>_LINES) as the names of the lines that are on ("CTS DSR CD"),
    // each change replacing the file whole. Lines rising from none are an instrument put in,
    // which is on; no line is no instrument, and nothing answers.
    enum ModemLine { CTS = 1, DSR = 2, CD = 4, AllLines = CTS | DSR | CD };
    // Where the lines are written; nothing is written before it is set.
    void setModemLineFile(const QString &path) { modemLineFile_ = path; }
    // False (and errorString()) when the file could not be written: the host reads no change.
    bool setModemLines(int lines);
    int modemLines() const { return modemLines_; }

    // Every frame the host sent, in order, terminator included (safe from any thread).
    QList<QByteArray> hostFrames() const;
    // The command texts of those frames ("DR,R,", "DR,R,<ACK>" ...).
    QList<QByteArray> hostTexts() const;
    void clearRecord();

signals:
    void frameReceived(const QByteArray &raw);
    void poweredOff();

private:
    struct Chunk {
        QByteArray bytes;
        qint64 dueMs = 0;  // on clock_
    };

    void onReadable();
    void onWritable();
    void handleFrame(const HostFrame &frame);
    void handleAcknowledgement(bool accepted);
    void dispatch(const HostFrame &request, const Reply &reply);
    void sendBlock(qsizetype index);
    bool takeFault(Fault fault, const QByteArray &head);
    // Sends one answer through the active faults; `next` is written in the same write when
    // the Merged fault applies (defaults to the answer itself). Returns whether it merged.
    bool answer(const QByteArray &frame, const QByteArray &next = {});
    void enqueue(const QByteArray &bytes, int delayMs);
    void pump();
    void repeatBusy();
    void sayBusy(const QByteArray &head);

    int master_ = -1;
    int slave_ = -1;  // kept open so the host can close and reopen its end
    QString slavePath_;
    QString error_;
    QSocketNotifier *readNotifier_ = nullptr;
    QSocketNotifier *writeNotifier_ = nullptr;
    QByteArray rx_;

    QHash<QByteArray, Handler> commands_;
    struct FaultSetting {
        int times = 0;
        QByteArray head;
        int after = 0;
    };
    QMap<Fault, FaultSetting> faults_;
    int slowDelayMs_ = 300;
    int splitDelayMs_ = 30;
    QByteArray junk_ = QByteArray("\x7F#?", 3);
    bool poweredOn_ = true;
    int powerOnDelayMs_ = -1;
    QString modemLineFile_;
    int modemLines_ = 0;

    // Running block answer.
    QByteArray blockHead_;
    QList<QByteArray> blocks_;
    qsizetype acked_ = 0;
    qsizetype sent_ = 0;

    QList<Chunk> out_;  // in the order they go on the line: by due time
    QElapsedTimer clock_;
    QTimer outTimer_;
    QTimer busyTimer_;
    bool writing_ = false;  // the first chunk is partly written

    mutable QMutex recordMutex_;
    QList<QByteArray> record_;
};

}  // namespace sim
