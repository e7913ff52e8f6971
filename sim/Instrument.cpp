/*
 * Simulates the instrument's side of the host command protocol. Memory holds every setting,
 * reading and log in its wire text form, and Instrument registers one handler per command head
 * with the Simulator, so each request is answered from that memory or written into it. Reads
 * answer a single field list, or, for logs and memory images, a series of numbered blocks built by
 * logBlocks and dumpBlocks. Calibration and erase commands change memory at once and arm
 * busyLeft_, so the matching poll answers SUB that many times before its result. The clock
 * advances with system time from the moment it was last set.
 */
#include "sim/Instrument.h"

#include "core/Readings.h"

namespace sim {

namespace {

// Pads with blanks or cuts to exactly `width` characters, so "CH4" becomes "CH4 " at width 4 and
// stored texts keep their wire width.
QByteArray padded(const QByteArray &text, int width) {
    return text.leftJustified(width, ' ', true);
}

// Four uppercase hex digits of the 16-bit pattern: 0x100 gives "0100" and -1 gives "FFFF".
QByteArray hex4(int16_t value) {
    return QByteArray::number(static_cast<quint16>(value), 16).toUpper().rightJustified(4, '0');
}

// Surrounding blanks are accepted, and any value in the int16_t range passes; non-numeric or
// out-of-range text fails and leaves `value` untouched.
bool readDecimal(const QByteArray &text, int16_t &value) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < -32768 || v > 32767)
        return false;
    value = static_cast<int16_t>(v);
    return true;
}

// No trimming is done here, and an empty field fails; values up to 0xFFFF wrap into int16_t, so
// "FFFF" stores -1.
bool readHex(const QByteArray &text, int16_t &value) {
    bool ok = false;
    const uint v = text.toUInt(&ok, 16);
    if (!ok || text.isEmpty() || v > 0xFFFF)
        return false;
    value = static_cast<int16_t>(static_cast<quint16>(v));
    return true;
}

// A whole-number setting written as decimal or hexadecimal text and echoed.
Reply writeNumber(const HostFrame &request, int16_t &target, bool hex) {
    // Only the first comma field is read; a missing field is empty, fails to parse and answers NAK
    // with the target unchanged.
    const QByteArray text = request.fields().value(0);
    int16_t value = 0;
    if (!(hex ? readHex(text, value) : readDecimal(text, value)))
        return Reply::shortAnswer(NAK);
    // The reply echoes the parameters as sent, not the value reformatted.
    target = value;
    return Reply::single(request.params());
}

// The effect runs before the answer is built, so the change is already in memory when the host
// sees ACK.
Reply ackAfter(const std::function<void()> &effect) {
    effect();
    return Reply::shortAnswer(ACK);
}

}  // namespace

// Every value of -101 or below becomes "*****" here, so the status words reading5 has for -102 and
// lower never come out of this helper.
QByteArray field5(double value, int decimals) {
    return value <= -101 ? QByteArray("*****") : reading5(value, decimals);
}

