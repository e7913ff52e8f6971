#pragma once
#include <QString>

// Older generations of the serial log, kept when "Serial Log File" is ON: "SerialLog1.log" (the
// newest) to "SerialLog9.log" in the program folder.
QString SerialLogGenerationPath(int generation);

// Moves every generation up by one, from 8 down to 1, then "SerialLog.log" to generation 1. A
// missing generation is skipped and leaves its gap (1, 2 and 4 become 2, 3 and 5); the old
// generation 9 goes when generation 8 exists. A delete or rename that fails raises VbError 75
// naming the file; what was moved before stays moved.
void RotateSerialLogs();

// Deletes an ordinary file and waits, at most `timeoutMs`, until it is gone; does nothing when
// there is no such file. Raises VbError 75 when the file cannot be deleted or does not vanish.
void DeleteFileAndWait(const QString &path, int timeoutMs = 2000);
