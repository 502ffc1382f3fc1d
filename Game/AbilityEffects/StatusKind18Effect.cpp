/*
 * Adds Amount to one stat when the effect starts and hands over the negated amount when it goes,
 * with Applied pairing the two so that neither runs twice in a row. In between, OnTick counts
 * TimeLeft down, unless the duration was negative. Both changes pass through Hand, which sends
 * nothing for an amount of 0.
 */
#include "Game/AbilityEffects/StatusKind18Effect.h"

#include "Game/Figures/StatChange.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::AbilityEffects
{
void StatusKind18Effect::ctor(ScriptRuntime::Ref<Game::Figures::FigureStats> stats, ScriptRuntime::Ref<Game::Battle::ActionManager> side, int32_t mode,
                              int32_t amount, ScriptRuntime::Ref<ScriptRuntime::Object> owner, float duration)
{
    StatusEffect::ctor(std::move(owner));
    Stats = std::move(stats);
    Side = std::move(side);
    Mode = mode;
    Amount = amount;
    TimeLeft = duration;
    // A duration of exactly 0 is still counted down.
    Unlimited = duration < 0.0f;
    Applied = false;
}

void StatusKind18Effect::OnApply()
{
    if (Applied)
        return;
    Hand(Amount);
    Applied = true;
}

void StatusKind18Effect::OnTick()
{
    if (Unlimited)
        return;
    CountDown(TimeLeft, SeedRoutine);
}

void StatusKind18Effect::OnDeactivate()
{
    StopRoutine(SeedRoutine);
    if (!Applied)
        return;
    // Cleared before the change goes out, so that a call coming back here during Hand finds
    // nothing left to take back.
    Applied = false;
    // A change of -3 is undone by +3.
    Hand(-Amount);
}

void StatusKind18Effect::Hand(int32_t amount)
{
    if (Stats == nullptr || amount == 0)
        return;
    Stats->ApplyStatChange(ScriptRuntime::New<Game::Figures::StatChange>(Mode, amount, nullptr, nullptr, false));
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::StatusKind18Effect, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "StatusKind18Effect")
{
    using Game::AbilityEffects::StatusKind18Effect;
    c.Field("Stats", &StatusKind18Effect::Stats);
    c.Field("Side", &StatusKind18Effect::Side);
    c.Field("Mode", &StatusKind18Effect::Mode);
    c.Field("Amount", &StatusKind18Effect::Amount);
    c.Field("TimeLeft", &StatusKind18Effect::TimeLeft);
    c.Field("Unlimited", &StatusKind18Effect::Unlimited);
    c.Field("Applied", &StatusKind18Effect::Applied);
    c.Field("SeedRoutine", &StatusKind18Effect::SeedRoutine);
}
