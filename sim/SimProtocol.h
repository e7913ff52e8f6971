#pragma once
#include <QByteArray>
#include <QList>

// The instrument's side of the framed protocol: frames are STX, the station field "0001",
// a command text, ETX, two uppercase hex checksum digits and a terminator (EOT, or ETB when
// more blocks follow). The wire is one byte per character.
namespace sim {

constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char EOT = 0x04;
constexpr char ACK = 0x06;
constexpr char CR = 0x0D;
constexpr char NAK = 0x15;
constexpr char ETB = 0x17;
constexpr char SUB = 0x1A;

inline const QByteArray kStation = "0001";

// Low byte of minus the sum of the codes of `covered` (STX through ETX).
quint8 frameChecksum(const QByteArray &covered);

// STX, "0001", text, ETX, checksum digits, terminator.
QByteArray buildFrame(const QByteArray &text, char terminator = EOT);

// One frame the host sent, cut from the line at its first EOT or ETB.
struct HostFrame {
    QByteArray raw;       // the frame as received, terminator included
    QByteArray text;      // the command text between the station field and ETX
    bool wellFormed = false;  // STX, station field, ETX in place, checksum digits read
    bool checksumOk = false;

    // Acknowledgement frames of block downloads: the command head followed by ACK or NAK.
    bool isAck() const { return checksumOk && text.endsWith(ACK); }
    bool isNak() const { return checksumOk && text.endsWith(NAK); }
    // "DR,R" of "DR,R,": command letters, comma, form letter.
    QByteArray head() const { return text.left(4); }
    // Everything after "DR,R," (the parameters), possibly empty.
    QByteArray params() const { return text.mid(5); }
    // The parameters split at "," (empty pieces kept, a trailing comma ignored).
    QList<QByteArray> fields() const;

    static HostFrame parse(const QByteArray &raw);
};

}  // namespace sim
