#pragma once
#include <QString>

// The folder of the settings file, database, serial logs, dumps and settings export:
// $TQ35X_HOME when set, else the executable's folder when writable, else the application-data
// folder (created when missing).
QString ProgramFolder();

// A file in the program folder.
QString ProgramFile(const QString &name);
