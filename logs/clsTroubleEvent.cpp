/*
 * Configures GasEventRecord for trouble events stored in Trouble_Event.
 */
#include "logs/clsTroubleEvent.h"

clsTroubleEvent::clsTroubleEvent()
    : GasEventRecord(Kind{6, QStringLiteral("Trouble Events"), QStringLiteral("Trouble_Event"), QStringLiteral("te"),
                          5, true}) {}
