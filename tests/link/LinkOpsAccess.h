#pragma once
// Reaches the link's private state for the tests of its reply handlers and operations.
#include "link/uclHvif.h"
#include "support/TestSupport.h"

struct LinkOpsTestAccess {
    // The frame as the answer to a waiting request of its own head (the request setLastFrame
    // gave, when it has that head); true when it is accepted.
    static bool parse(uclHvif &link, const QString &frame) {
        if (link.LastFrame_.mid(5, 4) != frame.mid(5, 4))
            link.LastFrame_ = uclHvif::BuildFrame(frame.mid(5, 5), QChar(uclHvif::EOT));
        if (!uclHvif::IsAwaiting(link.Status_))
            link.Status_ = uclHvif::StatusAwaitReply;
        const uclHvif::Verdict verdict = link.ParseReply(frame);
        return verdict == uclHvif::Verdict::Accepted || verdict == uclHvif::Verdict::Replayed;
    }
    static QString zeroResult(const uclHvif &link) { return link.ZeroResult_; }
    static QString spanResult(const uclHvif &link) { return link.SpanResult_; }
    static bool clearAcknowledged(const uclHvif &link) { return link.ClearAcknowledged_; }
    static void setLastFrame(uclHvif &link, const QString &frame) { link.LastFrame_ = frame; }
    static int dumpLineCount(const uclHvif &link) { return link.DumpLineCount_; }
    static QString dumpLine(const uclHvif &link, int i) { return link.DumpLines_[i]; }
    static uint32_t dumpAddress(const uclHvif &link, int i) { return link.DumpAddresses_[i]; }
    static bool linkDown(const uclHvif &link) { return link.LinkState_ == uclHvif::LinkDown; }
};