Memory Memory::standard() {
    Memory m;
    // Analog values step by 0x100: the first holds 0x0100 and the eleventh 0x0B00.
    for (int i = 0; i < kAnalogValues; ++i)
        m.analog[i] = static_cast<int16_t>(0x100 * (i + 1));
    // All channels start disabled; the setGas calls below enable only channels 0, 2, 3 and 4, so
    // 1, 5 and 6 answer stars.
    for (int ch = 0; ch < kChannels; ++ch)
        m.disableGas(ch);
    m.setGas(0, "CH4", 100, 1, "%LEL");
    m.setGas(2, "O2", 25, 0.1, "vol%");
    m.setGas(3, "CO", 500, 1, "ppm");
    m.setGas(4, "H2S", 30, 0.1, "ppm");
    // These tables must follow setGas, because field5 takes its decimal places from each channel's
    // stored step. For example, channel 2's warning of 19.5 with one decimal becomes " 19.5", and
    // -101 gives "*****".
    const double warnings[kChannels] = {10, -101, 19.5, 25, 5, -101, -101};
    const double alarms[kChannels] = {50, -101, 18, 50, 10, -101, -101};
    const double spans[kChannels] = {50, -101, 20.9, 100, 15, -101, -101};
    const double readings[kChannels] = {0, -101, 20.9, 0, 0, -101, -101};
    for (int ch = 0; ch < kChannels; ++ch) {
        m.warning[ch] = field5(warnings[ch], m.decimals(ch));
        m.alarm[ch] = field5(alarms[ch], m.decimals(ch));
        m.span[ch] = field5(spans[ch], m.decimals(ch));
        m.reading[ch] = field5(readings[ch], m.decimals(ch));
        // A twelve-character stamp is followed by two no-value fields, which fills the
        // 22-character layout.
        m.latestCalibration[ch] = "000101000000*****" "*****";
    }
    m.compensation["C1"] = {"  1.0", "  1.0", "  1.0", "  1.0", "  1.0", "  1.0"};
    for (const char *term : {"CA", "CC"})
        m.compensation[term] = {"  0.0", "  0.0", "  0.0", "  0.0"};
    for (const char *term : {"CD", "CL", "CF", "CM", "CV", "CW", "CY", "CX"})
        m.compensation[term] = {"  0.0", "  0.0"};
    // The EEPROM image counts up from 0 to 255 once, and the FRAM image counts down from 255
    // twice. That gives 256 and 512 bytes, which dump into two and four blocks.
    for (int i = 0; i < 256; ++i)
        m.eeprom += static_cast<char>(i);
    for (int i = 0; i < 512; ++i)
        m.fram += static_cast<char>(255 - i % 256);
    m.setClock(QDateTime(QDate(2024, 1, 1), QTime(12, 0)));
    return m;
}

QDateTime Memory::now() const {
    if (!clockRuns)
        return clock;
    // A running clock adds the system seconds elapsed since setClock; set to noon and read ninety
    // seconds later, it gives 12:01:30.
    return clock.addSecs(clockSetAt.secsTo(QDateTime::currentDateTime()));
}

void Memory::setClock(const QDateTime &value) {
    clock = value;
    // Recording the system time here restarts the elapsed count, so now() returns the new value at
    // once.
    clockSetAt = QDateTime::currentDateTime();
}

void Memory::setGas(int channel, const QByteArray &name, double fullScale, double step, const QByteArray &unit) {
    // The decimal places come from the step: 0.1 gives one place, so O2 with full scale 25 is
    // stored as "O2   25.0  0.1vol%".
    const int places = LogGas{name, fullScale, step}.decimals();
    gasEnabled[channel] = true;
    gasDefinition[channel] = padded(name, 4) + field5(fullScale, places) + field5(step, places) + padded(unit, 4);
}

void Memory::disableGas(int channel) {
    // Only the flag is cleared; the stored definition, levels and readings remain.
    gasEnabled[channel] = false;
}

int Memory::decimals(int channel) const {
    // Counts the digits after the point in the step field at offsets 9 to 13: "  0.1" gives 1, "
    // 1" gives 0, and an empty definition gives 0.
    const QByteArray step = gasDefinition[channel].mid(9, 5);
    const qsizetype point = step.indexOf('.');
    return point < 0 ? 0 : int(step.size() - point - 1);
}

void Memory::setLatestCalibration(int channel, const QDateTime &when, double before, double after) {
    latestCalibration[channel] = stamp12(when) +
                                 field5(before, decimals(channel)) + field5(after, decimals(channel));
}

LogIdentity Memory::logIdentity() const {
    return {userId.trimmed(), stationId.trimmed(), serialNo.trimmed()};
}

