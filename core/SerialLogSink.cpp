#include "core/SerialLogSink.h"

namespace {
SerialLogWriter &installedWriter() {
    static SerialLogWriter writer;
    return writer;
}
}  // namespace

void InstallSerialLogWriter(SerialLogWriter writer) { installedWriter() = std::move(writer); }

void WriteSerialLogNote(const QString &line) {
    if (installedWriter())
        installedWriter()(line);
}
