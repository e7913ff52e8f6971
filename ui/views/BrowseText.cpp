/*
 * Builds delimited text exports of interval trends, alarm trends, calibration histories and event
 * logs. ExportLines collects fields joined by a caller-given separator and quotes any field that
 * would break the line. Each export writes a title line, then the identity or header lines, a
 * blank line, the column headings and the data lines. The interval export walks its log through
 * WalkIntervalLines and formats readings through TrendReadingTexts, as the grids do. The event-log
 * export opens the log database itself and throws LogNotStored when no Log_Head row has the given
 * seqNo.
 */
#include "ui/views/BrowseText.h"

#include "core/DateText.h"
#include "core/LogDatabase.h"
#include "core/Messages.h"
#include "core/Readings.h"
#include "logs/LogRecordSupport.h"
#include "logs/clsAlarm.h"
#include "logs/clsHistory.h"
#include "logs/clsInterval.h"
#include "ui/print/ReportPage.h"
#include "ui/views/BrowseTables.h"
#include "ui/views/BrowseValues.h"

#include <QStringList>

namespace {

// The same seven gas columns as FillHistoryTable.
constexpr int kHistoryGases = 7;

// Lines of fields joined by one separator, each line ended by CR LF.
class ExportLines {
public:
    explicit ExportLines(const QString &separator) : separator_(separator) {}

    // The separator goes only between fields; an empty list still ends the line with CR LF.
    void line(const QStringList &fields) {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0)
                text_ += separator_;
            text_ += field(fields[i]);
        }
        text_ += QLatin1String("\r\n");
    }
    void blankLine() { text_ += QLatin1String("\r\n"); }
    const QString &text() const { return text_; }

private:
    // A field that would split the line or the field (the separator, a quote, a line break) goes
    // between quotes, its quotes doubled, so a spreadsheet reads it back whole.
    QString field(const QString &value) const {
        // An empty separator never causes quoting; with ",", the value a,"b" is written as
        // "a,""b""".
        const bool quoted = (!separator_.isEmpty() && value.contains(separator_)) || value.contains(u'"') ||
                            value.contains(u'\r') || value.contains(u'\n');
        if (!quoted)
            return value;
        QString doubled = value;
        doubled.replace(u'"', QLatin1String("\"\""));
        return u'"' + doubled + u'"';
    }

    QString separator_;
    QString text_;
};

// The date of a record's header value; the empty text for a value that holds no date.
QString DateField(const QVariant &value) {
    OleDate date = 0;
    // The export uses the full date-time form, where the grids use the general date form.
    return VariantDate(value, date) ? FullDateTimeText(date) : QString();
}

// Lines 2 to 9 of a trend's text: its header as label/value lines, its time under `timeLabel`.
template <typename Log>
void TrendHeader(ExportLines &out, const Log &log, int timeLabel, int32_t count) {
    auto rows = TrendPropertyRows(log, timeLabel, count);
    // Row 2 holds the log's time, which is replaced by its text; only the label and the first
    // value of each row are written.
    rows[2][1] = DateField(rows[2][1]);
    for (const QVariantList &row : rows)
        out.line({row[0].toString(), row[1].toString()});
}

// Serial number, station, user and download date of a history or an event log.
void IdentityLines(ExportLines &out, const QString &serialNo, const QString &stationID, const QString &userID,
                   const QString &date) {
    // The same labels, and in the same order, as in FillIdentitySummary.
    out.line({LoadMessage(5608), serialNo});
    out.line({LoadMessage(5609), stationID});
    out.line({LoadMessage(5610), userID});
    out.line({LoadMessage(5668), date});
}

}  // namespace

QString IntervalTrendText(clsInterval &log, const QString &separator) {
    ExportLines out(separator);
    out.line({QStringLiteral("Data Sample (Interval Trend)")});
    // The count of an interval trend is that of its lines: samples and events.
    TrendHeader(out, log, 5607, log.DataCount() + log.EventCount());

    const TrendReadingTexts texts(log);
    const QStringList heading = TrendHeading(log);
    // Unlike the grid summary, the export carries no maximum or minimum times.
    out.line({LoadMessage(5750), LoadMessage(5613), LoadMessage(5614), LoadMessage(5615)});
    for (int16_t g = 0; g < kTrendGases; ++g) {
        // The heading begins with No and Date/Time, so gas g's title is at index 2 + g.
        const QString &title = heading[2 + g];
        if (!log.GasListInfo(g, 13).toBool()) {
            out.line({title, kDash, kDash, kDash});
            continue;
        }
        // The minimum is written as it is stored: no conversion, no range test.
        out.line({title, texts.value(g, log.GasListInfo(g, 10).toFloat()), texts.value(g, log.GasListInfo(g, 8).toFloat()),
                  FormatReading(log.GasListInfo(g, 9).toFloat(), texts.decimals(g), false)});
    }
    out.blankLine();
    out.line(heading);

    // Every line is numbered, samples and events alike; this export has no events-only form.
    int32_t row = 0;
    WalkIntervalLines(log, [&](const IntervalWalkLine &line) {
        QStringList fields{QString::number(++row), FullDateTimeText(line.time)};
        for (int16_t g = 0; g < kTrendGases; ++g) {
            // 0 stands in only when there is no sample; a sample line always has a sample index of
            // 0 or more.
            const float sampleValue = line.sample >= 0 ? log.GasValue(g, line.sample).toFloat() : 0;
            if (line.event < 0)
                fields << texts.value(g, sampleValue);
            else
                fields << texts.eventCell(g, log.GasEvent(g, line.event).toFloat(),
                                          line.sample >= 0 ? std::optional(sampleValue) : std::nullopt);
        }
        out.line(fields);
    });
    return out.text();
}

