#pragma once
// The parameter record of a status effect, serialized inside ability definitions and their
// extras: chance and evasion gate, amount, variant, durations, texts and the ranges a
// status amount is interpolated from. Ability behaviours copy it per use.
//
// The status effects name the same fields by what they mean to an effect; the accessors
// below give those names:
//   AppliesWhenEvaded = ApplyOnEvade      Count = Value            Variant = Mode
//   Magnitude = Duration                  SecondaryMagnitude = Strength
//   PrefabPath = ObjectA                  SecondaryPrefabPath = ObjectB
//   CountRange = AmountRange              SecondaryCountRange = AltAmountRange
//   PrimaryRange = Range1                 RangeB = Range2   RangeC = Range3   RangeD = Range4

#include <cstdint>

#include "Game/Abilities/ValueRanges.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Abilities
{
class StatusTimer : public ScriptRuntime::Object
{
public:
    // Mode of a stat change, whose amount grows with the user's base stat.
    static constexpr int32_t kStatChangeMode = 1;

    // Chance 1 and applied on evaded hits; everything else zero or empty.
    void ctor();
    // Copies the effect's own fields (Value to Flag); the gate takes the defaults again,
    // chance 1 and applied on evaded hits.
    void ctor(ScriptRuntime::Ref<StatusTimer> other);

    bool AppliesWhenEvaded() const { return ApplyOnEvade; }
    int32_t Count() const { return Value; }
    void set_Count(int32_t value) { Value = value; }
    int32_t Variant() const { return Mode; }
    float Magnitude() const { return Duration; }
    float SecondaryMagnitude() const { return Strength; }
    const ScriptRuntime::Ref<System::String>& PrefabPath() const { return ObjectA; }
    const ScriptRuntime::Ref<System::String>& SecondaryPrefabPath() const { return ObjectB; }
    IntRange CountRange() const { return AmountRange; }
    IntRange SecondaryCountRange() const { return AltAmountRange; }
    FloatRange PrimaryRange() const { return Range1; }
    FloatRange RangeB() const { return Range2; }
    FloatRange RangeC() const { return Range3; }
    FloatRange RangeD() const { return Range4; }

    // A float range at the ability's level fraction t (clamped to 0..1).
    static float Resolve(FloatRange range, float t) { return range.Lerp(t); }
    // An int range at t, taken to the nearest int (halves to even); a bound or a t that
    // is no number gives 0 with an error instead of reaching a conversion.
    static int32_t ResolveCount(IntRange range, float t);

    float Chance;
    bool ApplyOnEvade;
    int32_t Value;
    int32_t Mode;
    float Duration;
    float Strength;
    ScriptRuntime::Ref<System::String> ObjectA;
    ScriptRuntime::Ref<System::String> ObjectB;
    IntRange AmountRange;
    IntRange AltAmountRange;
    FloatRange Range1;
    FloatRange Range2;
    FloatRange Range3;
    FloatRange Range4;
    bool Flag;
};

// The name the status effects give the record.
using StatusEffectSettings = StatusTimer;
} // namespace Game::Abilities
