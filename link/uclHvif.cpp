#include "link/uclHvif.h"

#include "core/DateText.h"
#include "core/FileReplacement.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/ProgramValues.h"
#include "core/Settings.h"
#include "core/VbError.h"
#include "platform/CommPort.h"
#include "platform/IrdaPort.h"
#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QTimer>

#include <utility>

namespace {

const QString kDefaultSettings = QStringLiteral("19200,E,8,1");
// How long every modem line must stay down before the instrument counts as taken out: longer than
// a cradle's contacts bounce as it is put in, shorter than taking one instrument out and putting
// the next in.
constexpr int kLinesDownSettleMs = 500;

}  // namespace

uclHvif::uclHvif(QWidget *parent, std::unique_ptr<IrdaBackend> irda)
    : QWidget(parent),
      mscComm(new ::CommPort(this)),
      ZelIrDA1(new IrdaPort(std::move(irda), this)),
      tmrTimer(new QTimer(this)),
      tmrDenst(new QTimer(this)),
      tmrLinesDown(new QTimer(this)) {
    setFixedSize(32, 32);
    mscComm->setObjectName(QStringLiteral("mscComm"));
    ZelIrDA1->setObjectName(QStringLiteral("ZelIrDA1"));
    tmrTimer->setObjectName(QStringLiteral("tmrTimer"));
    tmrDenst->setObjectName(QStringLiteral("tmrDenst"));
    connect(mscComm, &::CommPort::OnComm, this, &uclHvif::mscComm_OnComm);
    connect(mscComm, &::CommPort::ModemLineFileUnreadable, this, &uclHvif::ModemLineFileUnreadable);
    connect(ZelIrDA1, &IrdaPort::Notify, this, &uclHvif::ZelIrDA1_Notify);
    connect(tmrTimer, &QTimer::timeout, this, &uclHvif::tmrTimer_Timer);
    connect(tmrDenst, &QTimer::timeout, this, &uclHvif::tmrDenst_Timer);
    tmrLinesDown->setSingleShot(true);
    tmrLinesDown->setInterval(kLinesDownSettleMs);
    connect(tmrLinesDown, &QTimer::timeout, this, &uclHvif::LinesStayedDown);

    mscComm->setRTSEnable(false);
    mscComm->setDTREnable(false);
    tmrTimer->setInterval(100);
    tmrTimer->start();
    tmrDenst->setInterval(1000);
    FillReplyHandlers();
    ReadProperties({});
}

uclHvif::~uclHvif() = default;

void uclHvif::ReadProperties(const QVariantMap &bag) {
    setEnabled(bag.value(QStringLiteral("Enabled"), true).toBool());
    mscComm->setCommPortNumber(static_cast<int16_t>(bag.value(QStringLiteral("CommPort"), 1).toInt()));
    mscComm->setDTREnable(bag.value(QStringLiteral("DTREnable"), true).toBool());
    mscComm->setRTSEnable(bag.value(QStringLiteral("RTSEnable"), false).toBool());
    mscComm->setSettings(bag.value(QStringLiteral("Settings"), kDefaultSettings).toString());
}

QVariantMap uclHvif::WriteProperties() const {
    return {{QStringLiteral("Enabled"), isEnabled()},
            {QStringLiteral("CommPort"), mscComm->CommPortNumber()},
            {QStringLiteral("DTREnable"), mscComm->DTREnable()},
            {QStringLiteral("RTSEnable"), mscComm->RTSEnable()},
            {QStringLiteral("Settings"), mscComm->Settings()}};
}

int16_t uclHvif::Timeout() const { return static_cast<int16_t>(RoundHalfEven(TimeoutTicks_ / 10.0)); }

void uclHvif::setTimeout(int16_t seconds) { TimeoutTicks_ = ToInteger(seconds * 10.0); }

