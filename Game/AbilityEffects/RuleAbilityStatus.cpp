/*
 * Keeps a figure marked with an ability for a set time or with no limit. The constructor stores
 * the references and decides once whether the mark is timed; OnTick then either returns at once or
 * hands the remaining time and the routine handle to CountDown, and OnDeactivate stops the routine
 * behind that same handle.
 */
#include "Game/AbilityEffects/RuleAbilityStatus.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::AbilityEffects
{
void RuleAbilityStatus::ctor(ScriptRuntime::Ref<Game::Figures::FigureStats> stats, ScriptRuntime::Ref<Game::Battle::ActionManager> side,
                             ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> ability, ScriptRuntime::Ref<ScriptRuntime::Object> owner,
                             float duration)
{
    StatusEffect::ctor(std::move(owner));
    Stats = std::move(stats);
    Side = std::move(side);
    Ability = std::move(ability);
    TimeLeft = duration;
    // Only a value below zero is unlimited: -1 sets the flag, while 0 leaves it clear, so OnTick
    // still passes 0 to CountDown.
    Unlimited = duration < 0.0f;
}

void RuleAbilityStatus::OnTick()
{
    if (Unlimited)
        return;
    CountDown(TimeLeft, SeedRoutine);
}

void RuleAbilityStatus::OnDeactivate()
{
    StopRoutine(SeedRoutine);
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::RuleAbilityStatus, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "RuleAbilityStatus")
{
    using Game::AbilityEffects::RuleAbilityStatus;
    c.Field("Stats", &RuleAbilityStatus::Stats);
    c.Field("Side", &RuleAbilityStatus::Side);
    c.Field("Ability", &RuleAbilityStatus::Ability);
    c.Field("TimeLeft", &RuleAbilityStatus::TimeLeft);
    c.Field("Unlimited", &RuleAbilityStatus::Unlimited);
    c.Field("SeedRoutine", &RuleAbilityStatus::SeedRoutine);
}
