// Log blocks of the downloads: the lines of each received block go to the running download's
// collection twice, first to be tested and then, only when every line passed, to be kept.
#include "link/uclHvif.h"

#include "core/SerialLogSink.h"
#include "core/VbError.h"
#include "logs/clsAlarmEvents.h"
#include "logs/clsAlarms.h"
#include "logs/clsHistorys.h"
#include "logs/clsIntervals.h"
#include "logs/clsPowerEvents.h"
#include "logs/clsTroubleEvents.h"

namespace {

// A block of a download whose collection the link does not hold: the reply is refused.
template <typename Collection>
Collection &targetOf(Collection *target) {
    if (!target)
        throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
    return *target;
}

// Fields 0 to 2 are the block's envelope; every further field is one line. Every line is
// tested, so that each failing one reaches the collection's FailLine; only when all passed are
// they handed over again to be kept. The notes the records write while keeping them reach the
// serial log only when the whole block was kept: a refused block comes again and writes them
// then.
template <typename SetDatas>
bool handOver(const uclHvif::Reply &reply, SetDatas setDatas) {
    bool result = true;
    for (int k = 3; k < reply.FieldCount(); ++k)
        if (!setDatas(reply.Field(k), true))
            result = false;
    if (!result)
        return false;
    SerialLogNoteHold notes;
    for (int k = 3; k < reply.FieldCount(); ++k)
        if (!setDatas(reply.Field(k), false))
            result = false;
    if (result)
        notes.Keep();
    return result;
}

}  // namespace

void uclHvif::FillLogBlockHandlers() {
    setReplyHandler({QStringLiteral("DR,R"), QStringLiteral("DJ,R"), QStringLiteral("VE,R"), QStringLiteral("TV,R"),
                     QStringLiteral("DO,R"), QStringLiteral("IH,R")},
                    [this](const Reply &reply) { return LogBlock(reply); });
}

// A refused block (False) is answered with a NAK and sent again, so a block leaves nothing
// behind unless all of its lines passed the test pass.
bool uclHvif::LogBlock(const Reply &reply) {
    const auto lines = [&reply](auto &target) {
        return handOver(reply, [&target](const QString &line, bool test) { return target.SetDatas(line, test); });
    };
    if (reply.Head == QStringLiteral("DR,R"))
        return lines(targetOf(Intervals_));
    if (reply.Head == QStringLiteral("DJ,R"))
        return lines(targetOf(Alarms_));
    if (reply.Head == QStringLiteral("VE,R"))
        return lines(targetOf(AlarmEvents_));
    if (reply.Head == QStringLiteral("TV,R"))
        return lines(targetOf(TroubleEvents_));
    if (reply.Head == QStringLiteral("DO,R"))
        return lines(targetOf(PowerEvents_));
    // "IH,R": an acknowledgement that does not end the exchange is no history block.
    if (reply.Answer == QChar(ACK) && reply.Terminator != QChar(EOT))
        return false;
    return handOver(reply, [&target = targetOf(History_), channel = HistoryChannel_](const QString &line, bool test) {
        return target.SetDatas(channel, line, test);
    });
}
