#pragma once
// The status effect that raises or lowers one stat of a side's figure: an integer bonus, a
// fractional bonus to the stat's scale, or both. A timed modifier lasts its seconds of
// unpaused play; it follows the side across figure changes, the change taken off the old
// figure and put on the new one without a change text. Several modifiers add up, also on
// one stat.

#include <cstdint>

#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/Battle/ActionManager.h"

namespace Game::AbilityEffects
{
class StatModifierStatus : public Game::Abilities::StatusEffect
{
public:
    void ctor(ScriptRuntime::Ref<Game::Battle::ActionManager> battler, int32_t statIndex, int32_t intBonus, bool timed,
              ScriptRuntime::Ref<ScriptRuntime::Object> owner, float floatBonus, float duration);

    void OnApply() override;
    // Timed only: counts the engine's frame time down while the battle is not paused (no
    // online agreement).
    void OnTick() override;
    void OnReapply() override {}
    void OnDeactivate() override;
    void OnEnded() override {}
    int32_t Polarity() override { return IntBonus > 0 || FloatBonus > 0.0f ? 1 : 2; }
    bool CanStack() override { return true; }
    bool RefreshesExisting() override { return false; }
    bool NeedsAltFraming() override { return false; }

    // Moves the change to the side's new figure, silently.
    void BindToStats();

    ScriptRuntime::Ref<Game::Battle::ActionManager> Battler;
    int32_t StatIndex;
    int32_t IntBonus;
    float FloatBonus;
    bool Timed;
    float Duration;
    ScriptRuntime::Ref<Game::Figures::FigureInstance> Stats;
    float Remaining;

private:
    // Hands the stats the change (sign 1) or its reversal (sign -1); a zero part hands
    // over nothing.
    void Hand(Game::Figures::FigureInstance& stats, int32_t sign, bool announce);
};
} // namespace Game::AbilityEffects
