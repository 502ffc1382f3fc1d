#pragma once
// The first battle walked through in one part that spans the battle: the first side's
// ability markers cut down to the first usable one of kind 0, an arrow at it until the
// player uses it (or any ability of the same id), its panel explained with time stopped,
// the other markers grown back, a press held on a marker taught (time stopped until the
// battle's ability information opens), bonus drops made certain and the first one tapped,
// then the battle left to run to its end. Meanwhile the player's active figure cannot be
// knocked out (no hit lands that reaches its health, nor any while it is at a fifth of its
// health), the opponent's active figure keeps a point of health from the use until the
// bonus is tapped, critical hits and dodges of every figure are off, the drops are held
// and the opponent waits while the lesson needs it. The end of the battle, or a stop of
// the lesson, takes every hit filter off every figure it was put on and puts back what the
// lesson changed.

#include <cstdint>

#include "Game/Abilities/AbilityBar.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/DropSpawner.h"
#include "Game/Battle/BattleBonusDrop.h"
#include "Game/Figures/DamageInfo.h"
#include "Game/Figures/FigureInstance.h"
#include "Game/Story/Tutorial/BattleLessonChanges.h"
#include "Game/Story/Tutorial/TutorialCallout.h"
#include "Game/Story/Tutorial/TutorialGestureHint.h"
#include "Game/Story/Tutorial/TutorialPointer.h"
#include "Game/Story/Tutorial/TutorialStep.h"

namespace Game::Story
{
// One figure's hit filter, bound to the figure so that its damage event, which names no
// figure, still knows whose health a hit would reach.
class WalkthroughHitFilter : public ScriptRuntime::Object
{
public:
    void ctor(ScriptRuntime::Ref<Game::Figures::FigureStats> record, bool spare);
    void OnDamageIncoming(ScriptRuntime::Ref<Game::Battle::DamageInfo> info);

    ScriptRuntime::Ref<Game::Figures::FigureStats> Record;
    // The opponent's filter (a lethal hit leaves a point), else the player's shield.
    bool Spare;
};

class BattleWalkthroughLesson : public TutorialStep
{
public:
    using BarRef = ScriptRuntime::Ref<Game::Abilities::AbilityBar>;
    using RecordRef = ScriptRuntime::Ref<Game::Figures::FigureStats>;
    using FilterList = System::Collections::Generic::List<ScriptRuntime::Ref<WalkthroughHitFilter>>;
    using DropList = System::Collections::Generic::List<ScriptRuntime::Ref<Game::Battle::BattleBonusDrop>>;

    static constexpr const char* kPartKey = "BattleWalkthrough";
    static constexpr const char* kStartedText = "Battle walkthrough: started";
    static constexpr const char* kInfoTextKey = "WalkthroughInfo";
    static constexpr const char* kDragTextKey = "WalkthroughDrag";
    static constexpr const char* kBonusTextKey = "WalkthroughBonus";
    static constexpr float kArrowRise = 20.0f;
    static constexpr NuvroEngine::Vector3 kInfoLabelOffset{7, 12, 0};
    static constexpr float kBarGrowSeconds = 0.33f;
    static constexpr int32_t kBarGrowEase = 30;
    static constexpr float kDragMoveSeconds = 1.0f;
    static constexpr float kDragDelay = 1.0f;
    static constexpr float kPointerFront = -30.0f;
    // Time counts as stopped below this scale.
    static constexpr float kStoppedScale = 1e-6f;
    static constexpr const char* kNoBarText = "Battle walkthrough: no usable ability of the first kind; the markers come back";

    void ctor();
    bool CanStart() override;
    ScriptRuntime::IEnumerator RunPart(int32_t index) override;
    void OnFinished() override {}
    void OnCancelled() override;

    // A figure that becomes the first side's active figure is shielded, one that leaves it
    // loses its shield.
    void OnFigurePlaced(RecordRef record);
    void OnFigureRemoved(RecordRef record);
    static void SpareOpponentHit(Game::Battle::DamageInfo& info, const Game::Figures::FigureStats& target);
    // The first living marker that is usable and bound to an ability of kind 0; every other
    // marker is made unusable and hidden. None when no marker qualifies (all hidden then).
    static BarRef ChooseBar(const ScriptRuntime::Ref<Game::Battle::ActionManager>& hub);
    // Every living marker usable again unless a status of the restricting figure is bound to
    // it; a hidden marker with an ability grows back from nothing.
    void BringBarsBack();
    // Whether a filter of the kind is on the record.
    bool IsFiltered(const RecordRef& record, bool spare) const;
    int32_t FilterCount() const { return Filters != nullptr ? Filters->Count() : 0; }

    void OnBarsRefreshed();
    void OnAbilityExecuting(ScriptRuntime::Ref<Game::Battle::ActionManager> hub, RecordRef record,
                            ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> ability);
    void OnBonusDropped();
    // The bonus drops among the spawner's listed objects, in its order.
    static ScriptRuntime::Ref<DropList> BonusesOf(const ScriptRuntime::Ref<Game::Battle::DropSpawner>& spawner);

    ScriptRuntime::Ref<Game::Battle::BattleManager> Battle;
    RecordRef RestrictingFigure;
    ScriptRuntime::Ref<FilterList> Filters;
    BarRef Chosen;
    ScriptRuntime::Ref<TutorialGestureHint> Hint;
    ScriptRuntime::Ref<TutorialLabel> Label;
    ScriptRuntime::Ref<TutorialPointer> Pointer;
    ScriptRuntime::Ref<DropList> Bonuses;
    ScriptRuntime::Ref<Game::Battle::BattleBonusDrop> FirstBonus;
    bool Refreshed;
    bool ChosenExecuted;
    bool BonusDropped;
    BattleLessonChanges Changes;
    // What else the run has changed and not yet put back.
    bool m_Listening;
    bool m_ModifiersOff;
    bool m_RosterInputOff;
    bool m_ActionsLocked;
    bool m_TapsSuppressed;
    bool m_ChancesChanged;
    bool m_BarsCut;

private:
    void AddFilter(const RecordRef& record, bool spare);
    void RemoveFilter(const RecordRef& record, bool spare);
    void RemoveAllFilters();
    void SetModifiersOff(bool off);
    void SetRosterInput(bool on);
    void SetActionsLocked(bool locked);
    void SetTapsSuppressed(bool suppressed);
    void SetBonusTapsEnabled(bool enabled);
    void Unsubscribe();
    void ReleaseWidgets();
    RecordRef FirstActive() const;
    RecordRef SecondActive() const;
};
} // namespace Game::Story
