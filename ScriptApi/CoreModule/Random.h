#pragma once
// The scripts' one global random generator. The engine owns its state; scripts save it,
// seed it, draw and put it back, so that seeded draws replay exactly.

#include <cstdint>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/Calls/CoreModule/RandomCalls.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
class Random : public ScriptRuntime::Object
{
public:
    // The generator's four words, x first.
    struct State
    {
        uint32_t s0;
        uint32_t s1;
        uint32_t s2;
        uint32_t s3;
    };

    static void InitState(int32_t seed);
    static State state();
    static void set_state(State value);
    // One draw; both bounds can come back.
    static float Range(float min, float max);
    // [min, max) for min < max, (max, min] for max < min; min == max draws nothing.
    static int32_t Range(int32_t min, int32_t max);
    static int32_t RandomRangeInt(int32_t min, int32_t max);
    // One draw in [0, 1].
    static float value();
    static Vector3 insideUnitSphere();
};

// The draws scripts make in loops, inline over their one internal call each.
namespace RandomDrawCalls
{
inline ScriptRuntime::ScriptCall<RandomCalls::Range> range;
inline ScriptRuntime::ScriptCall<RandomCalls::RandomRangeInt> rangeInt;
} // namespace RandomDrawCalls

inline float Random::Range(float min, float max)
{
    return RandomDrawCalls::range(min, max);
}

inline int32_t Random::Range(int32_t min, int32_t max)
{
    return RandomRangeInt(min, max);
}

inline int32_t Random::RandomRangeInt(int32_t min, int32_t max)
{
    return RandomDrawCalls::rangeInt(min, max);
}
} // namespace NuvroEngine
