#pragma once
// The revenge guard on a figure: it takes on the guard look, softens every incoming hit
// (never below 1 point), saves a share of each and, after the first hit that lands, strikes
// the opponent once with what it saved, the battle paused for the strike; the strike ends
// the guard. Its own ability cannot be used while it lasts. A stun or an unavailability on
// the figure or its side, another ability the figure finishes, or the figure's knock-out
// ends it early.

#include <cstdint>

#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/BattleCamera.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/HitResult.h"
#include "ScriptApi/AnimationModule/Animation.h"
#include "ScriptApi/CoreModule/Material.h"

namespace Game::AbilityEffects
{
class RevengeGuardEffect : public Game::Abilities::StatusEffect
{
public:
    static constexpr const char* kGuardShader = "Nuvro/FigureGuard";
    static constexpr const char* kGuardProperty = "_GuardAmount";
    static constexpr int32_t kGuardTweenId = 2400;
    static constexpr float kGuardTweenSeconds = 0.3f;
    static constexpr const char* kGuardState = "Guard";
    static constexpr const char* kExpirySuffix = "_End";
    // The frames each wait of the strike lasts at most, so that a state or an event that
    // never comes cannot keep the battle paused.
    static constexpr int32_t kWaitFrameBudget = 600;

    void ctor(ScriptRuntime::Ref<Game::Figures::FigureStats> targetStats, ScriptRuntime::Ref<Game::Battle::ActionManager> side,
              ScriptRuntime::Ref<Game::Battle::BattleCamera> sideView, int32_t abilityId, ScriptRuntime::Ref<System::String> strikeState,
              ScriptRuntime::Ref<ScriptRuntime::Object> owner, float duration, float savedShare, float damageReduction);

    void OnApply() override;
    void OnTick() override;
    void OnReapply() override { TimeLeft = Duration; }
    void OnExpire() override;
    void OnDeactivate() override;
    void OnEnded() override;
    int32_t Polarity() override { return 1; }
    bool CanStack() override { return false; }
    bool RefreshesExisting() override { return true; }
    bool NeedsAltFraming() override { return false; }
    bool IsRemovable() override { return false; }

    void OnDamageIncoming(ScriptRuntime::Ref<Game::Battle::DamageInfo> damage);
    void OnDamageTaken(ScriptRuntime::Ref<Game::Battle::DamageInfo> damage);
    void OnStatusEffectAdded(ScriptRuntime::Ref<Game::Abilities::StatusEffect> effect);
    void OnAbilityFinished(ScriptRuntime::Ref<Game::Battle::ActionManager> side, ScriptRuntime::Ref<Game::Figures::FigureStats> user,
                           ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> ability);
    void OnFigureKnockedOut(ScriptRuntime::Ref<Game::Figures::FigureStats> record);
    void OnFigureEvent(ScriptRuntime::Ref<NuvroEngine::AnimationEvent> animationEvent);
    void OnHealthLost();

    // The first ability of the figure that is a status ability of the guard's kind.
    static ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> GuardAbilityOf(const ScriptRuntime::Ref<Game::Battle::BattleFigure>& figure);
    // The strike of the saved damage on the receiver, rolled as a hit of the guard's ability:
    // the critical roll, the advantage bonus, the source's element and the evasion roll
    // (none drawn for a defeated receiver).
    ScriptRuntime::Ref<Game::Battle::DamageInfo> StrikeRecord(const ScriptRuntime::Ref<Game::Figures::FigureStats>& source,
                                                              const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& definition,
                                                              const ScriptRuntime::Ref<Game::Figures::FigureStats>& receiver) const;

    ScriptRuntime::Ref<Game::Figures::FigureStats> TargetStats;
    ScriptRuntime::Ref<Game::Battle::ActionManager> Side;
    ScriptRuntime::Ref<Game::Battle::BattleCamera> SideView;
    int32_t AbilityId;
    float Duration;
    float DamageReduction;
    ScriptRuntime::Ref<System::String> StrikeState;
    float SavedShare;
    float TimeLeft;
    bool Expired;
    bool StrikePending;
    int32_t StoredDamage;
    RoutineHandle GuardRoutine;
    ScriptRuntime::Ref<NuvroEngine::Shader> SavedShader;
    bool StrikeStarted;
    RoutineHandle SeedRoutine;
    bool StrikeMoment;

private:
    void Subscribe(bool subscribe);
    // Offline at once; online through the master's synced expiry.
    void ExpireShared();
    ScriptRuntime::Ref<Game::Battle::BattleFigure> SideFigure() const;
    ScriptRuntime::IEnumerator PlayGuard();
    void StartStrike(bool nextFrame);
    ScriptRuntime::IEnumerator Strike(ScriptRuntime::Ref<Game::Battle::ActionManager> side, ScriptRuntime::Ref<Game::Figures::FigureStats> source,
                                      bool nextFrame);
    bool m_Subscribed = false;
    bool m_GuardRunning = false;
};
} // namespace Game::AbilityEffects
