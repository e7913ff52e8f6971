/*
 * Handles tq35x-sim's inputs. It parses the arguments into a CommandLine, sets that line's faults
 * and slow delay on the Simulator, and carries out cradle commands read from standard input on the
 * Simulator and the Instrument. One table of fault names serves both the parser and the usage
 * text, so the two always list the same faults.
 */
#include "sim/CommandLine.h"

#include "sim/Description.h"
#include "sim/Instrument.h"

#include <utility>

namespace sim {

namespace {

// Each fault name accepted after --fault, with its Fault; usageText lists them in this order.
constexpr std::pair<const char *, Fault> kFaultNames[] = {
    {"bad-checksum", Fault::BadChecksum}, {"nak", Fault::Nak},       {"busy", Fault::Busy},
    {"silence", Fault::Silence},          {"lone-cr", Fault::LoneCr}, {"split", Fault::Split},
    {"merged", Fault::Merged},            {"junk", Fault::Junk},     {"slow", Fault::Slow},
    {"lost-ack", Fault::LostAck},         {"refuse", Fault::Refuse},  {"swapped-end", Fault::SwappedEnd},
    {"lost-frame", Fault::LostFrame},
};

// Splits on ':' into at most four fields, so a HEAD cannot itself contain ':'. For example
// "nak:2:DR,R:1" gives Nak, times 2, head "DR,R" and after 1, while "busy::DR" gives Busy, times
// -1 and head "DR". An AFTER field that is present but empty fails toInt and is rejected.
bool parseFault(const QString &text, FaultOption *option, QString *error) {
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() > 4) {
        *error = QStringLiteral("fault \"%1\": at most NAME:TIMES:HEAD:AFTER").arg(text);
        return false;
    }
    bool known = false;
    // The names are all distinct, so at most one entry matches and no break is needed.
    for (const auto &[name, fault] : kFaultNames) {
        if (parts[0] == QLatin1String(name)) {
            option->fault = fault;
            known = true;
        }
    }
    if (!known) {
        *error = QStringLiteral("unknown fault \"%1\"").arg(parts[0]);
        return false;
    }
    // An absent or empty TIMES leaves -1, which means every answer.
    option->times = -1;
    if (parts.size() > 1 && !parts[1].isEmpty()) {
        bool ok = false;
        option->times = parts[1].toInt(&ok);
        if (!ok || option->times < 1) {
            *error = QStringLiteral("fault \"%1\": TIMES must be a whole number from 1").arg(text);
            return false;
        }
    }
    // A missing HEAD and an empty one both give an empty head.
    option->head = parts.size() > 2 ? parts[2].toLatin1() : QByteArray();
    if (parts.size() > 3) {
        bool ok = false;
        option->after = parts[3].toInt(&ok);
        if (!ok || option->after < 0) {
            *error = QStringLiteral("fault \"%1\": AFTER must be a whole number from 0").arg(text);
            return false;
        }
    }
    return true;
}

}  // namespace

