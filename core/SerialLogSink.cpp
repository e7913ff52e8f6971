#include "core/SerialLogSink.h"

#include "core/ProgramFolder.h"

#include <QFile>

namespace {
SerialLogWriter &installedWriter() {
    static SerialLogWriter writer;
    return writer;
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
    if (installedWriter())
        installedWriter()(line);
    else
        appendToSerialLog(line);
}