LogGasTable Memory::logGases() const {
    // The instrument writes the channel behind each column as the program reads it back, so a
    // stored column's name and its unit come from the same channel.
    LogGasTable gases;
    for (int16_t k = 0; k < 4; ++k) {
        // Column k takes the channel that LogColumnChannel gives for the current measType; for a
        // disabled channel, that column is left unassigned.
        const int ch = LogColumnChannel(measType, k);
        if (!gasEnabled[ch])
            continue;
        const QByteArray d = gasDefinition[ch];
        // The name is the first three characters, and full scale and step are parsed from their
        // five-character fields; the unit is not carried over.
        gases[k] = {d.left(3), d.mid(4, 5).trimmed().toDouble(), d.mid(9, 5).trimmed().toDouble()};
    }
    return gases;
}

Instrument::Instrument(Simulator &simulator, Memory memory) : memory_(std::move(memory)) {
    // Handlers are registered while the object is built; they hold `this` or a reference to
    // memory_.
    install(simulator);
}

QList<QByteArray> Instrument::logBlocks(const QList<QByteArray> &lines, int perBlock) {
    // The count rounds up and is at least one, so an empty log still answers one block of zero
    // lines; 100 lines at 47 a block give three blocks of 47, 47 and 6 lines.
    const qsizetype count = qMax<qsizetype>(1, (lines.size() + perBlock - 1) / perBlock);
    QList<QByteArray> bodies;
    for (qsizetype b = 0; b < count; ++b) {
        const QList<QByteArray> part = lines.mid(b * perBlock, perBlock);
        // The envelope holds the total blocks and the block number as four digits and the line
        // count as two, e.g. "0003,0003,06" for the last of those blocks; each line then follows a
        // CR.
        QByteArray body = QByteArray::number(count).rightJustified(4, '0') + ',' +
                          QByteArray::number(b + 1).rightJustified(4, '0') + ',' +
                          QByteArray::number(part.size()).rightJustified(2, '0');
        for (const QByteArray &line : part)
            body += CR + line;
        bodies << body;
    }
    return bodies;
}

QList<QByteArray> Instrument::dumpBlocks(const QByteArray &bytes) {
    QList<QByteArray> lines;
    // Each 128-byte slice becomes 256 uppercase hex characters, one line per block, so the
    // 256-byte EEPROM answers blocks "0002,0001,01" and "0002,0002,01".
    for (qsizetype at = 0; at < bytes.size(); at += 128)
        lines << bytes.mid(at, 128).toHex().toUpper();
    return logBlocks(lines, 1);
}

QByteArray Instrument::gasField(int channel) const {
    // A disabled channel answers 18 stars whatever definition is stored.
    return memory_.gasEnabled[channel] ? padded(memory_.gasDefinition[channel], 18) : QByteArray(18, '*');
}

Reply Instrument::readIdentity(const QByteArray &value, int width) const {
    return Reply::single(padded(value, width));
}

Reply Instrument::writeIdentity(const HostFrame &request, QByteArray &target, int width) {
    // The value is stored blank-padded or cut to the field width, while the reply echoes the
    // parameters exactly as received.
    target = padded(request.params(), width);
    return Reply::single(request.params());
}

Reply Instrument::readLevels(const std::array<QByteArray, kChannels> &levels) const {
    QList<QByteArray> fields;
    // A disabled channel answers "*****" even when a level is stored for it.
    for (int ch = 0; ch < kChannels; ++ch)
        fields << (memory_.gasEnabled[ch] ? levels[ch] : QByteArray("*****"));
    return Reply::single(fields.join(','));
}

Reply Instrument::writeLevels(const HostFrame &request, std::array<QByteArray, kChannels> &levels) {
    const QList<QByteArray> fields = request.fields();
    // There must be exactly one field per channel, or the answer is NAK and nothing changes; the
    // fields are stored as sent, without a width check.
    if (fields.size() != kChannels)
        return Reply::shortAnswer(NAK);
    for (int ch = 0; ch < kChannels; ++ch)
        levels[ch] = fields[ch];
    return Reply::single(request.params());
}

