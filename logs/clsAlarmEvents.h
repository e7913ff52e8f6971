/*
 * Maps each received line code of the alarm-event download to a parser of clsAlarmEvent.
 */
#pragma once
#include "logs/EventLogCollection.h"
#include "logs/clsAlarmEvent.h"

// The records of an alarm-event download ("VE,R,").
class clsAlarmEvents : public EventLogCollection<clsAlarmEvent> {
public:
    // Codes C0 to C4 all go to the one sample parser. Codes named C are routed to methods named B.
    // CA has no parser, so the collection handles its line itself.
    clsAlarmEvents()
        : EventLogCollection(20, QStringLiteral("Alarm Events"),
                             {{QStringLiteral("CD"), 20, &clsAlarmEvent::SetDataBD, true},
                              {QStringLiteral("C0"), 26, &clsAlarmEvent::SetDataB0, false},
                              {QStringLiteral("C1"), 26, &clsAlarmEvent::SetDataB0, false},
                              {QStringLiteral("C2"), 26, &clsAlarmEvent::SetDataB0, false},
                              {QStringLiteral("C3"), 26, &clsAlarmEvent::SetDataB0, false},
                              {QStringLiteral("C4"), 26, &clsAlarmEvent::SetDataB0, false},
                              {QStringLiteral("CC"), 56, &clsAlarmEvent::SetDataBC, false},
                              {QStringLiteral("CB"), 20, &clsAlarmEvent::SetDataBB, false},
                              {QStringLiteral("CA"), 24, nullptr, false}}) {}
};
