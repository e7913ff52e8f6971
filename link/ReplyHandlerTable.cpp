// The dispatch table of the reply parser: every reply head that has a handler. Each kind of
// reply adds its heads here with one setReplyHandler call; a head missing from the table is
// refused without a line in the serial log (the link probe's "RC,R" among them).
#include "link/uclHvif.h"

void uclHvif::FillReplyHandlers() {
    FillLogBlockHandlers();
    FillSettingsReplyHandlers();
    FillCommandReplyHandlers();
    FillDumpReplyHandlers();
}
