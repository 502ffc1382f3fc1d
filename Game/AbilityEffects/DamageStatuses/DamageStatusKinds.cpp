#include "Game/AbilityEffects/DamageStatuses/DamageStatusKinds.h"

#include "Game/AbilityEffects/DamageStatuses/CompanionStrikeStatus.h"
#include "Game/AbilityEffects/DamageStatuses/DamageOverTimeStatus.h"
#include "Game/AbilityEffects/DamageStatuses/DamageTakenStatuses.h"
#include "Game/AbilityEffects/DamageStatuses/SpeedStatuses.h"
#include "Game/AbilityEffects/StatusCreation.h"
#include "Game/Battle/AccessoryGauge.h"

namespace Game::AbilityEffects
{
namespace
{
// The periodic damage takes the user's stats as the attacker, the ability's amount as the
// budget and its strength as the interval. Kind 5, the other damage over time, is the
// ability library's own: registering one here too would leave the kind to whichever
// library loads last.
ScriptRuntime::Ref<Game::Abilities::StatusEffect> CreatePeriodicDamage(const StatusEffectValues& v)
{
    ScriptRuntime::Ref<DamageOverTimeStatus> effect = ScriptRuntime::New<DamageOverTimeStatus>();
    effect->ctor(v.visual, v.side, v.userStats, v.duration, v.amount, nullptr, v.strength);
    return effect;
}

ScriptRuntime::Ref<Game::Abilities::StatusEffect> CreateMeterSpeed(const StatusEffectValues& v)
{
    ScriptRuntime::Ref<MeterSpeedStatus> effect = ScriptRuntime::New<MeterSpeedStatus>();
    effect->ctor(v.side, v.amount, nullptr, v.duration);
    return effect;
}

// The two texts are the paths of the looks of a lowered and of a raised damage.
ScriptRuntime::Ref<Game::Abilities::StatusEffect> CreateTeamDamageTaken(const StatusEffectValues& v)
{
    ScriptRuntime::Ref<TeamDamageTakenStatus> effect = ScriptRuntime::New<TeamDamageTakenStatus>();
    effect->ctor(v.side, v.textA, v.textB, nullptr, v.duration, v.strength);
    return effect;
}

// The companion stands beside the ability's user, with the record's mode as its variant.
ScriptRuntime::Ref<Game::Abilities::StatusEffect> CreateCompanionStrike(const StatusEffectValues& v)
{
    ScriptRuntime::Ref<CompanionStrikeStatus> effect = ScriptRuntime::New<CompanionStrikeStatus>();
    effect->ctor(v.mode, v.user, v.side, v.amount, nullptr, v.duration);
    return effect;
}

const bool s_DamageStatusKindsRegistered = (DamageStatusKinds::Register(), true);
} // namespace

void DamageStatusKinds::Register()
{
    StatusCreation::Register(2, &CreateMeterSpeed);
    StatusCreation::Register(3, &CreatePeriodicDamage);
    StatusCreation::Register(17, &CreateTeamDamageTaken);
    StatusCreation::Register(23, &CreateCompanionStrike);
    // An accessory's cue warning pauses the group the speed statuses' loop plays in while
    // one lives.
    Game::Battle::AccessoryEffectRunner::InstallSpeedStatusCount(&MeterSpeedStatus::ActiveCount);
}
} // namespace Game::AbilityEffects
