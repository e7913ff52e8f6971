// Log downloads: interval and alarm trends, the three event logs, the calibration history of the
// seven channels and the latest calibration. Each operation sends its request and waits while
// the receive side hands the blocks to the collection (see uclHvifLogBlocks.cpp) and acknowledges
// them. A download is done only when every block its answer announced came, in order; a block
// refused after its retries, or one out of sequence, fails the whole download, so the caller
// never stores a log with a block missing.
#include "link/uclHvif.h"

#include "instrument/clsInstrument.h"
#include "logs/clsAlarmEvents.h"
#include "logs/clsAlarms.h"
#include "logs/clsHistorys.h"
#include "logs/clsIntervals.h"
#include "logs/clsPowerEvents.h"
#include "logs/clsTroubleEvents.h"

#include <QScopedValueRollback>

// Answers still due to the last block download of the same head (late answers to its request,
// its resends and refusals) would come into the next one and could pass for its blocks: the
// answers name no channel of the calibration history, and the envelopes of two logs can agree.
// The line keeps order, so the answer to a request of another head proves that nothing sent
// before it is still on its way. The link probe's request serves, as it changes nothing in the
// instrument; every answer before its own is dropped as stale.
bool uclHvif::SettleLine(Operation &operation, const QString &request) {
    if (!Blocks_ || Blocks_->Head != request.left(4) || Blocks_->Sent <= Blocks_->Received)
        return true;
    const QScopedValueRollback settling(SettlingLine_, true);
    if (operation.exchange(StatusAwaitReply, QStringLiteral("RC,R,")))
        return true;
    if (!Cancel_)
        AppendSerialLog(QStringLiteral("<<< The instrument did not answer the line check: %1 not sent >>>").arg(request));
    return false;
}

// One exchange of a download: while it waits, every progress text the target leaves in its
// mailbox is raised as the progress event and the mailbox emptied, a text left by the last
// answer included. A failed exchange leaves the link ready; one that failed while the instrument
// only said it was busy says so in the serial log and as a progress text.
template <typename Mailbox>
bool uclHvif::AwaitDownload(Operation &operation, Mailbox &target, int32_t awaited, const QString &request,
                            void (uclHvif::*progress)(const QString &)) {
    const auto forward = [&] {
        const QString text = target.MessageString();
        if (text.isEmpty())
            return;
        target.setMessageString(QString());
        emit(this->*progress)(text);
    };
    const bool done = (awaited != StatusAwaitBlocks || SettleLine(operation, request)) &&
                      operation.exchange(awaited, request, forward);
    forward();
    if (done && OperationOk_)
        return true;
    if (Status_ == StatusFailed && Blocks_ && Blocks_->LastAnswerBusy) {
        const QString why = QStringLiteral("The instrument stayed busy: download failed");
        AppendSerialLog(QStringLiteral("<<< %1 >>>").arg(why));
        emit(this->*progress)(why);
    }
    Status_ = StatusReady;
    return false;
}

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
    DownloadedBlocks_.clear();
    return AwaitDownload(operation, *target, StatusAwaitBlocks, request, progress);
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
// others; a cancelled one ends the download. A download that failed or was cancelled leaves the
// collection empty: the history is stored one row per calibration date with every channel's
// values, and a date stored with a channel missing or half received is never stored again.
bool uclHvif::GetHistory(clsHistorys *iObj) {
    if (!iObj)
        return false;
    Operation operation(*this, QStringLiteral("GetHistory"));
    if (operation.refused())
        return false;
    History_ = iObj;
    iObj->Clear();
    bool result = true;
    for (HistoryChannel_ = 0; HistoryChannel_ <= 6; ++HistoryChannel_) {
        OperationOk_ = true;
        const QString request = QStringLiteral("IH,R,%1,").arg(HistoryChannel_ + 1);
        if (!AwaitDownload(operation, *iObj, StatusAwaitBlocks, request, &uclHvif::InterMessage))
            result = false;
        if (Cancel_) {
            result = false;
            break;
        }
    }
    if (!result)
        iObj->Clear();
    return result;
}

bool uclHvif::GetLatestHistory(clsInstrument *iObj) {
    if (!iObj)
        return false;
    Operation operation(*this, QStringLiteral("GetLatestHistory"));
    if (operation.refused())
        return false;
    Instrument_ = iObj;
    return AwaitDownload(operation, *iObj, StatusAwaitReply, QStringLiteral("SO,R,"), &uclHvif::InterMessage);
}
