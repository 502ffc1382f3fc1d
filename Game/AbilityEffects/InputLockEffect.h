#pragma once
// The lock of a side's input for a while (status kind 22): the side's roster takes no touch,
// every hit on the side's figure lands (none is evaded), and a text over the figure with an
// optional visual shows it. A second lock on the side refreshes the first. Ended while the
// battle is paused, the input stays off: the battle's resume switches it on.

#include <cstdint>

#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Figures/DamageInfo.h"
#include "Game/Battle/TeamRoster.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::AbilityEffects
{
class InputLockEffect : public Game::Abilities::StatusEffect
{
public:
    static constexpr const char* kLockedTextKey = "battle_input_locked";

    // The controller is the side's roster, whose input the lock holds off. A duration
    // below 0 never ends by time.
    void ctor(ScriptRuntime::Ref<Game::Battle::ActionManager> side, ScriptRuntime::Ref<Game::Battle::TeamRoster> controller,
              ScriptRuntime::Ref<System::String> visualPath, ScriptRuntime::Ref<System::String> label, ScriptRuntime::Ref<ScriptRuntime::Object> owner,
              float duration);

    void OnApply() override;
    void OnTick() override { CountDown(TimeLeft, SeedRoutine); }
    void OnReapply() override;
    void OnDeactivate() override;
    void OnEnded() override {}
    int32_t Polarity() override { return 2; }
    bool CanStack() override { return false; }
    bool RefreshesExisting() override { return true; }
    bool NeedsAltFraming() override { return true; }

    void OnDamageIncoming(ScriptRuntime::Ref<Game::Battle::DamageInfo> info);
    void OnInputEnabled();
    // The side's new figure: each bar is usable unless that figure holds a lock of its own
    // on it.
    void RefreshBars();
    void OnTargetDefeated() { End(); }

    const ScriptRuntime::Ref<System::String>& Label() const { return m_Label; }

    ScriptRuntime::Ref<Game::Battle::ActionManager> Side;
    ScriptRuntime::Ref<Game::Battle::TeamRoster> Controller;
    ScriptRuntime::Ref<Game::Figures::FigureStats> TargetStats;
    float Duration;
    ScriptRuntime::Ref<System::String> VisualPath;
    ScriptRuntime::Ref<System::String> m_Label;
    float TimeLeft;
    ScriptRuntime::Ref<NuvroEngine::GameObject> Visual;
    RoutineHandle SeedRoutine;

private:
    void ShowLockedText();
};
} // namespace Game::AbilityEffects
