#pragma once
#include <QLoggingCategory>

// The moments of the start and of the automatic run it may begin, on the error output for whoever
// times or watches them (QT_LOGGING_RULES "tq35x.start.info=true"); quiet otherwise. A window's
// line comes before the last look at whether the program is ending: a watcher that sent a
// termination signal after seeing it knows the window may still be shown.
Q_DECLARE_LOGGING_CATEGORY(lcStart)
