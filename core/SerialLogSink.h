#pragma once
#include <QString>
#include <functional>

// Notes that rooms below the link add to the serial log (the trend records' duplicate-sample
// notes). The link owns the serial-log file and installs the writer; each note is one line
// written as given, without the time prefix of the link's own entries. Until a writer is
// installed, notes go nowhere. A writer that fails throws to the caller of the note.
using SerialLogWriter = std::function<void(const QString &line)>;

void InstallSerialLogWriter(SerialLogWriter writer);
void WriteSerialLogNote(const QString &line);
