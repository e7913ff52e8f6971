#pragma once
#include "logs/EventLogCollection.h"
#include "logs/clsPowerEvent.h"

// The records of a power-event download ("DO,R,"); a received line needs more than 20 characters.
class clsPowerEvents : public EventLogCollection<clsPowerEvent> {
public:
    // A power event names no instrument: its record's serial number stays "*".
    static constexpr bool kRecordsCarrySerialNo = false;

    clsPowerEvents()
        : EventLogCollection(21, QStringLiteral("Power Events"),
                             {{QStringLiteral("FD"), 24, &clsPowerEvent::SetDataF0, true}}) {}
};
