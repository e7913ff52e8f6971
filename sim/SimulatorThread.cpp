#include "sim/SimulatorThread.h"

#include <QMetaObject>

namespace sim {

SimulatorThread::SimulatorThread() {
    sim_ = new Simulator;
    sim_->moveToThread(&thread_);
    // When the thread finishes after quit(), deleteLater destroys the simulator on its own thread.
    QObject::connect(&thread_, &QThread::finished, sim_, &QObject::deleteLater);
    thread_.start();
    // call() blocks until start() has run on the simulator's thread, so started_ and path_ are set
    // before the constructor returns.
    call([this](Simulator &s) {
        started_ = s.start();
        path_ = s.slavePath();
    });
}

SimulatorThread::~SimulatorThread() {
    thread_.quit();
    thread_.wait();
}

Instrument &SimulatorThread::installInstrument(Memory memory) {
    // Capturing memory by reference holds because call() waits for the lambda to finish.
    call([this, &memory](Simulator &s) { instrument_ = std::make_unique<Instrument>(s, std::move(memory)); });
    return *instrument_;
}

void SimulatorThread::call(const std::function<void(Simulator &)> &work) {
    // BlockingQueuedConnection waits until work has run; calling it from the simulator's own
    // thread would deadlock.
    QMetaObject::invokeMethod(sim_, [this, &work] { work(*sim_); }, Qt::BlockingQueuedConnection);
}

}  // namespace sim
