#include "ui/views/NavigatorKeys.h"

bool IsFolderLetter(const QString &letter) {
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
