#include "platform/CommPort.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kModemPollMs = 100;
constexpr qsizetype kLineFileBytes = 256;  // far more than "CTS DSR CD"

// The type of the terminal driver serving a character device ("serial", "pty:slave" …), or empty
// for a device that is no terminal: told from its device number against the terminal drivers the
// kernel lists, a line each: name, node, major, minor or minor range, type. The device itself is
// never opened to ask: opening some character devices has effects of their own (a watchdog starts
// counting down).
QByteArray TerminalDriverType(dev_t device) {
    QFile drivers(QStringLiteral("/proc/tty/drivers"));
    if (!drivers.open(QIODevice::ReadOnly))
        return {};
    const auto covers = [](const QByteArray &range, unsigned number) {
        const QList<QByteArray> ends = range.split('-');
        bool firstRead = false;
        bool lastRead = false;
        const unsigned first = ends.front().toUInt(&firstRead);
        const unsigned last = ends.back().toUInt(&lastRead);
        return ends.size() <= 2 && firstRead && lastRead && first <= number && number <= last;
    };
    for (const QByteArray &line : drivers.readAll().split('\n')) {
        // Counted from the end, where the numbers and the type stand, whatever the name holds.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && covers(fields[fields.size() - 3], major(device)) &&
            covers(fields[fields.size() - 2], minor(device)))
            return fields.back();
    }
    return {};
}

// Whether an open descriptor is the near end of a pseudo-terminal.
bool IsPseudoTerminal(int descriptor) {
    struct stat info {};
    return ::fstat(descriptor, &info) == 0 && S_ISCHR(info.st_mode) &&
           TerminalDriverType(info.st_rdev) == "pty:slave";
}

// What a file that is no regular file is, for the user.
QString FileKind(const struct stat &info) {
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("a directory");
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("a FIFO");
    if (S_ISCHR(info.st_mode))
        return TerminalDriverType(info.st_rdev).isEmpty() ? QStringLiteral("a character device")
                                                          : QStringLiteral("a terminal");
    if (S_ISBLK(info.st_mode))
        return QStringLiteral("a block device");
    if (S_ISSOCK(info.st_mode))
        return QStringLiteral("a socket");
    return QStringLiteral("a special file");
}

// The start of the file standing in for the modem lines, read without ever waiting on it: a FIFO
// would hold the open until a writer comes, a terminal the read until a line is typed, and the
// window's thread with them. So nothing but a regular file is opened, and that without blocking,
// should something else be put in its place between the look and the open. A missing file is
// empty and no fault (the simulator may not have written it yet); for anything else that cannot
// be read, `fault` says why.
QByteArray ReadLineFile(const QString &path, QString *fault) {
    const QByteArray native = QFile::encodeName(path);
    const auto systemReason = [fault] {
        *fault = QStringLiteral("cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    };
    struct stat info {};
    if (::stat(native.constData(), &info) != 0) {
        if (errno != ENOENT)
            systemReason();
        return {};
    }
    if (!S_ISREG(info.st_mode)) {
        *fault = QStringLiteral("is %1, not a regular file").arg(FileKind(info));
        return {};
    }
    const int descriptor = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno != ENOENT)
            systemReason();
        return {};
    }
    QByteArray text(kLineFileBytes, '\0');
    ssize_t length = -1;
    if (::fstat(descriptor, &info) != 0)
        systemReason();
    else if (!S_ISREG(info.st_mode))
        *fault = QStringLiteral("is %1, not a regular file").arg(FileKind(info));
    else {
        do
            length = ::read(descriptor, text.data(), text.size());
        while (length < 0 && errno == EINTR);
        if (length < 0)
            systemReason();
    }
    ::close(descriptor);
    text.truncate(std::max<ssize_t>(length, 0));
    return text;
}

}  // namespace

