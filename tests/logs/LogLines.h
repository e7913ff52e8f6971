#pragma once
// Builders of the received lines of the event and history downloads, and a helper that hands a
// block to a collection as the link does: every line tested, then every line stored.
#include "core/LogDatabase.h"

#include <QString>
#include <QStringList>
#include <initializer_list>

namespace loglines {

// The text in exactly `width` characters: filled with blanks, or cut.
inline QString fitted(const QString &text, int width) { return text.leftJustified(width, u' ', true); }

// Record number and block code, then the fields, filled with blanks up to `length`.
inline QString line(const QString &record, const QString &code, const QString &fields, int length = 0) {
    return (record + code + fields).leftJustified(length, u' ');
}

inline QString identity(const QString &record, const QString &code, const QString &user, const QString &station) {
    return line(record, code, fitted(user, 10) + fitted(station, 10));
}

inline QString serial(const QString &record, const QString &code, const QString &serialNo, const QString &count) {
    return line(record, code, fitted(serialNo, 12) + QStringLiteral(" ") + count, 24);
}

struct GasColumn {
    QString name, full, step;
};
inline QString gasTable(const QString &record, const QString &code, std::initializer_list<GasColumn> columns) {
    QString fields;
    for (const GasColumn &column : columns)
        fields += fitted(column.name, 3) + fitted(column.full, 5) + fitted(column.step, 5);
    return line(record, code, fields, 56);
}

// YYMMDDhhnnss
inline QString eventTime(const QString &record, const QString &code, const QString &when) {
    return line(record, code, when, 20);
}

inline QString event(const QString &record, const QString &code, const QString &status, const QString &flags) {
    return line(record, code, status + flags, 26);
}

inline QString power(const QString &record, const QString &when, const QString &onOff) {
    return line(record, QStringLiteral("FD"), when + onOff, 24);
}

// The link's two passes over one block: the store pass only when every line passed the test.
template <typename Collection>
bool handBlock(Collection &collection, const QStringList &lines) {
    bool result = true;
    for (const QString &l : lines)
        result = collection.SetDatas(l, true) && result;
    if (!result)
        return false;
    for (const QString &l : lines)
        result = collection.SetDatas(l, false) && result;
    return result;
}

}  // namespace loglines
