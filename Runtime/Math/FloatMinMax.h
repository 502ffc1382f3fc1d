#pragma once
// Float maximum and minimum for clamps whose bound is never NaN.
//
// They give std::fmax's and std::fmin's exact results in that case: ordered operands take
// the processor's max and min (a tie such as -0 and +0 gives the second operand, as the C
// library does on this target) and a NaN first operand yields the second. They are inline
// where the library's are calls, which spill every float register in a loop that clamps
// often.

#include <cmath>

#include "Runtime/Logging/DebugAssert.h"

inline float MaxFloat(float x, float bound)
{
    DebugAssert(!std::isnan(bound));
    return x > bound ? x : bound;
}

inline float MinFloat(float x, float bound)
{
    DebugAssert(!std::isnan(bound));
    return x < bound ? x : bound;
}

// x clamped to [low, high]; a NaN x gives low.
inline float ClampFloat(float x, float low, float high)
{
    return MinFloat(MaxFloat(x, low), high);
}
