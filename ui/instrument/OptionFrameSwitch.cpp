/*
 * Open swaps a service frame in for the status frame and the page's commands and disables the side
 * buttons; Close reverses each of those steps for the same frame.
 */
#include "ui/instrument/OptionFrameSwitch.h"

#include <QPushButton>

void OptionFrameSwitch::Open(QWidget *frame) const {
    statusFrame->hide();
    for (QPushButton *button : cmdOption) button->hide();
    for (QPushButton *button : cmdInst) button->setEnabled(false);
    frame->show();
}

void OptionFrameSwitch::Close(QWidget *frame) const {
    statusFrame->show();
    for (QPushButton *button : cmdOption) button->show();
    for (QPushButton *button : cmdInst) button->setEnabled(true);
    frame->hide();
}
