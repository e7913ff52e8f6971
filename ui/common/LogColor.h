#pragma once
#include "platform/RgbValue.h"

#include <cstdint>

// The colours of the transfer log's lines, by what a line reports.
namespace LogColor {
inline constexpr int32_t Progress = RgbValue(0, 0, 192);       // progress texts the link reports
inline constexpr int32_t Success = RgbValue(0, 192, 0);        // a command's start, database update, success; connect retries
inline constexpr int32_t Failure = RgbValue(255, 0, 0);        // failures and cancellation
inline constexpr int32_t NoData = RgbValue(192, 64, 64);       // "No Data", nothing to send
inline constexpr int32_t Milestone = RgbValue(128, 32, 0);     // automatic mode's start, a dump's start and end
inline constexpr int32_t AutoModeDone = RgbValue(32, 128, 0);  // the automatic mode ended successfully
inline constexpr int32_t AnalogValues = RgbValue(0, 128, 64);  // the instrument's A/D values
}  // namespace LogColor
