// The script random calls over the one scripting generator, whose exact sequence replays
// rely on: seeding, the 16-byte state both ways and the draws.

#include "Runtime/Math/Random.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "ScriptApi/Calls/CoreModule/RandomCalls.h"

namespace
{
void Random_CUSTOM_InitState(int32_t seed)
{
    GetScriptingRandom().SetSeed(static_cast<uint32_t>(seed));
}

// The state crosses as its four words, x first.
void Random_CUSTOM_get_state_Injected(uint32_t* out)
{
    const RandomGenerator::State state = GetScriptingRandom().GetState();
    out[0] = state.x;
    out[1] = state.y;
    out[2] = state.z;
    out[3] = state.w;
}

// Taken as it is: four zero words are a state too, one that draws 0 for ever.
void Random_CUSTOM_set_state_Injected(const uint32_t* words)
{
    GetScriptingRandom().SetState(RandomGenerator::State{words[0], words[1], words[2], words[3]});
}

float Random_CUSTOM_Range(float min, float max)
{
    return GetScriptingRandom().Range(min, max);
}

int32_t Random_CUSTOM_RandomRangeInt(int32_t min, int32_t max)
{
    return GetScriptingRandom().RangeInt(min, max);
}

float Random_CUSTOM_get_value()
{
    return GetScriptingRandom().GetFloat();
}

void Random_CUSTOM_get_insideUnitSphere_Injected(float* out)
{
    const Vector3f point = GetScriptingRandom().InsideUnitSphere();
    out[0] = point.x;
    out[1] = point.y;
    out[2] = point.z;
}

} // namespace

void RegisterRandomInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(RandomCalls, NUVRO_RANDOM_CALLS);
}
