#pragma once
#include <array>

class QPushButton;
class QWidget;

// What a service frame of the Option page (calibration, compensation) takes the place of while it
// is open: the instrument status frame and the page's command buttons, hidden, and the window's
// side buttons, disabled, so neither the page can be changed nor the window closed meanwhile.
struct OptionFrameSwitch {
    QWidget *statusFrame;  // fraOption(1)
    std::array<QPushButton *, 4> cmdOption;
    std::array<QPushButton *, 6> cmdInst;

    // The frame shown in place of the status frame.
    void Open(QWidget *frame) const;
    // The status frame and the page's commands back, the side buttons enabled, the frame hidden.
    void Close(QWidget *frame) const;
};
