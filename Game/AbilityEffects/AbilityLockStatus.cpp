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
    StartedOnHost = false;
}

namespace
{
bool HostsSharedState()
{
    const Game::Online::OnlineConnectionManager* connection = Game::Online::OnlineConnectionManager::Instance();
    return connection != nullptr && connection->IsMasterClient();
}
} // namespace

void AbilityLockStatus::OnApply()
{
    TimeLeft = Duration;
    StartedOnHost = HostsSharedState();
}

void AbilityLockStatus::OnTick()
{
    CountDown(TimeLeft, SeedRoutine);
    if (IsEnded || !IsOnlineBattle() || !(Duration > 0.0f) || TimeLeft > 0.0f || SeedRoutine != nullptr)
        return;
    if (StartedOnHost && !HostsSharedState())
        OnExpire();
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
    c.Field("StartedOnHost", &AbilityLockStatus::StartedOnHost);
}
