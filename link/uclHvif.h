#pragma once
#include "core/OleDate.h"
#include "platform/IrdaPort.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class CommPort;
class FileReplacement;
class QElapsedTimer;
class QTimer;
class clsAlarmEvents;
class clsAlarms;
class clsHistorys;
class clsInstrument;
class clsIntervals;
class clsPowerEvents;
class clsTroubleEvents;

// The link to one instrument: the serial port and the infrared control, the framed command
// protocol with its checksum, acknowledgements, retries and time-outs, the reply parser and
// the serial log. Every operation sends a request and waits, letting the message loop run,
// until the receive side or the 100 ms timer ends the exchange (see Operation).
class uclHvif : public QWidget {
    Q_OBJECT
public:
    // Status: the state of the running exchange. The host treats 0 and 1 as not linked.
    enum : int32_t {
        StatusIdle = 0,
        StatusReady = 2,
        StatusAwaitBlocks = 3,
        StatusAwaitReply = 4,
        StatusAwaitAck = 5,
        StatusDone = 6,
        StatusFailed = 7,
        StatusCanceled = 8,
    };

    // Protocol characters.
    static constexpr char16_t STX = 0x02, ETX = 0x03, EOT = 0x04, ACK = 0x06, CR = 0x0D, NAK = 0x15, ETB = 0x17,
                              SUB = 0x1A;

    // A reply frame taken apart by ParseReply, for the handler of its head.
    struct Reply {
        QChar Terminator;  // ETB when more blocks follow, EOT on the last or only one
        QChar Answer;      // the frame's eleventh character: ACK, NAK or SUB in a short answer
        QString Head;      // command letters, ",", form letter: "DR,R"
        QStringList Fields;  // the body split at "," and CR, empty fields dropped
        QString Frame;       // the whole frame with its CRs replaced by ","

        int FieldCount() const { return Fields.size(); }
        // Field i (from 0); the empty text beyond the count.
        QString Field(int i) const { return Fields.value(i); }
    };
    // Stores what a reply carries, or judges it; false refuses the frame. An exception refuses
    // it too, with "<<< Response error >>>" in the serial log.
    using ReplyHandler = std::function<bool(const Reply &)>;

    // Without an infrared backend the infrared control never finds a device.
    explicit uclHvif(QWidget *parent = nullptr, std::unique_ptr<IrdaBackend> irda = {});
    ~uclHvif() override;

    // One line in the serial log, with the time in front.
    void AddLog(const QString &text);

    // Reply time-out in seconds (held in 100 ms ticks); above 3276 s VbError 6 and no change.
    int16_t Timeout() const;
    void setTimeout(int16_t seconds);
    // Retries per exchange: resends, NAK frames, link probes.
    int16_t Retry() const { return Retry_; }
    void setRetry(int16_t retry) { Retry_ = retry; }

    // True abandons the running exchange: at the next reception, or at the next tick of the
    // 100 ms timer while an operation waits.
    bool Cancel() const { return Cancel_; }
    void setCancel(bool cancel) { Cancel_ = cancel; }
    // The program is ending (Exit, or a termination signal, which counts from the moment it is
    // caught, before the event loop delivers it): every exchange is cancelled, and nothing follows
    // a power-off's acknowledgement but the port closed.
    void setEnding() { Ending_ = Cancel_ = true; }
    bool Ending() const;

    // Targets that the reply handlers fill, owned by the host.
    clsAlarms *Alarms() const { return Alarms_; }
    void setAlarms(clsAlarms *alarms) { Alarms_ = alarms; }
    clsHistorys *History() const { return History_; }
    void setHistory(clsHistorys *history) { History_ = history; }
    clsInstrument *Instrument() const { return Instrument_; }
    void setInstrument(clsInstrument *instrument) { Instrument_ = instrument; }
    clsIntervals *Intervals() const { return Intervals_; }
    void setIntervals(clsIntervals *intervals) { Intervals_ = intervals; }

    int16_t DumpListFileNo() const { return DumpListFileNo_; }
    void setDumpListFileNo(int16_t fileNo) { DumpListFileNo_ = fileNo; }
    // 0 or less: no serial log is written.
    int16_t SerialFileNo() const { return SerialFileNo_; }
    void setSerialFileNo(int16_t fileNo) { SerialFileNo_ = fileNo; }

