#pragma once
// The statuses that work on a side's ability bar: the bar status keeps the ability
// definition it was made for (the slot's shown one at that moment) and the slot; the seal
// keeps one bar of a side from being used for a while; the swap status hands the bar's
// definition switch a condition that accepts anything, one object kept for every swap.

#include <utility>
#include <vector>

#include "Game/Abilities/AbilityBar.h"
#include "Game/Abilities/AbilityDefinition.h"
#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Figures/FigureInstance.h"

namespace Game::AbilityEffects
{
class AbilityBarStatusEffect : public Game::Abilities::StatusEffect
{
public:
    ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> get_Definition() const { return m_Definition; }
    ScriptRuntime::Ref<ScriptRuntime::Object> get_AbilityBar() const { return m_AbilityBar; }

    ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> m_Definition;
    // The ability bar slot the status was made from.
    ScriptRuntime::Ref<ScriptRuntime::Object> m_AbilityBar;
};

// The seal of one of a side's ability bars for a while: the bar cannot be used and shows
// a seal, and an action of that very ability under way is interrupted. A new seal takes a
// free active bar of its side at random (one draw from the global generator, so an online
// battle's shared seed picks the same bar on both devices); with none free it ends the seal
// with the least time left in the whole battle and takes that bar over. The seal of style
// 0 is a pooled object over the bar that slides down as the time runs out and falls away
// at the end; other styles show nothing. A duration of 0 or less never ends by time.
class AbilitySealEffect : public Game::Abilities::StatusEffect
{
public:
    using BarRef = ScriptRuntime::Ref<Game::Abilities::AbilityBar>;
    using SealedList = std::vector<std::pair<BarRef, ScriptRuntime::Ref<AbilitySealEffect>>>;

    static constexpr const char* kSealPath = "UI/AbilitySeal";
    static constexpr const char* kBreakState = "Break";
    static constexpr float kSlideDistance = 16.0f;
    static constexpr float kSealDepth = -15.0f;
    // The fall at the end: this far down, at this speed, and back to the pool this long
    // after it.
    static constexpr float kFallDistance = 600.0f;
    static constexpr float kFallSpeed = 700.0f;
    static constexpr float kReleaseDelay = 0.01f;

    void ctor(ScriptRuntime::Ref<Game::Battle::ActionManager> side, int32_t style, ScriptRuntime::Ref<ScriptRuntime::Object> owner, float duration);

    void OnApply() override;
    void OnTick() override;
    void OnReapply() override {}
    void OnDeactivate() override;
    void OnEnded() override {}
    int32_t Polarity() override { return 2; }
    bool CanStack() override { return true; }
    bool RefreshesExisting() override { return false; }
    bool NeedsAltFraming() override { return false; }

    const BarRef& get_Bar() const { return Bar; }

    // Whether a seal holds the bar (other effects keep such a bar disabled).
    static bool HoldsBar(const BarRef& bar);
    // Whether the figure holds a bar status of its own on the bar.
    static bool IsBarLockedOnFigure(const ScriptRuntime::Ref<Game::Figures::FigureStats>& stats, const BarRef& bar);
    // The bars held, each by its one seal, in the order they were sealed; the bars of both
    // sides are in it.
    static SealedList& Sealed();
    static void ResetStatics();

    ScriptRuntime::Ref<Game::Battle::ActionManager> Side;
    int32_t Style;
    float Duration;
    float TimeLeft;
    BarRef Bar;
    ScriptRuntime::Ref<NuvroEngine::Transform> Overlay;
    RoutineHandle SeedRoutine;

private:
    BarRef ChooseBar();
    void InterruptIfPlaying();
};

// The swap status's conditions, made once on first use.
class AbilitySwapConditions : public ScriptRuntime::Object
{
public:
    static ScriptRuntime::Ref<AbilitySwapConditions> Instance();
    static void ResetStatics();

    bool AcceptAny(ScriptRuntime::Ref<ScriptRuntime::Object>) const { return true; }
};
} // namespace Game::AbilityEffects
