#pragma once
// Reaches the link's private state for the tests of its reply handlers and operations.
#include "link/uclHvif.h"
#include "support/TestSupport.h"

struct LinkOpsTestAccess {
    static bool parse(uclHvif &link, const QString &frame) {
        return link.ParseReply(frame) != uclHvif::Verdict::Refused;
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