int16_t uclHvif::CommPort() const { return mscComm->CommPortNumber(); }
void uclHvif::setCommPort(int16_t port) { mscComm->setCommPortNumber(port); }
bool uclHvif::PortOpen() const { return mscComm->PortOpen(); }
bool uclHvif::Ending() const { return Ending_ || TerminationSignals::Caught(); }
void uclHvif::setPortOpen(bool open) {
    mscComm->setPortOpen(open);
    // The lines at the opening are where the cradle stands: only a change from them is news.
    LinesSeen_ = ModemLines();
    tmrLinesDown->stop();
}
bool uclHvif::DTREnable() const { return mscComm->DTREnable(); }
void uclHvif::setDTREnable(bool on) { mscComm->setDTREnable(on); }
bool uclHvif::RTSEnable() const { return mscComm->RTSEnable(); }
void uclHvif::setRTSEnable(bool on) { mscComm->setRTSEnable(on); }
QString uclHvif::Settings() const { return mscComm->Settings(); }
void uclHvif::setSettings(const QString &settings) { mscComm->setSettings(settings); }

int32_t uclHvif::FactCal(int16_t index) const {
    if (index < 0 || index > 4)
        throw VbError(VbError::SubscriptOutOfRange);
    return FactCal_[index];
}

void uclHvif::setFactCal(int16_t index, int32_t value) {
    if (index < 0 || index > 4)
        throw VbError(VbError::SubscriptOutOfRange);
    FactCal_[index] = value;
}

void uclHvif::DisConnect() {
    TickCounter_ = 0;
    Status_ = StatusReady;
}

bool uclHvif::Connected() {
    LinkState_ = LinkUp;
    return true;
}

bool uclHvif::TimerEnabled() const { return tmrTimer->isActive(); }

void uclHvif::setTimerEnabled(bool on) {
    if (on)
        tmrTimer->start();
    else
        tmrTimer->stop();
}

void uclHvif::Yield() { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }

int uclHvif::ModemLines() const {
    return (mscComm->CTSHolding() ? 1 : 0) | (mscComm->DSRHolding() ? 2 : 0) | (mscComm->CDHolding() ? 4 : 0);
}

// Modem-line change. A line coming up is an instrument put in: while the link is not up, it
// connects. A line going down is none; every line down is the instrument taken out, once they
// stay down longer than a bounce (a line that comes up meanwhile was the bounce, and the link
// stays up through it). Lines that come back from all down while the link is up may also be
// another instrument swapped in at once: only its answer can tell, which the host asks for.
void uclHvif::ModemLineChange() {
    const int lines = ModemLines();
    const bool rose = (lines & ~LinesSeen_) != 0;
    const bool returned = rose && LinesSeen_ == 0;
    if (lines == 0 && LinesSeen_ != 0)
        ++LinesDropped_;
    LinesSeen_ = lines;
    if (lines == 0)
        tmrLinesDown->start();
    else
        tmrLinesDown->stop();
    if (!rose)
        return;
    if (LinkState_ == LinkUp) {
        if (returned)
            RaiseLinesReturned();
        return;
    }
    LinkState_ = LinkUp;
    RaiseConnect();
}

bool uclHvif::LinesDownUnsettled() const { return tmrLinesDown->isActive(); }

bool uclHvif::IsBlankSerial(const QString &serialNo) {
    const QString trimmed = serialNo.trimmed();
    return trimmed.isEmpty() || trimmed == QLatin1String("*");
}

// The host's answer to a connect is a whole automatic run. Run inside the port's notification, it
// would hold up the modem-line poll (a timer is not entered again while its handler runs), so
// that no line change during the run would be seen. Connects that come before it is raised are
// one.
void uclHvif::RaiseConnect() {
    if (std::exchange(ConnectPending_, true))
        return;
    QTimer::singleShot(0, this, [this] {
        ConnectPending_ = false;
        emit OnConnect();
        AppendSerialLog(LoadMessage(5514));
    });
}

void uclHvif::RaiseLinesReturned() {
    if (std::exchange(LinesReturnedPending_, true))
        return;
    QTimer::singleShot(0, this, [this] {
        LinesReturnedPending_ = false;
        emit LinesReturned();
    });
}

void uclHvif::LinesStayedDown() {
    if (!mscComm->PortOpen() || ModemLines() != 0)
        return;
    ++InstrumentsTakenOut_;
    LinkState_ = LinkDown;
    AppendSerialLog(QStringLiteral("<<< Every modem line is down: the instrument was taken out >>>"));
    // An exchange still waiting can only be answered by the next instrument put in, whose answer
    // would be taken for this one's.
    if (IsAwaiting(Status_))
        Status_ = StatusFailed;
}

