/*
 * Maps the navigator's one-character key letters and Log_Head Types values to entries of kLogKinds
 * by a linear search, and lists the detail tables tied to each kind. Each lookup returns a pointer
 * into the constexpr array, so it stays valid for the whole run, or null when nothing matches.
 */
#include "ui/views/NavigatorKeys.h"

bool IsFolderLetter(const QString &letter) {
    // The size check matters because contains only tests the first character: without it a text
    // such as "SX" would pass as the folder letter "S".
    return letter.size() == 1 && QStringLiteral("#STUM").contains(letter.front());
}

bool IsTypeLetter(const QString &letter) { return KindOfTypeLetter(letter) != nullptr; }

const LogKind *KindOfTypeLetter(const QString &letter) {
    if (letter.size() == 1)
        for (const LogKind &kind : kLogKinds)
            if (kind.typeLetter == letter.front())
                return &kind;
    return nullptr;
}

const LogKind *KindOfLogLetter(const QString &letter) {
    if (letter.size() == 1)
        for (const LogKind &kind : kLogKinds)
            if (kind.logLetter == letter.front())
                return &kind;
    return nullptr;
}

const LogKind *KindOfTypes(int32_t types) {
    for (const LogKind &kind : kLogKinds)
        if (kind.types == types)
            return &kind;
    return nullptr;
}

QStringList DetailTablesOf(const LogKind &kind) {
    // A Types value with no case here, such as 4, has no detail tables, so AllDetailTables adds
    // nothing for it.
    switch (kind.types) {
    case 1: return {QStringLiteral("Interval_Data"), QStringLiteral("Interval_Event")};
    case 2: return {QStringLiteral("Alarm_Data")};
    case 3: return {QStringLiteral("cHistory")};
    case 5: return {QStringLiteral("Alarm_Event")};
    case 6: return {QStringLiteral("Trouble_Event")};
    case 7: return {QStringLiteral("Power_Event")};
    default: return {};
    }
}

QStringList AllDetailTables() {
    QStringList tables;
    for (const LogKind &kind : kLogKinds)
        tables << DetailTablesOf(kind);
    return tables;
}
