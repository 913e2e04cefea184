// The one conversion of a float to a 32-bit integer that the battle uses for
// every truncation: toward zero as a C cast does, but NaN gives 0 and values
// beyond the 32-bit range saturate, where a plain cast is undefined.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

inline int32_t FloatToInt(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}
