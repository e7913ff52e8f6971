// The receive side of the link: port notifications, framing, acknowledgement, retries, the
// reply time-out and the link probe on the 100 ms timer.
#include "link/uclHvif.h"

#include "core/DateText.h"
#include "core/Messages.h"
#include "core/ProgramValues.h"
#include "platform/CommPort.h"
#include "platform/IrdaPort.h"

#include <algorithm>
#include <chrono>

void uclHvif::mscComm_OnComm() {
    const int16_t event = mscComm->CommEvent();
    try {
        if (!mscComm->PortOpen())
            return;
        switch (event) {
        case ::CommPort::comEventBreak:
        case ::CommPort::comEventFrame:
        case ::CommPort::comEventOverrun:
        case ::CommPort::comEventRxOver:
        case ::CommPort::comEventRxParity:
        case ::CommPort::comEventTxFull:
        case ::CommPort::comEventDCB: LineError(event); break;
        case ::CommPort::comEvCTS:
        case ::CommPort::comEvDSR:
        case ::CommPort::comEvCD: ModemLineChange(); break;
        case ::CommPort::comEvReceive: ReceiveSerial(); break;
        default: break;
        }
        emit StsIdle();
    } catch (const std::exception &) {
        AppendSerialLog(QStringLiteral("<<< system error >>> %1").arg(event));
    }
}

// Every line error ends the exchange as failed, but a full send buffer: the bytes stay queued
// and still go out, so the instrument may yet answer, and the exchange waits on for its answer,
// its reply time-out and resends. While an infrared instrument is being probed it is left to
// the probe.
void uclHvif::LineError(int16_t event) {
    int text = 0;
    switch (event) {
    case ::CommPort::comEventBreak: text = 5542; break;
    case ::CommPort::comEventFrame: text = 5543; break;
    case ::CommPort::comEventOverrun: text = 5544; break;
    case ::CommPort::comEventRxOver: text = 5545; break;
    case ::CommPort::comEventRxParity: text = 5546; break;
    case ::CommPort::comEventTxFull:
        if (LinkState_ == LinkProbing)
            return;
        text = 5547;
        break;
    default: text = 5548; break;
    }
    AppendSerialLog(LoadMessage(text, {DateTimeStampText(OleNow())}));
    if (event != ::CommPort::comEventTxFull)
        Status_ = StatusFailed;
}

void uclHvif::ReceiveSerial() {
    emit StsTransmit();
    ReplySeen = true;
    ++ReceptionsHeard_;
    const QByteArray bytes = mscComm->Input();
    LastReceiveTime = std::chrono::steady_clock::now();
    RxBuffer_ += NullToStr(bytes);
    if (Cancel_) {
        Status_ = StatusCanceled;
        RxBuffer_.clear();
        return;
    }
    FramingLoop(false);
}

QString uclHvif::NullToStr(const QByteArray &bytes) {
    if (bytes.isEmpty()) {
        AppendSerialLog(QStringLiteral("<<<error in NullToStr() >>"));
        return {};
    }
    return QString::fromLatin1(bytes);
}

