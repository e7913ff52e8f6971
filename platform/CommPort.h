#pragma once
#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <optional>
#include <stdexcept>

// A refusal of the serial port, with the control's error number and a text for the user.
class CommPortError : public std::runtime_error {
public:
    CommPortError(int number, const QString &message)
        : std::runtime_error(message.toStdString()), number_(number) {}
    int number() const { return number_; }
    QString message() const { return QString::fromStdString(what()); }

private:
    int number_;
};

// The serial-port control: a port number, a settings text such as "57600,E,8,1", bytes in and
// out, and one notification `OnComm` whose `CommEvent` number tells what happened.
//
// Bytes go in and out unchanged, with no handshaking; every arrival raises a receive
// notification, a send raises none. CTS, DSR and CD have no notification of their own on Linux,
// so they are polled every 100 ms while the port is open; the lines that change in one poll are
// one notification, as a cradle's contacts move them together. A device without modem lines (a
// pseudo-terminal) gives no line information, which is not an error; when $TQ35X_COM<N>_LINES
// names a file, the lines are read from it instead of the device (see ModemLinePath). Read and write failures
// are raised as the line errors 1006 (read) and 1010 (write), 1011 for a device that went away;
// after a failed read the port is closed, since a hung-up device fails every read. Parity,
// framing and break errors are not reported by the serial driver; the checksum catches them.
//
// Errors go to the caller as CommPortError: 380 a settings text that is not one, 8002 a device that
// does not exist, 8005 a port number changed while the port is open, 8010 a device that cannot
// be opened (with the device path and the system's reason), 8018 output while closed. A device
// that does not open is reported with the serial devices the system has and how to use one, and
// so is every later use of the port that failed to open.
class CommPort : public QObject {
    Q_OBJECT
public:
    enum Event : int16_t {
        comEvSend = 1,
        comEvReceive = 2,
        comEvCTS = 3,
        comEvDSR = 4,
        comEvCD = 5,
        comEvRing = 6,
        comEvEOF = 7,
        comEventBreak = 1001,
        comEventFrame = 1004,
        comEventOverrun = 1006,
        comEventRxOver = 1008,
        comEventRxParity = 1009,
        comEventTxFull = 1010,
        comEventDCB = 1011,
    };

    explicit CommPort(QObject *parent = nullptr);
    ~CommPort() override;

    // The device of port number N: $TQ35X_COM<N> when set, otherwise /dev/ttyS<N-1>.
    static QString DevicePath(int16_t port);
    // The serial devices the system has (device, description, maker) or "none found", and how
    // one is used as port number N.
    static QString SerialDevicesText(int16_t port);
    // The file that stands in for the modem lines of port number N: $TQ35X_COM<N>_LINES, or empty
    // when the device's own lines are read. The file names the lines that are on ("CTS DSR CD",
    // any of them, in any order); a missing file is every line off. A pseudo-terminal has no
    // modem lines, so a simulated cradle moves them through this file. Only a regular file is
    // read, and never waited on: a name that is something else (a FIFO, a terminal, a
    // directory) or a file that cannot be read is every line off, and ModemLineFileUnreadable
    // says so.
    static QString ModemLinePath(int16_t port);

    int16_t CommPortNumber() const { return port_; }
    void setCommPortNumber(int16_t port);

    QString Settings() const { return settings_; }
    void setSettings(const QString &settings);

    bool PortOpen() const { return serial_.isOpen(); }
    void setPortOpen(bool open);

    bool DTREnable() const { return dtr_; }
    void setDTREnable(bool on);
    bool RTSEnable() const { return rts_; }
    void setRTSEnable(bool on);

    // Bytes waiting to be read / to be sent; setting either to 0 discards them.
    int32_t InBufferCount() const;
    void setInBufferCount(int32_t count);
    int32_t OutBufferCount() const;
    void setOutBufferCount(int32_t count);

    void Output(const QByteArray &bytes);
    // Every byte waiting in the input buffer.
    QByteArray Input();

    // The modem lines as the last poll (or the open) saw them; all off while the port is closed
    // or when the device has no line information.
    bool CTSHolding() const { return lastLines_.testFlag(QSerialPort::ClearToSendSignal); }
    bool DSRHolding() const { return lastLines_.testFlag(QSerialPort::DataSetReadySignal); }
    bool CDHolding() const { return lastLines_.testFlag(QSerialPort::DataCarrierDetectSignal); }

    // The number of the notification being raised.
    int16_t CommEvent() const { return event_; }
    // Reads the modem lines now, as the poll every 100 ms does, and notifies their change.
    void pollModemLines();

signals:
    void OnComm();
    // The file standing in for the modem lines is no regular file or cannot be read: a text for
    // the user with its name and why. Raised when that begins or its reason changes, not at every
    // poll that finds it so.
    void ModemLineFileUnreadable(const QString &text);

private:
    struct LineSettings {
        qint32 baud;
        QSerialPort::Parity parity;
        QSerialPort::DataBits dataBits;
        QSerialPort::StopBits stopBits;
    };
    static LineSettings parseSettings(const QString &text);
    void applySettings();
    void applyModemLines();
    void raise(int16_t event);
    // The modem lines now, or nothing when the device gives no line information.
    std::optional<QSerialPort::PinoutSignals> readModemLines();
    void onError(QSerialPort::SerialPortError error);
    [[noreturn]] void throwNotOpen() const;

    QSerialPort serial_;
    QString devicePath_;
    QTimer modemPoll_;
    int16_t port_ = 1;
    QString settings_ = QStringLiteral("9600,N,8,1");
    bool dtr_ = false;
    bool rts_ = false;
    int16_t event_ = 0;
    QString modemLineFile_;  // the file standing in for the lines; empty: the device's own
    QString modemLineFault_;  // what was last said of that file; empty while it reads
    QSerialPort::PinoutSignals lastLines_;
    bool ignoredSettingNoted_ = false;
    QString openFailure_;  // why the last open failed; empty once the port opened
};
