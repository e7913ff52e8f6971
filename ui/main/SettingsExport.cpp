/*
 * Writes the settings export CSV: a title line built from message texts and fixed labels, and one
 * line per instrument record. SettingsExportHeader and SettingsExportLine must yield the same
 * columns in the same order. deviceUpdateLog opens the file named by the record suffix, writes the
 * header only into a file it creates, appends the record's line, and flushes. Any failure raises
 * VbError.
 */
#include "ui/main/SettingsExport.h"

#include "core/DateText.h"
#include "core/Messages.h"
#include "core/ProgramFolder.h"
#include "core/Readings.h"
#include "core/Settings.h"
#include "core/TextForms.h"
#include "core/TextHelpers.h"
#include "core/VbError.h"
#include "instrument/clsInstrument.h"

#include <QFile>
#include <QStringList>

namespace {

constexpr const char *kUnsetField = "-----";

// Quotes a field only when it holds a comma, a double quote, CR or LF, and doubles each inner
// quote. For example, a"b,c becomes "a""b,c". An empty value is returned unquoted.
QString CsvField(const QString &value) {
    static const QString special = QStringLiteral(",\"\r\n");
    for (QChar c : value)
        if (special.contains(c))
            return QLatin1Char('"') + QString(value).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                   QLatin1Char('"');
    return value;
}

QString CsvLine(const QStringList &fields) {
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString &field : fields)
        quoted << CsvField(field);
    return quoted.join(QLatin1Char(','));
}

// An unknown type gives an empty field, so the column is still present.
QString MeasTypeName(int16_t type) {
    switch (type) {
    case 1:
        return QStringLiteral("TQ-351");
    case 2:
        return QStringLiteral("TQ-352");
    case 3:
        return QStringLiteral("TQ-353");
    default:
        return QString();
    }
}

// Each line gets CR LF and is encoded as UTF-8. A short write, or -1 from a failed write, raises
// error 75 naming the file.
void AppendText(QFile &file, const QString &line) {
    const QByteArray bytes = (line + QStringLiteral("\r\n")).toUtf8();
    if (file.write(bytes) != bytes.size())
        throw VbError(75, QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
}

}  // namespace

QString SettingsExportPath(const QString &suffix) {
    // The suffix is checked before any path is built, so a refused suffix touches no file.
    if (!IsFileNamePart(suffix))
        throw VbError(VbError::InvalidCall,
                      QStringLiteral("The record suffix \"%1\" cannot be part of a file name.").arg(suffix));
    return ProgramFile(QStringLiteral("TQ-35X_Setting%1.csv").arg(suffix));
}

QString SettingsExportHeader() {
    // The serial-number title is used twice: plain for SerialNo and in parentheses for
    // DummySerial.
    const QString serial = LoadMessage(5608);
    QStringList titles{LoadMessage(5212),
                       LoadMessage(5213),
                       serial,
                       QStringLiteral("(%1)").arg(serial),
                       LoadMessage(5609),
                       LoadMessage(5610),
                       LoadMessage(5223),
                       QStringLiteral("Logger Over Write"),
                       QStringLiteral("Measurement Type"),
                       QStringLiteral("HC PATTERN"),
                       QStringLiteral("DISPLAY ELEMENTS"),
                       QStringLiteral("Program No"),
                       QStringLiteral("SUM"),
                       QStringLiteral("Flow Adjust")};
    // Six titles, Zero/LEL, Zero/VOL, Zero/CO2, then Span/LEL, Span/VOL, Span/CO2, in the same
    // order as the coefficient loop of the line.
    for (const char *term : {"Zero", "Span"})
        for (const char *sensor : {"LEL", "VOL", "CO2"})
            titles << QStringLiteral("Coefficient(%1/%2)").arg(QLatin1String(term), QLatin1String(sensor));
    // Eight titles, with the innermost term varying fastest: ZeroHigh(LEL/Square),
    // ZeroHigh(LEL/Temp), ZeroHigh(VOL/Square), and so on. These match the four CA and four CC
    // fields of the line.
    for (const char *part : {"ZeroHigh", "ZeroLow"})
        for (const char *sensor : {"LEL", "VOL"})
            for (const char *term : {"Square", "Temp"})
                titles << QStringLiteral("CH4(HC)%1(%2/%3)")
                              .arg(QLatin1String(part), QLatin1String(sensor), QLatin1String(term));
    for (const char *part : {"SpanHigh", "SpanLow"})
        for (const char *sensor : {"LEL", "VOL"})
            for (const char *term : {"Square", "Temp"})
                titles << QStringLiteral("CH4(HC)%1(%2/%3)")
                              .arg(QLatin1String(part), QLatin1String(sensor), QLatin1String(term));
    // These eight titles and the eight at the span loop make sixteen, the same count as the eight
    // span terms times Square/Temp in the line.
    for (const char *part : {"ZeroHigh", "ZeroLow", "SpanHigh", "SpanLow"})
        for (const char *term : {"Square", "Temp"})
            titles << QStringLiteral("CO2%1(%2)").arg(QLatin1String(part), QLatin1String(term));
    // Titles number the gases from 1, while the line counts channels from 0. There are four titles
    // per channel: name, warning, alarm and auto-calibration.
    for (int n = 1; n <= clsInstrument::kChannels; ++n)
        for (int text : {5648, 5650, 5651, 5654})
            titles << QStringLiteral("%1(Gas%2)").arg(LoadMessage(text)).arg(n);
    return CsvLine(titles);
}