// Cuts the received text into frames and answers each: an accepted block with an ACK frame,
// the last one by ending the exchange, a refused one with a resend or a NAK frame while
// retries are left. Bytes before a frame's STX are line noise: logged and dropped.
void uclHvif::FramingLoop(bool infrared) {
    const auto holdsEnd = [this] {
        return RxBuffer_.contains(QChar(CR)) || RxBuffer_.contains(QChar(ETB)) || RxBuffer_.contains(QChar(EOT));
    };
    while (holdsEnd()) {
        const qsizetype stx = RxBuffer_.indexOf(QChar(STX));
        if (stx > 0) {
            if (SerialLogOn())
                AppendSerialLog(LoadMessage(5549, {ShowControlChars(RxBuffer_.left(stx))}));
            RxBuffer_.remove(0, stx);
            continue;
        }
        const qsizetype etb = RxBuffer_.indexOf(QChar(ETB));
        const qsizetype eot = RxBuffer_.indexOf(QChar(EOT));
        const qsizetype end = etb < 0 ? eot : eot < 0 ? etb : std::min(etb, eot);
        if (end < 0) {
            if (stx == 0)
                return;  // a frame with CRs in its body, still arriving
            // A CR alone: the instrument did not take the last frame.
            if (RetryCount_ < Retry_) {
                ++RetryCount_;
                if (RetryCount_ >= 2)
                    emit ConnectRetry(RetryCount_);
                DataSend(LastFrame_, false);
            } else {
                Status_ = StatusFailed;
                return;
            }
            continue;
        }
        const QString frame = RxBuffer_.left(end + 1);
        CountBlockDownloadFrame(frame, false);
        if (SerialLogOn())
            AppendSerialLog(LoadMessage(5549, {ShowControlChars(frame)}));
        RxBuffer_.remove(0, end + 1);
        const Verdict verdict = ParseReply(frame);
        if (verdict == Verdict::Dropped)
            continue;  // no answer to what waits: nothing is sent, no retry counted, the wait goes on
        LastAnswerBusy_ = verdict == Verdict::Busy;
        if (Blocks_)
            Blocks_->LastAnswerBusy = LastAnswerBusy_;
        if (verdict == Verdict::OutOfSequence) {
            Status_ = StatusFailed;
        } else if (verdict == Verdict::AskedAgain) {
            DataSend(NakFrame(ETB), false);  // no retry counted
            NoteRefusal();
        } else if (verdict == Verdict::Accepted || verdict == Verdict::Replayed) {
            // A new block starts the retries again. A block that came again, because the
            // instrument did not hear its acknowledgement, does not: an instrument that never
            // hears one ends the download after the retries instead of sending it for ever.
            // Only a block kept ends the answer, never a copy. A single reply is the whole answer
            // whatever its terminator, which no checksum covers: acknowledged, it would leave the
            // exchange waiting for a block that never comes.
            if (verdict == Verdict::Replayed || (Status_ == StatusAwaitBlocks && frame.back() == QChar(ETB))) {
                NoteAcknowledgement(verdict == Verdict::Accepted);
                DataSend(AckFrame(), verdict == Verdict::Accepted);
            } else {
                Status_ = StatusDone;
            }
        } else if (RetryCount_ >= Retry_) {
            Status_ = StatusFailed;
        } else if (verdict == Verdict::Busy) {
            // Not ready yet. The reply time-out that runs since the last frame sent goes on and asks
            // again, counting a retry: an instrument that only ever says it is busy, however often,
            // ends the download after the retries.
        } else {
            ++RetryCount_;
            if (Status_ == StatusAwaitReply || Status_ == StatusAwaitAck) {
                DataSend(LastFrame_, false);
            } else {
                DataSend(NakFrame(infrared || LastFrame_.isEmpty() ? QChar(ETB) : LastFrame_.back()), false);
                NoteRefusal();
            }
        }
    }
}

void uclHvif::CountBlockDownloadFrame(const QString &frame, bool sent) {
    if (!Blocks_ || frame.mid(5, 4) != Blocks_->Head)
        return;
    if (sent)
        ++Blocks_->Sent;
    else if (!(frame.size() > 10 && frame.at(10) == QChar(SUB)))
        ++Blocks_->Received;
}

void uclHvif::NoteRefusal() {
    if (Blocks_)
        Blocks_->RefusedSinceAck = true;
}

// A new block answers the last acknowledgement sent (or the request, before the first one) or a
// frame after it: the instrument sends it only once it heard that acknowledgement. The line keeps
// order, so what was sent before then has had its answer or lost it, and only the frames sent
// after that acknowledgement can still be answered, each once. A frame whose answer was lost so
// stops counting as owed at the next block.
void uclHvif::NoteAcknowledgement(bool newBlock) {
    if (!Blocks_)
        return;
    BlockSequence &blocks = *Blocks_;
    blocks.RefusedSinceAck = false;
    if (newBlock)
        blocks.LateAnswers = std::max(0, std::min(blocks.Sent - blocks.Received, blocks.Sent - blocks.SentAtAck));
    blocks.SentAtAck = blocks.Sent + 1;  // the acknowledgement about to go out
}

