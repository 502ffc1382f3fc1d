#pragma once
// The evasive stance of one figure: hits from other figures miss it (a hit aimed at the
// whole team, the figure's own damage and counter damage excepted), negative effects other
// than a few kinds are refused, the figure's and its side view's states switch to their
// stance variants, and the ability that made the stance cannot be used while it lasts.
// It ends when its time runs out or a hit without an ability lands (both through the
// break-out: the battle paused while the break-out state plays), at once when an ability's
// hit lands, or when the figure finishes using another ability that is not staged.

#include <cstdint>

#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/BattleCamera.h"
#include "Game/Battle/HitResult.h"
#include "Game/Figures/FigureInstance.h"

namespace Game::AbilityEffects
{
class EvasiveStanceEffect : public Game::Abilities::StatusEffect
{
public:
    using Stats = Game::Figures::FigureStats;

    static constexpr const char* kVariantPrefix = "Stance_";
    static constexpr const char* kBreakOutState = "StanceBreakOut";
    static constexpr const char* kRefusedText = "Dodged!";
    // The script classes of the negative effects the stance lets through: the meter's
    // speed, the damage over time in its three forms, the slot lock and the charge-up.
    static constexpr const char* kAcceptedClasses[] = {"MeterSpeedStatus",   "DamageOverTimeStatus", "TimedDamageStatus",
                                                       "DamageOverTimeEffect", "AbilityLockStatus",    "ChargeUpEffect"};
    static constexpr const char* kStartLog = "Evasive stance: started";
    static constexpr const char* kEndLog = "Evasive stance: ended";
    static constexpr const char* kAbilityFinishedLog = "Evasive stance: the figure finished ";
    static constexpr const char* kAbilityEndsLog = "Evasive stance: ended by ";
    // The frames the break-out waits for its state at most, so that no missing or stuck
    // state keeps the battle paused.
    static constexpr int32_t kBreakOutFrameBudget = 600;

    void ctor(ScriptRuntime::Ref<Stats> targetStats, ScriptRuntime::Ref<Game::Battle::ActionManager> side, ScriptRuntime::Ref<Game::Battle::BattleCamera> sideView,
              int32_t abilityId, ScriptRuntime::Ref<ScriptRuntime::Object> owner, float duration);

    void OnApply() override;
    void OnTick() override;
    void OnReapply() override { TimeLeft = Duration; }
    // Runs out through the break-out, with the battle paused.
    void OnExpire() override { BreakOut(true); }
    void OnDeactivate() override;
    void OnEnded() override;
    int32_t Polarity() override { return 1; }
    bool CanStack() override { return false; }
    bool RefreshesExisting() override { return true; }
    bool NeedsAltFraming() override { return false; }

    void BreakOut(bool pauseBattle);
    // The stance then never runs out by time.
    void ClearTimeLeft() { TimeLeft = 0.0f; }
    static bool IsAccepted(const Game::Abilities::StatusEffect& effect);

    void OnDamageIncoming(ScriptRuntime::Ref<Game::Battle::DamageInfo> damage);
    void OnDamageTaken(ScriptRuntime::Ref<Game::Battle::DamageInfo> damage);
    void OnStatusEffectAdded(ScriptRuntime::Ref<Game::Abilities::StatusEffect> effect);
    void OnFigureStatePlayed(ScriptRuntime::Ref<System::String> state);
    void OnSideViewStatePlayed(ScriptRuntime::Ref<System::String> state);
    void OnAbilityStarted(ScriptRuntime::Ref<Game::Battle::ActionManager> side, ScriptRuntime::Ref<Stats> user,
                          ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> ability);
    void OnAbilityFinished(ScriptRuntime::Ref<Game::Battle::ActionManager> side, ScriptRuntime::Ref<Stats> user,
                           ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> ability);

    ScriptRuntime::Ref<Stats> TargetStats;
    ScriptRuntime::Ref<Game::Battle::ActionManager> Side;
    ScriptRuntime::Ref<Game::Battle::BattleCamera> SideView;
    // The figure whose states are varied, the side's figure at the start.
    ScriptRuntime::Ref<Game::Battle::BattleFigure> Figure;
    int32_t AbilityId;
    float Duration;
    float TimeLeft;
    bool BreakOutRunning;
    // In the stance (apart from the base's IsActive): cleared once another ability starts,
    // the break-out begins or the stance ends.
    bool StanceActive;
    RoutineHandle SeedRoutine;

private:
    void Subscribe(bool subscribe);
    bool ConcernsOtherAbility(const ScriptRuntime::Ref<Game::Battle::ActionManager>& side, const ScriptRuntime::Ref<Stats>& user,
                              const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& ability) const;
    ScriptRuntime::IEnumerator RunBreakOut(bool pauseBattle);
    bool m_Subscribed = false;
};
} // namespace Game::AbilityEffects
