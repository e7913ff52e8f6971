#pragma once
#include "sim/Simulator.h"

#include <QThread>
#include <functional>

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

private:
    QThread thread_;
    Simulator *sim_ = nullptr;
    bool started_ = false;
    QString path_;
};

}  // namespace sim
