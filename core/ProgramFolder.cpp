/*
 * Recomputes the folder on every call, so each ProgramFile call re-reads the environment variable
 * and re-checks whether the executable's folder is writable.
 */
#include "core/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString ProgramFolder() {
    QString home = qEnvironmentVariable("TQ35X_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(home);
    QString executableFolder = QCoreApplication::applicationDirPath();
    if (!executableFolder.isEmpty() && QFileInfo(executableFolder).isWritable())
        return executableFolder;
    QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Created here so that callers can open files in the folder straight away.
    QDir().mkpath(data);
    return data;
}

QString ProgramFile(const QString &name) { return QDir(ProgramFolder()).filePath(name); }
