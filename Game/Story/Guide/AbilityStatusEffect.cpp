/*
 * Fills an ability's status effect from its constructor arguments and registers its fields and
 * constructor with the script runtime. The fields are plain storage: the values are kept as given,
 * without checks or conversion.
 */
#include "Game/Story/Guide/AbilityStatusEffect.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Story
{
void AbilityStatusEffect::ctor(ObjectRef target, ObjectRef source, ObjectRef ability, int32_t effectLevel, ScriptRuntime::Ref<System::String> key,
                               ObjectRef baseReference, float effectAmount, float first, float second)
{
    // The base part is constructed by this explicit call, since ctor is an ordinary method that
    // C++ does not chain. It receives baseReference, which this class does not store in a field of
    // its own.
    StatusEffect::ctor(std::move(baseReference));
    effectTarget = std::move(target);
    effectSource = std::move(source);
    abilityRecord = std::move(ability);
    level = effectLevel;
    effectKey = std::move(key);
    amount = effectAmount;
    firstValue = first;
    secondValue = second;
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::AbilityStatusEffect, Game::Abilities::StatusEffect, "Game.Story.dll", "Game.Story", "AbilityStatusEffect")
{
    using Game::Story::AbilityStatusEffect;
    c.Field("effectTarget", &AbilityStatusEffect::effectTarget);
    c.Field("effectSource", &AbilityStatusEffect::effectSource);
    c.Field("abilityRecord", &AbilityStatusEffect::abilityRecord);
    c.Field("level", &AbilityStatusEffect::level);
    c.Field("amount", &AbilityStatusEffect::amount);
    c.Field("secondValue", &AbilityStatusEffect::secondValue);
    c.Field("effectKey", &AbilityStatusEffect::effectKey);
    c.Field("firstValue", &AbilityStatusEffect::firstValue);
    c.Method("ctor", &AbilityStatusEffect::ctor);
}
