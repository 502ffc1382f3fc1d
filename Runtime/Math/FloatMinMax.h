#pragma once
// Float maximum and minimum for clamps whose bound is never NaN.
//
// They give std::fmax's and std::fmin's results in that case: ordered operands take the
// larger or smaller, a NaN first operand yields the bound, and of two zeros the bound comes
// back (the standard leaves that open; the C library the engine links does the same, while
// a compiler folding the library call may not). They are inline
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