CommPort::CommPort(QObject *parent) : QObject(parent) {
    modemPoll_.setInterval(kModemPollMs);
    connect(&modemPoll_, &QTimer::timeout, this, &CommPort::pollModemLines);
    connect(&serial_, &QSerialPort::readyRead, this, [this] { raise(comEvReceive); });
    connect(&serial_, &QSerialPort::errorOccurred, this, &CommPort::onError);
}

CommPort::~CommPort() = default;

QString CommPort::DevicePath(int16_t port) {
    QString configured = qEnvironmentVariable(QStringLiteral("TQ35X_COM%1").arg(port).toLatin1().constData());
    if (!configured.isEmpty())
        return configured;
    return QStringLiteral("/dev/ttyS%1").arg(port - 1);
}

QString CommPort::ModemLinePath(int16_t port) {
    return qEnvironmentVariable(QStringLiteral("TQ35X_COM%1_LINES").arg(port).toLatin1().constData());
}

QString CommPort::SerialDevicesText(int16_t port) {
    QStringList devices;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        QStringList about;
        for (const QString &part : {info.description(), info.manufacturer()})
            if (!part.isEmpty())
                about << part;
        devices << (about.isEmpty() ? info.systemLocation()
                                    : QStringLiteral("%1 (%2)").arg(info.systemLocation(), about.join(QStringLiteral(", "))));
    }
    return QStringLiteral("Serial devices on this system: %1.\r\n"
                          "To use one as port %2, start the program with TQ35X_COM%2 set to it "
                          "(for example TQ35X_COM%2=/dev/ttyUSB0); the user must be in the dialout group.")
        .arg(devices.isEmpty() ? QStringLiteral("none found") : devices.join(QStringLiteral(", ")))
        .arg(port);
}

void CommPort::throwNotOpen() const {
    const QString text = QStringLiteral("Operation valid only when the port is open");
    throw CommPortError(8018, openFailure_.isEmpty() ? text : text + QStringLiteral(":\r\n") + openFailure_);
}

void CommPort::setCommPortNumber(int16_t port) {
    if (serial_.isOpen())
        throw CommPortError(8005, QStringLiteral("Port already open"));
    if (port < 1)
        throw CommPortError(8002, QStringLiteral("Invalid port number"));
    port_ = port;
}

CommPort::LineSettings CommPort::parseSettings(const QString &text) {
    const CommPortError invalid(380, QStringLiteral("Invalid property value: \"%1\"").arg(text));
    const QStringList parts = text.split(u',');
    if (parts.size() != 4)
        throw invalid;
    bool ok = false;
    LineSettings s{};
    s.baud = parts[0].trimmed().toInt(&ok);
    if (!ok || s.baud <= 0)
        throw invalid;
    const QString parity = parts[1].trimmed().toUpper();
    if (parity == u"N")
        s.parity = QSerialPort::NoParity;
    else if (parity == u"E")
        s.parity = QSerialPort::EvenParity;
    else if (parity == u"O")
        s.parity = QSerialPort::OddParity;
    else if (parity == u"M")
        s.parity = QSerialPort::MarkParity;
    else if (parity == u"S")
        s.parity = QSerialPort::SpaceParity;
    else
        throw invalid;
    const int bits = parts[2].trimmed().toInt(&ok);
    if (!ok || bits < 5 || bits > 8)
        throw invalid;
    s.dataBits = static_cast<QSerialPort::DataBits>(bits);
    const QString stop = parts[3].trimmed();
    if (stop == u"1")
        s.stopBits = QSerialPort::OneStop;
    else if (stop == u"1.5")
        s.stopBits = QSerialPort::OneAndHalfStop;
    else if (stop == u"2")
        s.stopBits = QSerialPort::TwoStop;
    else
        throw invalid;
    return s;
}

void CommPort::setSettings(const QString &settings) {
    parseSettings(settings);
    settings_ = settings;
    if (serial_.isOpen())
        applySettings();
}

