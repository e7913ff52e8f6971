#pragma once
#include "core/OleDate.h"

#include <QString>

class clsInstrument;

// The settings export file "TQ-35X_Setting<suffix>.csv" in the program folder: a header line of
// column titles when the file is created, then one line per call describing an instrument's
// identity, settings, compensation coefficients and per-channel levels. Nothing reads it back.

// The file of a record suffix. A suffix holding a path separator or ".." would name a file
// elsewhere: VbError 5, nothing touched.
QString SettingsExportPath(const QString &suffix);

// The column titles and one record's line (its instrument clock taken from `now`), each without
// the line end. A field holding a comma, a double quote or a line break is quoted.
QString SettingsExportHeader();
QString SettingsExportLine(const clsInstrument &record, OleDate now);

// Appends the record's line to the file of the settings' record suffix, writing the header first
// when the file does not exist yet. UTF-8, CR LF. A suffix that is refused or a file that cannot
// be written raises VbError to the caller.
void deviceUpdateLog(const clsInstrument &record);
