#pragma once
// Statuses that change how fast a side's meter fills.
//
// MeterSpeedStatus adds either a whole bonus to the side's speed modifier or a fraction to its
// fill speed multiplier (which the side keeps within [0.05, 2], so ending one that was
// clamped need not give back the start value). Only one runs on a side: a newcomer ends the
// one there. A haste starts the looping haste sound when none plays and the arena brings no
// sound of its own, pausing the battle's sound meanwhile; the last one to end stops it and
// resumes the paused sound. The side's figure (and each figure that takes its place) looks
// hasted or runs its animations at half speed; the end takes back the look it gave, by the
// same haste test. The applied effects are listed class-wide in Active.
//
// SpeedBonusStatus adds a whole bonus to the speed modifier: the marked amount while the
// side's figure has the marker ability, the plain one otherwise. It is suspended (its bonus
// off the side) while the side holds a MeterSpeedStatus, and a second one on a side is
// dropped. It is not cleansed.
//
// Both end with the battle's result, and a duration below 0 never runs out.

#include <cstdint>
#include <vector>

#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/BattleManager.h"

namespace Game::AbilityEffects
{
class MeterSpeedStatus : public Game::Abilities::StatusEffect
{
public:
    // The looping haste sound's clip and id, and the id of the sound it pauses.
    static constexpr const char* kHasteLoopClip = "Sounds/HasteLoop";
    static constexpr const char* kHasteLoopKey = "haste_loop";
    static constexpr const char* kPausedKey = "battle_music";
    static constexpr float kHasteLookSeconds = 0.25f;
    static constexpr float kSlowAnimatorSpeed = 0.5f;

    // The whole form.
    void ctor(ScriptRuntime::Ref<Game::Battle::ActionManager> battler, int32_t amount, ScriptRuntime::Ref<ScriptRuntime::Object> owner, float duration);
    // The fractional form.
    void ctor(ScriptRuntime::Ref<Game::Battle::ActionManager> battler, ScriptRuntime::Ref<ScriptRuntime::Object> owner, float amount, float duration);

    // The applied effects of this class, in the order they were applied.
    static const std::vector<MeterSpeedStatus*>& Active() { return s_Active; }
    static int32_t ActiveCount() { return static_cast<int32_t>(s_Active.size()); }
    static void ResetStatics() { s_Active.clear(); }

    // A haste: a positive bonus in the whole form, a positive fraction in the other.
    bool IsHaste() const { return UsesSpeedBonus ? SpeedBonus > 0 : SpeedFactor > 0.0f; }

    void OnApply() override;
    void OnTick() override;
    void OnReapply() override {}
    void OnDeactivate() override;
    void OnEnded() override {}
    // Read off the whole bonus alone: the fractional form counts as harmful either way.
    int32_t Polarity() override { return SpeedBonus > 0 ? 1 : 2; }
    bool CanStack() override { return false; }
    bool RefreshesExisting() override { return false; }
    bool NeedsAltFraming() override { return false; }

    bool get_UsesSpeedBonus() const { return UsesSpeedBonus; }
    void set_UsesSpeedBonus(bool value) { UsesSpeedBonus = value; }
    bool get_Flag() const { return Flag; }
    void set_Flag(bool value) { Flag = value; }
    void OnBattleEnded() { End(); }
    // The haste or slow look on the side's current figure.
    void ApplyFigureLook();

    ScriptRuntime::Ref<Game::Battle::ActionManager> Battler;
    float Duration;
    int32_t SpeedBonus;
    float SpeedFactor;
    float Remaining;
    RoutineHandle ExpiryRun;
    bool UsesSpeedBonus;
    bool Flag;
    ScriptRuntime::Ref<Game::Battle::BattleManager> Battle;

private:
    void StartHasteSound();
    void StopHasteSound();
    void RemoveFigureLook();

    inline static std::vector<MeterSpeedStatus*> s_Active;
};

class SpeedBonusStatus : public Game::Abilities::StatusEffect
{
public:
    // The ability whose presence in the figure's list gives the marked amount.
    static constexpr int32_t kMarkerAbilityId = 77;

    void ctor(ScriptRuntime::Ref<Game::Battle::ActionManager> battler, int32_t plainAmount, int32_t markedAmount,
              ScriptRuntime::Ref<ScriptRuntime::Object> owner, float duration);

    static int32_t InstanceCount() { return s_InstanceCount; }
    static void ResetStatics() { s_InstanceCount = 0; }
    // Whether the side's current figure lists the marker ability.
    bool FigureHasMarker() const;

    void OnApply() override;
    void OnTick() override;
    void OnReapply() override {}
    void OnDeactivate() override;
    void OnEnded() override {}
    int32_t Polarity() override { return 1; }
    bool CanStack() override { return false; }
    bool RefreshesExisting() override { return true; }
    bool NeedsAltFraming() override { return false; }
    bool IsRemovable() override { return false; }

    void OnStatusAdded(ScriptRuntime::Ref<Game::Abilities::StatusEffect> effect);
    void OnStatusRemoved(ScriptRuntime::Ref<Game::Abilities::StatusEffect> effect);
    void OnFigureChanged();
    void OnBattleEnded() { End(); }

    ScriptRuntime::Ref<Game::Battle::ActionManager> Battler;
    float Duration;
    int32_t PlainAmount;
    int32_t MarkedAmount;
    float Remaining;
    int32_t AppliedAmount;
    bool Suspended;
    RoutineHandle ExpiryRun;
    int32_t Number;
    ScriptRuntime::Ref<Game::Battle::BattleManager> Battle;

private:
    void AddAmount();
    void RemoveAmount();
    void Suspend();
    void Subscribe(bool add);

    inline static int32_t s_InstanceCount = 0;
};
} // namespace Game::AbilityEffects
