// Log downloads: interval and alarm trends, the three event logs, the calibration history of the
// seven channels and the latest calibration. Each operation sends its request and waits while
// the receive side hands the blocks to the collection (see uclHvifLogBlocks.cpp) and acknowledges
// them; a block refused after its retries fails the whole download, so the caller never stores a
// log with a block missing.
#include "link/uclHvif.h"

#include "instrument/clsInstrument.h"
#include "logs/clsAlarmEvents.h"
#include "logs/clsAlarms.h"
#include "logs/clsHistorys.h"
#include "logs/clsIntervals.h"
#include "logs/clsPowerEvents.h"
#include "logs/clsTroubleEvents.h"

namespace {

// Raises a progress text the collection left in its mailbox, and empties the mailbox.
template <typename Target>
void forwardMessage(uclHvif &link, Target &target, void (uclHvif::*progress)(const QString &)) {
    const QString text = target.MessageString();
    if (text.isEmpty())
        return;
    target.setMessageString(QString());
    emit(link.*progress)(text);
}

}  // namespace

template <typename Collection>
bool uclHvif::DownloadBlocks(Collection *target, Collection *&slot, const QString &name, const QString &request,
                             void (uclHvif::*progress)(const QString &)) {
    if (!target)
        return false;
    Operation operation(*this, name);
    if (operation.refused())
        return false;
    slot = target;
    target->Clear();
    target->setFailLine(QString());
    const auto forward = [&] { forwardMessage(*this, *target, progress); };
    const bool done = operation.exchange(StatusAwaitBlocks, request, forward);
    // A text left by the last block is raised too.
    forward();
    if (done && OperationOk_)
        return true;
    Status_ = StatusReady;
    return false;
}

bool uclHvif::GetInterval(clsIntervals *iObj) {
    return DownloadBlocks(iObj, Intervals_, QStringLiteral("GetInterval"), QStringLiteral("DR,R,"),
                          &uclHvif::InterMessage);
}

bool uclHvif::GetAlarm(clsAlarms *aObj) {
    return DownloadBlocks(aObj, Alarms_, QStringLiteral("GetAlarm"), QStringLiteral("DJ,R,"), &uclHvif::AlarmMessage);
}

bool uclHvif::GetAlarmEvent(clsAlarmEvents *aObj) {
    return DownloadBlocks(aObj, AlarmEvents_, QStringLiteral("GetAlarmEvent"), QStringLiteral("VE,R,"),
                          &uclHvif::AlarmMessage);
}

bool uclHvif::GetTroubleEvent(clsTroubleEvents *aObj) {
    return DownloadBlocks(aObj, TroubleEvents_, QStringLiteral("GetTroubleEvent"), QStringLiteral("TV,R,"),
                          &uclHvif::AlarmMessage);
}

bool uclHvif::GetPowerEvent(clsPowerEvents *aObj) {
    return DownloadBlocks(aObj, PowerEvents_, QStringLiteral("GetPowerEvent"), QStringLiteral("DO,R,"),
                          &uclHvif::AlarmMessage);
}

// The seven channels one request each, into one collection. A failed channel does not stop the
// others (their records stay); a cancelled one ends the download.
bool uclHvif::GetHistory(clsHistorys *iObj) {
    if (!iObj)
        return false;
    Operation operation(*this, QStringLiteral("GetHistory"));
    if (operation.refused())
        return false;
    History_ = iObj;
    iObj->Clear();
    const auto forward = [&] { forwardMessage(*this, *iObj, &uclHvif::InterMessage); };
    bool result = true;
    for (HistoryChannel_ = 0; HistoryChannel_ <= 6; ++HistoryChannel_) {
        OperationOk_ = true;
        const QString request = QStringLiteral("IH,R,%1,").arg(HistoryChannel_ + 1);
        const bool done = operation.exchange(StatusAwaitBlocks, request, forward);
        forward();
        if (!done || !OperationOk_) {
            Status_ = StatusReady;
            result = false;
        }
        if (Cancel_)
            return false;
    }
    return result;
}

bool uclHvif::GetLatestHistory(clsInstrument *iObj) {
    if (!iObj)
        return false;
    Operation operation(*this, QStringLiteral("GetLatestHistory"));
    if (operation.refused())
        return false;
    Instrument_ = iObj;
    const auto forward = [&] { forwardMessage(*this, *iObj, &uclHvif::InterMessage); };
    const bool done = operation.exchange(StatusAwaitReply, QStringLiteral("SO,R,"), forward);
    forward();
    if (done && OperationOk_)
        return true;
    Status_ = StatusReady;
    return false;
}