// A device may refuse a setting it cannot keep: the port stays open, and the first refusal of a
// setting the device should keep is noted. A pseudo-terminal (the simulator's) keeps no parity and
// only eight data bits; its refusal of those is expected and says nothing of the link.
void CommPort::applySettings() {
    const LineSettings s = parseSettings(settings_);
    const bool pseudoTerminal = IsPseudoTerminal(serial_.handle());
    const auto check = [this, pseudoTerminal](bool applied, const char *what, bool keptByPseudoTerminal) {
        if (applied)
            return;
        if (!ignoredSettingNoted_ && (keptByPseudoTerminal || !pseudoTerminal)) {
            qWarning("Serial device %s ignored the %s of \"%s\": %s", qPrintable(devicePath_), what,
                     qPrintable(settings_), qPrintable(serial_.errorString()));
            ignoredSettingNoted_ = true;
        }
        serial_.clearError();
    };
    check(serial_.setBaudRate(s.baud), "baud rate", true);
    check(serial_.setDataBits(s.dataBits), "data bits", false);
    check(serial_.setParity(s.parity), "parity", false);
    check(serial_.setStopBits(s.stopBits), "stop bits", true);
    check(serial_.setFlowControl(QSerialPort::NoFlowControl), "flow control", true);
}

// DTR and RTS do not exist on every device; where they do not, the switches are only kept.
void CommPort::applyModemLines() {
    if (!serial_.setDataTerminalReady(dtr_))
        serial_.clearError();
    if (!serial_.setRequestToSend(rts_))
        serial_.clearError();
}

void CommPort::setPortOpen(bool open) {
    if (open == serial_.isOpen()) {
        if (open)
            throw CommPortError(8005, QStringLiteral("Port already open"));
        return;
    }
    if (!open) {
        modemPoll_.stop();
        serial_.close();
        lastLines_ = {};
        return;
    }
    const LineSettings s = parseSettings(settings_);
    const QString path = DevicePath(port_);
    devicePath_ = path;
    serial_.setPortName(path);
    // Opened on eight data bits without parity, which every device keeps; applySettings then
    // asks for the whole line, and a device that cannot keep a part of it (a pseudo-terminal
    // keeps no parity) refuses only that part while the port stays open.
    serial_.setBaudRate(s.baud);
    serial_.setDataBits(QSerialPort::Data8);
    serial_.setParity(QSerialPort::NoParity);
    serial_.setStopBits(s.stopBits);
    const bool opened = serial_.open(QIODevice::ReadWrite);
    if (!opened) {
        const QSerialPort::SerialPortError error = serial_.error();
        QString text = QStringLiteral("Cannot open serial port COM%1 (%2): %3").arg(port_).arg(path, serial_.errorString());
        serial_.clearError();
        const QByteArray native = QFileInfo(path).absoluteFilePath().toLocal8Bit();
        if (error != QSerialPort::DeviceNotFoundError && ::access(native.constData(), R_OK | W_OK) != 0 &&
            errno == EACCES)
            text += QStringLiteral("; add the user to the dialout group");
        openFailure_ = text + QStringLiteral("\r\n") + SerialDevicesText(port_);
        throw CommPortError(error == QSerialPort::DeviceNotFoundError ? 8002 : 8010, openFailure_);
    }
    openFailure_.clear();
    applySettings();
    applyModemLines();
    serial_.clear();
    modemLineFile_ = ModemLinePath(port_);
    const std::optional<QSerialPort::PinoutSignals> lines = readModemLines();
    lastLines_ = lines.value_or(QSerialPort::PinoutSignals());
    if (lines)
        modemPoll_.start();
}

void CommPort::setDTREnable(bool on) {
    dtr_ = on;
    if (serial_.isOpen() && !serial_.setDataTerminalReady(on))
        serial_.clearError();
}

void CommPort::setRTSEnable(bool on) {
    rts_ = on;
    if (serial_.isOpen() && !serial_.setRequestToSend(on))
        serial_.clearError();
}

int32_t CommPort::InBufferCount() const { return static_cast<int32_t>(serial_.bytesAvailable()); }

