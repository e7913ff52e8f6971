#pragma once
// Values the sources of the instrument's pages share.
#include "core/Readings.h"

#include <QString>
#include <cstdint>

// A level, span gas value or factory value that is not set: the no-data status.
inline constexpr float kUnset = StatusNoData;
// What a cell shows in place of a value it does not have.
inline const QString kDash = QStringLiteral("-----");
// OperationState while a span calibration runs and holds the progress window.
inline constexpr int32_t kSpanCalibration = 4;
// The row of channel 0 in the Option page's settings grid vfgOption, below its two heading rows.
inline constexpr int kFirstChannelRow = 2;
