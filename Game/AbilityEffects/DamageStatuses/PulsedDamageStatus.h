#pragma once
// The shared body of the statuses that hit a side's current figure every interval with an
// equal share of a damage budget. Each pulse is a full hit with its own critical, element
// and evasion rolls; online, every pulse and the expiry are agreed with the peer and run
// under the agreed seed, so both devices draw the same numbers. The figure hit follows the
// side's figure changes while the effect is active.
//
// The two statuses built on it differ in how they share the budget, how they treat a
// duration of 0 or below and whether a hit needs an attacker; see each class.

#include <cstdint>

#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/HitResult.h"
#include "Game/Figures/FigureInstance.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::AbilityEffects
{
class PulsedDamageStatus : public Game::Abilities::StatusEffect
{
public:
    using Stats = Game::Figures::FigureStats;

    // Logged when an effect is made with an interval of 0 or below: it never pulses, but its
    // duration still counts.
    static constexpr const char* kBadIntervalError = "Damage status: an interval of 0 or below never pulses, given ";

    void ctor(ScriptRuntime::Ref<NuvroEngine::GameObject> visual, ScriptRuntime::Ref<Game::Battle::ActionManager> battler, ScriptRuntime::Ref<Stats> attacker,
              float duration, int32_t damageBudget, ScriptRuntime::Ref<ScriptRuntime::Object> owner, float interval);

    // The number of whole intervals in the duration, 0 without a usable interval.
    int32_t PulseCount() const;
    // Points TargetStats at the side's current figure, none without one.
    void Retarget();
    // One rolled pulse hit: the critical roll (with an attacker), the element bonus, then
    // the evasion roll of a living target, in that order of draws. The record is the
    // effect's own (SpareHit) until the next pulse: a holder that keeps it takes a copy.
    const ScriptRuntime::Ref<Game::Battle::HitResult>& BuildHit();

    void OnApply() override;
    void OnInterval() override;
    void OnReapply() override {}
    void OnDeactivate() override;
    // The pooled visual goes back to the pool.
    void OnEnded() override;
    int32_t Polarity() override { return 2; }
    bool CanStack() override { return true; }
    bool RefreshesExisting() override { return false; }
    bool NeedsAltFraming() override { return true; }

    ScriptRuntime::Ref<NuvroEngine::GameObject> Visual;
    ScriptRuntime::Ref<Game::Battle::ActionManager> Battler;
    ScriptRuntime::Ref<Stats> Attacker;
    float Duration;
    int32_t DamageBudget;
    float Interval;
    ScriptRuntime::Ref<Stats> TargetStats;
    float Remaining;
    float NextPulse;
    int32_t PulseDamage;
    RoutineHandle PulseRun;
    RoutineHandle ExpiryRun;
    // The last pulse's hit, renewed for the next pulse when nothing else holds it.
    ScriptRuntime::Ref<Game::Battle::HitResult> SpareHit;

protected:
    bool HasUsableInterval() const { return Interval > 0.0f; }
    // The base damage of one pulse, worked out as the effect starts.
    virtual int32_t SharePerPulse() const = 0;
    // Whether the effect still counts down to an expiry.
    virtual bool Expires() const = 0;
    // The frame's work once the effect may run: the pulse timer first, then the expiry,
    // so a pulse due in the frame of the expiry still lands.
    void StepTimers();
};
} // namespace Game::AbilityEffects