QString SettingsExportLine(const clsInstrument &record, OleDate now) {
    // The second field is the instrument's clock, found by taking its stored offset from `now`.
    QStringList fields{FullDateTimeText(now),
                       FullDateTimeText(now - record.SysDateOffset()),
                       record.SerialNo(),
                       record.DummySerial(),
                       record.StationID(),
                       record.UserID(),
                       QString::number(record.Intervals()),
                       record.LogOverWrite() == 1 ? QStringLiteral("ON") : QStringLiteral("OFF"),
                       MeasTypeName(record.MeasType()),
                       record.HCType() == 1 ? QStringLiteral("Manual") : QStringLiteral("Auto"),
                       record.DispMode() == 1 ? QStringLiteral("2 Elem") : QStringLiteral("4 Elem"),
                       ZeroPaddedText(record.RomNumber(), 5),
                       record.SUM(),
                       QString::number(record.FlowAdjust())};
    for (bool asSpan : {false, true})
        for (const char *sensor : {"LEL", "VOL", "CO2"})
            fields << record.CompensationCoefficient(asSpan, QLatin1String(sensor));
    for (bool asLEL : {true, false})
        for (bool square : {true, false})
            fields << record.CA(asLEL, square);
    for (bool asLEL : {true, false})
        for (bool square : {true, false})
            fields << record.CC(asLEL, square);
    // Span high and low: the LEL term, then the VOL term of each.
    for (auto term : {&clsInstrument::CD, &clsInstrument::CL, &clsInstrument::CF, &clsInstrument::CM,
                      &clsInstrument::CV, &clsInstrument::CW, &clsInstrument::CY, &clsInstrument::CX})
        for (bool square : {true, false})
            fields << (record.*term)(square);
    // A disabled channel still fills its four columns with the placeholder, so the columns of
    // later channels stay under their titles.
    for (int16_t channel = 0; channel < clsInstrument::kChannels; ++channel) {
        if (!record.GasEnabled(channel)) {
            for (int column = 0; column < 4; ++column)
                fields << QLatin1String(kUnsetField);
            continue;
        }
        // Each channel's own decimal count formats its three levels.
        const int16_t decimals = record.GasPoint(channel);
        fields << record.GasName(channel) << FormatReading5(record.Warning(channel), decimals)
               << FormatReading5(record.Alarm(channel), decimals)
               << FormatReading5(record.AutoCalib(channel), decimals);
    }
    return CsvLine(fields);
}

void deviceUpdateLog(const clsInstrument &record) {
    QFile file(SettingsExportPath(Settings().RecordSuffix));
    // Existence is tested before opening, because opening for append creates the file. A file that
    // already exists but is empty gets no header.
    const bool created = !file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw VbError(75, QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
    if (created)
        AppendText(file, SettingsExportHeader());
    AppendText(file, SettingsExportLine(record, OleNow()));
    // Flushing here reports a buffered write failure as error 75.
    if (!file.flush())
        throw VbError(75, QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
}