    // The serial port. Its refusals (CommPortError) go to the caller.
    int16_t CommPort() const;
    void setCommPort(int16_t port);
    bool PortOpen() const;
    void setPortOpen(bool open);
    bool DTREnable() const;
    void setDTREnable(bool on);
    bool RTSEnable() const;
    void setRTSEnable(bool on);
    QString Settings() const;
    void setSettings(const QString &settings);

    // Kept for the host; Index 0..4, otherwise VbError 9.
    int32_t FactCal(int16_t index) const;
    void setFactCal(int16_t index, int32_t value);

    // Accepted and ignored.
    void setSystemBlock(const QVariant &) {}

    // The link is usable and nothing is pending; sends nothing.
    void DisConnect();
    // Marks the link up, so the reply time-out runs; always True.
    bool Connected();

    // The 100 ms timer on or off.
    bool TimerEnabled() const;
    void setTimerEnabled(bool on);

    int32_t Status() const { return Status_; }
    // An operation is running: a second one would be refused.
    bool OperationRunning() const { return OperationRunning_; }
    void setStatus(int32_t status) { Status_ = status; }

    // Sends one frame after the pause of LinkDelay since the last reception. InitFlag True
    // starts a new exchange (the retry count starts again). A frame that is no wire text is
    // refused (see IsWireText).
    void DataSend(const QString &datas, bool initFlag);

    // The current-reading poll of every second. Switching it off waits for a pending answer.
    bool RunDensty() const;
    void setRunDensty(bool on);

    // The host's stored properties: "Enabled", "CommPort", "DTREnable", "RTSEnable",
    // "Settings"; a missing key takes its default (True, 1, True, False, "19200,E,8,1").
    void ReadProperties(const QVariantMap &bag);
    QVariantMap WriteProperties() const;

    // Log downloads into the collection given: each empties it, sends its request and waits
    // until the last block was accepted (True, Status done) or the exchange failed or was
    // cancelled (False, Status ready). GetHistory asks for the seven channels in turn and
    // keeps nothing when any channel failed;
    // GetLatestHistory reads the latest calibration into the instrument record.
    bool GetInterval(clsIntervals *iObj);
    bool GetAlarm(clsAlarms *aObj);
    bool GetAlarmEvent(clsAlarmEvents *aObj);
    bool GetTroubleEvent(clsTroubleEvents *aObj);
    bool GetPowerEvent(clsPowerEvents *aObj);
    bool GetHistory(clsHistorys *iObj);
    bool GetLatestHistory(clsInstrument *iObj);
    // The blocks the last log download (not the history) kept, in order: two readings of one log
    // give the same.
    const QStringList &DownloadedBlocks() const { return DownloadedBlocks_; }

    // The handler of each head in the list, in place of any before.
    void setReplyHandler(const QStringList &heads, ReplyHandler handler);

    // Frames: STX, "0001", Text, ETX, checksum, Terminator.
    static QString BuildFrame(const QString &text, QChar terminator);
    // Every character goes on the line as one byte (Latin-1). A frame holding any other is
    // never sent: an exchange refuses it (logged, False), DataSend logs it and throws VbError 5.
    static bool IsWireText(const QString &text);
    // The frame checksum of a received frame without its checksum digits and terminator.
    static int16_t ReplyChecksum(const QString &text);
    // Only the characters 32..127.
    static QString StripControlChars(const QString &text);
    // Control characters made visible for the serial log: "[STX]", "[07]" ...
    static QString ShowControlChars(const QString &text);

    // One running operation. It refuses to start (and logs it) while another one waits; it
    // sets OperationOk and, unless told otherwise, clears Cancel. Its exchanges follow one
    // pattern: Status := the awaited state, send the request, let the message loop run until
    // the receive side or the timer changes Status.
    class Operation {
    public:
        Operation(uclHvif &link, const QString &name, bool clearCancel = true);
        ~Operation();
        Operation(const Operation &) = delete;
        Operation &operator=(const Operation &) = delete;

        bool refused() const { return refused_; }
        // One exchange; onPass runs on every pass of the wait (progress texts). True when it
        // ended with StatusDone.
        bool exchange(int32_t awaited, const QString &commandText, const std::function<void()> &onPass = {});

    private:
        uclHvif &link_;
        bool refused_;
    };

