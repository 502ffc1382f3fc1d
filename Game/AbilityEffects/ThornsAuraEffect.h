#pragma once
// A thorns aura on a side: every hit on the side's current figure launches a strike visual
// over the opponent that deals half of the hit back (rounded up) and may stun the
// opponent. Hits taken while the battle is paused are saved (single points dropped) and
// answered with one strike for their sum when it resumes.

#include <cstdint>

#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/HitResult.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::AbilityEffects
{
class ThornsAuraEffect : public Game::Abilities::StatusEffect
{
public:
    static constexpr const char* kAuraPath = "Effects/ThornsAura";
    static constexpr const char* kStrikePath = "Effects/ThornsStrike";
    static constexpr float kStrikeDepth = -200.0f;
    // The frames a strike waits for its visual at most, so that a visual that stays out
    // cannot keep the battle paused.
    static constexpr int32_t kStrikeFrameBudget = 600;

    void ctor(ScriptRuntime::Ref<Game::Battle::ActionManager> side, ScriptRuntime::Ref<ScriptRuntime::Object> owner, float duration, float stunChance);

    void OnApply() override;
    void OnTick() override { CountDown(TimeLeft, SeedRoutine); }
    void OnReapply() override { TimeLeft = Duration; }
    void OnDeactivate() override;
    void OnEnded() override {}
    int32_t Polarity() override { return 1; }
    bool CanStack() override { return false; }
    bool RefreshesExisting() override { return true; }
    bool NeedsAltFraming() override { return false; }

    void OnFigureChanged();
    void OnDamageTaken(ScriptRuntime::Ref<Game::Battle::DamageInfo> damage);
    void OnBattleResumed();

    ScriptRuntime::Ref<Game::Battle::ActionManager> Side;
    float Duration;
    // The chance of a stun with each strike, also the stun's length in seconds.
    float StunChance;
    ScriptRuntime::Ref<Game::Battle::BattleManager> Battle;
    ScriptRuntime::Ref<Game::Figures::FigureStats> ListenedStats;
    ScriptRuntime::Ref<Game::Battle::ActionManager> Opponent;
    // The opponent side's roster, whose input a stun shuts.
    ScriptRuntime::Ref<Game::Battle::TeamRoster> OpponentTimeScale;
    ScriptRuntime::Ref<NuvroEngine::Transform> Aura;
    int32_t StoredDamage;
    float TimeLeft;
    RoutineHandle SeedRoutine;

private:
    void Bind();
    void StartStrike(int32_t amount);
    ScriptRuntime::IEnumerator Strike(int32_t amount);
};
} // namespace Game::AbilityEffects
