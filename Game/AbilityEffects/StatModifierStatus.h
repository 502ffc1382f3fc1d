#pragma once
// The status effect that raises or lowers one stat of a side's figure: an integer bonus, a
// fractional bonus to the stat's scale, or both. A timed modifier lasts its seconds of
// unpaused play; an untimed one lasts until the figure acts in a way that uses it up: a
// direct hit it deals, a heal it gives (strength modifiers only), or the side's use of a
// status ability whose amount is its user's damage. It follows the side across figure
// changes, the change taken off the old figure and put on the new one without a change
// text. Several modifiers add up, also on one stat. A modifier of stat 3 shows a pooled
// visual at its figure while it lasts.

#include <cstdint>

#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/AbilityEffects/HealInfo.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/HitResult.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::AbilityEffects
{
class StatModifierStatus : public Game::Abilities::StatusEffect
{
public:
    // The stat whose modifier shows a pooled visual at its figure, and the visual.
    static constexpr int32_t kVisualStat = 3;
    static constexpr const char* kVisualPath = "Effects/StatBoostVisual";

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

    // Moves the change, and the handlers of the figure's hits and heals, to the side's new
    // figure, silently.
    void BindToStats();

    // The untimed modifier's endings; a timed one ignores them. A hit dealt ends it when the
    // hit counts as a hit and is the source's own (a damage-over-time tick is not); a heal
    // given ends a strength modifier.
    virtual void OnHitDealt(ScriptRuntime::Ref<Game::Battle::HitResult> hit);
    virtual void OnHealDealt(ScriptRuntime::Ref<Game::AbilityEffects::HealInfo> heal);
    // The side used an ability: a status ability of either effect kind whose amount is
    // worked out from the user's damage (3 and 5) ends the untimed modifier.
    void OnAbilityUsed(ScriptRuntime::Ref<Game::Battle::ActionManager> battler, ScriptRuntime::Ref<Game::Figures::FigureStats> user,
                       ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> ability);

    ScriptRuntime::Ref<Game::Battle::ActionManager> Battler;
    int32_t StatIndex;
    int32_t IntBonus;
    float FloatBonus;
    bool Timed;
    float Duration;
    ScriptRuntime::Ref<Game::Figures::FigureInstance> Stats;
    float Remaining;
    ScriptRuntime::Ref<NuvroEngine::GameObject> Visual;

private:
    // Hands the stats the change (sign 1) or its reversal (sign -1); a zero part hands
    // over nothing.
    void Hand(Game::Figures::FigureInstance& stats, int32_t sign, bool announce);
    // Puts the change on the side's current figure and listens to its hits and heals, or
    // takes both off the figure it is on.
    void BindFigure(bool announce);
    void UnbindFigure();
};
} // namespace Game::AbilityEffects