// The infrared control found a device: an instrument found while the link is down is probed.
void uclHvif::DeviceFound() {
    if (!ZelIrDA1->DeviceName().contains(QStringLiteral("TQ-351")) || LinkState_ != LinkDown)
        return;
    AppendSerialLog(LoadMessage(5550, {DateTimeStampText(OleNow())}));
    RetryCount_ = 0;
    RxBuffer_.clear();
    TickCounter_ = 0;
    LinkState_ = LinkProbing;
    if (!ZelIrDA1->State() && !mscComm->PortOpen()) {
        mscComm->setSettings(kDefaultSettings);
        mscComm->setCommPortNumber(::Settings().IrCommNumber);
        mscComm->setOutBufferCount(0);
        mscComm->setPortOpen(true);
    }
}

bool uclHvif::RunDensty() const { return tmrDenst->isActive(); }

void uclHvif::setRunDensty(bool on) {
    if (on && !tmrDenst->isActive()) {
        tmrDenst->start();
        TickCounter_ = 0;
    } else if (!on && tmrDenst->isActive()) {
        while (Status_ == StatusAwaitReply)
            Yield();
        tmrDenst->stop();
    }
}

// Every second while the poll is on: ask for the current readings, or report that the last
// request went unanswered.
void uclHvif::tmrDenst_Timer() {
    try {
        if (Status_ == StatusReady || Status_ == StatusDone) {
            Status_ = StatusAwaitReply;
            RetryCount_ = 0;
            DataSend(BuildFrame(QStringLiteral("DN,R,"), EOT), true);
        } else if (Status_ == StatusAwaitReply) {
            AppendSerialLog(LoadMessage(5560, {DateTimeStampText(OleNow())}));
            Status_ = StatusReady;
        }
    } catch (const std::exception &e) {
        AppendSerialLog(QStringLiteral("<<< system error >>> ") + QString::fromLocal8Bit(e.what()));
    }
}

uclHvif::Operation::Operation(uclHvif &link, const QString &name, bool clearCancel)
    : link_(link), refused_(link.OperationRunning_) {
    if (refused_) {
        link_.AppendSerialLog(QStringLiteral("<<< %1 refused: another operation is waiting >>>").arg(name));
        return;
    }
    link_.OperationRunning_ = true;
    link_.OperationOk_ = true;
    if (clearCancel)
        link_.Cancel_ = false;
    emit link_.OperationRunningChanged(true);
}

uclHvif::Operation::~Operation() {
    if (refused_)
        return;
    link_.OperationRunning_ = false;
    emit link_.OperationRunningChanged(false);
}

bool uclHvif::Operation::exchange(int32_t awaited, const QString &commandText, const std::function<void()> &onPass) {
    if (!IsWireText(commandText)) {
        link_.AppendSerialLog(
            QStringLiteral("<<< %1 not sent: it holds a character that cannot go on the line >>>").arg(commandText));
        return false;
    }
    // A cancel that comes before the request goes out (between two exchanges of one operation,
    // or during the link delay) ends the operation with nothing more sent; so does the program's
    // end, which cancels everything.
    link_.AwaitLinkDelay();
    if (link_.Cancel_ || link_.Ending()) {
        link_.Status_ = StatusCanceled;
        return false;
    }
    // What still waits on the port answers an earlier request (a block the instrument sent for a
    // download cancelled at a tick): it is dropped, so this request takes only its own answer.
    link_.mscComm->setInBufferCount(0);
    link_.Status_ = awaited;
    link_.Blocks_.reset();
    if (awaited == StatusAwaitBlocks)
        link_.Blocks_ = BlockSequence{commandText.left(4)};
    try {
        link_.DataSend(BuildFrame(commandText, EOT), true);
    } catch (...) {
        // Nothing went out (a port that refuses): no answer is awaited, and the timer must not
        // send the request again on its own, least of all once the port is open again.
        link_.Status_ = StatusReady;
        throw;
    }
    while (link_.Status_ == awaited) {
        if (onPass)
            onPass();
        Yield();
    }
    return link_.Status_ == StatusDone;
}

#include "moc_uclHvif.cpp"
