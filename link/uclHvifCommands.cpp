// The instrument's own procedures: zero and span calibration, the clock, the initial set-up,
// the logger clear and the power off. Every one starts by clearing Cancel, so a cancel left
// from an earlier download cannot fail a command the instrument has already started.
#include "core/DateText.h"
#include "core/Messages.h"
#include "core/ProgramValues.h"
#include "instrument/clsInstrument.h"
#include "link/uclHvif.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QScopedValueRollback>
#include <QTimer>

void uclHvif::Pause(int32_t ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool uclHvif::NextPoll(const QElapsedTimer &polling, const QString &poll) {
    Pause(PollInterval_);
    if (Cancel_) {
        AddLog(QStringLiteral("<<< %1 cancelled >>>").arg(poll));
        return false;
    }
    if (polling.elapsed() > PollLimit_) {
        AddLog(QStringLiteral("<<< %1 no result within %2 s >>>").arg(poll, QString::number(PollLimit_ / 1000.0)));
        return false;
    }
    return true;
}

bool uclHvif::ZeroCal(const QString &GasFlag) { return Calibrate(QStringLiteral("SZ"), GasFlag, ZeroResult_); }

bool uclHvif::SpanCal(const QString &GasFlag) { return Calibrate(QStringLiteral("S2"), GasFlag, SpanResult_); }

bool uclHvif::Calibrate(const QString &command, const QString &GasFlag, QString &result) {
    CalibrationFailLogged_ = false;
    Operation operation(*this, command + QStringLiteral(",E,"));
    if (operation.refused())
        return false;
    // An earlier calibration's result must never stand for this one, which may fail.
    result.clear();
    if (!operation.exchange(StatusAwaitAck, command + QStringLiteral(",E,") + GasFlag)) {
        AddLog(LoadMessage(5516, {DateTimeStampText(OleNow())}));
        CalibrationFailLogged_ = true;
        OperationOk_ = false;
        return false;
    }
    // The poll's handler leaves the result empty while the instrument answers busy.
    const QString poll = command + QStringLiteral(",C,");
    QElapsedTimer polling;
    polling.start();
    while (operation.exchange(StatusAwaitAck, poll)) {
        if (result.size() == 7)
            return true;
        if (!NextPoll(polling, poll))
            break;
    }
    OperationOk_ = false;
    return false;
}

bool uclHvif::ZeroStatus(int16_t Index) const {
    return ZeroResult_.size() == 7 && Index >= 0 && Index <= 6 && ZeroResult_.at(Index) == u'0';
}

bool uclHvif::SpanStatus(int16_t Index) const {
    return SpanResult_.size() == 7 && Index >= 0 && Index <= 6 && SpanResult_.at(Index) == u'0';
}

bool uclHvif::SetDateTime(OleDate vData) {
    Operation operation(*this, QStringLiteral("SetDateTime"));
    if (operation.refused())
        return false;
    TickCounter_ = 0;
    return operation.exchange(StatusAwaitAck,
                              QStringLiteral("HC,W,") + OleDateToDateTime(vData).toString(QStringLiteral("yyMMddHHmmss")));
}

bool uclHvif::SetInitValue(clsInstrument *Objs) {
    if (!Objs)
        return false;
    Objs->ClearChangeFlags();
    Objs->setChange_UserID(true);
    Objs->setChange_StationID(true);
    Objs->setChange_SerialNo(true);
    Objs->setChange_DummySerial(true);
    Objs->setChange_Interval(true);
    Objs->setChange_LogOverWrite(true);
    for (int16_t i = 0; i < 7; ++i) {
        Objs->setChange_GasEnable(i, true);
        Objs->setChange_Alarm(i, true);
        Objs->setChange_Warn(i, true);
        Objs->setChange_AutoCal(i, true);
    }
    // All three steps run whatever the earlier ones gave.
    const bool settings = SetInstrument(Objs);
    const bool clock = SetDateTime(OleNow());
    const bool cleared = BodyDataClear();
    return settings && clock && cleared;
}

std::optional<QString> uclHvif::ReadSerialNo() {
    // A cancel pressed before it cancels it too: what it would confirm is not wanted any more.
    Operation operation(*this, QStringLiteral("ReadSerialNo"), false);
    if (operation.refused()) {
        SerialNoRead_.reset();
        return std::nullopt;
    }
    return ReadSerialNo(operation);
}

std::optional<QString> uclHvif::ReadSerialNo(Operation &operation) {
    clsInstrument answered;
    const QScopedValueRollback target(Instrument_, &answered);
    SerialNoRead_.reset();
    const int32_t heard = ReceptionsHeard_;
    if (operation.exchange(StatusAwaitReply, QStringLiteral("IN,R,")))
        SerialNoRead_ = answered.SerialNo();
    SerialNoReadBusy_ = !SerialNoRead_ && LastAnswerBusy_;
    SerialNoReadSilent_ = !SerialNoRead_ && ReceptionsHeard_ == heard;
    return SerialNoRead_;
}

// A copy sent again after a lost answer reaches whatever instrument is in the cradle by then, and
// a hand can swap instruments within one time-out while the lines seem to bounce. Each copy is
// therefore one exchange without a resend of its own, and goes out only right after the
// instrument in the cradle answered the identity read and the caller judged it the one meant.
uclHvif::CommandResult uclHvif::ExchangeWithInstrument(Operation &operation, const QString &request,
                                                       const std::optional<InstrumentMeant> &meant, int &copies) {
    if (!meant) {
        ++copies;
        return operation.exchange(StatusAwaitAck, request) ? CommandResult::Acknowledged : CommandResult::Failed;
    }
    const int32_t takenOut = InstrumentsTakenOut_;
    const int32_t dropped = LinesDropped_;
    const auto linesStayedUp = [&] { return InstrumentsTakenOut_ == takenOut && LinesDropped_ == dropped; };
    for (;;) {
        const bool afterACopy = copies > 0;
        ReadSerialNo(operation);
        if (Cancel_ || Ending())
            return CommandResult::Failed;
        // An instrument that is on answers its identity read; silence after a copy went out, with
        // every line up, is the instrument switched off by it.
        if (afterACopy && SerialNoReadSilent_ && linesStayedUp()) {
            AddLog(QStringLiteral("<<< %1 not sent again: the instrument is silent with its modem lines up >>>")
                       .arg(request));
            return CommandResult::Silent;
        }
        if (!meant->StillInCradle(SerialNoRead_)) {
            // A copy that went out unacknowledged may have been carried out: said, not hidden.
            const QString what =
                !afterACopy ? QStringLiteral("%1 not sent").arg(request)
                : copies == 1
                    ? QStringLiteral("A copy of %1 went out without an acknowledgement, and the next was not sent")
                          .arg(request)
                    : QStringLiteral("%1 copies of %2 went out without an acknowledgement, and the next was not sent")
                          .arg(copies)
                          .arg(request);
            AddLog(QStringLiteral("<<< %1: the instrument in the cradle is not known to be the one meant >>>")
                       .arg(what));
            return CommandResult::NotSent;
        }
        bool acknowledged = false;
        const int32_t heard = ReceptionsHeard_;
        {
            const QScopedValueRollback single(Retry_, int16_t{0});
            acknowledged = operation.exchange(StatusAwaitAck, request);
        }
        ++copies;
        if (acknowledged)
            return CommandResult::Acknowledged;
        if (Status_ == StatusCanceled)
            return CommandResult::Failed;
        if (copies > Retry_)
            return ReceptionsHeard_ == heard && linesStayedUp() ? CommandResult::Silent : CommandResult::Failed;
    }
}

bool uclHvif::BodyDataClear(const std::optional<InstrumentMeant> &meant) {
    ClearStarted_ = CommandSent_ = ResendHeldBack_ = false;
    Operation operation(*this, QStringLiteral("BodyDataClear"));
    if (operation.refused())
        return false;
    AddLog(LoadMessage(5556));
    int copies = 0;
    const CommandResult result = ExchangeWithInstrument(operation, QStringLiteral("XC,E,"), meant, copies);
    OperationOk_ = result == CommandResult::Acknowledged;
    CommandSent_ = copies > 0;
    ResendHeldBack_ = result == CommandResult::NotSent && CommandSent_;
    // From here on the instrument erases: a poll that fails leaves the outcome unknown.
    ClearStarted_ = OperationOk_;
    if (OperationOk_) {
        const QString poll = QStringLiteral("XC,C,");
        QElapsedTimer polling;
        polling.start();
        ClearAcknowledged_ = false;
        for (;;) {
            if (!operation.exchange(StatusAwaitAck, poll)) {
                AddLog(QStringLiteral("<<< XC,C, failed: the instrument began erasing, its result is unknown >>>"));
                OperationOk_ = false;
                break;
            }
            if (ClearAcknowledged_)
                break;
            if (!NextPoll(polling, poll)) {
                OperationOk_ = false;
                break;
            }
        }
    }
    AddLog(LoadMessage(OperationOk_ ? 5557 : 5558));
    return OperationOk_;
}

// The instrument may switch off before it answers, so silence after "RO,W," is no failure: the
// link is reset whatever the port does, unless the program is ending (False then). An instrument
// that kept answering without accepting the command refused it and is still on: False, with the
// link left as it is. Silence is believed only while it lasts: the instrument meant answering at
// the reopen was not switched off, and is sent the next copy while copies remain.
bool uclHvif::BodyPowerOff(const std::optional<InstrumentMeant> &meant) {
    PowerOffRefused_ = PowerOffCarriedOut_ = PowerOffAcknowledged_ = CommandSent_ = ResendHeldBack_ = false;
    Operation operation(*this, QStringLiteral("BodyPowerOff"));
    if (operation.refused())
        return false;
    AddLog(LoadMessage(5506));
    int copies = 0;
    for (;;) {
        const int32_t takenOutAtCommand = InstrumentsTakenOut_;
        CommandResult result = CommandResult::Failed;
        try {
            result = ExchangeWithInstrument(operation, QStringLiteral("RO,W,"), meant, copies);
            // The exchange failed on an answer it refused, not on the reply time-out.
            PowerOffRefused_ = result == CommandResult::Failed && Status_ == StatusFailed && ReplySeen;
        } catch (const std::exception &e) {
            AddLog(QStringLiteral("<<< RO,W, not sent: %1 >>>").arg(QString::fromLocal8Bit(e.what())));
        }
        CommandSent_ = copies > 0;
        ResendHeldBack_ = result == CommandResult::NotSent && CommandSent_;
        if (PowerOffRefused_) {
            AddLog(QStringLiteral("<<< RO,W, refused: the instrument stays on >>>"));
            return false;
        }
        // The instrument in the cradle is not known to be the one meant: whoever it is stays on and
        // linked, and waits for its own run.
        if (result == CommandResult::NotSent)
            return false;
        PowerOffAcknowledged_ = result == CommandResult::Acknowledged;
        PowerOffCarriedOut_ = PowerOffAcknowledged_ || result == CommandResult::Silent;
        AddLog(result == CommandResult::Acknowledged ? QStringLiteral("<<< RO,W, acknowledged >>>")
               : result == CommandResult::Silent
                   ? QStringLiteral("<<< RO,W, acknowledgement not heard: the instrument went silent with its modem "
                                    "lines up, and is taken as switched off unless it answers after the pause >>>")
                   : QStringLiteral("<<< RO,W, not acknowledged >>>"));
        // Lines the link saw down as the port closes and up at the reopen are an instrument put in.
        const bool linesAtClose = ModemLines() != 0;
        // An instrument taken out while the command went out and the next put in before the close
        // brought the link up again: that one has had its connect, and its answer at the reopen is
        // no second one.
        const bool connectedSinceCommand = InstrumentsTakenOut_ != takenOutAtCommand && LinkState_ == LinkUp;
        try {
            if (PortOpen())
                setPortOpen(false);
        } catch (const std::exception &e) {
            AddLog(QStringLiteral("<<< Port not closed: %1 >>>").arg(QString::fromLocal8Bit(e.what())));
        }

        // The pause in ticks of the 100 ms timer, or the time itself when the ticks are held back
        // (the infrared probe restarts the count). A program ending waits no longer and leaves the
        // port closed: nothing follows the power-off then.
        TickCounter_ = 0;
        QElapsedTimer pause;
        pause.start();
        while (TickCounter_ < PowerOffPause_ / 100 && pause.elapsed() < PowerOffPause_ && !Ending())
            Pause(10);
        if (Ending())
            return false;

        LinkState_ = LinkDown;
        Status_ = StatusIdle;
        bool reopened = false;
        try {
            setPortOpen(true);
            reopened = true;
        } catch (const std::exception &e) {
            AddLog(QStringLiteral("<<< Port not opened: %1 >>>").arg(QString::fromLocal8Bit(e.what())));
        }
        // The lines the reopen finds up were not seen to rise. Down at the close, they are the next
        // instrument, put in during the pause. Up at both, they are the instrument just switched
        // off, in a cradle that keeps its lines, or the next one: only who answers tells, and the
        // one just switched off coming on again is no instrument put in. Lines that rose during the
        // read have connected already.
        const bool linesUp = reopened && ModemLines() != 0;
        const bool putIn = linesUp && !linesAtClose;
        const bool read = linesUp && !putIn && !connectedSinceCommand;
        const std::optional<QString> answered = read ? ReadSerialNoAtReopen(operation) : std::nullopt;
        if (Ending())
            return false;
        const bool meantAnswers = answered && meant && *answered == meant->SerialNo;
        if (meantAnswers && result == CommandResult::Silent) {
            PowerOffCarriedOut_ = false;
            if (copies <= Retry_ && meant->StillInCradle(answered)) {
                AddLog(QStringLiteral("<<< The instrument answers after the pause: it was not switched off, and "
                                      "RO,W, is sent again >>>"));
                LinkState_ = LinkUp;
                continue;
            }
            AddLog(QStringLiteral("<<< The instrument answers after the pause: it was not switched off >>>"));
        } else if (meantAnswers) {
            AddLog(IsBlankSerial(*answered)
                       ? QStringLiteral("<<< An instrument with a blank serial number answers, as the one switched off: "
                                        "it is taken for that one >>>")
                       : QStringLiteral("<<< The instrument switched off answers again: it is no instrument put in >>>"));
        }
        if (putIn || (answered && !meantAnswers && LinkState_ != LinkUp)) {
            AddLog(putIn ? QStringLiteral("<<< The modem lines came up during the pause: the instrument put in is "
                                          "connected >>>")
                         : QStringLiteral("<<< Another instrument put in during the pause answers: it is connected >>>"));
            LinkState_ = LinkUp;
            RaiseConnect();
        }
        Status_ = StatusIdle;
        AddLog(LoadMessage(5507));
        return true;
    }
}

// The identity read with the usual retries: right after a put-in the contacts may still bounce and
// a first answer be lost or late. A cradle holding the instrument just switched off costs the end
// of a run (Retry + 1) time-outs while it stays off.
std::optional<QString> uclHvif::ReadSerialNoAtReopen(Operation &operation) {
    try {
        return ReadSerialNo(operation);
    } catch (const std::exception &e) {
        AddLog(QStringLiteral("<<< IN,R, not sent: %1 >>>").arg(QString::fromLocal8Bit(e.what())));
        return std::nullopt;
    }
}
