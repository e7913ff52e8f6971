/*
 * Sets up an alarm-event record with fixed kind values.
 */
#include "logs/clsAlarmEvent.h"

clsAlarmEvent::clsAlarmEvent()
    : GasEventRecord(Kind{5, QStringLiteral("Alarm Events"), QStringLiteral("Alarm_Event"), QStringLiteral("ae"), 4,
                          false}) {}
