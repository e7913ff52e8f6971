#pragma once
#include "ui/main/MainLayout.h"

class QWidget;

class QSize;

// How much the window's frame and title bar add to its client size: the platform's frame margins
// once the window exists natively (even before it is shown), nothing before.
QSize FrameExtent(const QWidget &window);

// What a layout pass reads from a window: its size, state and the geometry, own visibility,
// selection and column counts of its children found by objectName. Language and modes come
// from the program-wide values.
MainLayoutInput ReadMainLayoutInput(const QWidget &window);

// Applies a layout to the window and its children found by objectName, converting twips to
// pixels at the last moment; names without a widget are skipped.
void ApplyMainLayout(QWidget &window, const MainLayout &layout);

// One complete layout pass on the window: read, compute, apply.
void LayOutMainWindow(QWidget &window);