void uclHvif::ZelIrDA1_Notify() {
    const int32_t status = ZelIrDA1->Status();
    try {
        switch (status) {
        case IrdaPort::DataReceived:
            ReplySeen = true;
            ++ReceptionsHeard_;
            RxBuffer_ += ZelIrDA1->ReceivedData();
            LastReceiveTime = std::chrono::steady_clock::now();
            if (Cancel_) {
                Status_ = StatusCanceled;
                RxBuffer_.clear();
            } else {
                FramingLoop(true);
            }
            break;
        case IrdaPort::DeviceFound: DeviceFound(); break;
        case IrdaPort::SocketError:
            Status_ = StatusFailed;
            AppendSerialLog(QStringLiteral("Soket Error[%1](%2)").arg(DateTimeStampText(OleNow())).arg(ZelIrDA1->ErrorNumber()));
            emit IrDAError(static_cast<int16_t>(ZelIrDA1->ErrorNumber()));
            break;
        default:
            Status_ = StatusFailed;
            AppendSerialLog(
                QStringLiteral("IrDA Error[%1][%2] (%3)").arg(DateTimeStampText(OleNow())).arg(status).arg(ZelIrDA1->ErrorNumber()));
            break;
        }
    } catch (const std::exception &) {
        AppendSerialLog(QStringLiteral("<<< system error >>> %1").arg(status));
    }
}

void uclHvif::tmrTimer_Timer() {
    try {
        ++TickCounter_;
        // A cancelled operation ends at this tick even when the instrument stays silent.
        if (OperationRunning_ && Cancel_ && IsAwaiting(Status_))
            Status_ = StatusCanceled;

        if (LinkState_ == LinkProbing) {
            if (Status_ != StatusAwaitReply) {
                AppendSerialLog(LoadMessage(5512));
                if (RetryCount_ < Retry_) {
                    ++RetryCount_;
                    if (RetryCount_ % 5 == 0)
                        emit ConnectRetry(static_cast<int16_t>(RetryCount_ / 5));
                    Status_ = StatusAwaitReply;
                    DataSend(BuildFrame(QStringLiteral("RC,R,"), EOT), false);
                } else {
                    Status_ = StatusIdle;
                    LinkState_ = LinkDown;
                    emit AlarmMessage(LoadMessage(5405));
                }
                TickCounter_ = 0;
            } else if (TickCounter_ > 10) {
                Status_ = StatusIdle;
                TickCounter_ = 0;
            }
        }

        // The reply time-out runs while the link is up, and for a waiting operation always.
        if ((LinkState_ != LinkUp && !OperationRunning_) || ReplyTimeoutHeld_)
            return;
        if (ReplyTimer_ > 0) {
            --ReplyTimer_;
        } else if (RetryCount_ < Retry_) {
            ++RetryCount_;
            if (Status_ == StatusAwaitBlocks) {
                // Nothing acknowledged yet: ask again; otherwise ask for the missing block.
                if (LastFrame_.endsWith(QChar(EOT))) {
                    DataSend(LastFrame_, false);
                } else {
                    DataSend(NakFrame(ETB), false);
                    NoteRefusal();
                }
            } else if (Status_ == StatusAwaitReply || Status_ == StatusAwaitAck) {
                DataSend(LastFrame_, false);
            }
        } else if (Status_ == StatusCanceled) {
            Status_ = StatusReady;
        } else if (Status_ != StatusReady && Status_ != StatusDone) {
            Status_ = StatusFailed;
            ReplySeen = false;
        }
    } catch (const std::exception &e) {
        AppendSerialLog(QStringLiteral("<<< system error >>> ") + QString::fromLocal8Bit(e.what()));
    }
}
