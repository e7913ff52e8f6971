#pragma once
#include "tests/support/TestSupport.h"
#include "ui/graph/GraphLayout.h"
#include "ui/graph/GraphModel.h"

#include <QStringList>

namespace graphtest {

// The time of sample 0 of the tests' logs.
inline const OleDate kStart = testsupport::at(2026, 3, 1, 8, 0, 0);
// The graph control's inner size the layout and the marks are tested in.
inline const GraphFrame kFrame{15000, 6000};

// A model with the given series (FormatY "##0.0" unless formats gives each its own, full scale
// 100) and count samples one second apart from 2026-03-01 08:00:00, every value 1.
inline void Load(GraphModel &model, const QStringList &names, int count, const QStringList &formats = {}) {
    model.Clear();
    for (qsizetype i = 0; i < names.size(); ++i)
        model.AddSample(names[i], 0, formats.isEmpty() ? QStringLiteral("##0.0") : formats[i], 100);
    for (int j = 0; j < count; ++j) {
        model.setValueX(j, kStart + j / 86400.0);
        for (int i = 0; i < names.size(); ++i)
            model.setValueY(i, j, 1.0f);
    }
    model.setSampleCount(count);
}

}  // namespace graphtest
