/*
 * Declares the record set of a trouble-event download as an EventLogCollection of clsTroubleEvent,
 * set up entirely by the table its constructor hands to the base.
 */
#pragma once
#include "logs/EventLogCollection.h"
#include "logs/clsTroubleEvent.h"

// The records of a trouble-event download ("TV,R,").
class clsTroubleEvents : public EventLogCollection<clsTroubleEvent> {
public:
    // Each table entry pairs a block tag with the clsTroubleEvent setter that parses it. The six
    // tags D0 to D5 all go to SetDataD0, DA has no setter, and DD is the only entry whose last
    // flag is true. EventLogCollection reads the numbers and the flag.
    clsTroubleEvents()
        : EventLogCollection(20, QStringLiteral("Trouble Events"),
                             {{QStringLiteral("DD"), 20, &clsTroubleEvent::SetDataDD, true},
                              {QStringLiteral("D0"), 26, &clsTroubleEvent::SetDataD0, false},
                              {QStringLiteral("D1"), 26, &clsTroubleEvent::SetDataD0, false},
                              {QStringLiteral("D2"), 26, &clsTroubleEvent::SetDataD0, false},
                              {QStringLiteral("D3"), 26, &clsTroubleEvent::SetDataD0, false},
                              {QStringLiteral("D4"), 26, &clsTroubleEvent::SetDataD0, false},
                              {QStringLiteral("D5"), 26, &clsTroubleEvent::SetDataD0, false},
                              {QStringLiteral("DC"), 56, &clsTroubleEvent::SetDataDC, false},
                              {QStringLiteral("DB"), 20, &clsTroubleEvent::SetDataDB, false},
                              {QStringLiteral("DA"), 24, nullptr, false}}) {}
};
