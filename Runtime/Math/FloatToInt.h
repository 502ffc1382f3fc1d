#pragma once
// A float as an int32: toward zero, saturating outside the int32 range, NaN as 0.

#include <cstdint>
#include <limits>

inline int32_t SaturatingFloatToInt(float value)
{
    if (value != value)
        return 0;
    if (value >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}