Reply Instrument::poll(const QByteArray &result) {
    // Counts down the busy answers armed by calibrate or the erase command; once the count is
    // spent, every further poll returns the result.
    if (busyLeft_ > 0) {
        --busyLeft_;
        return Reply::shortAnswer(SUB);
    }
    return Reply::single(result);
}

// A calibration of the flagged channels: the latest calibration and the history take the
// reading before and, for a span, the span value given (zero otherwise) as the reading after.
void Instrument::calibrate(const QByteArray &flags, const QList<QByteArray> &spanValues) {
    // Arming the busy count first makes the following polls answer SUB busyPolls times, even when
    // no channel is flagged.
    busyLeft_ = memory_.busyPolls;
    const QDateTime when = memory_.now();
    for (int ch = 0; ch < kChannels; ++ch) {
        // Flag character ch must be '1' and the channel enabled; with a flag string shorter than
        // seven, the remaining channels are not calibrated.
        if (ch >= flags.size() || flags.at(ch) != '1' || !memory_.gasEnabled[ch])
            continue;
        // A zero calibration passes no span values and records zero in the channel's decimals,
        // e.g. "  0.0". For a span, entry ch of the list is left-justified to five characters, and
        // a missing entry becomes five blanks.
        const QByteArray after = spanValues.isEmpty() ? field5(0, memory_.decimals(ch)) : padded(spanValues.value(ch), 5);
        const QByteArray before = memory_.reading[ch];
        memory_.latestCalibration[ch] = stamp12(when) + before + after;
        // History lines are numbered from one in the order they are added, so a channel's third
        // calibration is numbered 03.
        memory_.history[ch] << historyLine(int(memory_.history[ch].size()) + 1, when, before, after);
    }
}

