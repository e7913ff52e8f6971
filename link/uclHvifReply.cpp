// Reply checking: checksum, length and refusal checks, the split into head and fields, and the
// dispatch on the head to its handler.
#include "link/uclHvif.h"

#include "core/ProgramValues.h"
#include "link/ReplyFields.h"

#include <stdexcept>

void uclHvif::setReplyHandler(const QStringList &heads, ReplyHandler handler) {
    for (const QString &head : heads)
        ReplyHandlers_.insert(head, handler);
}

uclHvif::Verdict uclHvif::ParseReply(const QString &frame) {
    try {
        const qsizetype n = frame.size();
        if (n < 3)
            throw std::runtime_error("frame too short for a checksum");
        Reply reply;
        reply.Terminator = frame.back();
        reply.Answer = n >= 11 ? frame.at(10) : QChar();

        const QString digits = frame.mid(n - 3, 2);
        for (QChar c : digits)
            if (!(c.isDigit() || (c.toUpper() >= u'A' && c.toUpper() <= u'F')) || c.unicode() > 127)
                throw std::runtime_error("checksum digits are not hexadecimal");
        if (digits.toInt(nullptr, 16) != ReplyChecksum(frame.left(n - 3))) {
            AddLog(QStringLiteral("<<< Check SUM error >>>"));
            ++ChecksumErrors;
            return Verdict::Refused;
        }
        if (n < 15) {
            AddLog(QStringLiteral("<<< Format error >>>"));
            return Verdict::Refused;
        }
        // A reply to another request is no answer to this one, whatever it says (a refusal or a
        // busy answer included): it is dropped and the wait goes on.
        if (const QString head = frame.mid(5, 4), awaited = AwaitedHead(); awaited.isEmpty() || head != awaited) {
            AddLog(QStringLiteral("<<< Stale reply %1 dropped: %2 >>>")
                       .arg(ShowControlChars(head), awaited.isEmpty() ? QStringLiteral("no request awaits an answer")
                                                                      : QStringLiteral("awaiting ") + awaited));
            return Verdict::Stale;
        }
        if (reply.Answer == QChar(NAK)) {
            AddLog(QStringLiteral("<<< NAK received >>>"));
            return Verdict::Refused;
        }
        // The instrument is not ready to send its log: the answer holds no block, and taking it
        // as a block without lines would end the download as complete with nothing received.
        if (reply.Answer == QChar(SUB) && Status_ == StatusAwaitBlocks) {
            AddLog(QStringLiteral("<<< Instrument busy >>>"));
            return Verdict::Busy;
        }

        QString text = frame;
        text.replace(QChar(CR), u',');
        reply.Frame = text;
        text = StripControlChars(text);
        if (text.size() < 11)
            throw std::runtime_error("reply too short");
        text = text.mid(4, text.size() - 6);
        reply.Head = text.left(4);
        reply.Fields = text.mid(5).split(u',', Qt::SkipEmptyParts);

        const auto handler = ReplyHandlers_.constFind(reply.Head);
        if (handler == ReplyHandlers_.constEnd())
            return Verdict::Refused;
        if (IsReplayedBlock(reply)) {
            // Already kept: accepted again, handed on only once.
            AddLog(QStringLiteral("<<< Block received again: not kept twice >>>"));
            return Verdict::Replayed;
        }
        const bool block = Status_ == StatusAwaitBlocks;
        if (!(*handler)(reply))
            return Verdict::Refused;
        if (block)
            LastBlock_ = std::move(reply);
        return Verdict::Accepted;
    } catch (const std::exception &) {
        AddLog(QStringLiteral("<<< Response error >>>"));
        return Verdict::Refused;
    }
}

QString uclHvif::AwaitedHead() const {
    if (!IsAwaiting(Status_))
        return {};
    return LastFrame_.mid(5, 4);
}

bool uclHvif::IsReplayedBlock(const Reply &reply) const {
    if (!LastBlock_ || LastBlock_->Head != reply.Head)
        return false;
    const QString number = reply.Field(1);
    const QString lastNumber = LastBlock_->Field(1);
    if (replyfields::IsNumeric(number) && replyfields::IsNumeric(lastNumber))
        return replyfields::Number(number) == replyfields::Number(lastNumber);
    return reply.Fields == LastBlock_->Fields;
}
