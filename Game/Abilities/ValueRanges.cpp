/*
 * Maps numbers to positions within a range, draws random values and compares ranges with boxed
 * script objects. The two structs work alike, except that the integer one widens to 64 bits before
 * it subtracts and adjusts the upper bound it hands to the generator. The registrations at the end
 * expose Min and Max to scripts by name.
 */
#include "Game/Abilities/ValueRanges.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Abilities
{
namespace
{
template<typename T>
bool IsBoxedRange(ScriptRuntime::Object* other)
{
    return other != nullptr && ScriptRuntime::GetObjectClass(other) == ScriptRuntime::ClassOf<T>();
}
} // namespace

float IntRange::InverseLerp(int32_t x) const
{
    if (Min == Max)
        return 0.0f;
    // Widened because Max - Min can exceed int32_t, as with -2000000000 and 2000000000. In a range
    // of 10 to 20, x = 25 clamps to 20 and gives 10 / 10 = 1.
    const int64_t clamped = x < Min ? Min : (x > Max ? Max : x);
    return float(clamped - int64_t(Min)) / float(int64_t(Max) - int64_t(Min));
}

int32_t IntRange::Random() const
{
    // The integer Range leaves out its upper bound, so Max + 1 makes Max itself reachable.
    return NuvroEngine::Random::Range(Min, Max + 1);
}

bool IntRange::Equals(ScriptRuntime::Object* other) const
{
    // The class test comes first, as the cast of the unboxed pointer checks nothing itself.
    return IsBoxedRange<IntRange>(other) && Equals(*static_cast<const IntRange*>(ScriptRuntime::Unbox(other)));
}

float FloatRange::InverseLerp(float x) const
{
    if (Min == Max)
        return 0.0f;
    const float clamped = x < Min ? Min : (x > Max ? Max : x);
    return (clamped - Min) / (Max - Min);
}

float FloatRange::Random() const
{
    return NuvroEngine::Random::Range(Min, Max);
}

bool FloatRange::Equals(ScriptRuntime::Object* other) const
{
    return IsBoxedRange<FloatRange>(other) && Equals(*static_cast<const FloatRange*>(ScriptRuntime::Unbox(other)));
}
} // namespace Game::Abilities

NUVRO_SCRIPT_STRUCT(Game::Abilities::IntRange, "Game.Abilities.dll", "Game.Abilities", "IntRange")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Min", &Game::Abilities::IntRange::Min);
    c.Field("Max", &Game::Abilities::IntRange::Max);
}

NUVRO_SCRIPT_STRUCT(Game::Abilities::FloatRange, "Game.Abilities.dll", "Game.Abilities", "FloatRange")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Min", &Game::Abilities::FloatRange::Min);
    c.Field("Max", &Game::Abilities::FloatRange::Max);
}