    // Instrument read: empties the record, then walks the read table (0..28); the compensation
    // read walks its compensation rows (16..26) without emptying. After the first exchange that
    // does not complete nothing more is sent; the failure is noted in the record's FailLine and
    // in the serial log. nullptr: False, nothing sent.
    bool GetInstrument(clsInstrument *iObj);
    bool GetCompensation(clsInstrument *iObj);

    // Settings writes. SetInstrument sends one write per group whose change flags are set, in a
    // fixed order, stops at the first refusal and clears the flags of every accepted group;
    // True when something was sent and all of it accepted. A value that would not fit its
    // field on the wire is never cut: its write is refused (logged) and nothing is sent for it.
    bool SetInstrument(clsInstrument *iObj);
    // True when the record holds a change that SetInstrument writes.
    static bool HasSettingsToWrite(const clsInstrument &record);
    // The names of the groups of settings SetInstrument would write for the record, in the order
    // it writes them ("User ID", "Gases", "Alarm levels" ...): what is still to be sent.
    static QStringList PendingSettings(const clsInstrument &record);
    // The last SetInstrument set every warning level on the instrument to 0 before writing the
    // alarm levels, and the real warning levels did not follow.
    bool WarningsLeftAtZero() const { return WarningsLeftAtZero_; }
    // Store typ (0..9; anything else is refused without a change) and write it at once.
    bool SetUG(clsInstrument *iObj, int16_t typ);
    bool SetLP(clsInstrument *iObj, int16_t typ);
    bool SetXI(clsInstrument *iObj, int16_t typ);
    bool SetC1(clsInstrument *iObj, const QString &p1, const QString &p2, const QString &p3, const QString &p4,
               const QString &p5, const QString &p6);
    // Sends cmd & "," & subcmd & ","; the answer goes to the record of the last operation.
    bool ExecCompensation(const QString &cmd, const QString &subcmd = QStringLiteral("E"));

    // Zero and span calibration: start, then poll until the instrument gives its 7-character
    // result. The per-channel outcome of the last result: True for "0" at channel Index (0..6).
    bool ZeroCal(const QString &GasFlag);
    bool ZeroStatus(int16_t Index) const;
    bool SpanCal(const QString &GasFlag);
    bool SpanStatus(int16_t Index) const;
    // The last ZeroCal or SpanCal failed at its start (not acknowledged) and has written the
    // calibration failure line to the serial log itself.
    bool CalibrationFailLogged() const { return CalibrationFailLogged_; }
    // Sets the instrument clock ("HC,W," and YYMMDDhhnnss); True when the echo matched.
    bool SetDateTime(OleDate vData);
    // Writes identity, interval, overwrite and every channel's settings, sets the clock and
    // clears the logger; all three run, True only when all three succeeded.
    bool SetInitValue(clsInstrument *Objs);

    // The serial number the instrument in the cradle answers ("IN,R,", with the usual retries),
    // read into a record of its own: the shortest exchange that tells one instrument from another.
    // None when it did not answer, or when the exchange was refused or cancelled.
    std::optional<QString> ReadSerialNo();
    // What the last identity read found: the serial number answered, or none.
    const std::optional<QString> &SerialNoRead() const { return SerialNoRead_; }
    // The last identity read found none because its last answer said the instrument was busy.
    bool SerialNoReadBusy() const { return SerialNoReadBusy_; }

    // The instrument a command is meant for, as its caller knows it: its serial number, and the
    // caller's judgement of each identity read that gates a copy of the command (the serial number
    // answered, or none): True while the instrument in the cradle is still the one meant. What a
    // hand at the cradle may have done since the caller first named it is the caller's to judge.
    struct InstrumentMeant {
        QString SerialNo;
        std::function<bool(const std::optional<QString> &answered)> StillInCradle;
    };

