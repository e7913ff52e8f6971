#pragma once
#include <QPushButton>

// A command button whose caption wraps onto further lines when it is wider than the button,
// as the window's narrow buttons (the side column, the download commands) need.
class CommandButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *event) override;
};
