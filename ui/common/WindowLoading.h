#pragma once
// Steps shared by the program's windows while they load.
#include <QtGlobal>

#include <exception>

class QWidget;

// Gives the window and every control in it the attributes of the program's font (UiFont).
void ApplyUiFont(QWidget &window);

// Runs one step of a window's loading; a step that fails is skipped and the loading goes on.
template <typename Step>
void LoadStep(const char *name, Step step) {
    try {
        step();
    } catch (const std::exception &e) {
        qWarning("window load step %s skipped: %s", name, e.what());
    }
}
