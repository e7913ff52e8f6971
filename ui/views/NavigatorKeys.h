#pragma once
// The level letters of the navigator's node keys ("value part, blank, letter") and what each
// stands for: folder letters group the stored logs ("#" root, "S" serial number, "T" station,
// "U" user, "M" month folder), a type letter names the logs of one kind under a month folder,
// a log letter one stored log in the list.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <cstdint>

struct LogKind {
    int32_t types;      // Log_Head.Types
    QChar typeLetter;   // its folder in the tree
    QChar logLetter;    // its logs in the list
    int textMessage;    // the folder's text
};

// The kinds in the order their folders appear under a month folder.
inline constexpr std::array<LogKind, 6> kLogKinds{{
    {1, u'I', u'G', 5624},
    {2, u'A', u'K', 5625},
    {3, u'D', u'H', 5671},
    {5, u'E', u'V', 5627},
    {6, u'B', u'W', 5628},
    {7, u'R', u'P', 5629},
}};

inline const QString kRootKey = QStringLiteral("0 #");

bool IsFolderLetter(const QString &letter);
bool IsTypeLetter(const QString &letter);
// The kind of a type letter or of a log letter; null for any other letter.
const LogKind *KindOfTypeLetter(const QString &letter);
const LogKind *KindOfLogLetter(const QString &letter);
const LogKind *KindOfTypes(int32_t types);

// A condition on Log_Head with its bound values: "?" in the text, the values in that order.
// Empty for the root and for a key that names no node.
struct LogFilter {
    QString condition;
    QVariantList values;
};

// The tables whose rows point to a stored log's Log_Head row by RelNo: those of one kind (its
// event table first for the event kinds), and those of every kind.
QStringList DetailTablesOf(const LogKind &kind);
QStringList AllDetailTables();
