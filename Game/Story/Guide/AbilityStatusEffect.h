#pragma once
// The status effect one kind of ability effect puts on a figure: the figure it is on,
// where it comes from, the ability's record, and the values that kind of effect reads.
// What the effect does in each hook belongs to that ability effect.

#include <cstdint>

#include "Game/Abilities/Status/StatusEffect.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Story
{
class AbilityStatusEffect : public Abilities::StatusEffect
{
public:
    using ObjectRef = ScriptRuntime::Ref<ScriptRuntime::Object>;

    // The base is made with its own reference (the seventh argument), then the rest is kept.
    void ctor(ObjectRef target, ObjectRef source, ObjectRef ability, int32_t effectLevel, ScriptRuntime::Ref<System::String> key, ObjectRef baseReference,
              float effectAmount, float first, float second);

    ObjectRef effectTarget;
    ObjectRef effectSource;
    ObjectRef abilityRecord;
    int32_t level;
    float amount;
    float secondValue;
    ScriptRuntime::Ref<System::String> effectKey;
    float firstValue;
};
} // namespace Game::Story
