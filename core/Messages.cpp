/*
 * Reads each language's numbered texts from the resource files once, on the first lookup, and
 * keeps them in static tables. A lookup picks the table by the language that was selected or else
 * by the system locale, then fills the text's placeholders with the arguments. The titles and part
 * numbers are built on top of these lookups.
 */
#include "core/Messages.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QtDebug>

#include <optional>

// The tables live in the core library's resources; a static library drops them unless they
// are registered by name.
static bool RegisterTables() {
    Q_INIT_RESOURCE(resources);
    return true;
}

namespace {

using MessageTable = QHash<int, QString>;

// A table file holds one text per line: the number, a TAB, and the text verbatim up to the
// line end (trailing blanks included); no text holds a TAB or a line break of its own.
MessageTable ReadTable(const QString &path) {
    MessageTable table;
    QFile file(path);
    // An unreadable table stays empty, so every later lookup in that language warns and gives an
    // empty string.
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Message table %s cannot be read", qPrintable(path));
        return table;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const qsizetype tab = line.indexOf('\t');
        bool ok = false;
        // Requiring tab > 0 skips lines that start with a TAB or have none. Because insert
        // replaces, a repeated number keeps the later line's text.
        const int number = tab > 0 ? line.left(tab).toInt(&ok) : 0;
        if (!ok) {
            qWarning("Message table %s: line without a number: %s", qPrintable(path), line.constData());
            continue;
        }
        table.insert(number, QString::fromUtf8(line.mid(tab + 1)));
    }
    return table;
}

const MessageTable &Table(MessageLanguage language) {
    // Declared first, so the resources are registered before either table is read.
    [[maybe_unused]] static const bool registered = RegisterTables();
    static const MessageTable english = ReadTable(QStringLiteral(":/messages/en.txt"));
    static const MessageTable japanese = ReadTable(QStringLiteral(":/messages/ja.txt"));
    return language == MessageLanguage::Japanese ? japanese : english;
}

std::optional<MessageLanguage> &SelectedLanguage() {
    static std::optional<MessageLanguage> selected;
    return selected;
}

MessageLanguage RunningLanguage() {
    auto &selected = SelectedLanguage();
    // The first lookup fixes the system's choice. It holds until SelectMessageLanguage, and after
    // nullopt the next lookup asks the system again.
    if (!selected)
        selected = QLocale::system().language() == QLocale::Japanese ? MessageLanguage::Japanese
                                                                     : MessageLanguage::English;
    return *selected;
}

}  // namespace

QString ReplacePlaceholders(const QString &text, const QStringList &arguments) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'~') {
            result += c;
            continue;
        }
        // A tilde at the very end is dropped along with nothing after it.
        if (++i >= text.size())
            break;
        const char16_t code = text.at(i).unicode();
        if (code == u'c' || code == u'C') {
            result += QStringLiteral("\r\n");
        } else if (code == u't' || code == u'T') {
            result += u'\t';
        } else if (code >= u'1' && code <= u'9') {
            // "~2" gives index 1, the second argument; "~0" wraps far past any list size and adds
            // nothing.
            const qsizetype index = code - u'1';
            if (index < arguments.size())
                result += arguments.at(index);
        }
        // "~0" and a tilde before any other character give nothing.
    }
    return result;
}

QString LoadMessage(int number, const QStringList &arguments) {
    const MessageTable &table = Table(RunningLanguage());
    const auto found = table.constFind(number);
    if (found == table.cend()) {
        qWarning("Message %d is not in the message table", number);
        return QString();
    }
    return ReplacePlaceholders(*found, arguments);
}

QString LanguageCode() { return LoadMessage(101); }

QString PartNumber(const QString &languageCode, bool serviceMode) {
    // Any code but "JP" gets the one number, whatever serviceMode is.
    if (languageCode != QLatin1String("JP"))
        return QStringLiteral("07316");
    return serviceMode ? QStringLiteral("07342") : QStringLiteral("07315");
}

QString ProgramTitle(bool serviceMode) {
    // The language code is read from the same table, so a selected language also changes the part
    // number.
    return LoadMessage(5001) + QStringLiteral(" [P.No.") + PartNumber(LanguageCode(), serviceMode) + u']';
}

void SelectMessageLanguage(std::optional<MessageLanguage> language) { SelectedLanguage() = language; }

bool HasMessage(int number, MessageLanguage language) { return Table(language).contains(number); }
