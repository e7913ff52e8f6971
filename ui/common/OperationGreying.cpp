/*
 * Greys commands while an operation runs. The event filter watches each command's enabled changes;
 * setRunning records each command's own enabled wish and then restores it. greying_ marks this
 * object's own setEnabled calls so the filter passes over them, and QPointer lets destroyed
 * commands drop out.
 */
#include "ui/common/OperationGreying.h"

#include <QEvent>

OperationGreying::OperationGreying(std::vector<QWidget *> commands, QObject *parent) : QObject(parent) {
    for (QWidget *command : commands) {
        commands_.emplace_back(command);
        command->installEventFilter(this);
    }
}

void OperationGreying::setRunning(bool running) {
    if (running == running_)
        return;
    running_ = running;
    greying_ = true;
    for (const QPointer<QWidget> &command : commands_) {
        if (!command)
            continue;
        if (running) {
            // The command's own setting, whatever its parent's state.
            wanted_[command] = !command->testAttribute(Qt::WA_ForceDisabled);
            command->setEnabled(false);
        } else {
            // A command with nothing recorded comes back enabled.
            command->setEnabled(wanted_.value(command, true));
        }
    }
    greying_ = false;
}

bool OperationGreying::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::EnabledChange && running_ && !greying_) {
        auto *command = static_cast<QWidget *>(watched);
        // A command disabled on its own stays as it is; only one left free to be enabled is
        // recorded and greyed again.
        if (!command->testAttribute(Qt::WA_ForceDisabled)) {
            // Enabled by its page while the operation runs: kept for its end, greyed until then.
            wanted_[command] = true;
            greying_ = true;
            command->setEnabled(false);
            greying_ = false;
        }
    }
    return QObject::eventFilter(watched, event);
}
