/*
 * Reads the latest calibration and then the history over the link, and hands each history record
 * the connected instrument before it stores itself.
 */
#include "ui/common/CalibrationHistoryRead.h"

#include "instrument/clsInstrument.h"
#include "link/uclHvif.h"
#include "logs/clsHistory.h"
#include "logs/clsHistorys.h"

bool ReadCalibrationHistory(uclHvif &link, const std::shared_ptr<clsInstrument> &connected, clsHistorys &histories,
                            const std::function<bool()> &mayStore) {
    if (!link.GetLatestHistory(connected.get()))
        return false;
    histories.setInstruments(connected);
    // A failed history read does not stop the storing below; it only makes the result false.
    const bool read = link.GetHistory(&histories);
    if (mayStore && !mayStore())
        return false;
    connected->HistoryUpdate();
    const int32_t count = histories.Count();
    // Records are numbered from 1 to Count.
    for (int32_t i = 1; i <= count; ++i) {
        clsHistory *record = histories.Item(i);
        record->setInstrument(connected);
        record->HistoryUpdate();
    }
    return read;
}
