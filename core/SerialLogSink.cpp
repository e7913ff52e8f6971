#include "core/SerialLogSink.h"

#include "core/ProgramFolder.h"

#include <QFile>

namespace {
SerialLogWriter &installedWriter() {
    static SerialLogWriter writer;
    return writer;
}

SerialLogNoteHold *&activeHold() {
    static SerialLogNoteHold *hold = nullptr;
    return hold;
}

void appendToSerialLog(const QString &line) {
    QFile file(ProgramFile(QStringLiteral("SerialLog.log")));
    const QByteArray entry = (line + QStringLiteral("\r\n")).toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(entry) != entry.size() || !file.flush())
        qWarning("Cannot write the serial log %s: %s", qPrintable(file.fileName()), qPrintable(file.errorString()));
}
}  // namespace

void InstallSerialLogWriter(SerialLogWriter writer) { installedWriter() = std::move(writer); }

void WriteSerialLogNote(const QString &line) {
    if (SerialLogNoteHold *hold = activeHold()) {
        hold->notes_.append(line);
        return;
    }
    if (installedWriter())
        installedWriter()(line);
    else
        appendToSerialLog(line);
}

SerialLogNoteHold::SerialLogNoteHold() : outer_(activeHold()) { activeHold() = this; }

SerialLogNoteHold::~SerialLogNoteHold() { activeHold() = outer_; }

void SerialLogNoteHold::Keep() {
    // Written through whatever holds the notes outside this one.
    activeHold() = outer_;
    for (const QString &line : std::as_const(notes_))
        WriteSerialLogNote(line);
    notes_.clear();
    activeHold() = this;
}
