// Reply checking: checksum, length and refusal checks, the split into head and fields, and the
// dispatch on the head to its handler.
#include "link/uclHvif.h"

#include "core/ProgramValues.h"
#include "link/ReplyFields.h"

#include <algorithm>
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
        // The station field and the head are read from their places in the frame, once, for
        // both the request the reply must answer and the handler it goes to: a frame with
        // anything else there cannot be placed, whatever its checksum says.
        const auto printable = [](QChar c) { return c.unicode() >= 32 && c.unicode() <= 127; };
        if (frame.front() != QChar(STX) || !std::all_of(frame.cbegin() + 1, frame.cbegin() + 10, printable) ||
            frame.at(9) != u',') {
            AddLog(QStringLiteral("<<< Format error >>>"));
            return Verdict::Refused;
        }
        reply.Head = frame.mid(5, 4);
        // A reply to another request is no answer to this one, whatever it says (a refusal or a
        // busy answer included): it is dropped and the wait goes on.
        if (const QString awaited = AwaitedHead(); awaited.isEmpty() || reply.Head != awaited) {
            AddLog(QStringLiteral("<<< Stale reply %1 dropped: %2 >>>")
                       .arg(reply.Head, awaited.isEmpty() ? QStringLiteral("no request awaits an answer")
                                                          : QStringLiteral("awaiting ") + awaited));
            return Verdict::Dropped;
        }
        // Any answer to the request that settles the line proves that nothing sent before it is
        // still on its way.
        if (SettlingLine_)
            return Verdict::Accepted;
        if (reply.Answer == QChar(NAK)) {
            AddLog(QStringLiteral("<<< NAK received >>>"));
            return Verdict::Refused;
        }
        // The instrument is not ready to send its log or its value: the answer holds no block and
        // no field, and taking it for one would end a download as complete with nothing received
        // or store an empty value (an identity "*"). It is asked again after the reply time-out.
        if (reply.Answer == QChar(SUB) && (Status_ == StatusAwaitBlocks || Status_ == StatusAwaitReply)) {
            AddLog(QStringLiteral("<<< Instrument busy >>>"));
            return Verdict::Busy;
        }

        QString text = frame;
        text.replace(QChar(CR), u',');
        reply.Frame = text;
        // The body runs from after the head's "," to the ETX; the answer character and any other
        // control character in it are no part of its fields.
        reply.Fields = StripControlChars(text.mid(10, n - 13)).split(u',', Qt::SkipEmptyParts);

        const auto handler = ReplyHandlers_.constFind(reply.Head);
        if (handler == ReplyHandlers_.constEnd())
            return Verdict::Refused;
        if (const std::optional<Verdict> placed = SequenceBlock(reply))
            return *placed;
        if (!(*handler)(reply))
            return Verdict::Refused;
        if (Blocks_ && Status_ == StatusAwaitBlocks) {
            if (const std::optional<BlockEnvelope> envelope = EnvelopeOf(reply)) {
                Blocks_->Count = envelope->Count;
                Blocks_->Kept = envelope->Number;
            }
            DownloadedBlocks_ << reply.Fields.join(u',');
        }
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

std::optional<uclHvif::BlockEnvelope> uclHvif::EnvelopeOf(const Reply &reply) {
    const auto number = [](const QString &field) -> std::optional<int> {
        if (field.isEmpty() || field.size() > 9)
            return std::nullopt;
        for (QChar c : field)
            if (c < u'0' || c > u'9')
                return std::nullopt;
        return field.toInt();
    };
    const std::optional<int> count = number(reply.Field(0));
    const std::optional<int> block = number(reply.Field(1));
    if (!count || !block)
        return std::nullopt;
    return BlockEnvelope{*count, *block};
}

