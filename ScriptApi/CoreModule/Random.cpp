/*
 * Passes seeding, saving, restoring and drawing on to the engine's single generator and registers
 * them for scripts. Since the state is shared, a draw anywhere moves the sequence for all callers;
 * code that needs a repeatable run saves the state, seeds, draws and then restores it.
 */
#include "ScriptApi/CoreModule/Random.h"

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/RandomCalls.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
ScriptCall<RandomCalls::InitState> s_RandomInitState;
ScriptCall<RandomCalls::get_state_Injected> s_RandomGetState;
ScriptCall<RandomCalls::set_state_Injected> s_RandomSetState;
ScriptCall<RandomCalls::get_value> s_RandomValue;
ScriptCall<RandomCalls::get_insideUnitSphere_Injected> s_RandomInsideUnitSphere;
} // namespace

void Random::InitState(int32_t seed)
{
    s_RandomInitState(seed);
}

Random::State Random::state()
{
    State result{};
    // The engine gets only the address of s0 and fills the struct from there, so the four words
    // must stay adjacent and in this order.
    s_RandomGetState(&result.s0);
    return result;
}

void Random::set_state(State value)
{
    s_RandomSetState(&value.s0);
}

float Random::value()
{
    return s_RandomValue();
}

Vector3 Random::insideUnitSphere()
{
    Vector3 result{};
    // The three floats are written through the address of x, as with the state.
    s_RandomInsideUnitSphere(&result.x);
    return result;
}
} // namespace NuvroEngine

NUVRO_SCRIPT_STRUCT(NuvroEngine::Random::State, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Random/State")
{
    // The words are registered as private fields: scripts can hold and pass back a state, while
    // its content stays the generator's concern.
    c.Field("s0", &NuvroEngine::Random::State::s0, ScriptRuntime::kFieldPrivate);
    c.Field("s1", &NuvroEngine::Random::State::s1, ScriptRuntime::kFieldPrivate);
    c.Field("s2", &NuvroEngine::Random::State::s2, ScriptRuntime::kFieldPrivate);
    c.Field("s3", &NuvroEngine::Random::State::s3, ScriptRuntime::kFieldPrivate);
}
NUVRO_SCRIPT_CLASS(NuvroEngine::Random, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Random")
{
    using NuvroEngine::Random;
    c.Method("InitState", &Random::InitState);
    c.Method("get_state", &Random::state);
    c.Method("set_state", &Random::set_state);
    // The cast picks the float overload, since Range also exists for ints and a bare name would be
    // ambiguous.
    c.Method("Range", static_cast<float (*)(float, float)>(&Random::Range));
    c.Method("RandomRangeInt", &Random::RandomRangeInt);
    c.Method("get_value", &Random::value);
    c.Method("get_insideUnitSphere", &Random::insideUnitSphere);
}
