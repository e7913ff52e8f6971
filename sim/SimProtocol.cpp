/*
 * Builds the frames the instrument sends and takes apart the frames the host sends, sharing one
 * checksum over the bytes from STX through ETX.
 */
#include "sim/SimProtocol.h"

namespace sim {

quint8 frameChecksum(const QByteArray &covered) {
    unsigned sum = 0;
    for (char c : covered)
        sum += static_cast<quint8>(c);
    // The checksum makes the covered bytes sum to zero modulo 256: a sum of 0x1F4 gives 0x0C, and
    // 0x1F4 + 0x0C = 0x200.
    return static_cast<quint8>(0u - sum);
}

QByteArray buildFrame(const QByteArray &text, char terminator) {
    QByteArray frame;
    frame.reserve(text.size() + 9);
    frame += STX;
    frame += kStation;
    frame += text;
    frame += ETX;
    frame += QByteArray::number(frameChecksum(frame), 16).toUpper().rightJustified(2, '0');
    frame += terminator;
    return frame;
}

QList<QByteArray> HostFrame::fields() const {
    QByteArray p = params();
    if (p.endsWith(','))
        p.chop(1);
    if (p.isEmpty())
        return {};
    return p.split(',');
}

HostFrame HostFrame::parse(const QByteArray &raw) {
    HostFrame f;
    f.raw = raw;
    const qsizetype n = raw.size();
    if (n < 9 || raw.at(0) != STX || raw.at(n - 4) != ETX)
        return f;
    // The text drops five leading bytes (STX and the station field) and four trailing ones (ETX,
    // two digits, terminator), hence n - 9.
    f.text = raw.mid(5, n - 9);
    bool ok = false;
    const unsigned digits = raw.mid(n - 3, 2).toUInt(&ok, 16);
    f.wellFormed = ok;
    f.checksumOk = ok && digits == frameChecksum(raw.left(n - 3));
    return f;
}

}  // namespace sim