    // Erases the instrument's logs and polls until it reports the erase done. Given the instrument
    // meant, each copy of the erase request goes out only right after the instrument in the cradle
    // answered the identity read and the caller judged it the one meant: an instrument swapped in
    // meanwhile is never erased (see SerialNoRead).
    bool BodyDataClear(const std::optional<InstrumentMeant> &meant = std::nullopt);
    // The instrument acknowledged the erase command of the last BodyDataClear: it began erasing,
    // whatever the polls after it gave (or an error that ended them).
    bool ClearStarted() const { return ClearStarted_; }
    // Switches the instrument off and resets the link: port closed, a pause (five seconds),
    // link down and idle, port opened again. Modem lines down at the close and up at the reopen
    // are an instrument put in during the pause, and connect; at lines up at both, the identity is read
    // with the usual retries, and an instrument other than the one meant that answers (put in during
    // the pause) is connected, while the one meant coming on again is not. True,
    // unless the program is ending (see setEnding): the pause ends then and the port stays closed,
    // and a reopen's identity read ends with nothing reset; or unless the instrument refused the
    // command (see PowerOffRefused): it is still on, and nothing is closed or reset. Given the instrument meant, each copy goes out as
    // BodyDataClear sends its erase; when the caller judges the instrument in the cradle another,
    // or unknown, False, with nothing closed or reset. The instrument meant answering at the reopen
    // after a copy whose acknowledgement was not heard was not switched off: the next copy goes
    // out while copies remain.
    bool BodyPowerOff(const std::optional<InstrumentMeant> &meant = std::nullopt);
    // The last BodyPowerOff was refused: the instrument kept answering, never with acceptance.
    // An instrument that went silent may have switched off before answering: no refusal.
    bool PowerOffRefused() const { return PowerOffRefused_; }
    // The instrument answered the last BodyPowerOff's command with acceptance, or it went silent
    // after the command went out and stayed silent through every identity read after it (that
    // before the next copy, with every try, and that at the reopen) while its modem lines stayed
    // up: an instrument that is on answers (an acceptance, a refusal, busy, its serial number),
    // so only then is it known to be off.
    bool PowerOffCarriedOut() const { return PowerOffCarriedOut_; }
    // The instrument acknowledged the last BodyPowerOff's command (not silence taken for it).
    bool PowerOffAcknowledged() const { return PowerOffAcknowledged_; }
    // The last BodyDataClear or BodyPowerOff sent its command at least once: one given the
    // instrument meant sends nothing while its caller judges the cradle to hold another.
    bool CommandSent() const { return CommandSent_; }
    // The last BodyDataClear or BodyPowerOff sent its command, unacknowledged, and held the next
    // copy back as its caller judged the instrument in the cradle not known to be the one meant:
    // whether the instrument carried it out is not known.
    bool ResendHeldBack() const { return ResendHeldBack_; }
    int32_t PowerOffPause() const { return PowerOffPause_; }
    void setPowerOffPause(int32_t ms) { PowerOffPause_ = ms; }
    // How often every modem line went down and stayed down past a contact's bounce: the
    // instrument was taken out of its cradle. A run that sees the count change has lost its
    // instrument, and whatever it sends next reaches the next one put in.
    int32_t InstrumentsTakenOut() const { return InstrumentsTakenOut_; }
    // Every modem line is down, for less time than a removal takes to count: the instrument is
    // being taken out, or its contacts bounce.
    bool LinesDownUnsettled() const;
    // A modem line is up as the port last saw it.
    bool AnyLineUp() const { return ModemLines() != 0; }
    // How often every modem line went down, however briefly (a bounce too). An instrument may be
    // swapped for another within a bounce: what was read, or an identity answered, before such a
    // moment tells nothing of the instrument in the cradle after it.
    int32_t LinesDropped() const { return LinesDropped_; }
    // A serial number answered blank (stored as "*"): it tells no instrument from another.
    static bool IsBlankSerial(const QString &serialNo);

    // Memory dumps of the EEPROM ("EP,R,") and the FRAM ("EF,R,") into a dump list file.
    bool GetRomDump(const QString &FileNames);
    bool GetRomDump2(const QString &FileNames);

    // The completion polls of calibration and logger clear: the pause between two polls and
    // the overall limit, in milliseconds.
    int32_t PollInterval() const { return PollInterval_; }
    void setPollInterval(int32_t ms) { PollInterval_ = ms; }
    int32_t PollLimit() const { return PollLimit_; }
    void setPollLimit(int32_t ms) { PollLimit_ = ms; }

signals:
    void OnConnect();
    // Every modem line went down and one came up again while the link stayed up: the same
    // instrument's contacts bounced, or another instrument was put in as quickly as a hand swaps
    // them. Raised from the message loop, as OnConnect is.
    void LinesReturned();
    void Densty(float gas0, float gas1, float gas2, float gas3, float gas4, float gas5, float gas6);
    void ConnectRetry(int16_t count);
    void InstMessage(const QString &text);
    void InterMessage(const QString &text);
    void AlarmMessage(const QString &text);
    void DumpMessage(const QString &text);
    void IrDAError(int16_t errorNumber);
    void StsTransmit();
    void StsIdle();
    // An instrument operation started (True) or ended (False): windows grey their link
    // commands while one runs.
    void OperationRunningChanged(bool running);
    // The serial port's file standing in for its modem lines cannot be read (see CommPort): a
    // text for the user; the lines count as off.
    void ModemLineFileUnreadable(const QString &text);

private:
    friend struct LinkTestAccess;
    friend struct LinkOpsTestAccess;
    enum : int32_t { LinkDown = 0, LinkProbing = 2, LinkUp = 3 };

