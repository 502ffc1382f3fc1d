/*
 * Adds to a seal the one case in which the online host ends it without asking the other side.
 * OnApply notes whether this side hosts the shared state, and each tick, once the base class has
 * done its own, compares that note with the present state. A lock whose time is up and whose host
 * role is gone then expires on this side.
 */
#include "Game/AbilityEffects/AbilityLockStatus.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::AbilityEffects
{
void AbilityLockStatus::ctor(ScriptRuntime::Ref<Game::Battle::ActionManager> side, int32_t style, ScriptRuntime::Ref<ScriptRuntime::Object> owner,
                             float duration)
{
    AbilitySealEffect::ctor(std::move(side), style, std::move(owner), duration);
    TimeLeft = 0.0f;
    StartedOnHost = false;
}

bool AbilityLockStatus::HostsSharedState()
{
    const Game::Online::OnlineConnectionManager* connection = Game::Online::OnlineConnectionManager::Instance();
    return connection != nullptr && connection->IsMasterClient();
}

bool AbilityLockStatus::ExpireWithoutAgreement(Game::Abilities::StatusEffect& effect, float duration, float remaining, const RoutineHandle& routine,
                                               bool startedOnHost)
{
    // The test is written as not greater than 0, so a duration that is not a number counts as
    // endless too. A routine that is still set means an agreement is under way, and its answer
    // decides the end.
    if (effect.IsEnded || !IsOnlineBattle() || !(duration > 0.0f) || remaining > 0.0f || routine != nullptr)
        return false;
    if (!startedOnHost || HostsSharedState())
        return false;
    effect.OnExpire();
    return true;
}

void AbilityLockStatus::OnApply()
{
    // Noted at the start because the role may be gone when the time runs out, and by then nothing
    // else here tells a former host from the side that has to wait.
    StartedOnHost = HostsSharedState();
    AbilitySealEffect::OnApply();
}

void AbilityLockStatus::OnTick()
{
    AbilitySealEffect::OnTick();
    // Comes after the base tick, so it judges the time and routine as that tick left them. If the
    // base tick already ended the lock, the IsEnded test keeps it from expiring twice.
    ExpireWithoutAgreement(*this, Duration, TimeLeft, SeedRoutine, StartedOnHost);
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::AbilityLockStatus, Game::AbilityEffects::AbilitySealEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "AbilityLockStatus")
{
    using Game::AbilityEffects::AbilityLockStatus;
    c.Field("StartedOnHost", &AbilityLockStatus::StartedOnHost);
}
