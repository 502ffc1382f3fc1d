/*
 * Drives the swap lesson as one coroutine, RunPart, that polls the battle frame by frame. The
 * roster's events reach it through a single flag, Tapped: the handlers only set it, and the
 * coroutine clears it before each new wait. Roster input, marker taps and the two subscriptions
 * are switched through helpers that also record the switch in a member flag, while Changes keeps
 * track of the app, opponent and time holds. OnCancelled reads those flags, so code that changes
 * one of these states should go through its helper.
 */
#include "Game/Story/Tutorial/SwapLesson.h"

#include "Game/Battle/ActionManager.h"
#include "Game/Battle/DropSpawner.h"
#include "Game/Core/Helpers/GameUtils.h"
#include "Game/Core/Helpers/WaitInstructions.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Story/Tutorial/LessonSteps.h"
#include "Game/Story/Tutorial/TutorialHubProcedures.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Mathf.h"

namespace Game::Story
{
using Game::Battle::BattleManager;
using Game::Battle::RosterCard;
using Game::Battle::TeamRoster;
using Game::Figures::FigureStats;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
Vector3 SwapPlus(Vector3 a, Vector3 b)
{
    return Vector3{a.x + b.x, a.y + b.y, a.z + b.z};
}

// Takes a widget from the pool and puts its whole object tree on the tutorial layer. The caller
// keeps the result in Hint or Label so that it can be released later.
template<typename T>
Ref<T> SpawnOnSwapLayer(const char* path)
{
    Ref<T> spawned = Game::Core::ObjectPool::Spawn<T>(System::String::New(path), Vector3{0, 0, 0}, true);
    Game::Core::GameUtils::SetLayerRecursively(spawned->gameObject(), LessonSteps::Layer(kTutorialLayer));
    return spawned;
}

void ReleaseSwapWidget(const Ref<NuvroEngine::Component>& pooled)
{
    if (BattleLessonPoints::Alive(pooled))
        Game::Core::ObjectPool::Release(pooled->gameObject());
}

void SwitchSwapBehaviour(const Ref<NuvroEngine::Behaviour>& behaviour, bool enabled)
{
    if (BattleLessonPoints::Alive(behaviour))
        behaviour->set_enabled(enabled);
}
} // namespace

void SwapLesson::ctor()
{
    TutorialStep::ctor();
    // The lesson has a single part, which is why RunPart ignores its index.
    Parts = ScriptRuntime::NewArray<Ref<TutorialStepPart>>(1);
    (*Parts)[0] = ScriptRuntime::New<TutorialStepPart>(System::String::New(kPartKey));
}

bool SwapLesson::CanStart()
{
    // The battle need not be running yet, since RunPart itself waits for that.
    return BattleLessonPoints::Alive(BattleManager::Instance());
}

Ref<RosterCard> SwapLesson::TapTarget(const Ref<TeamRoster>& roster, const Ref<FigureStats>& shown)
{
    for (int32_t i = 0; i < roster->CardCount(); ++i)
    {
        Ref<RosterCard> card = roster->CardAt(i);
        // An alpha of 0.6 rounds to 1 and passes, while 0.5 rounds to 0 and is skipped, so a card
        // in the middle of a fade can already count.
        if (BattleLessonPoints::Alive(card) && card->Stats() != shown && NuvroEngine::Mathf::RoundToInt(card->Alpha()) == 1)
            return card;
    }
    return nullptr;
}

Ref<FigureStats> SwapLesson::ActiveRecord() const
{
    return Battle->FirstFigure() != nullptr ? Battle->FirstFigure()->Stats() : nullptr;
}

void SwapLesson::SetRosterInput(bool on)
{
    Roster->SetAcceptsInput(on);
    // The flag holds the opposite of the argument: true means that the lesson has input switched
    // off and a cancel must switch it on.
    m_RosterInputOff = !on;
}

void SwapLesson::IgnoreMarkerTaps(bool ignore)
{
    BattleLessonPoints::IgnoreMarkerTaps(Battle->FirstSideActions(), ignore);
    m_MarkerTapsIgnored = ignore;
}

