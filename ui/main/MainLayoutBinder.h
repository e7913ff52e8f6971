#pragma once
#include "platform/Twips.h"
#include "ui/main/MainLayout.h"

class QWidget;

// What a layout pass reads from a window: its size, state and the geometry, own visibility,
// selection and column counts of its children found by objectName. Language and modes come
// from the program-wide values.
MainLayoutInput ReadMainLayoutInput(const QWidget &window);

// Applies a layout to the window and its children found by objectName, converting twips to
// pixels at the last moment; names without a widget are skipped.
void ApplyMainLayout(QWidget &window, const MainLayout &layout);

// One complete layout pass on the window: read, compute, apply.
void LayOutMainWindow(QWidget &window);
