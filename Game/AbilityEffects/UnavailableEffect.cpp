/*
 * Sets the unavailable mark on a figure's stats when the status is applied and clears it on
 * deactivation, counting the time down in between.
 */
#include "Game/AbilityEffects/UnavailableEffect.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::AbilityEffects
{
void UnavailableEffect::ctor(ScriptRuntime::Ref<Game::Figures::FigureStats> targetStats, ScriptRuntime::Ref<ScriptRuntime::Object> owner, float duration)
{
    StatusEffect::ctor(std::move(owner));
    TargetStats = std::move(targetStats);
    TimeLeft = duration;
    // Zero is not unlimited: it makes a timed effect with no time left.
    Unlimited = duration < 0.0f;
}

void UnavailableEffect::OnApply()
{
    if (TargetStats != nullptr)
        TargetStats->SetIsUnavailable(true);
}

void UnavailableEffect::OnTick()
{
    // Leaving here keeps the negative time out of the countdown, so ticking cannot end an
    // unlimited effect.
    if (Unlimited)
        return;
    CountDown(TimeLeft, SeedRoutine);
}

void UnavailableEffect::OnDeactivate()
{
    // The countdown's routine is stopped before the mark is cleared, so it does not outlive the
    // effect.
    StopRoutine(SeedRoutine);
    if (TargetStats != nullptr)
        TargetStats->SetIsUnavailable(false);
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::UnavailableEffect, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "UnavailableEffect")
{
    using Game::AbilityEffects::UnavailableEffect;
    c.Field("TargetStats", &UnavailableEffect::TargetStats);
    c.Field("TimeLeft", &UnavailableEffect::TimeLeft);
    c.Field("Unlimited", &UnavailableEffect::Unlimited);
    c.Field("SeedRoutine", &UnavailableEffect::SeedRoutine);
}
