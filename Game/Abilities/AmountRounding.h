#pragma once
// Float to whole-number conversions of the amount formulas. Nearest rounds halves to even
// (as the default rounding mode does); a NaN or an infinity logs an error and gives 0
// instead of reaching an integer conversion; beyond the int range an amount saturates, as
// the engine's own conversions do. The formulas convert on every hit, so values inside
// the int range take a short inline path and only the rest reach the out-of-line edge.

#include <cmath>
#include <cstdint>

namespace Game::Abilities
{
// Logs the error of a value that is no number and gives 0.
int32_t RefusedAmount(float value);
// A value outside the int range: refused when it is no number, else saturated.
int32_t EdgeAmount(float value);

inline bool WithinAmountRange(float value)
{
    return value >= -2147483648.0f && value < 2147483648.0f;
}

inline int32_t NearestAmount(float value)
{
    if (!WithinAmountRange(value))
        return EdgeAmount(value);
    // Every float is exact in double, and below 2^51 the sum with 1.5 * 2^52 keeps no
    // fraction bits: the addition itself rounds halves to even, the subtraction is exact.
    constexpr double kNoFractionBits = 6755399441055744.0;
    return static_cast<int32_t>((static_cast<double>(value) + kNoFractionBits) - kNoFractionBits);
}

inline int32_t FloorAmount(float value)
{
    if (!WithinAmountRange(value))
        return EdgeAmount(value);
    // The conversion truncates; a value below its truncation lies one lower. Where the
    // truncation is too large to be exact in float the value was whole already.
    const int32_t truncated = static_cast<int32_t>(value);
    return static_cast<float>(truncated) > value ? truncated - 1 : truncated;
}
} // namespace Game::Abilities