void CommPort::setInBufferCount(int32_t count) {
    if (count == 0 && serial_.isOpen())
        serial_.clear(QSerialPort::Input);
}

int32_t CommPort::OutBufferCount() const { return static_cast<int32_t>(serial_.bytesToWrite()); }

void CommPort::setOutBufferCount(int32_t count) {
    if (count == 0 && serial_.isOpen())
        serial_.clear(QSerialPort::Output);
}

void CommPort::Output(const QByteArray &bytes) {
    if (!serial_.isOpen())
        throwNotOpen();
    serial_.write(bytes);
    serial_.flush();
}

QByteArray CommPort::Input() {
    if (!serial_.isOpen())
        throwNotOpen();
    return serial_.readAll();
}

void CommPort::raise(int16_t event) {
    event_ = event;
    emit OnComm();
}

std::optional<QSerialPort::PinoutSignals> CommPort::readModemLines() {
    if (!modemLineFile_.isEmpty()) {
        QString fault;
        const QByteArray text = ReadLineFile(modemLineFile_, &fault);
        if (!fault.isEmpty()) {
            fault = QStringLiteral("COM%1 modem lines: TQ35X_COM%1_LINES names %2, which %3; every line counts as off.")
                        .arg(port_)
                        .arg(modemLineFile_, fault);
            if (fault != modemLineFault_) {
                modemLineFault_ = fault;
                emit ModemLineFileUnreadable(fault);
            }
        } else {
            modemLineFault_.clear();
        }
        QSerialPort::PinoutSignals lines;
        for (const QByteArray &word : text.toUpper().simplified().split(' ')) {
            if (word == "CTS")
                lines |= QSerialPort::ClearToSendSignal;
            else if (word == "DSR")
                lines |= QSerialPort::DataSetReadySignal;
            else if (word == "CD")
                lines |= QSerialPort::DataCarrierDetectSignal;
        }
        return lines;
    }
    const QSerialPort::PinoutSignals lines = serial_.pinoutSignals();
    if (serial_.error() != QSerialPort::NoError) {
        serial_.clearError();
        return std::nullopt;
    }
    return lines;
}

// The lines that change together are one event: a cradle's contacts make carrier, DSR and CTS in
// the same moment, and each notification of its own would be taken for another connect. It is
// named after the first changed line of CD, DSR, CTS.
void CommPort::pollModemLines() {
    const std::optional<QSerialPort::PinoutSignals> lines = readModemLines();
    if (!lines)
        return;
    const QSerialPort::PinoutSignals changed = *lines ^ lastLines_;
    lastLines_ = *lines;
    if (changed & QSerialPort::DataCarrierDetectSignal)
        raise(comEvCD);
    else if (changed & QSerialPort::DataSetReadySignal)
        raise(comEvDSR);
    else if (changed & QSerialPort::ClearToSendSignal)
        raise(comEvCTS);
}

// Errors the driver reports while the port is open, as the line errors of the control. A
// device that fails to read keeps failing (it hung up or was unplugged): after the
// notification the port is closed, to be opened again by its owner.
void CommPort::onError(QSerialPort::SerialPortError error) {
    int16_t event = 0;
    switch (error) {
    case QSerialPort::ReadError: event = comEventOverrun; break;
    case QSerialPort::WriteError: event = comEventTxFull; break;
    case QSerialPort::ResourceError: event = comEventDCB; break;
    default: return;
    }
    serial_.clearError();
    if (!serial_.isOpen())
        return;
    // A full output buffer (EAGAIN) also comes as a resource error; a device whose line
    // settings can still be read has not gone away, and its unsent bytes stay queued.
    termios line{};
    if (event == comEventDCB && ::tcgetattr(serial_.handle(), &line) == 0)
        event = comEventTxFull;
    raise(event);
    if (event != comEventTxFull)
        setPortOpen(false);
}

#include "moc_CommPort.cpp"
