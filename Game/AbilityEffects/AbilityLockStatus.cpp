#include "Game/AbilityEffects/AbilityLockStatus.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::AbilityEffects
{
void AbilityLockStatus::ctor(ScriptRuntime::Ref<Game::Battle::ActionManager> side, int32_t style, ScriptRuntime::Ref<ScriptRuntime::Object> owner,
                             float duration)
{
    StatusEffect::ctor(std::move(owner));
    Side = std::move(side);
    Style = style;
    Duration = duration;
    TimeLeft = 0.0f;
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::AbilityLockStatus, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "AbilityLockStatus")
{
    using Game::AbilityEffects::AbilityLockStatus;
    c.Field("Side", &AbilityLockStatus::Side);
    c.Field("Style", &AbilityLockStatus::Style);
    c.Field("Duration", &AbilityLockStatus::Duration);
    c.Field("TimeLeft", &AbilityLockStatus::TimeLeft);
    c.Field("SeedRoutine", &AbilityLockStatus::SeedRoutine);
}