std::optional<uclHvif::Verdict> uclHvif::SequenceBlock(const Reply &reply) {
    if (!Blocks_)
        return std::nullopt;  // no block download: the handler judges the reply
    BlockSequence &blocks = *Blocks_;
    const bool waiting = Status_ == StatusAwaitBlocks;
    if (reply.Head != blocks.Head)
        return std::nullopt;  // no block of the download (a reply of another request while it runs is stale)
    const std::optional<BlockEnvelope> envelope = EnvelopeOf(reply);
    if (!envelope) {
        // The short acknowledgement a calibration history without entries may answer with is
        // judged by its handler; any other block without its number cannot be placed, and no
        // other log is ever answered so: the instrument sends an empty log as a block without lines.
        if (waiting && blocks.Kept == 0 && blocks.Head == QStringLiteral("IH,R") && reply.Answer == QChar(ACK) &&
            reply.FieldCount() == 0)
            return std::nullopt;
        AddLog(QStringLiteral("<<< Block without a block number >>>"));
        return waiting ? Verdict::Refused : Verdict::Dropped;
    }
    const QString which = QStringLiteral("block %1 of %2, %3 kept").arg(envelope->Number).arg(envelope->Count).arg(blocks.Kept);
    if (envelope->Number <= blocks.Kept) {
        if (waiting && blocks.LateAnswers > 0) {
            --blocks.LateAnswers;
            // A copy of the block last kept that follows a refusal may be a late answer or the
            // answer to that refusal (the instrument never heard the acknowledgement): the
            // acknowledgement carries no block number, so neither is safe to answer. Refused, it
            // comes again at once, the block after it if the instrument had moved on, and a
            // copy that answers the refusal is known once no late answer is still due. Asking
            // again costs no retry, as the late answers it spends are few.
            if (envelope->Number == blocks.Kept && blocks.RefusedSinceAck) {
                AddLog(QStringLiteral("<<< Block received again: a late answer or an answer to the refusal, asked "
                                      "again (%1) >>>")
                           .arg(which));
                return Verdict::AskedAgain;
            }
            AddLog(QStringLiteral("<<< Block received again: dropped, a late answer (%1) >>>").arg(which));
            return Verdict::Dropped;
        }
        if (waiting && envelope->Number == blocks.Kept && blocks.RefusedSinceAck) {
            // The copy of a block that is not the last must say what the block said: a copy whose
            // count changed or that ends the answer is damaged, and is asked for again.
            if (envelope->Count != blocks.Count || reply.Terminator != QChar(ETB)) {
                AddLog(QStringLiteral("<<< Block received again with another count or end: refused (%1) >>>").arg(which));
                return Verdict::Refused;
            }
            AddLog(QStringLiteral("<<< Block received again: not kept twice (%1) >>>").arg(which));
            return Verdict::Replayed;
        }
        AddLog(QStringLiteral("<<< Block received again: dropped (%1) >>>").arg(which));
        return Verdict::Dropped;
    }
    if (!waiting) {
        AddLog(QStringLiteral("<<< Block received after its download ended: dropped (%1) >>>").arg(which));
        return Verdict::Dropped;
    }
    const bool last = reply.Terminator == QChar(EOT);
    const QString ends = last ? QStringLiteral(", ends the answer") : QString();
    if (envelope->Number != blocks.Kept + 1 || (blocks.Kept > 0 && envelope->Count != blocks.Count) ||
        envelope->Number > envelope->Count) {
        AddLog(QStringLiteral("<<< Block out of sequence: download failed (%1%2) >>>").arg(which, ends));
        return Verdict::OutOfSequence;
    }
    // The terminator follows the checksum, which does not cover it: one that does not say what
    // the envelope says (the last block ends the answer, no other does) was damaged on the line,
    // and the block is asked for again.
    if (last != (envelope->Number == envelope->Count)) {
        AddLog(QStringLiteral("<<< Block whose end does not match its envelope: refused (%1%2) >>>").arg(which, ends));
        return Verdict::Refused;
    }
    return std::nullopt;
}
