#pragma once
// The clip-local time of a normalized playback time: a looping clip plays the fraction
// of (normalized time + cycle offset), shifted into 0..1 for negative local times; a
// clip that does not loop clamps the normalized time to 0..1 (the cycle offset is not
// applied). A negative speed (negative zero included) plays the cycle backwards.

#include <cmath>
#include <cstdint>

namespace kolvex
{
struct ClipTimeInput
{
    bool loop = false;
    bool negativeTime = false;
    float normalizedTime = 0;
    float startTime = 0;
    float stopTime = 1;
    float cycleOffset = 0;
    float speed = 1;
};

struct ClipTimeResult
{
    float time = 0;
    float length = 1;
    float normalizedTimeInCycle = 0;
    int32_t cycles = 0;
};

inline ClipTimeResult ComputeClipTime(const ClipTimeInput& input)
{
    ClipTimeResult result;
    float whole = 0;
    const float fraction = std::modf(input.normalizedTime + input.cycleOffset, &whole);
    float normalized;
    if (input.loop)
    {
        result.cycles = std::fabs(whole) < 2147483520.0f ? int32_t(whole) : 0;
        normalized = input.negativeTime ? fraction + 1.0f : fraction;
    }
    else
    {
        normalized = input.normalizedTime < 0 ? 0.0f : input.normalizedTime > 1 ? 1.0f : input.normalizedTime;
    }
    if (std::signbit(input.speed))
        normalized = 1.0f - normalized;
    result.normalizedTimeInCycle = normalized;
    result.length = input.stopTime - input.startTime;
    result.time = input.startTime + result.length * normalized;
    return result;
}
} // namespace kolvex