    // The pause of LinkDelay since the last reception; the message loop runs meanwhile, and a
    // Cancel ends it at once.
    void AwaitLinkDelay();

    // Receive side.
    void mscComm_OnComm();
    void ZelIrDA1_Notify();
    void tmrTimer_Timer();
    void tmrDenst_Timer();
    void ReceiveSerial();
    void LineError(int16_t event);
    void ModemLineChange();
    // The modem lines as the port last saw them: CTS 1, DSR 2, CD 4.
    int ModemLines() const;
    // OnConnect, raised from the message loop once the port's notification has returned.
    void RaiseConnect();
    void RaiseLinesReturned();
    // Every line stayed down: the instrument was taken out, and the link is ready for the next.
    void LinesStayedDown();
    // After the power-off's pause, with lines up at the close and at the reopen: the serial number
    // the instrument in the cradle answers, or none (an error of the port is logged).
    std::optional<QString> ReadSerialNoAtReopen(Operation &operation);
    // The identity read inside a running operation; it sets SerialNoRead.
    std::optional<QString> ReadSerialNo(Operation &operation);
    // What a command meant for one instrument came to.
    enum class CommandResult {
        Acknowledged,
        Failed,   // the last copy was not accepted: refused, busy, unanswered or cancelled
        NotSent,  // the caller judged the instrument in the cradle not to be the one meant
        // After a copy went out, the next exchange (the identity read before a resend, or the
        // last copy) heard nothing at all while every modem line stayed up.
        Silent,
    };
    // A command that must reach one instrument only ("XC,E,", "RO,W,"): without the instrument
    // meant, one exchange with the usual retries; with it, each copy goes out only right after an
    // identity read that the caller judges the instrument meant (see InstrumentMeant). `copies`
    // counts the copies sent, across calls: (Retry + 1) in all.
    CommandResult ExchangeWithInstrument(Operation &operation, const QString &request,
                                         const std::optional<InstrumentMeant> &meant, int &copies);
    void DeviceFound();
    void FramingLoop(bool infrared);
    QString NullToStr(const QByteArray &bytes);

