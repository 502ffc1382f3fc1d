#pragma once
// Float to whole-number conversions of the amount formulas. Nearest rounds halves to even
// (the default rounding mode); a NaN or an infinity logs an error and gives 0 instead of
// reaching an integer conversion.

#include <cmath>
#include <cstdint>

namespace Game::Abilities
{
// Logs the error of a value that is no number and gives 0.
int32_t RefusedAmount(float value);

// Beyond the int range an amount saturates, as the engine's own conversions do.
inline int32_t SaturatedAmount(float whole)
{
    if (whole >= 2147483648.0f)
        return INT32_MAX;
    if (whole < -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(whole);
}

inline int32_t NearestAmount(float value)
{
    return std::isfinite(value) ? SaturatedAmount(std::nearbyint(value)) : RefusedAmount(value);
}

inline int32_t FloorAmount(float value)
{
    return std::isfinite(value) ? SaturatedAmount(std::floor(value)) : RefusedAmount(value);
}
} // namespace Game::Abilities
