#pragma once
// The scripts' one global random generator. The engine owns its state; scripts save it,
// seed it, draw and put it back, so that seeded draws replay exactly.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptObject.h"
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
} // namespace NuvroEngine
