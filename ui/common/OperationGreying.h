#pragma once
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

// Greys a set of commands while the link runs an operation and gives each back, when it ends,
// the enabled state it had before. A command its page enables meanwhile stays greyed until the
// end and then comes back enabled; one disabled meanwhile cannot be told from a greyed one, so a
// page that disables a command during an operation does so again after it.
class OperationGreying : public QObject {
public:
    OperationGreying(std::vector<QWidget *> commands, QObject *parent = nullptr);

    // Connect the link's OperationRunningChanged here.
    void setRunning(bool running);
    bool running() const { return running_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::vector<QPointer<QWidget>> commands_;
    QHash<QWidget *, bool> wanted_;  // the enabled state each command comes back to
    bool running_ = false;
    bool greying_ = false;  // this object is changing a command's state
};