    // Frames and replies.
    QString AckFrame() const;
    QString NakFrame(QChar terminator) const;
    // What a received frame is to the framing: refused, accepted, a copy of the block last kept
    // to be acknowledged again without being kept twice, a busy answer to a block download
    // (it holds no block yet), a frame dropped with nothing sent to the instrument (no answer to
    // the request that waits, see AwaitedHead, or a block already kept: the wait goes on), a copy
    // of the block last kept that may be a late answer, refused without counting a retry, or a
    // block out of sequence, which fails the download.
    enum class Verdict { Refused, Accepted, Replayed, Busy, Dropped, AskedAgain, OutOfSequence };
    Verdict ParseReply(const QString &frame);
    // Only a reply to the request that waits for its answer ends an exchange. That request is
    // the last frame sent while Status awaits an answer, and its answer carries its head
    // (command letters, ",", form letter: "XS,W"), which a block download's acknowledgements and
    // refusals repeat. Empty while no request waits. A late answer to an earlier request (one the
    // reply time-out sent again, or the request before) carries another head, or comes when
    // nothing waits.
    QString AwaitedHead() const;
    static bool IsAwaiting(int32_t status) {
        return status == StatusAwaitBlocks || status == StatusAwaitReply || status == StatusAwaitAck;
    }
    // Where a reply stands in the running block download. Only the block after the last one
    // kept is handed on (no value); it must carry the block count of the first block, and a gap
    // or another count fails the download. Its terminator, which the checksum does not cover,
    // must end the answer exactly when it is the last block, or the block is refused as damaged.
    // The instrument answers every frame it hears once, so a copy of the block last kept (or an
    // older block) may be one of the late answers still due to frames sent before our
    // acknowledgement: the instrument has moved on since, and acknowledging the copy would make
    // it skip a block. Such a copy is dropped, or refused when it follows a refusal sent after the
    // acknowledgement (it may be that refusal's answer). When no such answer is due, a copy of
    // the block last kept that follows a refusal sent after the acknowledgement answers that
    // refusal: the instrument never heard the acknowledgement, and the copy is acknowledged again
    // without being kept twice, never taken for the end of the answer. Any other copy is dropped.
    std::optional<Verdict> SequenceBlock(const Reply &reply);
    // The block count and the block number of a block's envelope (fields 0 and 1).
    struct BlockEnvelope {
        int Count = 0;
        int Number = 0;
    };
    static std::optional<BlockEnvelope> EnvelopeOf(const Reply &reply);
    // Notes a refusal sent in answer to the blocks, and an acknowledgement before it is sent
    // (of a new block: the answers still due at that moment are late ones).
    void NoteRefusal();
    void NoteAcknowledgement(bool newBlock);
    // Counts a frame sent (true) or received (false) since the last block download's request when
    // it carries the download's head (at its place in the frame, as ParseReply reads it): only
    // such a frame is one of the download's answers. A reply of another request (a late answer of
    // the line check or of an earlier request) or a lone CR, which may answer anything, is none.
    // Nor is a busy answer: the instrument also says it is busy unasked, so one settles no answer
    // still owed. One that did answer a frame leaves an answer counted as owed that never comes,
    // which costs no more than a line check before the next download of the head, or a copy of a
    // block asked for again.
    void CountBlockDownloadFrame(const QString &frame, bool sent);
    void FillReplyHandlers();
    void FillSettingsReplyHandlers();
    void FillCommandReplyHandlers();
    void FillDumpReplyHandlers();
    // The record the reply handlers fill; a reply that needs one while none is set is refused.
    clsInstrument &Target() const;

    // Instrument read and writes.
    struct ReadCommand {
        QString Text;           // the read request, "VP,R,"; empty: nothing sent
        int32_t MinimumRom;     // sent only to an instrument whose RomNumber is above this
    };
    static std::array<ReadCommand, 30> MakeReadCommandTable();
    bool ReadWalk(clsInstrument *iObj, int first, int last, bool clearRecord, const QString &name);
    bool SetSingle(clsInstrument *iObj, int16_t typ, const QString &command, void (clsInstrument::*set)(int16_t),
                   void (clsInstrument::*setChanged)(bool));
    // Starts the calibration "SZ" or "S2" and polls for its result, which only the answer to
    // one of its own polls fills.
    bool Calibrate(const QString &command, const QString &GasFlag, QString &result);
    // Waits PollInterval before the next completion poll; False (logged) when Cancel is set or
    // the polls have run past PollLimit.
    bool NextPoll(const QElapsedTimer &polling, const QString &poll);
    // Lets the message loop run for ms milliseconds.
    static void Pause(int32_t ms);

    // Memory dumps.
    bool RomDump(const QString &FileNames, const QString &request, const QString &title);
    bool DumpBlock(const Reply &reply);
    void WriteDumpPage();
    // False (logged, the partial list dropped) when the dump list cannot be written.
    bool WriteDumpLine(const QString &line);
    void DumpListNotWritten(const std::exception &error);
    static QString FormatDumpLine(const QString &text);

    // Log downloads and their blocks.
    template <typename Mailbox>
    bool AwaitDownload(Operation &operation, Mailbox &target, int32_t awaited, const QString &request,
                       void (uclHvif::*progress)(const QString &));
    template <typename Collection>
    bool DownloadBlocks(Collection *target, Collection *&slot, const QString &name, const QString &request,
                        void (uclHvif::*progress)(const QString &));
    // Before a block download whose head is that of the last one while answers to the last one
    // are still due: a request of another head that changes nothing in the instrument, and the
    // wait for its own answer. False when it never came.
    bool SettleLine(Operation &operation, const QString &request);
    void FillLogBlockHandlers();
    bool LogBlock(const Reply &reply);

    void AppendSerialLog(const QString &text);
    // The serial log is written: texts for it are only worth building then.
    bool SerialLogOn() const { return SerialFileNo_ > 0; }
    // Lets the message loop run once, waiting for the next event.
    static void Yield();

