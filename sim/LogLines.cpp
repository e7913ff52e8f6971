/*
 * Builds the fixed-width text lines of the instrument's logs and calibration history as the
 * instrument sends them, and assembles whole logs from these lines. Most lines open with start():
 * a two-digit record number and a two-letter code, followed by fields padded to exact widths by
 * two, four and text. Readings go through reading5, which writes values above -101 as
 * five-character numbers and lower values as status words. intervalTrend, alarmTrend and eventLog
 * begin with the same identity, serial, gas-table and time lines, then add their summaries,
 * samples or event line; powerLog writes one line per event.
 */
#include "sim/LogLines.h"

namespace sim {

namespace {

QByteArray two(int value) {
    // Keeps the last two digits and wraps negatives into range: 123 gives "23" and -1 gives "99".
    return QByteArray::number(((value % 100) + 100) % 100).rightJustified(2, '0');
}

QByteArray four(int value) {
    // Zero-padded to four; with truncation set, a longer number keeps only its first four
    // characters, so 12345 gives "1234".
    return QByteArray::number(value).rightJustified(4, '0', true);
}

QByteArray start(int record, const char *code) {
    // Only the first two characters of the code are used.
    return two(record) + QByteArray(code).left(2);
}

QByteArray text(const QByteArray &value, int width) {
    return value.leftJustified(width, ' ', true);
}

}  // namespace

QByteArray stamp12(const QDateTime &when) {
    // Two-digit year through seconds in twelve characters, the form every time field here uses.
    return when.toString(QStringLiteral("yyMMddHHmmss")).toLatin1();
}

int LogGas::decimals() const {
    // Counts decimal places in the step's shortest text: 0.1 gives one place, 0.05 two and 1 none.
    const QByteArray t = QByteArray::number(step);
    const qsizetype point = t.indexOf('.');
    return point < 0 ? 0 : int(t.size() - point - 1);
}

QByteArray reading5(double value, int decimals) {
    // Negative decimals count as zero; the number is right-aligned with only its last five
    // characters kept, so 20.9 with one decimal gives " 20.9" and 12345.6 gives "345.6".
    if (value > -101)
        return QByteArray::number(value, 'f', qMax(decimals, 0)).rightJustified(5, ' ').right(5);
    switch (static_cast<int>(value)) {
    case -102: return " NORM";
    case -103: return " WARN";
    case -104: return " ALRM";
    case -105: return " STEL";
    case -106: return "  TWA";
    case -107: return " OVER";
    case -110: return " FAIL";
    case -115: return "  MAX";
    case -116: return "  MIN";
    case -101: return "*****";
    default: return "?????";
    }
}

QByteArray identityLine(int record, const char *code, const LogIdentity &id) {
    return start(record, code) + text(id.userId, 10) + text(id.stationId, 10);
}

QByteArray serialLine(int record, const char *code, const QByteArray &serialNo, int count) {
    return start(record, code) + text(serialNo, 12) + ' ' + four(count);
}

QByteArray gasTableLine(int record, const char *code, const LogGasTable &gases) {
    QByteArray line = start(record, code);
    // Each gas takes 13 characters: a three-character name and two readings, or 13 stars when the
    // name is "***" or blank.
    for (const LogGas &g : gases) {
        if (g.name == "***" || g.name.trimmed().isEmpty())
            line += "***" + QByteArray(10, '*');
        else
            line += text(g.name, 3) + reading5(g.fullScale, g.decimals()) + reading5(g.step, g.decimals());
    }
    return line;
}

QByteArray trendHeaderLine(int record, const char *code, const QDateTime &when, int interval, int count) {
    return start(record, code) + stamp12(when) + four(interval) + four(count);
}

QByteArray summaryLine(int record, const char *code, double average, double extreme, const QDateTime &when, int decimals) {
    // With no valid time, as for a summary without any numeric reading, the stamp becomes twelve
    // stars.
    const QByteArray at = when.isValid() ? stamp12(when) : QByteArray(12, '*');
    return start(record, code) + reading5(average, decimals) + reading5(extreme, decimals) + at;
}

QByteArray intervalSampleLine(int record, const std::array<double, 4> &values, const LogGasTable &gases, bool nowEvent,
                              bool nowCalib, int number) {
    QByteArray line = start(record, "A0");
    for (int g = 0; g < 4; ++g)
        line += reading5(values[g], gases[g].decimals());
    // After the four readings come the event and calibration flags, then the sample number in four
    // digits.
    return line + (nowEvent ? '1' : '0') + (nowCalib ? '1' : '0') + four(number);
}

QByteArray intervalEventLine(int record, int gasDigit, int statusDigit, int sampleNumber, int offset) {
    // Keeps the record digits and 'A', with the gas digit in place of '0'. Record 1, gas 2, status
    // 3 after sample 5 gives "01A203000005", then ten zeros and the four-digit offset.
    return start(record, "A0").left(3) + QByteArray::number(gasDigit) + two(statusDigit) + "00" + four(sampleNumber) +
           QByteArray(10, '0') + four(offset);
}

QByteArray alarmSampleLine(int record, const std::array<double, 4> &values, const LogGasTable &gases, int number) {
    // The instrument numbers its sample blocks B0 to B4, 144 samples each.
    QByteArray line = start(record, "B0").left(3) + QByteArray::number(qBound(0, (number - 1) / 144, 4));
    for (int g = 0; g < 4; ++g)
        line += reading5(values[g], gases[g].decimals());
    return line + "00" + four(number);
}

QByteArray eventTimeLine(int record, const char *code, const QDateTime &when) {
    return start(record, code) + stamp12(when) + "0000";
}

QByteArray eventLine(int record, char letter, int gasDigit, int statusDigit, bool nowEvent, bool nowCalib) {
    // There is no two-letter code: the letter is followed directly by the gas digit, two status
    // digits, the two flags and eighteen zeros.
    return two(record) + letter + QByteArray::number(gasDigit) + two(statusDigit) + (nowEvent ? '1' : '0') +
           (nowCalib ? '1' : '0') + QByteArray(18, '0');
}

QByteArray powerLine(int record, const QDateTime &when, bool on) {
    // Power on writes "1111" and off "0000", followed by four more zeros.
    return start(record, "FD") + stamp12(when) + (on ? "1111" : "0000") + "0000";
}

QByteArray historyLine(int number, const QDateTime &when, const QByteArray &before, const QByteArray &after) {
    // Readings already in text are right-aligned to five characters, and a longer text keeps its
    // first five.
    return two(number) + stamp12(when) + before.rightJustified(5, ' ', true) + after.rightJustified(5, ' ', true);
}

QByteArray historyLine(int number, const QDateTime &when, double before, double after, int decimals) {
    return historyLine(number, when, reading5(before, decimals), reading5(after, decimals));
}

QList<QByteArray> intervalTrend(int record, const LogIdentity &id, const LogGasTable &gases, const QDateTime &start,
                                int interval, const std::vector<std::array<double, 4>> &samples,
                                const std::vector<IntervalEventEntry> &events) {
    // Sample k, counted from zero, is timed k+1 intervals after start; with start at noon and a
    // 60-second interval, sample 2 is at 12:03.
    const auto timeOf = [&](size_t k) { return start.addSecs(qint64(k + 1) * interval); };
    QList<QByteArray> lines{identityLine(record, "AA", id), serialLine(record, "AB", id.serialNo, int(samples.size())),
                            gasTableLine(record, "AC", gases),
                            trendHeaderLine(record, "AD", start, interval, int(samples.size()))};

    // Summaries over the numeric readings: average and maximum of every gas, minimum of gas 1.
    const auto summary = [&](const char *code, int g, bool minimum) {
        double sum = 0;
        int count = 0;
        // Values of -101 and below are skipped; if none is left, the average and extreme stay -101
        // and the time stays invalid, all of which print as stars.
        double extreme = -101;
        QDateTime at;
        for (size_t k = 0; k < samples.size(); ++k) {
            const double v = samples[k][g];
            if (v <= -101)
                continue;
            sum += v;
            ++count;
            // The strict comparison keeps the earliest of tied samples: gas 1 readings 20.9, 19.5,
            // 19.5 give AF 19.5 at the second sample's time.
            if (count == 1 || (minimum ? v < extreme : v > extreme)) {
                extreme = v;
                at = timeOf(k);
            }
        }
        return summaryLine(record, code, count ? sum / count : -101, extreme, at, gases[g].decimals());
    };
    // AE is gas 0's maximum, AF and AG are gas 1's minimum and maximum, and AH and AI are the
    // maxima of gases 2 and 3.
    lines << summary("AE", 0, false) << summary("AF", 1, true) << summary("AG", 1, false) << summary("AH", 2, false)
          << summary("AI", 3, false);

    const auto eventsAfter = [&](int sample) {
        for (const IntervalEventEntry &e : events) {
            if (e.afterSample == sample)
                lines << intervalEventLine(record, e.gasDigit, e.statusDigit, e.afterSample, e.offset);
        }
    };
    // Events after sample 0 come before any sample; an event whose afterSample exceeds the sample
    // count is never written.
    eventsAfter(0);
    for (size_t k = 0; k < samples.size(); ++k) {
        bool event = false;
        for (double v : samples[k])
            event = event || v <= -102;
        lines << intervalSampleLine(record, samples[k], gases, event, false, int(k + 1));
        eventsAfter(int(k + 1));
    }
    return lines;
}

QList<QByteArray> alarmTrend(int record, const LogIdentity &id, const LogGasTable &gases, const QDateTime &alarmPoint,
                             int interval, const std::vector<std::array<double, 4>> &samples, int firstNumber) {
    QList<QByteArray> lines{identityLine(record, "BA", id), serialLine(record, "BB", id.serialNo, int(samples.size())),
                            gasTableLine(record, "BC", gases),
                            trendHeaderLine(record, "BD", alarmPoint, interval, int(samples.size()))};
    for (size_t k = 0; k < samples.size(); ++k)
        lines << alarmSampleLine(record, samples[k], gases, firstNumber + int(k));
    return lines;
}

QList<QByteArray> eventLog(int record, char letter, const LogIdentity &id, const LogGasTable &gases, const QDateTime &when,
                           int gasDigit, int statusDigit, bool nowEvent, bool nowCalib) {
    const auto code = [letter](char second) { return QByteArray(1, letter) + second; };
    // The codes are the letter followed by A to D, and the serial line counts one record.
    return {identityLine(record, code('A').constData(), id), serialLine(record, code('B').constData(), id.serialNo, 1),
            gasTableLine(record, code('C').constData(), gases), eventTimeLine(record, code('D').constData(), when),
            eventLine(record, letter, gasDigit, statusDigit, nowEvent, nowCalib)};
}

QList<QByteArray> powerLog(int record, const QList<QPair<QDateTime, bool>> &events) {
    QList<QByteArray> lines;
    for (const auto &[when, on] : events)
        lines << powerLine(record, when, on);
    return lines;
}

}  // namespace sim
