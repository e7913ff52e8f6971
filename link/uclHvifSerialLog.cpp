// The serial log: "SerialLog.log" in the program folder, one entry per call, the file opened
// and closed for each so other writers can append and the host can rotate it between entries.
#include "link/uclHvif.h"

#include "core/SerialLogSink.h"

#include <QTime>

void uclHvif::AddLog(const QString &text) { AppendSerialLog(text); }

// Never throws: a log that cannot be written is reported once as a warning until it can.
void uclHvif::AppendSerialLog(const QString &text) {
    if (!SerialLogOn())
        return;
    const QString failure =
        AppendSerialLogLine(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + u' ' + text);
    if (!failure.isEmpty() && !SerialLogFailed_)
        qWarning("%s", qPrintable(failure));
    SerialLogFailed_ = !failure.isEmpty();
}

QString uclHvif::ShowControlChars(const QString &text) {
    QString shown;
    shown.reserve(text.size() + 16);
    for (QChar c : text) {
        const char16_t code = c.unicode();
        switch (code) {
        case 2: shown += QStringLiteral("[STX]"); break;
        case 3: shown += QStringLiteral("[ETX]"); break;
        case 4: shown += QStringLiteral("[EOT]"); break;
        case 5: shown += QStringLiteral("[ENQ]"); break;
        case 6: shown += QStringLiteral("[ACK]"); break;
        case 21: shown += QStringLiteral("[NAK]"); break;
        case 23: shown += QStringLiteral("[ETB]"); break;
        case 26: shown += QStringLiteral("[SUB]"); break;
        case 27: shown += QStringLiteral("[ESC]"); break;
        default:
            if (code < 32 && code != 10 && code != 13)
                shown += QStringLiteral("[%1]").arg(code, 2, 16, QChar(u'0')).toUpper();
            else
                shown += c;
        }
    }
    return shown;
}