// Builds into a local result and copies it out only on success, so a failed parse leaves
// *commandLine as it was. hasValue is worked out before an option takes the next argument with
// ++i, so that argument is never read as an option; "--lines --fault" makes "--fault" the file.
// Faults add up in the order given. A repeated delay or --lines replaces the earlier value.
bool parseCommandLine(const QStringList &arguments, CommandLine *commandLine, QString *error) {
    CommandLine result;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == QLatin1String("--fault")) {
            if (!hasValue) {
                *error = QStringLiteral("--fault needs NAME[:TIMES[:HEAD[:AFTER]]]");
                return false;
            }
            FaultOption option;
            if (!parseFault(arguments[++i], &option, error))
                return false;
            result.faults.append(option);
        } else if (argument == QLatin1String("--power-on-delay")) {
            bool ok = false;
            // A missing value leaves ok false. Any integer is accepted, including negative ones.
            const int ms = hasValue ? arguments[++i].toInt(&ok) : 0;
            if (!ok) {
                *error = QStringLiteral("--power-on-delay needs milliseconds (negative: stay off)");
                return false;
            }
            result.powerOnDelayMs = ms;
        } else if (argument == QLatin1String("--slow-delay")) {
            bool ok = false;
            // The default of -1 makes a missing value fail the check below, just as a negative one
            // does.
            const int ms = hasValue ? arguments[++i].toInt(&ok) : -1;
            if (!ok || ms < 0) {
                *error = QStringLiteral("--slow-delay needs milliseconds");
                return false;
            }
            result.slowDelayMs = ms;
        } else if (argument == QLatin1String("--lines")) {
            if (!hasValue) {
                *error = QStringLiteral("--lines needs the file the host reads the modem lines from");
                return false;
            }
            result.modemLineFile = arguments[++i];
        } else if (argument.startsWith(QLatin1String("--"))) {
            *error = QStringLiteral("unknown option \"%1\"").arg(argument);
            return false;
        } else if (result.descriptionFile.isEmpty()) {
            result.descriptionFile = argument;
        } else {
            *error = QStringLiteral("only one description file, \"%1\" is a second").arg(argument);
            return false;
        }
    }
    *commandLine = std::move(result);
    return true;
}

// The slow delay is set only when one was given, so otherwise the simulator keeps its own. Faults
// are set in command-line order.
void applyFaults(const CommandLine &commandLine, Simulator &simulator) {
    if (commandLine.slowDelayMs >= 0)
        simulator.setSlowDelay(commandLine.slowDelayMs);
    for (const FaultOption &option : commandLine.faults)
        simulator.setFault(option.fault, option.times, option.head, option.after);
}

// simplified() collapses runs of whitespace, so a blank line is a successful no-op. Modem line
// names are matched without regard to case, and repeats are harmless: "lines cts Dsr cts" gives
// CTS|DSR, and a bare "lines" gives 0.
bool applyCradleCommand(const QString &command, Simulator &simulator, Instrument &instrument, QString *error) {
    const QStringList words = command.simplified().split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return true;
    if (words[0] == QLatin1String("lines")) {
        int lines = 0;
        for (const QString &word : words.mid(1)) {
            const QString name = word.toUpper();
            if (name == QLatin1String("CTS"))
                lines |= Simulator::CTS;
            else if (name == QLatin1String("DSR"))
                lines |= Simulator::DSR;
            else if (name == QLatin1String("CD"))
                lines |= Simulator::CD;
            else {
                *error = QStringLiteral("\"%1\" is no modem line (CTS, DSR, CD)").arg(word);
                return false;
            }
        }
        // A refusal from the simulator is passed on with its own error text.
        if (!simulator.setModemLines(lines)) {
            *error = simulator.errorString();
            return false;
        }
        return true;
    }
    // Needs exactly two words, so a path that contains a space is reported as an unknown command.
    if (words[0] == QLatin1String("load") && words.size() == 2) {
        // The description is read into a copy of the standard memory, and that copy replaces the
        // instrument's memory only once the whole file has been read. A bad file leaves the
        // current memory as it was.
        Memory memory = Memory::standard();
        if (!loadDescription(words[1], memory, error))
            return false;
        instrument.memory() = memory;
        return true;
    }
    *error = QStringLiteral("unknown command \"%1\" (lines [CTS] [DSR] [CD], load FILE)").arg(command.simplified());
    return false;
}

// Built from kFaultNames, so the usage can never list a fault the parser rejects, or miss one it
// accepts.
QString usageText() {
    QStringList names;
    for (const auto &[name, fault] : kFaultNames)
        names << QLatin1String(name);
    return QStringLiteral("usage: tq35x-sim [--fault NAME[:TIMES[:HEAD[:AFTER]]]]... [--power-on-delay MS] [--slow-delay MS] [--lines FILE] [FILE]\n"
                          "faults: %1\n")
        .arg(names.join(QStringLiteral(", ")));
}

}  // namespace sim
