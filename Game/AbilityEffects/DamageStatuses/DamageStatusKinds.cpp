#include "Game/AbilityEffects/DamageStatuses/DamageStatusKinds.h"

#include "Game/AbilityEffects/DamageStatuses/DamageOverTimeStatus.h"
#include "Game/AbilityEffects/DamageStatuses/TimedDamageStatus.h"
#include "Game/AbilityEffects/StatusCreation.h"

namespace Game::AbilityEffects
{
namespace
{
// Both take the user's stats as the attacker, the ability's amount as the budget and its
// strength as the interval.
template<typename Effect>
ScriptRuntime::Ref<Game::Abilities::StatusEffect> CreatePulsedDamage(const StatusEffectValues& v)
{
    ScriptRuntime::Ref<Effect> effect = ScriptRuntime::New<Effect>();
    effect->ctor(v.visual, v.side, v.userStats, v.duration, v.amount, nullptr, v.strength);
    return effect;
}

const bool s_DamageStatusKindsRegistered = (DamageStatusKinds::Register(), true);
} // namespace

void DamageStatusKinds::Register()
{
    StatusCreation::Register(3, &CreatePulsedDamage<DamageOverTimeStatus>);
    StatusCreation::Register(5, &CreatePulsedDamage<TimedDamageStatus>);
}
} // namespace Game::AbilityEffects
