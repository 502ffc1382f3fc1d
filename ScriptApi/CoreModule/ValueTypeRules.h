#pragma once
// The equality and hash rules the core module's float value types share: a float's
// hash is its bit pattern (0 for either zero), exact equality takes two NaNs as equal,
// and the approximate equality of 4-vectors asks for a squared distance below
// 9.99999944e-11. Text forms box their members and format them with the engine's
// string formatting.

#include <cstdint>
#include <cstring>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace NuvroEngine::ValueTypeRules
{
inline int32_t FloatHash(float value)
{
    if (value == 0.0f)
        return 0;
    int32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

inline bool FloatEquals(float a, float b)
{
    return a == b || (a != a && b != b);
}

// h(x) ^ (h(y) << 2) ^ (h(z) >> 2) ^ (h(w) >> 1), the shifts in 32 bits, >> arithmetic.
inline int32_t Hash4(float x, float y, float z, float w)
{
    const uint32_t shiftedY = static_cast<uint32_t>(FloatHash(y)) << 2;
    return FloatHash(x) ^ static_cast<int32_t>(shiftedY) ^ (FloatHash(z) >> 2) ^ (FloatHash(w) >> 1);
}

inline bool ApproximatelyEqual4(float ax, float ay, float az, float aw, float bx, float by, float bz, float bw)
{
    const float dx = ax - bx;
    const float dy = ay - by;
    const float dz = az - bz;
    const float dw = aw - bw;
    return ((dx * dx + dy * dy) + dz * dz) + dw * dw < 9.99999944e-11f;
}
// NuvroString.Format of the values, each boxed as a float (or a byte).
ScriptRuntime::Ref<System::String> FormatFloats(const char* format, const float* values, int32_t count);
ScriptRuntime::Ref<System::String> FormatBytes(const char* format, const uint8_t* values, int32_t count);
} // namespace NuvroEngine::ValueTypeRules
