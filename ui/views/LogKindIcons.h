#pragma once
// The small pictures of the stored-log list, one for each kind of log, drawn here so each kind
// is told apart at a glance: a line graph for the trends (red with its alarm level for alarm
// trends), a tick for the calibration history, a list with red dots for alarm events, with amber
// diamonds for trouble events, and a lightning flash for power events.
#include "ui/views/NavigatorKeys.h"

#include <QIcon>

QIcon LogKindIcon(const LogKind &kind);
