#pragma once
// The statuses that work on a side's ability bar: the bar status keeps the ability
// definition it was made for (the slot's shown one at that moment) and the slot; the seal
// keeps one bar of a side from being used for a while; a mark shows on a figure's bar
// until the side uses that ability; the swap status hands the bar's
// definition switch a condition that accepts anything, one object kept for every swap.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Game/Abilities/AbilityBar.h"
#include "Game/Abilities/AbilityDefinition.h"
#include "Game/Abilities/AbilityExtra.h"
#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/BattleManager.h"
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
// at the end; style 1 shows the seal sprite in place of the bar's icon until the end gives
// the icon of the bar's ability back; other styles show nothing. A duration of 0 or less
// never ends by time.
class AbilitySealEffect : public Game::Abilities::StatusEffect
{
public:
    using BarRef = ScriptRuntime::Ref<Game::Abilities::AbilityBar>;
    using SealedList = std::vector<std::pair<BarRef, ScriptRuntime::Ref<AbilitySealEffect>>>;

    static constexpr const char* kSealPath = "UI/AbilitySeal";
    static constexpr const char* kBreakState = "Break";
    // The sprite the bar's icon shows under a seal of style 1.
    static constexpr const char* kSealSprite = "AbilitySealed";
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

protected:
    // With no bar in the battle to seal, the seal has nothing to hold and ends.
    virtual void OnNoBar() { End(); }

private:
    BarRef ChooseBar();
    void InterruptIfPlaying();
    void ShowSealIcon();
    void RestoreIcon();
};

// The marks on a figure's ability bars: the battle's registry of marks, counted per figure
// and ability under a key of the figure's marker text and the ability's id, with the extras
// a mark adds to an ability of each kind, and the mark effect that shows a mark on its bar
// while its figure is the side's current figure and ends once the side starts the marked
// ability. An ability the side uses while it is marked also applies the extra the registry
// holds for its kind.
class AbilityMarkEffect;

class AbilityMarkRegistry
{
public:
    using Stats = Game::Figures::FigureStats;
    using BarRef = ScriptRuntime::Ref<Game::Abilities::AbilityBar>;
    using ExtraRef = ScriptRuntime::Ref<Game::Abilities::AbilityExtra>;

    static constexpr const char* kMarkSound = "AbilityMarked";

    // The running battle's registry: a battle manager other than the one it was made for
    // starts an empty one.
    static AbilityMarkRegistry& Current();
    static void ResetStatics();

    static std::string KeyOf(const Stats& stats, const Game::Abilities::AbilityDefinition& ability);
    // Marks the bar's ability for the side's current figure: once more on a mark there is
    // (which shows again), else a new mark effect on the side.
    void Mark(const ScriptRuntime::Ref<Game::Battle::ActionManager>& side, const BarRef& bar);
    // 1 while the figure's ability is marked, else 0.
    int32_t IsMarked(const ScriptRuntime::Ref<Stats>& stats, const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& ability) const;
    void Unmark(const ScriptRuntime::Ref<Stats>& user, const BarRef& bar);
    bool Knows(const std::string& key) const { return m_Counts.count(key) != 0; }

    // The extras a mark adds, by ability kind; the first pair of a kind is taken.
    std::vector<std::pair<int32_t, ExtraRef>> KindExtras;

private:
    std::map<std::string, int32_t> m_Counts;
    const Game::Battle::BattleManager* m_Battle = nullptr;
};

class AbilityMarkEffect : public Game::Abilities::StatusEffect
{
public:
    using Stats = Game::Figures::FigureStats;

    static constexpr const char* kMarkClip = "Marked";

    void ctor(ScriptRuntime::Ref<Stats> targetStats, ScriptRuntime::Ref<Game::Battle::ActionManager> side, ScriptRuntime::Ref<Game::Abilities::AbilityBar> bar,
              ScriptRuntime::Ref<ScriptRuntime::Object> owner);

    void OnApply() override;
    void OnTick() override {}
    // A repeated mark shows again.
    void OnReapply() override { Refresh(); }
    void OnDeactivate() override {}
    // Lets go of the handlers the constructor bound, also of a mark that never started.
    void OnEnded() override;
    int32_t Polarity() override { return 1; }
    bool CanStack() override { return true; }
    bool RefreshesExisting() override { return true; }
    bool NeedsAltFraming() override { return false; }

    void Refresh();
    ScriptRuntime::Ref<Game::Abilities::AbilityExtra> GetMarkExtra() const;
    // The mark on the side whose ability is the definition, or none.
    static ScriptRuntime::Ref<AbilityMarkEffect> FindMark(const ScriptRuntime::Ref<Game::Battle::ActionManager>& side,
                                                          const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& definition);
    static ScriptRuntime::Ref<Game::Abilities::AbilityExtra> FindMarkExtra(const ScriptRuntime::Ref<Game::Battle::ActionManager>& side,
                                                                          const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& definition);

    void OnAbilityStarted(ScriptRuntime::Ref<Game::Battle::ActionManager> side, ScriptRuntime::Ref<Stats> user,
                          ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> ability);
    void OnAbilityFinished(ScriptRuntime::Ref<Game::Battle::ActionManager>, ScriptRuntime::Ref<Stats>, ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>) {}
    void OnFigureChanged();

    ScriptRuntime::Ref<Stats> TargetStats;
    ScriptRuntime::Ref<Game::Battle::ActionManager> Side;
    ScriptRuntime::Ref<Game::Battle::BattleManager> Battle;
    ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> MarkedAbility;
    ScriptRuntime::Ref<Game::Abilities::AbilityBar> Bar;
    bool IsCurrent;
    bool Active;

private:
    void ShowMarker(bool shown);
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
