#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>

class IrdaPort;

// Where the infrared control's notifications come from. Linux has no IrDA stack, so the
// program's backend never finds a device; tests put a FakeIrdaBackend in its place.
class IrdaBackend {
public:
    virtual ~IrdaBackend() = default;

protected:
    friend class IrdaPort;
    // The control whose notifications this backend raises.
    IrdaPort *port_ = nullptr;
};

// The infrared link control: one notification `Notify` without arguments; the receiver reads
// the members: `Status` (2 data received, 1020 device found, 1021 socket error, any other
// number another error), and by the status `ReceivedCount` and `ReceivedData`, `DeviceName`
// or `ErrorNumber`. `State` is True while the infrared link carries the data itself, so the
// serial port need not be opened for it.
class IrdaPort : public QObject {
    Q_OBJECT
public:
    enum StatusCode : int32_t { DataReceived = 2, DeviceFound = 1020, SocketError = 1021 };

    // Without a backend the control never finds a device.
    explicit IrdaPort(std::unique_ptr<IrdaBackend> backend = {}, QObject *parent = nullptr);
    ~IrdaPort() override;

    int32_t Status() const { return status_; }
    int32_t ReceivedCount() const { return data_.size(); }
    // One character per received byte.
    QString ReceivedData() const { return QString::fromLatin1(data_); }
    QString DeviceName() const { return deviceName_; }
    int32_t ErrorNumber() const { return errorNumber_; }
    bool State() const { return state_; }

    // Called by the backend: sets the members and raises the notification.
    void report(int32_t status, const QByteArray &data = {}, const QString &deviceName = {}, int32_t errorNumber = 0);
    void setState(bool state) { state_ = state; }

signals:
    void Notify();

private:
    std::unique_ptr<IrdaBackend> backend_;
    int32_t status_ = 0;
    QByteArray data_;
    QString deviceName_;
    int32_t errorNumber_ = 0;
    bool state_ = false;
};

// A backend driven by hand: each call raises one notification at once.
class FakeIrdaBackend : public IrdaBackend {
public:
    void findDevice(const QString &name) { port_->report(IrdaPort::DeviceFound, {}, name); }
    void receive(const QByteArray &data) { port_->report(IrdaPort::DataReceived, data); }
    void fail(int32_t status, int32_t errorNumber) { port_->report(status, {}, {}, errorNumber); }
    void setState(bool state) { port_->setState(state); }
};
