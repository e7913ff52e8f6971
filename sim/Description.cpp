/*
 * Reads a line-based description into a Memory. Each line that is neither blank nor a '#' comment
 * is split into words as a shell would split them, and Reader acts on the first word. Outside a
 * log it sets a memory field at once. Between a log's opening line and "end" it gathers that log's
 * parts, then builds the log and appends it. Every error is thrown as BadLine and caught in
 * readDescription, which adds the line number. The memory changes as lines are read, so lines read
 * before a failing line stay applied.
 */
#include "sim/Description.h"

#include <QFile>
#include <QProcess>

namespace sim {

namespace {

// Thrown by any Reader helper on bad input. It unwinds to readDescription, the only place it is
// caught.
struct BadLine {
    QString why;
};

// Words accepted wherever a reading is expected, each standing for the fixed negative code beside
// it. They are matched without regard to case.
const std::pair<const char *, double> kStatusWords[] = {
    {"NORM", -102}, {"WARN", -103}, {"ALRM", -104}, {"STEL", -105}, {"TWA", -106},
    {"OVER", -107}, {"FAIL", -110}, {"MAX", -115},  {"MIN", -116},
};

// The text of one description line, one log being built and the memory they go into.
class Reader {
public:
    // Holds the memory by reference, so the memory must outlive the reader.
    explicit Reader(Memory &memory) : m_(memory) {}
    void line(const QStringList &words);
    // Called after the last line, so a log still open at the end of the text is an error.
    void finish() {
        if (!kind_.isEmpty())
            throw BadLine{QStringLiteral("\"%1\" without \"end\"").arg(kind_)};
    }

private:
    // Every word lookup goes through here, so too few words always gives an error that names the
    // line's keyword instead of reading out of range.
    QString word(int i) const {
        if (i >= w_.size())
            throw BadLine{QStringLiteral("\"%1\" needs more values").arg(w_.value(0))};
        return w_.at(i);
    }
    QByteArray bytes(int i) const { return word(i).toLatin1(); }
    // The default range is that of int16_t, so "40000" or "1.5" is rejected unless the caller
    // widens the range.
    int number(int i, int low = -32768, int high = 32767) const {
        bool ok = false;
        const int v = word(i).toInt(&ok);
        if (!ok || v < low || v > high)
            throw BadLine{QStringLiteral("\"%1\" is not a number from %2 to %3").arg(word(i)).arg(low).arg(high)};
        return v;
    }
    int channel(int i) const { return number(i, 0, kChannels - 1); }
    // "-" and any word starting with '*' give -101. A status word gives its code, and anything
    // else must parse as a double: "WARN" gives -103, "12.5" gives 12.5.
    double reading(int i) const {
        const QString t = word(i);
        if (t == QLatin1String("-") || t.startsWith(QLatin1Char('*')))
            return -101;
        for (const auto &[name, code] : kStatusWords) {
            if (t.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return code;
        }
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (!ok)
            throw BadLine{QStringLiteral("\"%1\" is not a reading").arg(t)};
        return v;
    }
    // A date and its time, two words.
    QDateTime when(int i) const {
        // Uses two words, i and i + 1, so a caller's next value comes after both; "latest" reads
        // its readings at 4 and 5 for this reason.
        const QDateTime t = QDateTime::fromString(word(i) + QLatin1Char(' ') + word(i + 1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!t.isValid())
            throw BadLine{QStringLiteral("\"%1 %2\" is not a date yyyy-MM-dd HH:mm:ss").arg(word(i), word(i + 1))};
        return t;
    }
    void setting(const QString &key);
    void logLine(const QString &key);
    void buildLog();

    Memory &m_;
    QStringList w_;
    // The log being built between its opening line and "end".
    QString kind_;
    // The log's record number, 1 unless the opening line gives one from 0 to 99.
    int record_ = 1;
    LogIdentity id_;
    LogGasTable gases_;
    QDateTime start_;
    int every_ = 60;
    int first_ = 1;
    std::vector<std::array<double, 4>> samples_;
    std::vector<IntervalEventEntry> events_;
    // The event of an alarm or trouble event log.
    int eventGas_ = -1;
    int eventStatus_ = 0;
    bool nowEvent_ = false;
    bool nowCalib_ = false;
    QList<QPair<QDateTime, bool>> power_;
};

// Keeps the words for the helpers, then sends the line to the setting or log handler by whether a
// log is open. The keyword is lower-cased, so keywords are matched without regard to case.
void Reader::line(const QStringList &words) {
    w_ = words;
    const QString key = word(0).toLower();
    if (kind_.isEmpty())
        setting(key);
    else
        logLine(key);
}

void Reader::setting(const QString &key) {
    // Pads with spaces, or cuts, to an exact width: "AB" becomes 10 characters for a user, and a
    // 12-character user keeps its first 10.
    const auto identity = [this](QByteArray &target, int width) { target = bytes(1).leftJustified(width, ' ', true); };
    const auto levels = [this](std::array<QByteArray, kChannels> &target) {
        const int ch = channel(1);
        // The reading is formatted with the channel's decimals as the memory holds them when this
        // line is read.
        target[ch] = field5(reading(2), m_.decimals(ch));
    };
    static const QStringList logKinds = {QStringLiteral("interval-trend"), QStringLiteral("alarm-trend"),
                                         QStringLiteral("alarm-event"), QStringLiteral("trouble-event"),
                                         QStringLiteral("power-event")};
    if (key == QLatin1String("user"))
        identity(m_.userId, 10);
    else if (key == QLatin1String("station"))
        identity(m_.stationId, 10);
    else if (key == QLatin1String("serial"))
        identity(m_.serialNo, 12);
    else if (key == QLatin1String("dummy"))
        identity(m_.dummySerial, 12);
    else if (key == QLatin1String("program"))
        m_.romNumber = number(1, 0, 2147483647);
    else if (key == QLatin1String("sum"))
        m_.sum = bytes(1);
    else if (key == QLatin1String("analog")) {
        // Needs exactly kAnalogValues numbers, each in the int16_t range; fewer throws, and more
        // are ignored.
        for (int i = 0; i < kAnalogValues; ++i)
            m_.analog[i] = static_cast<int16_t>(number(i + 1));
    } else if (key == QLatin1String("clock")) {
        m_.setClock(when(1));
        // Only a third word "stopped" stops the clock; an absent or different word leaves it
        // running.
        m_.clockRuns = w_.value(3) != QLatin1String("stopped");
    } else if (key == QLatin1String("interval"))
        m_.interval = static_cast<int16_t>(number(1));
    else if (key == QLatin1String("overwrite"))
        m_.overwrite = static_cast<int16_t>(number(1));
    else if (key == QLatin1String("flow"))
        m_.flow = static_cast<int16_t>(number(1));
    else if (key == QLatin1String("meastype"))
        m_.measType = static_cast<int16_t>(number(1));
    else if (key == QLatin1String("hctype"))
        m_.hcType = static_cast<int16_t>(number(1));
    else if (key == QLatin1String("dispmode"))
        m_.dispMode = static_cast<int16_t>(number(1));
    else if (key == QLatin1String("gas")) {
        const int ch = channel(1);
        // "off" switches the channel's gas off. Otherwise the line needs a name, two readings and
        // a fifth word.
        if (word(2) == QLatin1String("off"))
            m_.disableGas(ch);
        else
            m_.setGas(ch, bytes(2), reading(3), reading(4), bytes(5));
    } else if (key == QLatin1String("warning"))
        levels(m_.warning);
    else if (key == QLatin1String("alarm"))
        levels(m_.alarm);
    else if (key == QLatin1String("span"))
        levels(m_.span);
    else if (key == QLatin1String("reading"))
        levels(m_.reading);
    else if (key == QLatin1String("compensation")) {
        QList<QByteArray> values;
        for (int i = 2; i < w_.size(); ++i)
            values << bytes(i);
        // Keyed by the first value; a repeated key replaces the earlier list.
        m_.compensation[bytes(1)] = values;
    } else if (key == QLatin1String("latest"))
        m_.setLatestCalibration(channel(1), when(2), reading(4), reading(5));
    else if (key == QLatin1String("eeprom") || key == QLatin1String("fram")) {
        QByteArray &target = key == QLatin1String("eeprom") ? m_.eeprom : m_.fram;
        // "clear" as the first value empties the area before the hex words are appended; a "clear"
        // anywhere else is skipped. Without it the bytes add to what the area already holds.
        if (w_.value(1) == QLatin1String("clear"))
            target.clear();
        for (int i = 1; i < w_.size(); ++i) {
            if (w_.at(i) != QLatin1String("clear"))
                target += QByteArray::fromHex(bytes(i));
        }
    } else if (key == QLatin1String("busy"))
        m_.busyPolls = number(1, 0);
    else if (key == QLatin1String("zero-result"))
        m_.zeroResult = bytes(1);
    else if (key == QLatin1String("span-result"))
        m_.spanResult = bytes(1);
    else if (key == QLatin1String("line")) {
        // Appends the third word as a raw line to the named log. The log's name is upper-cased,
        // and IH1 to IH7 select history[0] to history[6]; "ih3" gives history[2].
        const QString log = word(1).toUpper();
        QList<QByteArray> *target = log == QLatin1String("DR")   ? &m_.intervalTrends
                                    : log == QLatin1String("DJ") ? &m_.alarmTrends
                                    : log == QLatin1String("VE") ? &m_.alarmEvents
                                    : log == QLatin1String("TV") ? &m_.troubleEvents
                                    : log == QLatin1String("DO") ? &m_.powerEvents
                                                                 : nullptr;
        if (log.size() == 3 && log.startsWith(QLatin1String("IH")) && log.at(2) >= QLatin1Char('1') && log.at(2) <= QLatin1Char('7'))
            target = &m_.history[log.at(2).digitValue() - 1];
        if (!target)
            throw BadLine{QStringLiteral("\"%1\" is not a log (DR, DJ, VE, TV, DO, IH1 to IH7)").arg(log)};
        *target << bytes(2);
    } else if (key == QLatin1String("history")) {
        // Here the channel is counted from 1, unlike the other keywords. The record number is the
        // count so far plus 1, so the third history line for channel 1 becomes record 3 in
        // history[0].
        const int ch = number(1, 1, kChannels) - 1;
        m_.history[ch] << historyLine(int(m_.history[ch].size()) + 1, when(2), reading(4), reading(5), m_.decimals(ch));
    } else if (logKinds.contains(key)) {
        kind_ = key;
        record_ = w_.size() > 1 ? number(1, 0, 99) : 1;
        id_ = m_.logIdentity();
        gases_ = m_.logGases();
        start_ = m_.now();
        every_ = m_.interval;
        first_ = 1;
        samples_.clear();
        events_.clear();
        power_.clear();
        eventGas_ = -1;
        nowEvent_ = nowCalib_ = false;
    } else {
        throw BadLine{QStringLiteral("unknown keyword \"%1\"").arg(word(0))};
    }
}

void Reader::logLine(const QString &key) {
    if (key == QLatin1String("end")) {
        buildLog();
        kind_.clear();
    } else if (key == QLatin1String("identity")) {
        // Replaces the identity with three words in place of the memory's.
        id_ = {bytes(1), bytes(2), bytes(3)};
    } else if (key == QLatin1String("gases")) {
        // Four groups of three words follow the keyword, each a name and two readings, so the line
        // needs 12 values.
        for (int k = 0; k < 4; ++k)
            gases_[k] = {bytes(1 + 3 * k), reading(2 + 3 * k), reading(3 + 3 * k)};
    } else if (key == QLatin1String("start")) {
        start_ = when(1);
    } else if (key == QLatin1String("every")) {
        every_ = number(1, 0, 9999);
    } else if (key == QLatin1String("first")) {
        first_ = number(1, -999, 9999);
    } else if (key == QLatin1String("sample")) {
        samples_.push_back({reading(1), reading(2), reading(3), reading(4)});
    } else if (key == QLatin1String("event")) {
        if (kind_ == QLatin1String("interval-trend")) {
            // Two values are required, from 1 to 5 and from 0 to 99. The third defaults to the
            // number of samples read so far, and the fourth defaults to 0.
            events_.push_back({number(1, 1, 5), number(2, 0, 99), w_.size() > 3 ? number(3, 0, 9999) : int(samples_.size()),
                               w_.size() > 4 ? number(4, 0, 9999) : 0});
        } else {
            // Other log kinds keep one event, and a later event line replaces it. Only the value
            // "1" sets either flag.
            eventGas_ = number(1, 0, 9);
            eventStatus_ = number(2, 0, 99);
            nowEvent_ = w_.value(3) == QLatin1String("1");
            nowCalib_ = w_.value(4) == QLatin1String("1");
        }
    } else if (key == QLatin1String("on") || key == QLatin1String("off")) {
        // Power changes are kept in the order of their lines.
        power_ << qMakePair(when(1), key == QLatin1String("on"));
    } else {
        throw BadLine{QStringLiteral("\"%1\" does not belong in a %2").arg(word(0), kind_)};
    }
}

void Reader::buildLog() {
    if (kind_ == QLatin1String("interval-trend")) {
        m_.intervalTrends << intervalTrend(record_, id_, gases_, start_, every_, samples_, events_);
    } else if (kind_ == QLatin1String("alarm-trend")) {
        m_.alarmTrends << alarmTrend(record_, id_, gases_, start_, every_, samples_, first_);
    } else if (kind_ == QLatin1String("power-event")) {
        m_.powerEvents << powerLog(record_, power_);
    } else {
        // Alarm and trouble event logs need an event line, because eventGas_ stays -1 until one is
        // read.
        if (eventGas_ < 0)
            throw BadLine{QStringLiteral("%1 without \"event\"").arg(kind_)};
        const bool alarm = kind_ == QLatin1String("alarm-event");
        (alarm ? m_.alarmEvents : m_.troubleEvents)
            << eventLog(record_, alarm ? 'C' : 'D', id_, gases_, start_, eventGas_, eventStatus_, nowEvent_, nowCalib_);
    }
}

}  // namespace

// The counter counts every line, blank and comment lines included, so an error's line number
// matches the text. Trimming also drops a trailing '\r'. A null error is allowed.
bool readDescription(const QString &text, Memory &memory, QString *error) {
    Reader reader(memory);
    const QStringList lines = text.split(QLatin1Char('\n'));
    int number = 0;
    try {
        for (const QString &raw : lines) {
            ++number;
            const QString line = raw.trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            // Quoting lets one word hold spaces, as in a quoted identity.
            reader.line(QProcess::splitCommand(line));
        }
        reader.finish();
    } catch (const BadLine &bad) {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(number).arg(bad.why);
        return false;
    }
    return true;
}

// An open failure reports the path with the system's reason. The file is decoded as UTF-8.
bool loadDescription(const QString &path, Memory &memory, QString *error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return readDescription(QString::fromUtf8(file.readAll()), memory, error);
}

}  // namespace sim
