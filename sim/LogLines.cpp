#include "sim/LogLines.h"

namespace sim {

namespace {

QByteArray two(int value) {
    return QByteArray::number(value % 100).rightJustified(2, '0');
}

QByteArray stamp(const QDateTime &when) {
    return when.toString(QStringLiteral("yyMMddHHmmss")).toLatin1();
}

}  // namespace

QByteArray historyLine(int number, const QDateTime &when, const QByteArray &before, const QByteArray &after) {
    return two(number) + stamp(when) + before.rightJustified(5, ' ', true) + after.rightJustified(5, ' ', true);
}

}  // namespace sim
