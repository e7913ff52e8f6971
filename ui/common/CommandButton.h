#pragma once
#include <QPushButton>
#include <cstdint>

// A command button whose caption wraps onto further lines when it is wider than the button,
// as the window's narrow buttons (the side column, the download commands) need.
class CommandButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A button's back colour as an RGB value (the colour buttons of the Option page show the
// graph colours so).
int32_t ButtonBackColor(const QPushButton &button);
void setButtonBackColor(QPushButton &button, int32_t rgb);

// The font button's caption: the family and the size in points, "Arial(9)", "Arial(10.5)".
QString FontCaption(const QFont &font);
