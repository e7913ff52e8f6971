#pragma once
#include <QWidget>

#include <memory>

// A stand-in for the main window: every control the layout places, as plain widgets named by
// control name and index, in their containers and with the sizes of the window definition.
// Grids are QTableWidgets with the column counts their fillers give them.
std::unique_ptr<QWidget> MakeMainSkeleton();

// Shows one page frame and hides the others, as page navigation does.
void ShowPage(QWidget &window, int page);
