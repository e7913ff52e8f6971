#pragma once
#include "sim/Instrument.h"
#include "sim/Simulator.h"

#include <QThread>
#include <functional>
#include <memory>

namespace sim {

// A simulator living in a thread of its own, for hosts that block their own thread while
// they talk to it. Configure it through call(); the record getters are safe from any thread.
class SimulatorThread {
public:
    SimulatorThread();
    ~SimulatorThread();
    SimulatorThread(const SimulatorThread &) = delete;
    SimulatorThread &operator=(const SimulatorThread &) = delete;

    bool started() const { return started_; }
    QString slavePath() const { return path_; }
    Simulator &simulator() { return *sim_; }

    // Runs `work` on the simulator's thread and waits for it.
    void call(const std::function<void(Simulator &)> &work);

    // Plugs an instrument into the simulator; change its memory only inside call().
    Instrument &installInstrument(Memory memory = Memory::standard());

private:
    QThread thread_;
    std::unique_ptr<Instrument> instrument_;
    Simulator *sim_ = nullptr;
    bool started_ = false;
    QString path_;
};

}  // namespace sim