void SwapLesson::ListenOpen(bool listen)
{
    // The handler is built from the same object and method for adding and for removing, so the
    // removal matches the earlier subscription. A roster that is gone needs no removal, but the
    // flag is cleared all the same.
    const Game::Battle::BattleEvent<>::Handler handler(this, &SwapLesson::OnRosterOpened);
    if (listen)
        Roster->add_Expanded(handler);
    else if (BattleLessonPoints::Alive(Roster))
        Roster->remove_Expanded(handler);
    m_ListeningOpen = listen;
}

void SwapLesson::ListenPick(bool listen)
{
    const TeamRoster::RecordEvent::Handler handler(this, &SwapLesson::OnSwapPicked);
    if (listen)
        Roster->add_SwapRequested(handler);
    else if (BattleLessonPoints::Alive(Roster))
        Roster->remove_SwapRequested(handler);
    m_ListeningPick = listen;
}

// Switches the touch behaviour of the cards that belong to one record, or of all living cards when
// the record is null.
void SwapLesson::SetCardButtons(bool enabled, const Ref<FigureStats>& only)
{
    for (int32_t i = 0; i < Roster->CardCount(); ++i)
        if (Ref<RosterCard> card = Roster->CardAt(i); BattleLessonPoints::Alive(card) && (only == nullptr || card->Stats() == only))
            SwitchSwapBehaviour(card->m_TouchBehaviour, enabled);
}

void SwapLesson::OnRosterOpened()
{
    Tapped = true;
}

void SwapLesson::OnSwapPicked(Ref<FigureStats>)
{
    Tapped = true;
}

void SwapLesson::ReleaseWidgets()
{
    ReleaseSwapWidget(Hint);
    ReleaseSwapWidget(Label);
    // Clearing the references keeps a later call, such as a cancel after the prompt has closed,
    // from releasing the same pooled object twice.
    Hint = nullptr;
    Label = nullptr;
}

