/*
 * Runs a guided battle as one coroutine, RunPart, which changes the battle, then yields frame by
 * frame until an event or a state lets it go on. Most event handlers just raise a flag that
 * RunPart polls; the two for figures entering and leaving keep the damage filters in step with the
 * first side's active figure. Battle changes are remembered in the m_ flags and engine-wide ones
 * in Changes, and OnCancelled uses both to undo what is in force. Handlers are removed by building
 * them again from the same object and method, so the two must match the ones used to subscribe.
 */
#include "Game/Story/Tutorial/BattleWalkthroughLesson.h"

#include <algorithm>
#include <cmath>

#include "Game/Abilities/Status/StatusEffectManager.h"
#include "Game/Battle/BattleButtonRow.h"
#include "Game/Battle/DropSpawner.h"
#include "Game/Battle/TeamRoster.h"
#include "Game/Core/Helpers/GameUtils.h"
#include "Game/Core/Helpers/WaitInstructions.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Ui/TapInput.h"
#include "Game/Figures/FigureRecords.h"
#include "Game/Story/Tutorial/LessonSteps.h"
#include "Game/Story/Tutorial/TutorialHubProcedures.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Story
{
using Game::Abilities::AbilityBar;
using Game::Abilities::AbilityDefinition;
using Game::Battle::ActionManager;
using Game::Battle::BattleManager;
using Game::Battle::DamageInfo;
using Game::Battle::DropSpawner;
using Game::Figures::FigureStats;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{

Vector3 WalkthroughPlus(Vector3 a, Vector3 b)
{
    return Vector3{a.x + b.x, a.y + b.y, a.z + b.z};
}

// Where a marker's button stands: its touch item, else the marker itself.
Vector3 MarkerButtonPosition(const Ref<AbilityBar>& bar)
{
    if (BattleLessonPoints::Alive(bar->m_TouchItem))
        return bar->m_TouchItem->transform()->position();
    return bar->transform()->position();
}

// The preview marks the panel's place; a marker without a living one answers with its own
// position.
Vector3 MarkerPanelPosition(const Ref<AbilityBar>& bar)
{
    if (BattleLessonPoints::Alive(bar->m_Preview))
        return bar->m_Preview->transform()->position();
    return bar->transform()->position();
}

// The widget appears at the origin and is moved to the tutorial layer with its children, so the
// caller still has to place it.
template<typename T>
Ref<T> SpawnOnWalkthroughLayer(const char* path)
{
    Ref<T> spawned = Game::Core::ObjectPool::Spawn<T>(System::String::New(path), Vector3{0, 0, 0}, true);
    Game::Core::GameUtils::SetLayerRecursively(spawned->gameObject(), LessonSteps::Layer(kTutorialLayer));
    return spawned;
}

// A null or destroyed widget is skipped, so callers need not know whether it was shown. The
// caller's reference stays set and has to be cleared there.
void ReleaseToPool(const Ref<NuvroEngine::Component>& pooled)
{
    if (BattleLessonPoints::Alive(pooled))
        Game::Core::ObjectPool::Release(pooled->gameObject());
}

} // namespace

// Binds one record to one rule: Spare trims hits through SpareOpponentHit, otherwise ShieldHit
// applies. The damage event hands over only the hit, so the filter has to carry the record itself.
void WalkthroughHitFilter::ctor(Ref<FigureStats> record, bool spare)
{
    Record = std::move(record);
    Spare = spare;
}

// Edits the hit object in place instead of returning a new one, so the filter must run before the
// damage is taken from the figure.
void WalkthroughHitFilter::OnDamageIncoming(Ref<DamageInfo> info)
{
    if (info == nullptr || Record == nullptr)
        return;
    if (Spare)
        BattleWalkthroughLesson::SpareOpponentHit(*info, *Record);
    else
        BattleLessonPoints::ShieldHit(*info, *Record);
}

void BattleWalkthroughLesson::ctor()
{
    TutorialStep::ctor();
    // A single part holds the whole lesson, which is why RunPart ignores its index.
    Parts = ScriptRuntime::NewArray<Ref<TutorialStepPart>>(1);
    (*Parts)[0] = ScriptRuntime::New<TutorialStepPart>(System::String::New(kPartKey));
    Filters = ScriptRuntime::New<FilterList>();
}

bool BattleWalkthroughLesson::CanStart()
{
    return BattleLessonPoints::Alive(BattleManager::Instance());
}

// Lowers a hit that would reach the target's health. With 30 health, a total of 45 becomes an
// amount of 29 and leaves 1, while a total of 29 passes unchanged. The amount is never set below
// 1.
void BattleWalkthroughLesson::SpareOpponentHit(DamageInfo& info, const FigureStats& target)
{
    if (static_cast<int64_t>(info.Total()) < target.Health())
        return;
    info.amount = std::max(1, target.Health() - 1);
    // The whole reduced hit now sits in the amount, so the other parts must be 0 or they would add
    // to it again.
    info.criticalBonus = 0;
    info.typeBonus = 0;
}

// Keeps the first usable marker whose ability has a ValueA of 0 and hides every other living one,
// including later matches. For values 2, 0, 0 the second marker stays and the first and third are
// hidden. With no match the result is null and all living markers are hidden, so the caller must
// bring them back.
BattleWalkthroughLesson::BarRef BattleWalkthroughLesson::ChooseBar(const Ref<ActionManager>& hub)
{
    BarRef chosen;
    for (int32_t i = 0; hub->m_Markers != nullptr && i < hub->m_Markers->Count(); ++i)
    {
        const BarRef& bar = (*hub->m_Markers)[i];
        if (!BattleLessonPoints::Alive(bar))
            continue;
        if (chosen == nullptr && bar->Usable() && bar->Definition() != nullptr && bar->Definition()->get_ValueA() == 0)
        {
            chosen = bar;
            continue;
        }
        bar->SetUsable(false);
        bar->gameObject()->SetActive(false);
    }
    return chosen;
}

// Reverses ChooseBar for the whole hub, for the lesson's own next step as well as for a cancel.
void BattleWalkthroughLesson::BringBarsBack()
{
    Ref<ActionManager> hub = Battle->FirstSideActions();
    Game::Abilities::StatusEffectManager* statuses = Game::Abilities::StatusEffectManager::Existing();
    for (int32_t i = 0; hub->m_Markers != nullptr && i < hub->m_Markers->Count(); ++i)
    {
        const BarRef& bar = (*hub->m_Markers)[i];
        if (!BattleLessonPoints::Alive(bar))
            continue;
        // A marker that carries a status effect from RestrictingFigure is shown again but stays
        // unusable. Without a figure or a status manager nothing counts as blocked.
        const bool blocked = RestrictingFigure != nullptr && statuses != nullptr && statuses->HasStatsEffectFrom(RestrictingFigure, bar.Get());
        bar->SetUsable(!blocked);
        // Only hidden markers grow in from scale 0; the chosen one, still active, keeps its size.
        // A hidden marker without a definition stays hidden.
        if (!bar->gameObject()->activeSelf() && bar->Definition() != nullptr)
        {
            bar->gameObject()->SetActive(true);
            bar->transform()->set_localScale(Vector3{0, 0, 0});
            Tweening::Scale(bar->transform(), 1.0f, kBarGrowSeconds)->SetEase(kBarGrowEase);
        }
    }
    m_BarsCut = false;
}

// Null while the side has no active figure; AddFilter and RemoveFilter both accept that.
BattleWalkthroughLesson::RecordRef BattleWalkthroughLesson::FirstActive() const
{
    return Battle->FirstFigure() != nullptr ? Battle->FirstFigure()->Stats() : nullptr;
}

BattleWalkthroughLesson::RecordRef BattleWalkthroughLesson::SecondActive() const
{
    return Battle->SecondFigure() != nullptr ? Battle->SecondFigure()->Stats() : nullptr;
}

// Record and rule must both match, so one record may carry a shielding and a sparing filter at
// once.
bool BattleWalkthroughLesson::IsFiltered(const RecordRef& record, bool spare) const
{
    for (int32_t i = 0; i < FilterCount(); ++i)
        if ((*Filters)[i]->Record == record && (*Filters)[i]->Spare == spare)
            return true;
    return false;
}

// The check for an equal filter keeps a figure that enters again, or is announced twice, from
// having its hits handled twice by the same rule.
void BattleWalkthroughLesson::AddFilter(const RecordRef& record, bool spare)
{
    if (record == nullptr || IsFiltered(record, spare))
        return;
    Ref<WalkthroughHitFilter> filter = ScriptRuntime::New<WalkthroughHitFilter>(record, spare);
    record->add_DamageIncoming(FigureStats::DamageHandler(filter, &WalkthroughHitFilter::OnDamageIncoming));
    Filters->Add(filter);
}

// A null record matches nothing, because AddFilter never stores one.
void BattleWalkthroughLesson::RemoveFilter(const RecordRef& record, bool spare)
{
    // Walks from the end so that RemoveAt does not shift entries still to be visited.
    for (int32_t i = FilterCount() - 1; i >= 0; --i)
    {
        Ref<WalkthroughHitFilter> filter = (*Filters)[i];
        if (filter->Record != record || filter->Spare != spare)
            continue;
        filter->Record->remove_DamageIncoming(FigureStats::DamageHandler(filter, &WalkthroughHitFilter::OnDamageIncoming));
        Filters->RemoveAt(i);
    }
}

void BattleWalkthroughLesson::RemoveAllFilters()
{
    // Each pass shortens the list before it unsubscribes, and the local reference keeps the filter
    // alive until its handler is off.
    while (FilterCount() > 0)
    {
        Ref<WalkthroughHitFilter> filter = (*Filters)[FilterCount() - 1];
        Filters->RemoveAt(FilterCount() - 1);
        filter->Record->remove_DamageIncoming(FigureStats::DamageHandler(filter, &WalkthroughHitFilter::OnDamageIncoming));
    }
}

// Shields the record only if it is the first side's active figure at this moment; any other record
// is ignored.
void BattleWalkthroughLesson::OnFigurePlaced(RecordRef record)
{
    if (record != nullptr && record == FirstActive())
        AddFilter(record, false);
}

// Compares with the figure active at the time of the event. A filter not taken off here goes in
// RemoveAllFilters.
void BattleWalkthroughLesson::OnFigureRemoved(RecordRef record)
{
    if (record != nullptr && record == FirstActive())
        RemoveFilter(record, false);
}

// Covers both whole teams, not just the active figures, so a figure swapped in later has no
// critical or dodge share either. Switching back sets the scale to 1 rather than to a remembered
// value.
void BattleWalkthroughLesson::SetModifiersOff(bool off)
{
    for (const BattleManager::TeamList* team : {&Battle->FirstTeam(), &Battle->SecondTeam()})
        for (int32_t i = 0; team->Get() != nullptr && i < (*team)->Count(); ++i)
            if (const RecordRef& record = (**team)[i]; record != nullptr)
                for (int32_t kind : {Game::Figures::kStatCritical, Game::Figures::kStatDodge})
                    record->SetModifierScale(kind, off ? 0.0f : 1.0f);
    m_ModifiersOff = off;
}

// The flag holds the opposite of the argument, since it marks the change and not the normal state.
// It is set even when there is no roster input to switch.
void BattleWalkthroughLesson::SetRosterInput(bool on)
{
    if (Battle->m_FirstRoster != nullptr && BattleLessonPoints::Alive(Battle->m_FirstRoster->m_InputBehaviour))
        Battle->m_FirstRoster->m_InputBehaviour->set_enabled(on);
    m_RosterInputOff = !on;
}

void BattleWalkthroughLesson::SetActionsLocked(bool locked)
{
    Battle->set_ActionsLocked(locked);
    m_ActionsLocked = locked;
}

void BattleWalkthroughLesson::SetTapsSuppressed(bool suppressed)
{
    BattleLessonPoints::IgnoreMarkerTaps(Battle->FirstSideActions(), suppressed);
    m_TapsSuppressed = suppressed;
}

// Works on the list gathered by BonusesOf, so it does nothing until RunPart has filled Bonuses. A
// bonus or tap component destroyed since then is skipped.
void BattleWalkthroughLesson::SetBonusTapsEnabled(bool enabled)
{
    for (int32_t i = 0; Bonuses != nullptr && i < Bonuses->Count(); ++i)
        if (const Ref<Game::Battle::BattleBonusDrop>& bonus = (*Bonuses)[i]; BattleLessonPoints::Alive(bonus) && BattleLessonPoints::Alive(bonus->Tap))
            bonus->Tap->set_enabled(enabled);
}

void BattleWalkthroughLesson::OnBarsRefreshed()
{
    Refreshed = true;
}

// Compares abilities by ValueB and not by object, so another definition object with the same value
// also counts. Other abilities leave the wait running.
void BattleWalkthroughLesson::OnAbilityExecuting(Ref<ActionManager>, RecordRef, Ref<AbilityDefinition> ability)
{
    if (ability != nullptr && Chosen != nullptr && Chosen->Definition() != nullptr && ability->get_ValueB() == Chosen->Definition()->get_ValueB())
        ChosenExecuted = true;
}

// Returns an empty list, never null, when there is no spawner or nothing fits. Destroyed entries
// and pickups without a bonus component are left out.
Ref<BattleWalkthroughLesson::DropList> BattleWalkthroughLesson::BonusesOf(const Ref<DropSpawner>& spawner)
{
    Ref<DropList> bonuses = ScriptRuntime::New<DropList>();
    for (int32_t i = 0; spawner != nullptr && spawner->Pickups != nullptr && i < spawner->Pickups->Count(); ++i)
    {
        const Ref<NuvroEngine::GameObject>& listed = (*spawner->Pickups)[i];
        if (!BattleLessonPoints::Alive(listed))
            continue;
        if (Ref<Game::Battle::BattleBonusDrop> bonus = listed->GetComponent<Game::Battle::BattleBonusDrop>(); bonus != nullptr)
            bonuses->Add(bonus);
    }
    return bonuses;
}

void BattleWalkthroughLesson::OnBonusDropped()
{
    BonusDropped = true;
}

// A cancel can come during any wait, so the hub and spawner handlers are removed without asking
// whether they are on. The two battle events go on together, and m_Listening tells whether they
// did.
void BattleWalkthroughLesson::Unsubscribe()
{
    if (!BattleLessonPoints::Alive(Battle))
        return;
    if (Ref<ActionManager> hub = Battle->FirstSideActions(); hub != nullptr)
    {
        hub->remove_MarkersRefreshed(Game::Battle::BattleEvent<>::Handler(this, &BattleWalkthroughLesson::OnBarsRefreshed));
        hub->remove_AbilityExecuting(ActionManager::AbilityEvent::Handler(this, &BattleWalkthroughLesson::OnAbilityExecuting));
    }
    if (Ref<DropSpawner> spawner = DropSpawner::Existing(); spawner != nullptr)
        spawner->remove_BonusSpawned(Game::Battle::BattleEvent<>::Handler(this, &BattleWalkthroughLesson::OnBonusDropped));
    if (m_Listening)
    {
        Battle->remove_FigureLeft(BattleManager::RecordEvent::Handler(this, &BattleWalkthroughLesson::OnFigureRemoved));
        Battle->remove_FigureEntered(BattleManager::RecordEvent::Handler(this, &BattleWalkthroughLesson::OnFigurePlaced));
        m_Listening = false;
    }
}

// The hint and label return to the pool from here, while the pointer is told to hide itself.
// Clearing the references keeps a second call from touching widgets that may be in use elsewhere
// by then.
void BattleWalkthroughLesson::ReleaseWidgets()
{
    ReleaseToPool(Hint);
    ReleaseToPool(Label);
    Hint = nullptr;
    Label = nullptr;
    if (BattleLessonPoints::Alive(Pointer))
        Pointer->Hide(true, 0.0f);
    Pointer = nullptr;
}

ScriptRuntime::IEnumerator BattleWalkthroughLesson::RunPart(int32_t)
{
    NuvroEngine::Debug::Log(System::String::New(kStartedText));
    Battle = BattleManager::Instance();
    if (!BattleLessonPoints::Alive(Battle) || Battle->FirstSideActions() == nullptr)
        co_return;
    Ref<ActionManager> hub = Battle->FirstSideActions();
    if (BattleLessonPoints::Alive(Battle->m_ButtonRow))
        Battle->m_ButtonRow->SetFirstShown(false);
    // Cleared before subscribing, so only a refresh that comes after this point ends the wait.
    // ChooseBar has to read the markers as that refresh left them.
    Refreshed = false;
    hub->add_MarkersRefreshed(Game::Battle::BattleEvent<>::Handler(this, &BattleWalkthroughLesson::OnBarsRefreshed));
    while (!Refreshed)
        co_yield nullptr;
    hub->remove_MarkersRefreshed(Game::Battle::BattleEvent<>::Handler(this, &BattleWalkthroughLesson::OnBarsRefreshed));

    Chosen = ChooseBar(hub);
    // Set before the null check because ChooseBar hides markers even when it finds none to keep.
    // From here a cancel brings them back.
    m_BarsCut = true;
    if (Chosen == nullptr)
    {
        // Nothing to teach without a usable first ability: the markers come back at once.
        NuvroEngine::Debug::LogWarning(System::String::New(kNoBarText));
        BringBarsBack();
        co_return;
    }
    while (!Battle->IsStarted())
        co_yield nullptr;

    Battle->add_FigureLeft(BattleManager::RecordEvent::Handler(this, &BattleWalkthroughLesson::OnFigureRemoved));
    Battle->add_FigureEntered(BattleManager::RecordEvent::Handler(this, &BattleWalkthroughLesson::OnFigurePlaced));
    m_Listening = true;
    // The figure already in place may have entered before the handler was on, so it is passed in
    // by hand. Later arrivals come through the event.
    OnFigurePlaced(FirstActive());
    Changes.HoldOpponent(Battle);
    SetRosterInput(false);
    SetActionsLocked(true);
    Ref<DropSpawner> spawner = DropSpawner::Instance();
    // Nothing may drop by chance until the bonus step. The flag set below makes a cancel reload
    // the spawner's settings.
    spawner->set_CoinChance(0.0f);
    spawner->set_BonusChance(0.0f);
    spawner->set_ExtraChance(0.0f);
    m_ChancesChanged = true;
    SetModifiersOff(true);
    while (!Chosen->IsReady())
        co_yield nullptr;

    Hint = SpawnOnWalkthroughLayer<TutorialGestureHint>(LessonSteps::kHintPath);
    const Vector3 arrowAt = WalkthroughPlus(MarkerButtonPosition(Chosen), Vector3{0, kArrowRise, 0});
    Hint->ShowArrow(2, arrowAt.x, arrowAt.y, arrowAt.z);
    // Reset before subscribing, so that an earlier execution cannot end the wait at once.
    ChosenExecuted = false;
    hub->add_AbilityExecuting(ActionManager::AbilityEvent::Handler(this, &BattleWalkthroughLesson::OnAbilityExecuting));
    while (!ChosenExecuted)
        co_yield nullptr;

    hub->remove_AbilityExecuting(ActionManager::AbilityEvent::Handler(this, &BattleWalkthroughLesson::OnAbilityExecuting));
    ReleaseToPool(Hint);
    Hint = nullptr;
    Changes.HoldApp();
    Changes.StopTime();
    Changes.PauseEffects();
    Label = SpawnOnWalkthroughLayer<TutorialLabel>(LessonSteps::kLabelPath);
    Label->SetText(TutorialHubProcedures::Text(kInfoTextKey));
    Label->transform()->set_position(WalkthroughPlus(MarkerPanelPosition(Chosen), kInfoLabelOffset));
    // The time scale is 0 here, so this wait has to end by input and not by game time.
    co_yield ScriptRuntime::New<Game::Core::WaitForTap>();

    ReleaseToPool(Label);
    Label = nullptr;
    Changes.ReleaseApp();
    Changes.RunTime();
    Changes.ResumeEffects();
    // From here until the bonus has been tapped, hits on the second side's active figure pass
    // through SpareOpponentHit, because the steps between need an opponent still standing.
    AddFilter(SecondActive(), true);
    while (Battle->IsPaused())
        co_yield nullptr;

    BringBarsBack();
    // Lasts as long as the markers take to grow, and comes after RunTime, so the clock is not
    // stopped again while they are still small.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kBarGrowSeconds);

    Changes.HoldApp();
    Changes.StopTime();
    Changes.PauseEffects();
    // Points at the first marker in the hub's list, which need not be the chosen one; that one
    // serves only when the list is missing or empty.
    const BarRef first = hub->m_Markers != nullptr && hub->m_Markers->Count() > 0 ? (*hub->m_Markers)[0] : Chosen;
    const Vector3 pressAt = MarkerButtonPosition(first);
    Hint = SpawnOnWalkthroughLayer<TutorialGestureHint>(LessonSteps::kHintPath);
    // Start and end are the same point, so the gesture shows a press held in place and not a
    // movement.
    Hint->ShowDrag(pressAt.x, pressAt.y, pressAt.z, pressAt.x, pressAt.y, pressAt.z, kDragMoveSeconds, kDragDelay);
    Label = SpawnOnWalkthroughLayer<TutorialLabel>(LessonSteps::kLabelPath);
    Label->SetText(TutorialHubProcedures::Text(kDragTextKey));
    Label->transform()->set_position(WalkthroughPlus(pressAt, Vector3{0, kArrowRise, 0}));
    // Actions are unlocked while marker taps are ignored, so a short tap does not use an ability
    // and the lesson waits for the information to open.
    SetActionsLocked(false);
    SetTapsSuppressed(true);
    while (!Battle->IsInfoOpen())
        co_yield nullptr;

    SetTapsSuppressed(false);
    ReleaseToPool(Hint);
    ReleaseToPool(Label);
    Hint = nullptr;
    Label = nullptr;
    // Waits for the clock itself and not for a closing event. The threshold treats a scale very
    // near 0 as stopped.
    while (std::fabs(NuvroEngine::Time::timeScale()) < kStoppedScale)
        co_yield nullptr;
    // The information's close ran the clock and the effects sounds again.
    Changes.timeStopped = false;
    // Cleared by hand along with the time flag, so that a later PutBack does not undo changes that
    // are already undone.
    Changes.effectsPaused = false;

    Changes.ReleaseApp();
    spawner = DropSpawner::Instance();
    // A certain bonus chance and an opponent that acts again let the battle run on until a bonus
    // falls, which is what the next wait needs.
    spawner->set_BonusChance(1.0f);
    Changes.ReleaseOpponent(Battle);
    BonusDropped = false;
    spawner->add_BonusSpawned(Game::Battle::BattleEvent<>::Handler(this, &BattleWalkthroughLesson::OnBonusDropped));
    while (!BonusDropped)
        co_yield nullptr;
    spawner->remove_BonusSpawned(Game::Battle::BattleEvent<>::Handler(this, &BattleWalkthroughLesson::OnBonusDropped));
    // Leaves one frame between the spawn event and the reading of the spawner's pickups.
    co_yield nullptr;

    SetRosterInput(true);
    Changes.HoldApp();
    Bonuses = BonusesOf(spawner);
    // The bonuses cannot be tapped until the hint and pointer are up; otherwise one could be
    // collected while the battle is still paused.
    SetBonusTapsEnabled(false);
    while (Battle->IsPaused())
        co_yield nullptr;

    Changes.StopTime();
    Changes.PauseEffects();
    // With no bonus found the pointing is skipped, and the lines after the block still start the
    // battle again.
    FirstBonus = Bonuses->Count() > 0 ? (*Bonuses)[0] : nullptr;
    if (FirstBonus != nullptr)
    {
        const Vector3 bonusAt = FirstBonus->transform()->position();
        Hint = SpawnOnWalkthroughLayer<TutorialGestureHint>(LessonSteps::kHintPath);
        Hint->ShowTapAt(bonusAt.x, bonusAt.y, bonusAt.z);
        Pointer = TutorialHubProcedures::SpawnPointer(kTutorialLayer);
        // Shifts the target along z only, so the pointer keeps the bonus's place in x and y.
        const Vector3 front = WalkthroughPlus(bonusAt, Vector3{0, 0, kPointerFront});
        LessonSteps::PointAt(Pointer, kBonusTextKey, 2, true, false, TutorialHubProcedures::Converted(FirstBonus->gameObject(), Pointer, front));
        SetBonusTapsEnabled(true);
        // Abilities and markers are shut off, which leaves the bonus as the thing to tap.
        SetActionsLocked(true);
        SetTapsSuppressed(true);
        // A bonus destroyed during the wait also ends it. The living check must come first, since
        // TapCount is read from the same object.
        while (BattleLessonPoints::Alive(FirstBonus) && FirstBonus->TapCount() == 0)
            co_yield nullptr;
    }

    // Reached with or without a bonus. Lifting a lock that was not set only writes the normal
    // state again.
    SetActionsLocked(false);
    SetTapsSuppressed(false);
    RemoveFilter(SecondActive(), true);
    ReleaseToPool(Hint);
    Hint = nullptr;
    if (BattleLessonPoints::Alive(Pointer))
        Pointer->Hide(true, 0.0f);
    Pointer = nullptr;
    spawner->InitFromSettings();
    // Must follow InitFromSettings, which would otherwise overwrite it. Coins stay off from here,
    // and with the flag cleared a cancel leaves the spawner as it is.
    spawner->set_CoinChance(0.0f);
    m_ChancesChanged = false;
    Changes.RunTime();
    Changes.ResumeEffects();
    Changes.ReleaseApp();
    // The lesson stays alive until the battle ends, because the first side's figures are still
    // shielded as they enter and the modifiers are still off.
    while (!Battle->IsOver())
        co_yield nullptr;

    // Handlers come off before the filters, so a figure that enters late cannot be given a new
    // one.
    Unsubscribe();
    // Every figure a filter went on loses it: the records outlive the battle.
    RemoveAllFilters();
    SetModifiersOff(false);
}

// Can follow any wait in RunPart, or a run that has already finished, so each step checks what is
// in force. Handlers, filters and widgets go first because they do not need a living battle.
void BattleWalkthroughLesson::OnCancelled()
{
    Unsubscribe();
    RemoveAllFilters();
    ReleaseWidgets();
    if (!BattleLessonPoints::Alive(Battle))
        return;
    // These setters clear their own flags, so repeating the cancel does not apply them again.
    if (m_BarsCut)
        BringBarsBack();
    if (m_ModifiersOff)
        SetModifiersOff(false);
    if (m_RosterInputOff)
        SetRosterInput(true);
    if (m_ActionsLocked)
        SetActionsLocked(false);
    if (m_TapsSuppressed)
        SetTapsSuppressed(false);
    // Reloads all chances from the settings instead of restoring remembered values. A spawner that
    // is already gone needs nothing.
    if (m_ChancesChanged)
        if (Ref<DropSpawner> spawner = DropSpawner::Existing(); spawner != nullptr)
            spawner->InitFromSettings();
    m_ChancesChanged = false;
    Changes.PutBack(Battle);
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::WalkthroughHitFilter, ScriptRuntime::Object, "Game.Story.dll", "Game.Story", "WalkthroughHitFilter")
{
    using Game::Story::WalkthroughHitFilter;
    c.Field("Record", &WalkthroughHitFilter::Record);
    c.Field("Spare", &WalkthroughHitFilter::Spare);
    c.Method("OnDamageIncoming", &WalkthroughHitFilter::OnDamageIncoming);
}

NUVRO_SCRIPT_CLASS(Game::Story::BattleWalkthroughLesson, Game::Story::TutorialStep, "Game.Story.dll", "Game.Story", "BattleWalkthroughLesson")
{
    using Game::Story::BattleWalkthroughLesson;
    // Marks references that belong to a single run: they are private and not saved with the step.
    constexpr uint32_t kRunState = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("Battle", &BattleWalkthroughLesson::Battle, kRunState);
    // Registered without the run-state flags, unlike its neighbours, so it is kept as part of the
    // step's own data. BringBarsBack reads it to decide which markers stay unusable.
    c.Field("RestrictingFigure", &BattleWalkthroughLesson::RestrictingFigure);
    c.Field("Filters", &BattleWalkthroughLesson::Filters, kRunState);
    c.Field("Chosen", &BattleWalkthroughLesson::Chosen, kRunState);
    c.Field("Hint", &BattleWalkthroughLesson::Hint, kRunState);
    c.Field("Label", &BattleWalkthroughLesson::Label, kRunState);
    c.Field("Pointer", &BattleWalkthroughLesson::Pointer, kRunState);
    c.Field("Bonuses", &BattleWalkthroughLesson::Bonuses, kRunState);
    c.Field("FirstBonus", &BattleWalkthroughLesson::FirstBonus, kRunState);
    c.Method("CanStart", &BattleWalkthroughLesson::CanStart).Virtual();
    c.Method("RunPart", &BattleWalkthroughLesson::RunPart).Virtual();
    c.Method("OnFinished", &BattleWalkthroughLesson::OnFinished).Virtual();
    c.Method("OnCancelled", &BattleWalkthroughLesson::OnCancelled).Virtual();
    c.Method("OnFigurePlaced", &BattleWalkthroughLesson::OnFigurePlaced);
    c.Method("OnFigureRemoved", &BattleWalkthroughLesson::OnFigureRemoved);
    c.Method("OnBarsRefreshed", &BattleWalkthroughLesson::OnBarsRefreshed);
    c.Method("OnAbilityExecuting", &BattleWalkthroughLesson::OnAbilityExecuting);
    c.Method("OnBonusDropped", &BattleWalkthroughLesson::OnBonusDropped);
}
