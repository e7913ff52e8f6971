/*
 * Keeps up to nine numbered older copies of the serial log by renaming each one a step older, and
 * deletes files while waiting for them to vanish. RotateSerialLogs drives MoveGeneration, which
 * clears each target through DeleteFileAndWait before renaming; any failure raises VbError 75.
 */
#include "ui/main/SerialLogRotation.h"

#include "core/ProgramFolder.h"
#include "core/VbError.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

constexpr int kPathFileAccessError = 75;

bool IsOrdinaryFile(const QString &path) { return QFileInfo(path).isFile(); }

// A source that is missing or not an ordinary file is skipped, so gaps stay. The target is deleted
// first because QFile::rename fails when the new name already exists.
void MoveGeneration(const QString &source, const QString &target) {
    if (!IsOrdinaryFile(source))
        return;
    DeleteFileAndWait(target);
    QFile file(source);
    if (!file.rename(target))
        throw VbError(kPathFileAccessError, QStringLiteral("Cannot rename %1 to %2: %3")
                                                .arg(source, target, file.errorString()));
}

}  // namespace

QString SerialLogGenerationPath(int generation) {
    return ProgramFile(QStringLiteral("SerialLog%1.log").arg(generation));
}

void RotateSerialLogs() {
    // Descending order frees each target before it is filled. For example, 8 becomes 9 (the old 9
    // is deleted), then 7 takes the name 8 that was just freed.
    for (int n = 8; n >= 1; --n)
        MoveGeneration(SerialLogGenerationPath(n), SerialLogGenerationPath(n + 1));
    MoveGeneration(ProgramFile(QStringLiteral("SerialLog.log")), SerialLogGenerationPath(1));
}

void DeleteFileAndWait(const QString &path, int timeoutMs) {
    if (!IsOrdinaryFile(path))
        return;
    QFile file(path);
    if (!file.remove())
        throw VbError(kPathFileAccessError, QStringLiteral("Cannot delete %1: %2").arg(path, file.errorString()));
    // A file another program holds open may linger after its deletion; give up after the bound
    // rather than hang the caller.
    const QDeadlineTimer deadline(timeoutMs);
    while (IsOrdinaryFile(path)) {
        if (deadline.hasExpired())
            throw VbError(kPathFileAccessError, QStringLiteral("%1 is still there after its deletion").arg(path));
        QThread::msleep(10);
    }
}
