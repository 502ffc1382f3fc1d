#pragma once
// A side's counter stance, given by an active accessory: every hit on the side's current
// figure is answered by a counter-blow that the accessory's visual plays, with the battle
// paused for it. A counter-blow answered by another counter-blow halves in strength each
// time, and the exchange stops once the blow would come to less than 1; any ability that
// starts on either side brings the stance back to full strength.

#include <cstdint>

#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/HitResult.h"
#include "ScriptApi/AnimationModule/Animation.h"

namespace Game::AbilityEffects
{
class CounterStanceEffect : public Game::Abilities::StatusEffect
{
public:
    // The frames a counter waits for the visual's strike moment at most, so that a visual
    // that never reports it cannot keep the battle paused.
    static constexpr int32_t kStrikeFrameBudget = 600;

    void ctor(ScriptRuntime::Ref<Game::Battle::ActionManager> side, int32_t counterAmount, ScriptRuntime::Ref<System::String> counterState,
              ScriptRuntime::Ref<System::String> counterSound, ScriptRuntime::Ref<ScriptRuntime::Object> owner, float duration);

    void OnApply() override;
    void OnTick() override;
    void OnReapply() override { TimeLeft = Duration; }
    void OnDeactivate() override;
    void OnEnded() override {}
    int32_t Polarity() override { return 1; }
    bool CanStack() override { return false; }
    bool RefreshesExisting() override { return true; }
    bool NeedsAltFraming() override { return false; }

    void OnFigureChanged();
    void OnAbilityStarted(ScriptRuntime::Ref<Game::Battle::ActionManager> side, ScriptRuntime::Ref<Game::Figures::FigureStats> user,
                          ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> ability);
    void OnDamageTaken(ScriptRuntime::Ref<Game::Battle::DamageInfo> damage);
    void OnVisualEvent(ScriptRuntime::Ref<NuvroEngine::AnimationEvent> animationEvent);
    // The blow's strength now: the multiplier's share of the counter amount, rounded.
    int32_t CounterDamage() const;

    ScriptRuntime::Ref<Game::Battle::ActionManager> Side;
    float Duration;
    int32_t CounterAmount;
    ScriptRuntime::Ref<System::String> CounterState;
    ScriptRuntime::Ref<System::String> CounterSound;
    float Multiplier;
    ScriptRuntime::Ref<Game::Battle::BattleManager> Battle;
    ScriptRuntime::Ref<Game::Figures::FigureStats> ListenedStats;
    ScriptRuntime::Ref<Game::Battle::ActionManager> Opponent;
    // The opponent side's roster (its input), kept for the stance's length.
    ScriptRuntime::Ref<Game::Battle::TeamRoster> OpponentTimeScale;
    float TimeLeft;
    RoutineHandle WaitRoutine;
    RoutineHandle CounterRoutine;
    RoutineHandle SeedRoutine;
    bool StrikeMoment;

private:
    void Bind();
    void StartCounter();
    ScriptRuntime::IEnumerator WaitForResume();
    ScriptRuntime::IEnumerator Counter();
    bool m_CounterRunning = false;
};
} // namespace Game::AbilityEffects