QString AlarmTrendText(const clsAlarm &log, const QString &separator) {
    ExportLines out(separator);
    out.line({QStringLiteral("Data Sample (Alarm Trend)")});
    TrendHeader(out, log, 5616, log.DataCount());
    out.blankLine();
    const TrendReadingTexts texts(log);
    out.line(TrendHeading(log));
    // DataCount is read again on each pass of the loop.
    for (int16_t i = 0; i < log.DataCount(); ++i) {
        QStringList fields{QString::number(i + 1), FullDateTimeText(log.DateTimes(i))};
        for (int16_t g = 0; g < kTrendGases; ++g)
            fields << texts.value(g, log.Value(g, i));
        out.line(fields);
    }
    return out.text();
}

QString HistoryText(const clsHistory &history, const QString &separator) {
    ExportLines out(separator);
    out.line({QStringLiteral("Data Sample (Cal. History)")});
    // GasBaseInfo indices 4, 3, 2 and 1 supply the serial number, station, user and date, in the
    // order IdentityLines writes them.
    IdentityLines(out, history.GasBaseInfo(4).toString(), history.GasBaseInfo(3).toString(),
                  history.GasBaseInfo(2).toString(), DateField(history.GasBaseInfo(1)));
    out.blankLine();

    QStringList heading{LoadMessage(5620), LoadMessage(5621), QString()};
    std::array<int16_t, kHistoryGases> decimals{};
    for (int16_t g = 0; g < kHistoryGases; ++g) {
        heading << GasColumnTitle(&history, g, true);
        decimals[g] = static_cast<int16_t>(history.GasListInfo(g, 3).toInt());
    }
    out.line(heading);
    for (int16_t i = 0; i < history.DataCount(); ++i) {
        QStringList before{QString::number(i + 1), FullDateTimeText(history.Dates(i)), LoadMessage(5633)};
        QStringList after{QString(), QString(), LoadMessage(5634)};
        for (int16_t g = 0; g < kHistoryGases; ++g) {
            // Every gas is formatted, including those titled kNoGasTitle, which the grid shows as
            // dashes.
            before << FormatReading(history.Before(g, i), decimals[g], false);
            after << FormatReading(history.After(g, i), decimals[g], false);
        }
        out.line(before);
        out.line(after);
    }
    return out.text();
}

QString EventLogText(int32_t types, int32_t seqNo, const QString &separator) {
    Database db = OpenLogDatabase(false);
    const auto heads = db.query(QStringLiteral("SELECT * FROM Log_Head WHERE SeqNo = ?"), {seqNo});
    // The export requires a stored head row; without one, nothing is written and the exception
    // propagates.
    if (heads.empty())
        throw LogNotStored();
    const DatabaseRow &head = heads.front();

    ExportLines out(separator);
    out.line({types == 7   ? QStringLiteral("Data Sample (Power Events)")
              : types == 6 ? QStringLiteral("Data Sample (Trouble Events)")
                           : QStringLiteral("Data Sample (Alarm Events)")});
    const auto text = [&head](const char *column) { return TextColumn(head, QLatin1String(column), QString()); };
    IdentityLines(out, text("SerialNo"), text("StationID"), text("UserID"),
                  head.isNull(QStringLiteral("Dates")) ? QString() : FullDateTimeText(DateColumn(head, QStringLiteral("Dates"), 0)));
    out.blankLine();
    out.line(QStringList{LoadMessage(5620), LoadMessage(5621)} + EventLogHeads(types));
    int32_t row = 0;
    // seqNo is passed straight through as relNo; the head row found above has SeqNo equal to it,
    // which is the value FillEventTable looks up.
    for (const EventLogLine &line : ReadEventLogLines(db, types, seqNo))
        out.line(QStringList{QString::number(++row), line.date ? FullDateTimeText(*line.date) : QString()} + line.fields);
    return out.text();
}
