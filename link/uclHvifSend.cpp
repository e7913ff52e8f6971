// Frames, checksum and the send routine of the link.
#include "link/uclHvif.h"

#include "core/Messages.h"
#include "core/ProgramValues.h"
#include "core/Settings.h"
#include "core/VbError.h"
#include "platform/CommPort.h"

#include <QEventLoop>
#include <QScopedValueRollback>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// Adds the low byte of each character's code. BuildFrame and ReplyChecksum both negate this sum
// and keep its low byte, so body sum plus checksum is 0 modulo 256. For example, a sum of 0x2A5
// gives a checksum of 0x5B, and 0xA5 + 0x5B = 0x100.
int frameSum(const QString &text) {
    int sum = 0;
    for (QChar c : text)
        sum += c.unicode() & 0xFF;
    return sum;
}

// The command head of the running download: characters 6 to 10 of the last frame, or 6 to 12
// for a calibration-history download ("IH,R," with the channel digit and ",").
QString commandHead(const QString &lastFrame) {
    // A frame starts with STX and "0001", so index 5 is where the command starts. The "IH" test
    // looks at the whole frame, not only at the head.
    return lastFrame.mid(5, lastFrame.contains(QStringLiteral("IH")) ? 7 : 5);
}

}  // namespace

// Builds STX, "0001", the text and ETX, then two upper-case hex checksum digits, then the
// terminator. The checksum covers STX through ETX only, so the terminator can change without
// changing the digits.
QString uclHvif::BuildFrame(const QString &text, QChar terminator) {
    const QString body = QChar(STX) + QStringLiteral("0001") + text + QChar(ETX);
    const int checksum = (-frameSum(body)) & 0xFF;
    return body + QStringLiteral("%1").arg(checksum, 2, 16, QChar(u'0')).toUpper() + terminator;
}

// Uses the same negated-sum formula as BuildFrame. ParseReply passes everything before the two
// checksum digits and compares the result with them.
int16_t uclHvif::ReplyChecksum(const QString &text) { return static_cast<int16_t>((-frameSum(text)) & 0xFF); }

// Keeps only codes 32 to 127, which drops STX, ETX, ACK, NAK and CR as well as anything above 127.
QString uclHvif::StripControlChars(const QString &text) {
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text)
        if (c.unicode() >= 32 && c.unicode() <= 127)
            kept += c;
    return kept;
}

// Checks that every character fits in one byte. DataSend requires this, because it puts the text
// on the line through toLatin1.
bool uclHvif::IsWireText(const QString &text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
}

// The acknowledgement repeats the head of the running download, followed by ACK and ended by ETB.
// A NAK lets the caller choose the terminator.
QString uclHvif::AckFrame() const { return BuildFrame(commandHead(LastFrame_) + QChar(ACK), ETB); }

QString uclHvif::NakFrame(QChar terminator) const { return BuildFrame(commandHead(LastFrame_) + QChar(NAK), terminator); }

// The order matters. Waiting for the link delay comes before clearing the receive buffer, so bytes
// left from an earlier answer are not taken for this frame's reply. LastFrame_ is stored after
// output, and AwaitedHead, AckFrame and the echo checks read it from then on. RetryCount_ is reset
// only when initFlag is set, so a resend keeps its count.
void uclHvif::DataSend(const QString &datas, bool initFlag) {
    if (!IsWireText(datas)) {
        AppendSerialLog(QStringLiteral("<<< Frame not sent: it holds a character that cannot go on the line: %1 >>>")
                            .arg(ShowControlChars(datas)));
        throw VbError(VbError::InvalidCall);
    }
    AwaitLinkDelay();
    RxBuffer_.clear();
    mscComm->Output(datas.toLatin1());
    emit StsTransmit();
    ReplySeen = false;
    LastAnswerBusy_ = false;
    LastFrame_ = datas;
    CountBlockDownloadFrame(datas, true);
    ReplyTimer_ = TimeoutTicks_;
    if (initFlag)
        RetryCount_ = 0;
    if (SerialLogOn())
        AppendSerialLog(LoadMessage(5552, {ShowControlChars(LastFrame_)}));
    if (datas.contains(QChar(NAK)))
        ++NaksSent;
    else
        ++FramesSent;
}

// Each pass re-arms the reply timer and sleeps at most 100 ms, so Cancel_ is seen within that
// time. For example, 250 ms remaining is waited out as 100, 100 and then 50 ms.
void uclHvif::AwaitLinkDelay() {
    using namespace std::chrono;
    // Give the instrument LinkDelay after its last byte before the next frame; the reply
    // time-out is held while waiting, and Cancel ends the wait.
    const auto delay = duration_cast<steady_clock::duration>(duration<double>(UsableLinkDelay(::Settings().LinkDelay)));
    for (;;) {
        ReplyTimer_ = TimeoutTicks_;
        const auto remaining = LastReceiveTime + delay - steady_clock::now();
        if (remaining < steady_clock::duration::zero() || Cancel_)
            break;
        QEventLoop pause;
        QTimer::singleShot(std::min(ceil<milliseconds>(remaining), milliseconds(100)), Qt::PreciseTimer, &pause,
                           &QEventLoop::quit);
        // The rollback puts ReplyTimeoutHeld_ back to its earlier value when each slice ends.
        const QScopedValueRollback held(ReplyTimeoutHeld_, true);
        pause.exec();
    }
}
