#pragma once
#include <QString>
#include <cstdint>
#include <optional>

// A value as the instrument takes it in a settings upload or a span calibration: right-aligned
// in five characters, "." as the decimal point whatever the user's settings, "00000" for an
// unset value (-101 and below). The decimals follow the reading formats: 1 to 3, any other
// count none. Nothing when the number needs more than five characters, since cutting it would
// make the instrument take a different value.
std::optional<QString> WireReading5(float value, int16_t decimals);
