/*
 * Routes each line of an interval download through a table of two-character block codes. TakeLine
 * selects or creates the record and either fills user, station or serial fields or calls the
 * matching clsInterval parser. It returns whether the line was accepted.
 */
#include "logs/clsIntervals.h"

#include "core/Messages.h"
#include "core/ProgramValues.h"

bool clsIntervals::SetDatas(const QString &vData, bool TestFlag) {
    // AE..AI share SetDataAE and A0..A5 share SetDataA0; those parsers tell the codes apart
    // themselves.
    static const BlockCode codes[] = {
        {QLatin1StringView("AA"), 24, Kind::UserAndStation},
        {QLatin1StringView("AB"), 20, Kind::Serial},
        {QLatin1StringView("AC"), 56, Kind::Parser, &clsInterval::SetDataAC},
        {QLatin1StringView("AD"), 24, Kind::Parser, &clsInterval::SetDataAD},
        {QLatin1StringView("AE"), 26, Kind::Parser, &clsInterval::SetDataAE},
        {QLatin1StringView("AF"), 26, Kind::Parser, &clsInterval::SetDataAE},
        {QLatin1StringView("AG"), 26, Kind::Parser, &clsInterval::SetDataAE},
        {QLatin1StringView("AH"), 26, Kind::Parser, &clsInterval::SetDataAE},
        {QLatin1StringView("AI"), 26, Kind::Parser, &clsInterval::SetDataAE},
        {QLatin1StringView("A0"), 26, Kind::Parser, &clsInterval::SetDataA0},
        {QLatin1StringView("A1"), 26, Kind::Parser, &clsInterval::SetDataA0},
        {QLatin1StringView("A2"), 26, Kind::Parser, &clsInterval::SetDataA0},
        {QLatin1StringView("A3"), 26, Kind::Parser, &clsInterval::SetDataA0},
        {QLatin1StringView("A4"), 26, Kind::Parser, &clsInterval::SetDataA0},
        {QLatin1StringView("A5"), 26, Kind::Parser, &clsInterval::SetDataA0},
    };
    try {
        const TakenLine taken = TakeLine(vData, TestFlag, codes);
        // New-log notice: after an accepted header line of a store pass.
        if (taken.accepted && !TestFlag && DebugMode && taken.code == QStringLiteral("AD"))
            setMessageString(LoadMessage(4001, {taken.record->GasBaseInfo(0).toString()}));
        return taken.accepted;
    } catch (const std::exception &) {
        return false;
    }
}
