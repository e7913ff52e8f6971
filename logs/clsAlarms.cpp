/*
 * Routes each line of an alarm-trend download to the record it names, using a table of block
 * codes.
 */
#include "logs/clsAlarms.h"

#include "core/Messages.h"
#include "core/ProgramValues.h"

bool clsAlarms::SetDatas(const QString &vData, bool TestFlag) {
    // Codes B0 to B4 share one sample parser. BA has no parser and is taken as the user and
    // station line.
    static const BlockCode codes[] = {
        {QLatin1StringView("BA"), 24, Kind::UserAndStation},
        {QLatin1StringView("BB"), 20, Kind::Parser, &clsAlarm::SetDataBB},
        {QLatin1StringView("BC"), 56, Kind::Parser, &clsAlarm::SetDataBC},
        {QLatin1StringView("BD"), 24, Kind::Parser, &clsAlarm::SetDataBD},
        {QLatin1StringView("B0"), 30, Kind::Parser, &clsAlarm::SetDataB0},
        {QLatin1StringView("B1"), 30, Kind::Parser, &clsAlarm::SetDataB0},
        {QLatin1StringView("B2"), 30, Kind::Parser, &clsAlarm::SetDataB0},
        {QLatin1StringView("B3"), 30, Kind::Parser, &clsAlarm::SetDataB0},
        {QLatin1StringView("B4"), 30, Kind::Parser, &clsAlarm::SetDataB0},
    };
    // TakeLine picks the code and the record and runs the parser for the pass. It returns the
    // record, the code and whether the line was accepted.
    const TakenLine taken = TakeLine(vData, TestFlag, codes);
    // New-log notice: after every header line of a store pass, whatever the parser said.
    if (taken.record && !TestFlag && DebugMode && taken.code == QStringLiteral("BD"))
        setMessageString(LoadMessage(2001, {taken.record->GasBaseInfo(0).toString()}));
    // Only the parse result is returned. The notice above has no effect on it.
    return taken.accepted;
}