    ::CommPort *mscComm;
    IrdaPort *ZelIrDA1;
    QTimer *tmrTimer;
    QTimer *tmrDenst;
    QTimer *tmrLinesDown;  // runs while every modem line is down, until they count as taken out

    int16_t Retry_ = 0;
    int16_t TimeoutTicks_ = 0;
    int16_t RetryCount_ = 0;
    int16_t ReplyTimer_ = 0;
    clsIntervals *Intervals_ = nullptr;
    clsAlarms *Alarms_ = nullptr;
    clsInstrument *Instrument_ = nullptr;
    clsHistorys *History_ = nullptr;
    clsAlarmEvents *AlarmEvents_ = nullptr;
    clsTroubleEvents *TroubleEvents_ = nullptr;
    clsPowerEvents *PowerEvents_ = nullptr;
    int16_t HistoryChannel_ = 0;  // channel 0..6 of the running history download
    std::array<int32_t, 5> FactCal_{};
    int32_t TickCounter_ = 0;
    int16_t SerialFileNo_ = 0;
    int16_t DumpListFileNo_ = 0;
    QString LastFrame_;
    bool Cancel_ = false;
    bool Ending_ = false;
    QString RxBuffer_;
    bool OperationOk_ = false;
    int32_t Status_ = StatusIdle;
    int32_t LinkState_ = LinkUp;
    int LinesSeen_ = 0;  // the modem lines at the last change or at the port's opening
    bool ConnectPending_ = false;
    bool LinesReturnedPending_ = false;
    std::optional<QString> SerialNoRead_;
    bool SerialNoReadBusy_ = false;
    bool SerialNoReadSilent_ = false;  // the last identity read heard nothing at all
    int32_t ReceptionsHeard_ = 0;  // how often anything came in from the instrument
    bool LastAnswerBusy_ = false;  // the last answer to the last request sent was a busy one
    int32_t InstrumentsTakenOut_ = 0;
    int32_t LinesDropped_ = 0;

    QHash<QString, ReplyHandler> ReplyHandlers_;
    // The blocks of the last block download: the head they carry, the count the first block
    // announced, the number of the last block kept, the frames of its head sent and received since
    // its request, the frames sent up to the last acknowledgement (the request before the first),
    // the answers still due to frames sent before the last acknowledgement of a new block,
    // whether a refusal went out since the last acknowledgement, and whether the last answer to
    // what waited was a busy one. Kept after the download ended,
    // so that the next download of the same head settles the line first while answers are still
    // due; every request starts a new one, or none when it is no block download.
    struct BlockSequence {
        QString Head;
        int Count = 0;
        int Kept = 0;
        int Sent = 0;
        int Received = 0;
        int SentAtAck = 1;
        int LateAnswers = 0;
        bool RefusedSinceAck = false;
        bool LastAnswerBusy = false;
    };
    std::optional<BlockSequence> Blocks_;
    QStringList DownloadedBlocks_;
    // An operation is running; a second one is refused, and its waits always time out.
    bool OperationRunning_ = false;
    bool SerialLogFailed_ = false;
    // A send waits out the link delay: the reply time-out does not count meanwhile.
    bool ReplyTimeoutHeld_ = false;
    // The request that settles the line waits for its answer: any answer of its head ends it.
    bool SettlingLine_ = false;

    bool CalibrationFailLogged_ = false;
    QString ZeroResult_;
    QString SpanResult_;
    bool ClearAcknowledged_ = false;
    bool ClearStarted_ = false;
    bool PowerOffRefused_ = false;
    bool PowerOffCarriedOut_ = false;
    bool PowerOffAcknowledged_ = false;
    bool CommandSent_ = false;
    bool ResendHeldBack_ = false;
    bool WarningsLeftAtZero_ = false;
    std::array<ReadCommand, 30> ReadCommandTable_ = MakeReadCommandTable();
    int32_t PollInterval_ = 200;
    int32_t PollLimit_ = 10 * 60 * 1000;
    int32_t PowerOffPause_ = 5000;
    std::array<QString, 16> DumpLines_;
    // Addresses count modulo 2^32: only their last six hexadecimal digits are written.
    std::array<uint32_t, 16> DumpAddresses_{};
    int16_t DumpLineCount_ = 0;
    // The dump list being written; it takes the old file's place only when the dump is done.
    std::unique_ptr<FileReplacement> DumpList_;
};
