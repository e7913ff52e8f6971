/*
 * Stores each report a backend makes on this control and announces it with one Notify signal.
 */
#include "platform/IrdaPort.h"

IrdaPort::IrdaPort(std::unique_ptr<IrdaBackend> backend, QObject *parent)
    : QObject(parent), backend_(std::move(backend)) {
    if (backend_)
        backend_->port_ = this;
}

IrdaPort::~IrdaPort() = default;

void IrdaPort::report(int32_t status, const QByteArray &data, const QString &deviceName, int32_t errorNumber) {
    status_ = status;
    data_ = data;
    deviceName_ = deviceName;
    errorNumber_ = errorNumber;
    // Emitted only after all four members are set, so a receiver reading them sees this report
    // whole.
    emit Notify();
}

#include "moc_IrdaPort.cpp"
