#pragma once
// Values the sources of the Log Browse views share.
#include <QString>

// The gases of a trend log.
inline constexpr int kTrendGases = 4;
// What a cell or field shows in place of a reading it does not have.
inline const QString kDash = QStringLiteral("-----");