void Instrument::install(Simulator &sim) {
    Memory &m = memory_;
    const auto on = [&sim](const char *head, Simulator::Handler handler) { sim.setCommand(head, std::move(handler)); };

    on("RC,R", [](const HostFrame &) { return Reply::shortAnswer(ACK); });
    on("VP,R", [&m](const HostFrame &) { return Reply::single(QByteArray::number(m.romNumber)); });
    on("VS,R", [&m](const HostFrame &) { return Reply::single(m.sum); });
    on("HA,R", [&m](const HostFrame &) {
        QList<QByteArray> fields;
        for (int16_t v : m.analog)
            fields << hex4(v);
        return Reply::single(fields.join(','));
    });

    // Each identity command shares one read and one write handler, chosen by a member pointer and
    // its wire width.
    const struct {
        const char *letters;
        QByteArray Memory::*member;
        int width;
    } identities[] = {{"XZ", &Memory::userId, 10}, {"XS", &Memory::stationId, 10}, {"IN", &Memory::serialNo, 12}, {"HN", &Memory::dummySerial, 12}};
    for (const auto &id : identities) {
        on((QByteArray(id.letters) + ",R").constData(), [this, id](const HostFrame &) { return readIdentity(memory_.*id.member, id.width); });
        on((QByteArray(id.letters) + ",W").constData(), [this, id](const HostFrame &f) { return writeIdentity(f, memory_.*id.member, id.width); });
    }

    on("HC,R", [&m](const HostFrame &) { return Reply::single(stamp12(m.now())); });
    on("HC,W", [&m](const HostFrame &f) {
        const QByteArray t = f.params();
        // A "20" prefix completes the two-digit year, so the twelve digits parse as yyMMddHHmmss.
        const QDateTime value = QDateTime::fromString(QString::fromLatin1("20" + t), QStringLiteral("yyyyMMddHHmmss"));
        // Both the length and the parsed time are checked, so a short field or an impossible time
        // answers NAK without touching the clock.
        if (t.size() != 12 || !value.isValid())
            return Reply::shortAnswer(NAK);
        m.setClock(value);
        return Reply::single(t);
    });

    // XP and HF read and write four hex digits, so an interval of 60 answers "003C"; the other
    // four use decimal text.
    const struct {
        const char *letters;
        int16_t Memory::*member;
        bool hex;
    } numbers[] = {{"XP", &Memory::interval, true}, {"HF", &Memory::flow, true}, {"XW", &Memory::overwrite, false},
                   {"UG", &Memory::measType, false}, {"LP", &Memory::hcType, false}, {"XI", &Memory::dispMode, false}};
    for (const auto &n : numbers) {
        on((QByteArray(n.letters) + ",R").constData(), [&m, n](const HostFrame &) {
            return Reply::single(n.hex ? hex4(m.*n.member) : QByteArray::number(m.*n.member));
        });
        on((QByteArray(n.letters) + ",W").constData(), [&m, n](const HostFrame &f) { return writeNumber(f, m.*n.member, n.hex); });
    }

    on("GJ,R", [this](const HostFrame &) {
        QList<QByteArray> fields;
        for (int ch = 0; ch < kChannels; ++ch)
            fields << gasField(ch);
        return Reply::single(fields.join(','));
    });
    on("GJ,W", [&m](const HostFrame &f) {
        const QList<QByteArray> fields = f.fields();
        // A frame needs the seven-character enable string followed by seven 18-character
        // definitions. Every field is checked before anything changes, so a bad frame leaves
        // memory as it was.
        if (fields.size() != kChannels + 1 || fields[0].size() != kChannels)
            return Reply::shortAnswer(NAK);
        for (int ch = 0; ch < kChannels; ++ch) {
            if (fields[ch + 1].size() != 18)
                return Reply::shortAnswer(NAK);
        }
        for (int ch = 0; ch < kChannels; ++ch) {
            m.gasEnabled[ch] = fields[0].at(ch) == '1';
            // A definition containing '*' keeps the stored one in place, while its enable flag is
            // still applied.
            if (!fields[ch + 1].contains('*'))
                m.gasDefinition[ch] = fields[ch + 1];
        }
        return Reply::single(f.params());
    });

    const struct {
        const char *letters;
        std::array<QByteArray, kChannels> Memory::*member;
    } levels[] = {{"A1", &Memory::warning}, {"A2", &Memory::alarm}, {"SA", &Memory::span}};
    for (const auto &l : levels) {
        on((QByteArray(l.letters) + ",R").constData(), [this, l](const HostFrame &) { return readLevels(memory_.*l.member); });
        on((QByteArray(l.letters) + ",W").constData(), [this, l](const HostFrame &f) { return writeLevels(f, memory_.*l.member); });
    }
    // DN and SZ read the current readings and S1 the span levels, all starred for disabled
    // channels.
    on("DN,R", [this](const HostFrame &) { return readLevels(memory_.reading); });
    on("S1,R", [this](const HostFrame &) { return readLevels(memory_.span); });
    on("SZ,R", [this](const HostFrame &) { return readLevels(memory_.reading); });

    on("SO,R", [&m](const HostFrame &) {
        // Field k of the answer is the latest calibration of channel order[k]; with measType 1 or
        // 4 the third field comes from channel 4, otherwise from channel 6.
        static const int typeOneOrFour[kChannels] = {0, 2, 4, 3, 1, 5, 6};
        static const int otherTypes[kChannels] = {0, 2, 6, 5, 1, 3, 4};
        const int *order = m.measType == 1 || m.measType == 4 ? typeOneOrFour : otherTypes;
        QList<QByteArray> fields;
        for (int k = 0; k < kChannels; ++k)
            fields << m.latestCalibration[order[k]];
        return Reply::single(fields.join(','));
    });

    // The zero calibration records zeros as the after values and answers ACK; its result is then
    // read by polling SZ,C.
    on("SZ,E", [this](const HostFrame &f) { return ackAfter([&] { calibrate(f.fields().value(0), {}); }); });
    on("SZ,C", [this](const HostFrame &) { return poll(memory_.zeroResult); });
    // The span values follow the flags string in the frame's fields.
    on("S2,E", [this](const HostFrame &f) { return ackAfter([&] { calibrate(f.fields().value(0), f.fields().mid(1)); }); });
    on("S2,C", [this](const HostFrame &) { return poll(memory_.spanResult); });
    // Unlike S2,E, this answers the span result at once rather than ACK, though calibrate still
    // arms the busy count for a later S1,C poll.
    on("S1,E", [this](const HostFrame &f) {
        calibrate(f.fields().value(0), f.fields().mid(1));
        return Reply::single(memory_.spanResult);
    });
    on("S1,C", [this](const HostFrame &) { return poll(memory_.spanResult); });

    on("XC,E", [this](const HostFrame &) {
        return ackAfter([this] {
            // Erasing clears the five trend and event logs but not the per-channel calibration
            // history.
            busyLeft_ = memory_.busyPolls;
            for (QList<QByteArray> *log : {&memory_.intervalTrends, &memory_.alarmTrends, &memory_.alarmEvents,
                                           &memory_.troubleEvents, &memory_.powerEvents})
                log->clear();
        });
    });
    // The erase poll has no result of its own and answers ACK once the busy count is spent.
    on("XC,C", [this](const HostFrame &) {
        if (busyLeft_ > 0) {
            --busyLeft_;
            return Reply::shortAnswer(SUB);
        }
        return Reply::shortAnswer(ACK);
    });
    on("RO,W", [](const HostFrame &) {
        Reply r = Reply::shortAnswer(ACK);
        r.powerOffAfter = true;
        return r;
    });
    // These execute commands are acknowledged and leave memory unchanged.
    for (const char *head : {"UX,E", "DW,E", "CG,E"})
        on(head, [](const HostFrame &) { return Reply::shortAnswer(ACK); });

    on("C1,R", [&m](const HostFrame &) { return Reply::single(m.compensation["C1"].join(',')); });
    on("C1,W", [&m](const HostFrame &f) {
        const QList<QByteArray> fields = f.fields();
        // C1 takes exactly six coefficients; any other count answers NAK and keeps the stored
        // ones.
        if (fields.size() != 6)
            return Reply::shortAnswer(NAK);
        m.compensation["C1"] = fields;
        return Reply::single(fields.join(','));
    });
    for (const char *term : {"CA", "CC", "CD", "CL", "CF", "CM", "CV", "CW", "CY", "CX"}) {
        const QByteArray name(term);
        // The read and the execute head both answer the stored terms; operator[] answers an empty
        // field list for a term never stored.
        const auto answer = [&m, name](const HostFrame &) { return Reply::single(m.compensation[name].join(',')); };
        on((name + ",R").constData(), answer);
        on((name + ",E").constData(), answer);
    }

    on("EP,R", [&m](const HostFrame &) { return Reply::blockAnswer(dumpBlocks(m.eeprom)); });
    on("EF,R", [&m](const HostFrame &) { return Reply::blockAnswer(dumpBlocks(m.fram)); });

    const struct {
        const char *head;
        QList<QByteArray> Memory::*log;
    } logs[] = {{"DR,R", &Memory::intervalTrends}, {"DJ,R", &Memory::alarmTrends}, {"VE,R", &Memory::alarmEvents},
                {"TV,R", &Memory::troubleEvents}, {"DO,R", &Memory::powerEvents}};
    for (const auto &l : logs)
        on(l.head, [&m, l](const HostFrame &) { return Reply::blockAnswer(logBlocks(m.*l.log)); });
    on("IH,R", [&m](const HostFrame &f) {
        bool ok = false;
        const int n = f.fields().value(0).toInt(&ok);
        // n picks a channel from 1 to 7, and history n comes from channel n-1; any other value
        // answers NAK.
        if (!ok || n < 1 || n > kChannels)
            return Reply::shortAnswer(NAK);
        return Reply::blockAnswer(logBlocks(m.history[n - 1]));
    });
}

}  // namespace sim
