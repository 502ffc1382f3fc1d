/*
 * Ties a dodge bonus and two event handlers to whichever figure the side has in play. OnApply
 * starts the clock and binds, a change of figure binds again, and BoundStats records who carries
 * the bonus so that Unbind can take it off exactly once. A dodge, a loss of health or the end of
 * the time leads to End, and OnDeactivate undoes the binding. A counter put off by a pause
 * outlives that, held by PendingAttacker and the Resumed handler.
 */
#include "Game/AbilityEffects/DodgeCounterEffect.h"

#include "Game/AbilityEffects/FigureBattleTerms.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::AbilityEffects
{
using Game::Battle::DamageInfo;
using Stats = Game::Figures::FigureStats;
using ScriptRuntime::Ref;

namespace
{
// The dodge bonus sits on the figure's in-battle dodge modifier, which refreshes the
// figure only when it changes.
void AddDodge(Stats& stats, int32_t amount)
{
    // Adds to the present bonus and does not replace it, so other bonuses survive: 10 becomes 35
    // with an amount of 25, and 10 again with -25.
    stats.SetModifierBonus(Game::Figures::kStatDodge, stats.GetModifierBonus(Game::Figures::kStatDodge) + amount);
}
} // namespace

void DodgeCounterEffect::ctor(Ref<StatusVisual> visual, Ref<Game::Battle::ActionManager> side, int32_t dodgeBonus, int32_t counterDamage,
                              Ref<ScriptRuntime::Object> owner, float duration)
{
    StatusEffect::ctor(std::move(owner));
    Visual = std::move(visual);
    Side = std::move(side);
    DodgeBonus = dodgeBonus;
    CounterDamage = counterDamage;
    Duration = duration;
}

void DodgeCounterEffect::OnApply()
{
    TimeLeft = Duration;
    Battle = Game::Battle::BattleManager::Instance();
    if (Side != nullptr)
        Side->add_FigureChanged(Game::Battle::BattleEvent<>::Handler(this, &DodgeCounterEffect::OnFigureChanged));
    Bind();
}

void DodgeCounterEffect::Unbind()
{
    // Makes a repeated call harmless, as when the effect is deactivated while no figure is bound.
    if (BoundStats == nullptr)
        return;
    // Takes off the amount Bind put on, so DodgeBonus must not change while a figure is bound.
    AddDodge(*BoundStats.Get(), -DodgeBonus);
    BoundStats->remove_DamageDodged(Stats::DamageHandler(this, &DodgeCounterEffect::OnEvaded));
    BoundStats->remove_HealthLost(Stats::ChangedHandler(this, &DodgeCounterEffect::OnHealthLost));
    BoundStats = nullptr;
}

void DodgeCounterEffect::Bind()
{
    // Comes before the checks, so the former figure loses the bonus even when the side has no
    // usable figure now.
    Unbind();
    if (Side == nullptr || !NuvroEngine::Object::op_Implicit(Side->Figure().Get()) || Side->Figure()->Stats() == nullptr)
        return;
    BoundStats = Side->Figure()->Stats();
    AddDodge(*BoundStats.Get(), DodgeBonus);
    BoundStats->add_DamageDodged(Stats::DamageHandler(this, &DodgeCounterEffect::OnEvaded));
    BoundStats->add_HealthLost(Stats::ChangedHandler(this, &DodgeCounterEffect::OnHealthLost));
}

// The attacker is dereferenced unchecked; both callers test it for null first.
void DodgeCounterEffect::DealCounter(const Ref<Stats>& attacker) const
{
    Ref<DamageInfo> counter = ScriptRuntime::New<DamageInfo>(CounterDamage, 1, true);
    FigureBattleTerms::ApplyDamage(*attacker.Get(), counter);
}

void DodgeCounterEffect::OnEvaded(Ref<DamageInfo> damage)
{
    // A counter of 0 or a hit without an attacker skips the strike, but the dodge still ends the
    // effect below.
    if (CounterDamage > 0 && damage != nullptr && damage->attacker != nullptr)
    {
        if (Battle != nullptr && Battle->IsPaused())
        {
            // Kept here because End follows at once; OnDeactivate leaves the Resumed handler in
            // place, so the answer can still arrive.
            PendingAttacker = damage->attacker;
            Battle->add_Resumed(Game::Battle::BattleEvent<>::Handler(this, &DodgeCounterEffect::OnResumed));
        }
        else
            DealCounter(damage->attacker);
    }
    End();
}

void DodgeCounterEffect::OnResumed()
{
    // The effect has ended by now; the battle it listened to is kept for this one answer.
    const Ref<DodgeCounterEffect> self(this);
    if (Ref<Game::Battle::BattleManager> battle = Game::Battle::BattleManager::Instance())
        battle->remove_Resumed(Game::Battle::BattleEvent<>::Handler(this, &DodgeCounterEffect::OnResumed));
    // Emptied before the damage is dealt, so a further call finds no attacker and the counter
    // lands once.
    const Ref<Stats> attacker = std::move(PendingAttacker);
    PendingAttacker = nullptr;
    if (attacker != nullptr)
        DealCounter(attacker);
}

void DodgeCounterEffect::OnDeactivate()
{
    StopRoutine(SeedRoutine);
    // Without this a later swap would call Bind and give the bonus to a figure after the effect is
    // over.
    if (Side != nullptr)
        Side->remove_FigureChanged(Game::Battle::BattleEvent<>::Handler(this, &DodgeCounterEffect::OnFigureChanged));
    Unbind();
}

void DodgeCounterEffect::OnEnded()
{
    // The visual is optional, and the engine's check also rejects one that has already been
    // destroyed.
    if (NuvroEngine::Object::op_Implicit(Visual.Get()))
        Visual->Finish();
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::DodgeCounterEffect, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "DodgeCounterEffect")
{
    using Game::AbilityEffects::DodgeCounterEffect;
    c.Field("Visual", &DodgeCounterEffect::Visual);
    c.Field("Side", &DodgeCounterEffect::Side);
    c.Field("Duration", &DodgeCounterEffect::Duration);
    c.Field("DodgeBonus", &DodgeCounterEffect::DodgeBonus);
    c.Field("CounterDamage", &DodgeCounterEffect::CounterDamage);
    c.Field("Battle", &DodgeCounterEffect::Battle);
    c.Field("BoundStats", &DodgeCounterEffect::BoundStats);
    c.Field("TimeLeft", &DodgeCounterEffect::TimeLeft);
    c.Field("PendingAttacker", &DodgeCounterEffect::PendingAttacker);
    c.Field("SeedRoutine", &DodgeCounterEffect::SeedRoutine);
    c.Method("OnFigureChanged", &DodgeCounterEffect::OnFigureChanged);
    c.Method("OnEvaded", &DodgeCounterEffect::OnEvaded);
    c.Method("OnHealthLost", &DodgeCounterEffect::OnHealthLost);
    c.Method("OnResumed", &DodgeCounterEffect::OnResumed);
}
