/*
 * Sends every serial-log note through one static path. While a SerialLogNoteHold is active, notes
 * are queued in it; otherwise they go to the installed writer, or else are appended to the file.
 * Holds nest through outer_, so they must end in the reverse order of their creation.
 */
#include "core/SerialLogSink.h"

#include "core/FileReplacement.h"
#include "core/ProgramFolder.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
SerialLogWriter &installedWriter() {
    static SerialLogWriter writer;
    return writer;
}

SerialLogNoteHold *&activeHold() {
    static SerialLogNoteHold *hold = nullptr;
    return hold;
}

}  // namespace

QString AppendSerialLogLine(const QString &line) {
    const QString name = ProgramFile(QStringLiteral("SerialLog.log"));
    const QByteArray entry = (line + QStringLiteral("\r\n")).toUtf8();
    // O_APPEND places each write at the current end of the file; the 0666 mode is still reduced by
    // the process umask.
    const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    // Written on until all of it is: a write cut short by a full disk gives its reason on the next.
    int error = fd < 0 ? errno : WriteAll(fd, entry);
    // A close failure is reported only when the write itself succeeded, so the first error wins.
    if (fd >= 0 && ::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0)
        return {};
    return QStringLiteral("Cannot write the serial log %1: %2").arg(name, QString::fromLocal8Bit(std::strerror(error)));
}

void InstallSerialLogWriter(SerialLogWriter writer) { installedWriter() = std::move(writer); }

void WriteSerialLogNote(const QString &line) {
    if (SerialLogNoteHold *hold = activeHold()) {
        hold->notes_.append(line);
        return;
    }
    if (installedWriter())
        installedWriter()(line);
    else if (const QString failure = AppendSerialLogLine(line); !failure.isEmpty())
        qWarning("%s", qPrintable(failure));
}

SerialLogNoteHold::SerialLogNoteHold() : outer_(activeHold()) { activeHold() = this; }

SerialLogNoteHold::~SerialLogNoteHold() { activeHold() = outer_; }

void SerialLogNoteHold::Keep() {
    // Written through whatever holds the notes outside this one.
    activeHold() = outer_;
    for (const QString &line : std::as_const(notes_))
        WriteSerialLogNote(line);
    notes_.clear();
    // Reinstated after the flush, so notes written later are still held by this hold.
    activeHold() = this;
}