ScriptRuntime::IEnumerator SwapLesson::RunPart(int32_t)
{
    Battle = BattleManager::Instance();
    Roster = Battle->m_FirstRoster;
    Tapped = false;
    SetRosterInput(false);
    while (!Battle->IsInProgress())
        co_yield nullptr;

    Changes.HoldApp();
    Changes.HoldOpponent(Battle);
    Ref<Game::Battle::ActionManager> hub = Battle->FirstSideActions();
    // Both conditions are read anew each frame: a meter at 0.2 still waits while the battle is
    // paused, and one at 0.1 waits even when it runs.
    while (hub->MeterFraction() < kMeterShare || Battle->IsPaused())
        co_yield nullptr;

    Tapped = false;
    // The record is read after the waits, so it belongs to the figure that is active when time
    // stops.
    StartStats = ActiveRecord();
    SetRosterInput(true);
    Changes.StopTime();
    IgnoreMarkerTaps(true);
    Changes.ReleaseOpponent(Battle);
    Compared = StartStats;

    // A roster the player has already opened skips the prompt to open it.
    if (!Roster->IsExpanded())
    {
        const Vector3 rosterAt = Roster->transform()->position();
        Hint = SpawnOnSwapLayer<TutorialGestureHint>(LessonSteps::kHintPath);
        const Vector3 arrowAt = SwapPlus(rosterAt, kArrowOffset);
        Hint->ShowArrow(2, arrowAt.x, arrowAt.y, arrowAt.z);
        Label = SpawnOnSwapLayer<TutorialLabel>(LessonSteps::kLabelPath);
        Label->SetText(TutorialHubProcedures::Text(kSwapTextKey));
        Label->transform()->set_position(SwapPlus(rosterAt, kSwapLabelOffset));
        SwitchSwapBehaviour(Roster->m_Indicator, true);
        // The coroutine does not yield between the IsExpanded test and this subscription, so the
        // roster cannot open unnoticed in between.
        ListenOpen(true);
        while (!Tapped)
            co_yield nullptr;
        ListenOpen(false);
        ReleaseWidgets();
    }

    SetCardButtons(false, StartStats);
    SwitchSwapBehaviour(Roster->m_TweenBehaviour, false);
    SwitchSwapBehaviour(Roster->m_Indicator, false);
    // Time is stopped here, so a wait in game time would not end; this one counts real seconds.
    co_yield ScriptRuntime::New<Game::Core::WaitForRealSeconds>(kCardsShutSeconds);

    // When no other card is fully shown there is no hint, but the lesson still waits for a swap.
    if (Ref<RosterCard> target = TapTarget(Roster, StartStats); target != nullptr)
    {
        const Vector3 tapAt = target->transform()->position();
        Hint = SpawnOnSwapLayer<TutorialGestureHint>(LessonSteps::kHintPath);
        Hint->ShowTapAt(tapAt.x, tapAt.y, tapAt.z);
    }
    // Opening the roster has left the flag true; without this reset the wait below would end at
    // once.
    Tapped = false;
    ListenPick(true);
    while (!Tapped)
    {
        // Catches a swap that raised no event while the lesson was listening, for instance one
        // made during the short wait above. The loop still yields once more before it ends.
        if (ActiveRecord() != Compared)
            Tapped = true;
        co_yield nullptr;
    }
    ListenPick(false);
    ReleaseSwapWidget(Hint);
    Hint = nullptr;
    IgnoreMarkerTaps(false);
    SetCardButtons(false, nullptr);
    SwitchSwapBehaviour(Roster->m_TweenBehaviour, true);
    // The swap brings a pause of its own, so the meter text waits until that is over and time is
    // then stopped again.
    while (Battle->IsPaused())
        co_yield nullptr;

    Changes.StopTime();
    Label = SpawnOnSwapLayer<TutorialLabel>(LessonSteps::kLabelPath);
    Label->SetText(TutorialHubProcedures::Text(kMeterTextKey));
    Label->transform()->set_position(SwapPlus(BattleLessonPoints::MeterEnd(hub), kMeterLabelOffset));
    co_yield ScriptRuntime::New<Game::Core::WaitForTap>();

    ReleaseSwapWidget(Label);
    Label = nullptr;
    Changes.RunTime();
    Changes.ReleaseApp();
    SwitchSwapBehaviour(Roster->m_Indicator, true);
    Game::Battle::DropSpawner::Instance()->InitFromSettings();
}

void SwapLesson::OnCancelled()
{
    // The listeners and widgets are dealt with first because they do not need the battle. What
    // follows does, so it is left out when the battle is gone or the part never began.
    if (m_ListeningOpen)
        ListenOpen(false);
    if (m_ListeningPick)
        ListenPick(false);
    ReleaseWidgets();
    if (!BattleLessonPoints::Alive(Battle))
        return;
    // The flags limit the undoing to what this run has switched and not yet switched back.
    if (m_RosterInputOff && BattleLessonPoints::Alive(Roster))
        SetRosterInput(true);
    if (m_MarkerTapsIgnored)
        IgnoreMarkerTaps(false);
    Changes.PutBack(Battle);
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::SwapLesson, Game::Story::TutorialStep, "Game.Story.dll", "Game.Story", "SwapLesson")
{
    using Game::Story::SwapLesson;
    // These fields are filled by RunPart on each run, so they are registered as private and not
    // serialized.
    constexpr uint32_t kRunState = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("Battle", &SwapLesson::Battle, kRunState);
    c.Field("Roster", &SwapLesson::Roster, kRunState);
    c.Field("StartStats", &SwapLesson::StartStats, kRunState);
    c.Field("Compared", &SwapLesson::Compared, kRunState);
    c.Field("Hint", &SwapLesson::Hint, kRunState);
    c.Field("Label", &SwapLesson::Label, kRunState);
    c.Method("CanStart", &SwapLesson::CanStart).Virtual();
    c.Method("RunPart", &SwapLesson::RunPart).Virtual();
    c.Method("OnFinished", &SwapLesson::OnFinished).Virtual();
    c.Method("OnCancelled", &SwapLesson::OnCancelled).Virtual();
    c.Method("OnRosterOpened", &SwapLesson::OnRosterOpened);
    c.Method("OnSwapPicked", &SwapLesson::OnSwapPicked);
}
