/*
 * Runs a place's marker on the map: it shows whether the place is locked, sends the avatar there
 * on a tap and hands the place over to the scene that opens. OnEnable starts a coroutine that
 * calls Setup at the end of the frame; Setup joins the hub's events and finds Place, without which
 * the later steps do nothing. Task events restyle the marker and run a countdown, and a change of
 * the half-day closes it through RefreshLock. A tap counts only while IsOpen is set, which Expand
 * does; the walk then ends in OnArrived and EnterLocation.
 */
#include "Game/Map/Objects/MapLocationMarker.h"

#include <string>

#include "Game/Core/SceneState/TitleTransitionManager.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Figures/PlayerData.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/FrontEnd/Views/MenuPanel.h"
#include "Game/Map/DayNight/DayNightSwitcher.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/MapRequests.h"
#include "Game/Map/MapTimedEvent.h"
#include "Game/Map/Objects/LocationBadge.h"
#include "Game/Missions/MissionRecords.h"
#include "Game/Missions/RewardScreen.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

namespace
{
// The engine's own test is also false for an object that was destroyed while a reference to it is
// still held, which a plain null check would miss.
bool MarkerPartExists(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}

// A missing transition manager or reward screen holds nothing up; only one that is there and busy
// does.
bool EnteringIsHeld()
{
    const Game::FrontEnd::ITitleTransitionManager* title = Game::FrontEnd::ITitleTransitionManager::Instance();
    const Game::Missions::RewardScreen* screen = Game::Missions::RewardScreen::Instance();
    return (title != nullptr && title->IsTransitioning()) || (screen != nullptr && screen->IsBusy());
}

// The map's day and night tint is changing; without a switcher nothing changes.
bool TintIsChanging()
{
    Ref<DayNightSwitcher> tint = DayNightSwitcher::Instance();
    return tint != nullptr && tint->IsSwitching();
}

// A value below 10 gets the prefix in front, so 7 is prefixed and 12 is not. Callers pass no
// negative values.
std::string TwoDigits(int64_t value)
{
    return (value < 10 ? std::string(MapLocationMarker::kTimerDigitPrefix) : std::string()) + std::to_string(value);
}

// Any record of the task counts, whatever state the task is in.
bool HoldsTaskRecord(int32_t taskId)
{
    return Game::Figures::PlayerData::Instance()->FindTimedEvent(taskId) != nullptr;
}
} // namespace

std::string MapLocationMarker::CountdownText(int64_t secondsLeft)
{
    // Time that has run out stays at zero instead of giving negative parts. For 125 seconds the
    // parts are 2 and 5, both prefixed; minutes are not capped, so 6000 seconds gives 100 minutes.
    const int64_t left = secondsLeft < 0 ? 0 : secondsLeft;
    return TwoDigits(left / 60) + kTimerSeparator + TwoDigits(left % 60);
}

void MapLocationMarker::ctor()
{
    // -1 stands for no running task, and EnterLocation hands it on as such.
    RunningTaskId = -1;
    // OnTaskFinished restores this scale, so it needs a usable value even if no task start has
    // saved one.
    SavedMarkerScale = kMarkerScale;
}

void MapLocationMarker::OnEnable()
{
    TapItem = GetComponent<Sprite2DToolkit::UIItemComponent>();
    // A handler id of 0 means not subscribed, so enabling twice does not make one tap count twice.
    if (MarkerPartExists(TapItem.Get()) && m_TapHandler == 0)
        m_TapHandler = TapItem->Item().OnClick.Add([this] { OnTap(); });
    // Inactive children are searched too, because HideBadge may have switched the badge off
    // before.
    Badge = GetComponentInChildren<LocationBadge>(true);
    // Setup waits for the end of the frame, which gives objects enabled in the same frame time to
    // come up.
    StartCoroutine(SetupRoutine());
}

void MapLocationMarker::OnDisable()
{
    if (m_TapHandler != 0 && MarkerPartExists(TapItem.Get()))
        TapItem->Item().OnClick.Remove(m_TapHandler);
    m_TapHandler = 0;
    // The next Setup looks for the nearest node again, so a marker moved in the meantime gets a
    // fitting one.
    Node = nullptr;
    // If the marker is disabled before Setup has run, it has joined neither the list nor the
    // events and there is nothing to undo.
    if (!Initialised)
        return;
    // Clearing the flag lets Setup run in full after the next enable.
    Initialised = false;
    if (Ref<GameContext> context = GameContext::Instance(); context != nullptr)
        context->LocationMarkers->Remove(Ref<NuvroEngine::NovaBehaviour>(this));
    SubscribeHub(false);
}

void MapLocationMarker::SubscribeHub(bool subscribe)
{
    Ref<GameEvents> hub = GameEvents::Current();
    if (hub == nullptr)
        return;
    // The handlers are built anew on each call, so removal depends on a handler being matched by
    // its target and method.
    const Ref<MapLocationMarker> self(this);
    const GameEvents::ItemHandler started(self, &MapLocationMarker::OnTaskStarted);
    const GameEvents::ItemHandler finished(self, &MapLocationMarker::OnTaskFinished);
    const GameEvents::ItemHandler timed(self, &MapLocationMarker::OnTimedEventStarted);
    const GameEvents::Handler firstHalf(self, &MapLocationMarker::OnFirstHalfStarted);
    const GameEvents::Handler secondHalf(self, &MapLocationMarker::OnSecondHalfStarted);
    if (subscribe)
    {
        hub->add_TaskStarted(started);
        hub->add_TaskFinished(finished);
        hub->add_TimedEventStarted(timed);
        // The first half of the day arrives through the hub's ScreenEvent and the second through
        // its StateEvent. The removals below must keep the same pairing.
        hub->add_ScreenEvent(firstHalf);
        hub->add_StateEvent(secondHalf);
    }
    else
    {
        hub->remove_TaskStarted(started);
        hub->remove_TaskFinished(finished);
        hub->remove_TimedEventStarted(timed);
        hub->remove_ScreenEvent(firstHalf);
        hub->remove_StateEvent(secondHalf);
    }
}

ScriptRuntime::IEnumerator MapLocationMarker::SetupRoutine()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    Setup();
}

void MapLocationMarker::Setup()
{
    // Setup can also be called by name through the registration; a second run would add the marker
    // and its handlers twice.
    if (Initialised)
        return;
    Initialised = true;
    if (Ref<Game::FrontEnd::MenuPanel> panel = MarkerPanel(); panel != nullptr)
    {
        Ref<Game::FrontEnd::MarkerOptionGroup> close = panel->Group(Game::FrontEnd::MenuPanel::kCloseViewGroup);
        if (close != nullptr)
        {
            // The group's options are set before ApplyCameraMode is called, here and in the two
            // task handlers alike.
            close->SecondOption = true;
            close->Scale = kMarkerScale;
        }
        panel->ApplyCameraMode();
        // MarkerWidget returns the panel's owner, so a panel without one has its marker rebuilt
        // before anything needs the widget.
        if (!MarkerPartExists(panel->get_Owner().Get()))
            panel->RebuildMarker();
    }
    Ref<GameContext> context = GameContext::Instance();
    if (context != nullptr)
    {
        SubscribeHub(true);
        context->LocationMarkers->Add(Ref<NuvroEngine::NovaBehaviour>(this));
        // The events report only later changes, so the current half has to be read once here.
        IsFirstHalfOfDay = GameEvents::FirstHalfOfDay();
    }
    MapPlaceCatalog* catalog = MapPlaceCatalog::Installed();
    // Without a catalog, or with an id it does not know, Place stays null. The marker still counts
    // as initialised, so the lookup is tried again only after a disable and enable.
    Place = catalog != nullptr ? catalog->GetPlace(LocationId) : nullptr;
    if (Place == nullptr)
        return;
    LoadedPlaceId = Place->Id;
    IsOpen = false;
    RefreshLock();
    // A node that is already set is kept; otherwise the one nearest to the marker is taken.
    if (!MarkerPartExists(Node.Get()) && context != nullptr)
        Node = context->FindNearestNode(false, transform()->position());
    RefreshTaskState();
}

void MapLocationMarker::RefreshLock()
{
    if (Place == nullptr)
        return;
    // The marker is closed here whether the place is locked or not; even with the open badge, a
    // tap counts only after Expand.
    IsOpen = false;
    // The locked badge needs both a place that requires a task and a player without a record of
    // its unlock task. A place that requires none gets the open badge at once.
    SetBadgeState(Place->RequiresTask && !HoldsTaskRecord(Place->UnlockTaskId) ? kBadgeLocked : kBadgeOpen);
    StartCoroutine(System::String::New(kHideWidgetRoutine));
    // Listeners are told on each refresh, even if the marker was closed before.
    m_OpenChanged.Invoke(IsOpen);
}

// The loop condition also covers a missing place or task list, for which the answer is false.
bool MapLocationMarker::PlaceRunsTask(int32_t taskId) const
{
    for (int32_t i = 0; Place != nullptr && Place->TaskIds != nullptr && i < Place->TaskIds->Count(); ++i)
        if ((*Place->TaskIds)[i] == taskId)
            return true;
    return false;
}

void MapLocationMarker::RefreshTaskState()
{
    Ref<GameEvents> hub = GameEvents::Current();
    if (GameContext::Instance() == nullptr || Place == nullptr || hub == nullptr)
        return;
    // The flag is cleared only past the checks above, so without a context, place or hub it keeps
    // its last value. The loop stops at the first running task; which one it is does not matter
    // here.
    HasRunningTask = false;
    for (int32_t i = 0; Place->TaskIds != nullptr && i < Place->TaskIds->Count() && !HasRunningTask; ++i)
        HasRunningTask = hub->IsTaskRunning((*Place->TaskIds)[i]);
}

void MapLocationMarker::OnTaskStarted(Ref<ScriptRuntime::Object> task)
{
    (void)task;
    if (Place == nullptr)
        return;
    // The event's task is not looked at. The state is worked out from the place's own tasks, so a
    // task that belongs elsewhere does not set the flag.
    RefreshTaskState();
    // The start may have created the record that unlocks this place, so the badge is worked out
    // again, which also closes the marker.
    if (Place->RequiresTask)
        RefreshLock();
    if (!HasRunningTask)
        return;
    if (Ref<Game::FrontEnd::MenuPanel> panel = MarkerPanel(); panel != nullptr)
    {
        panel->SetSprite(System::String::New(kRunningTaskSprite));
        if (Ref<Game::FrontEnd::MarkerOptionGroup> close = panel->Group(Game::FrontEnd::MenuPanel::kCloseViewGroup); close != nullptr)
        {
            close->SecondOption = false;
            // The scale is saved before it is overwritten, because OnTaskFinished puts it back.
            SavedMarkerScale = close->Scale;
            close->Scale = kRunningTaskScale;
        }
        panel->ApplyCameraMode();
    }
}

void MapLocationMarker::OnTimedEventStarted(Ref<ScriptRuntime::Object> timedEvent)
{
    auto* started = dynamic_cast<MapTimedEvent*>(timedEvent.Get());
    // HasRunningTask must already be set, by OnTaskStarted or Setup, so the countdown appears only
    // if the task start was handled before this event.
    if (started == nullptr || !HasRunningTask || !PlaceRunsTask(started->Id) || !started->ShowsCountdown)
        return;
    // Only a task that shows a timer puts its countdown under the marker.
    Ref<GameEvents> hub = GameEvents::Current();
    if (hub == nullptr || hub->RunningTask == nullptr || hub->RunningTask->Id != started->Id || !hub->RunningTask->get_ShowsTimer())
        return;
    // A timer from before is removed first, so two countdowns never sit under one marker.
    if (MarkerPartExists(TaskTimer.Get()))
        NuvroEngine::Object::Destroy(TaskTimer.Get());
    Ref<NuvroEngine::GameObject> prefab = NuvroEngine::CastTo<NuvroEngine::GameObject>(NuvroEngine::Resources::Load(System::String::New(kTimerPath)).Get());
    if (!MarkerPartExists(prefab.Get()))
        return;
    TaskTimer = NuvroEngine::Object::Instantiate(prefab);
    if (TaskTimer == nullptr)
        return;
    Ref<NuvroEngine::GameObject> widget = MarkerWidget();
    // Without a widget the timer hangs on the marker itself. Position and scale are set after the
    // parent, because keeping the world placement makes the engine recompute the local values.
    TaskTimer->transform()->SetParent(widget != nullptr ? widget->transform() : transform(), true);
    TaskTimer->transform()->set_localPosition(kTimerPosition);
    TaskTimer->transform()->set_localScale(NuvroEngine::Vector3{1.0f, 1.0f, 1.0f});
    // The routine takes its timer from TaskTimer when it begins, so that field has to be filled by
    // now.
    StartCoroutine(CountdownRoutine(started->Id, started->Duration));
}

void MapLocationMarker::OnTaskFinished(Ref<ScriptRuntime::Object> task)
{
    (void)task;
    // The flag still holds the state from before this event, because RefreshTaskState comes last.
    // Refreshed first, it could already be false and the running-task look would stay.
    if (HasRunningTask)
    {
        if (Ref<Game::FrontEnd::MenuPanel> panel = MarkerPanel(); panel != nullptr)
        {
            panel->ApplySprite();
            if (Ref<Game::FrontEnd::MarkerOptionGroup> close = panel->Group(Game::FrontEnd::MenuPanel::kCloseViewGroup); close != nullptr)
            {
                close->SecondOption = true;
                close->Scale = SavedMarkerScale;
            }
            panel->ApplyCameraMode();
        }
        if (MarkerPartExists(TaskTimer.Get()))
        {
            NuvroEngine::Object::Destroy(TaskTimer.Get());
            TaskTimer = nullptr;
        }
    }
    RefreshTaskState();
}

ScriptRuntime::IEnumerator MapLocationMarker::CountdownRoutine(int32_t taskId, int32_t duration)
{
    Ref<NuvroEngine::GameObject> timer = TaskTimer;
    Ref<RichText::RichTextBase> text = timer->GetComponentInChildren<RichText::RichTextBase>(true);
    // The start time is read once, before the loop; without a record it counts as 0.
    Ref<Game::Missions::TimedEventRecord> record = Game::Figures::PlayerData::Instance()->FindTimedEvent(taskId);
    const int64_t startTime = record != nullptr ? record->StartTime : 0;
    // The routine ends by itself when its timer is destroyed or another has taken its place in
    // TaskTimer, so no one has to stop it.
    while (MarkerPartExists(timer.Get()) && timer.Get() == TaskTimer.Get())
    {
        Ref<GameEvents> hub = GameEvents::Current();
        const int64_t now = hub != nullptr ? hub->get_TimeOfDay() : 0;
        // With a start at 1000, a duration of 300 and the clock at 1180, 120 seconds are left.
        // Once over, the text stays at zero until OnTaskFinished removes the timer.
        if (MarkerPartExists(text.Get()))
            text->set_text(System::String::New(CountdownText(startTime - now + duration)));
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    }
}

// Each change of the half-day goes through RefreshLock, so a marker that was open is closed and
// has to be expanded again.
void MapLocationMarker::OnFirstHalfStarted()
{
    IsFirstHalfOfDay = true;
    RefreshLock();
}

void MapLocationMarker::OnSecondHalfStarted()
{
    IsFirstHalfOfDay = false;
    RefreshLock();
}

// The animator is looked up once and kept, and looked up again if it has been destroyed. The
// result is null or a live animator, so callers can use a plain null check.
Ref<NuvroEngine::Animator> MapLocationMarker::MarkerAnimator()
{
    if (!MarkerPartExists(Animator.Get()))
    {
        Animator = GetComponent<NuvroEngine::Animator>();
        if (MarkerPartExists(Animator.Get()) && !MarkerPartExists(AnimatorCompanion.Get()))
            AnimatorCompanion = Animator->GetComponent<NuvroEngine::NovaBehaviour>();
    }
    return MarkerPartExists(Animator.Get()) ? Animator : nullptr;
}

void MapLocationMarker::PlayIdle()
{
    Ref<NuvroEngine::Animator> animator = MarkerAnimator();
    if (animator == nullptr)
        return;
    if (MarkerPartExists(AnimatorCompanion.Get()))
        AnimatorCompanion->set_enabled(true);
    animator->Play(System::String::New(kIdleState), 0, 0.0f);
    animator->set_enabled(true);
}

void MapLocationMarker::FreezeIdle()
{
    Ref<NuvroEngine::Animator> animator = MarkerAnimator();
    if (animator == nullptr)
        return;
    // The idle state is rewound to its start before the animator stops, so the marker always
    // freezes in the same pose.
    animator->Play(System::String::New(kIdleState), 0, 0.0f);
    animator->StopPlayback();
    animator->set_enabled(false);
    if (MarkerPartExists(AnimatorCompanion.Get()))
        AnimatorCompanion->set_enabled(false);
    // The scale is reset after the animator is off, when it can no longer write over the value.
    animator->transform()->set_localScale(NuvroEngine::Vector3{1.0f, 1.0f, 1.0f});
}

// A visible badge goes with a still marker: showing one freezes the idle animation and HideBadge
// starts it again. Without a badge nothing is changed here.
void MapLocationMarker::SetBadgeState(int32_t state)
{
    if (!MarkerPartExists(Badge.Get()))
        return;
    Badge->gameObject()->SetActive(true);
    Badge->SetState(state);
    FreezeIdle();
}

void MapLocationMarker::HideBadge()
{
    if (MarkerPartExists(Badge.Get()))
        Badge->gameObject()->SetActive(false);
    PlayIdle();
}

void MapLocationMarker::Expand()
{
    HideBadge();
    // The flags are set before the event is raised, so a listener that asks the marker sees the
    // new state.
    IsOpen = true;
    IsCollapsed = false;
    m_OpenChanged.Invoke(true);
    StartCoroutine(System::String::New(kShowWidgetRoutine));
}

void MapLocationMarker::Collapse()
{
    // Collapse shows the open badge without looking at the lock; only RefreshLock decides about
    // that.
    SetBadgeState(kBadgeOpen);
    IsOpen = false;
    IsCollapsed = true;
    // SetBadgeState returns early when there is no badge, so the freeze is repeated for markers
    // without one.
    FreezeIdle();
    m_OpenChanged.Invoke(false);
    StartCoroutine(System::String::New(kHideWidgetRoutine));
}

Ref<Game::FrontEnd::MenuPanel> MapLocationMarker::MarkerPanel()
{
    Ref<Game::FrontEnd::MenuPanel> panel = GetComponent<Game::FrontEnd::MenuPanel>();
    return MarkerPartExists(panel.Get()) ? panel : nullptr;
}

Ref<NuvroEngine::GameObject> MapLocationMarker::MarkerWidget()
{
    Ref<Game::FrontEnd::MenuPanel> marker = MarkerPanel();
    return marker != nullptr && MarkerPartExists(marker->get_Owner().Get()) ? marker->get_Owner() : nullptr;
}

// Without a widget the option flags are left alone too. Otherwise the panel's widget, both groups
// and the object itself get the same value, so they do not drift apart.
void MapLocationMarker::SetWidgetShown(bool shown)
{
    Ref<NuvroEngine::GameObject> widget = MarkerWidget();
    if (widget == nullptr)
        return;
    Ref<Game::FrontEnd::MenuPanel> panel = MarkerPanel();
    if (MarkerPartExists(panel->Widget.Get()))
        panel->Widget->FirstOption = shown;
    for (int32_t group = 0; group < 2; ++group)
        if (Ref<Game::FrontEnd::MarkerOptionGroup> options = panel->Group(group); options != nullptr)
            options->FirstOption = shown;
    widget->SetActive(shown);
}

void MapLocationMarker::SetSecondOption(bool on)
{
    Ref<Game::FrontEnd::MenuPanel> panel = MarkerPanel();
    if (panel == nullptr || !MarkerPartExists(panel->Widget.Get()))
        return;
    panel->Widget->SecondOption = on;
    if (MarkerPartExists(panel->Widget->SecondSprite.Get()))
        panel->Widget->SecondSprite->gameObject()->SetActive(on);
}

// Showing and hiding both wait for two ends of frame. With equal waits, requests made in one frame
// take effect in the order they were made; a shorter wait in one could let an older request win.
ScriptRuntime::IEnumerator MapLocationMarker::ShowWidgetRoutine()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    SetWidgetShown(true);
}

ScriptRuntime::IEnumerator MapLocationMarker::HideWidgetRoutine()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    SetWidgetShown(false);
}

void MapLocationMarker::OnTap()
{
    Ref<GameContext> context = GameContext::Instance();
    // A closed marker ignores taps, and so does one whose context or path finder is gone or does
    // not allow interaction.
    if (!IsOpen || context == nullptr || !MarkerPartExists(context->PathFinder.Get()) || !context->CanInteract())
        return;
    // An avatar already standing on the node has no walk to finish, so the arrival is called
    // directly. Without a node there is no walk, but the camera still goes to the close view.
    if (MarkerPartExists(Node.Get()) && context->PathFinder->AvatarNode().Get() == Node.Get())
        OnArrived();
    else
    {
        if (MarkerPartExists(Node.Get()))
            context->PathFinder->WalkTo(Node, MapPathfinderBase::ArrivalAction(Ref<MapLocationMarker>(this), &MapLocationMarker::OnArrived));
        if (MarkerPartExists(context->TouchCamera.Get()))
            context->TouchCamera->ShowCloseView(true);
    }
    // FreezeIdle switches the animator off, so a frozen marker gives neither the tap animation nor
    // its sound.
    if (Ref<NuvroEngine::Animator> animator = MarkerAnimator(); animator != nullptr && animator->enabled())
    {
        animator->Play(System::String::New(kTapState));
        if (Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance(); sounds != nullptr)
        {
            Game::Core::SoundPlayRequest request;
            request.name = kTapSound;
            sounds->Play(request);
        }
    }
}

void MapLocationMarker::OnArrived()
{
    Ref<GameContext> context = GameContext::Instance();
    // The walk is stopped before the checks below, so the avatar halts even if entering is
    // refused.
    if (context != nullptr && MarkerPartExists(context->PathFinder.Get()))
        context->PathFinder->StopWalk(true, true);
    // A refused arrival is not tried again by itself; the player has to tap once more.
    if (EnteringIsHeld() || TintIsChanging())
        return;
    EnterLocation();
}

void MapLocationMarker::EnterLocation()
{
    Ref<GameContext> context = GameContext::Instance();
    ShopSceneHandOver* shop = ShopSceneHandOver::Installed();
    // Everything needed is checked before the first save, so a refused entry leaves no saved state
    // behind.
    if (context == nullptr || context->IsLeaving() || Place == nullptr || shop == nullptr || !MarkerPartExists(context->PathFinder.Get()))
        return;
    // The return position, camera angle, clock and avatar place are stored while the map is still
    // there, ahead of the scene load at the end.
    GameContext::SetReturnState(context->PathFinder->transform()->position(), context->CameraAngleIndex);
    GameEvents::SaveClock(true);
    context->SaveAvatarPlace();

    Ref<NuvroEngine::Object> content = Place->PlaceContent;
    // The place's own content is the fallback. Starting at -1 lets a priority of 0 win and leaves
    // negative ones out; among equals the first stays, so priorities 1, 3, 3 pick the second
    // variant.
    int32_t best = -1;
    for (int32_t i = 0; Place->Variants != nullptr && i < Place->Variants->Count(); ++i)
    {
        const Ref<MapPlaceVariant>& variant = (*Place->Variants)[i];
        // A variant counts only if it is enabled, names a task of which the player holds a record,
        // and has content that still exists.
        if (variant == nullptr || !variant->Enabled || variant->TaskId < 0 || !HoldsTaskRecord(variant->TaskId) || !MarkerPartExists(variant->Content.Get()))
            continue;
        if (variant->Priority > best)
        {
            best = variant->Priority;
            content = variant->Content;
        }
    }
    shop->SetContent(content);
    shop->SetPlace(Place);

    // The flag may date from an earlier event, so it is worked out again before the running task
    // is handed over.
    RefreshTaskState();
    // The search does not stop at a match, so the last running task in the place's list wins: with
    // 4 and 7 both running, 7 is handed over. With none, -1 is.
    RunningTaskId = -1;
    if (HasRunningTask)
        if (Ref<GameEvents> hub = GameEvents::Current(); hub != nullptr)
            for (int32_t i = 0; Place->TaskIds != nullptr && i < Place->TaskIds->Count(); ++i)
                if (hub->IsTaskRunning((*Place->TaskIds)[i]))
                    RunningTaskId = (*Place->TaskIds)[i];
    shop->SetRunningTask(RunningTaskId);

    // Leaving is announced once the hand-over is complete and before the load, so listeners still
    // have the map in place.
    context->RaiseLeaving();
    Game::FrontEnd::SceneLoader::LoadScene(shop->SceneName(), true);
}
} // namespace Game::Map

namespace
{
// The event is not registered as a field, so its references are reported here; otherwise the
// runtime's walk over references would not come across the subscribers.
void TraverseMapLocationMarker(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<Game::Map::MapLocationMarker*>(object)->m_OpenChanged.VisitReferences(visitor);
}
} // namespace

// Fields and methods are reached from the runtime by these strings, so renaming a member in C++
// must leave its string as it is.
NUVRO_SCRIPT_CLASS(Game::Map::MapLocationMarker, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "MapLocationMarker")
{
    using Game::Map::MapLocationMarker;
    c.Traverse(&TraverseMapLocationMarker);
    c.Method("ctor", &MapLocationMarker::ctor);
    c.Field("LocationId", &MapLocationMarker::LocationId);
    c.Field("LoadedPlaceId", &MapLocationMarker::LoadedPlaceId);
    c.Field("HasRunningTask", &MapLocationMarker::HasRunningTask);
    c.Field("RunningTaskId", &MapLocationMarker::RunningTaskId);
    c.Field("Node", &MapLocationMarker::Node);
    c.Field("IsFirstHalfOfDay", &MapLocationMarker::IsFirstHalfOfDay);
    c.Field("IsOpen", &MapLocationMarker::IsOpen);
    c.Field("Initialised", &MapLocationMarker::Initialised);
    c.Field("IsCollapsed", &MapLocationMarker::IsCollapsed);
    c.Field("SavedMarkerScale", &MapLocationMarker::SavedMarkerScale);
    c.Field("Place", &MapLocationMarker::Place);
    c.Field("Badge", &MapLocationMarker::Badge);
    c.Field("TaskTimer", &MapLocationMarker::TaskTimer);
    c.Field("AnimatorCompanion", &MapLocationMarker::AnimatorCompanion);
    c.Field("Animator", &MapLocationMarker::Animator);
    c.Field("TapItem", &MapLocationMarker::TapItem);
    c.Method("OnEnable", &MapLocationMarker::OnEnable);
    c.Method("OnDisable", &MapLocationMarker::OnDisable);
    c.Method("SetupRoutine", &MapLocationMarker::SetupRoutine);
    c.Method("Setup", &MapLocationMarker::Setup);
    c.Method("RefreshLock", &MapLocationMarker::RefreshLock);
    c.Method("RefreshTaskState", &MapLocationMarker::RefreshTaskState);
    c.Method("OnTaskStarted", &MapLocationMarker::OnTaskStarted);
    c.Method("OnTaskFinished", &MapLocationMarker::OnTaskFinished);
    c.Method("OnTimedEventStarted", &MapLocationMarker::OnTimedEventStarted);
    c.Method("OnFirstHalfStarted", &MapLocationMarker::OnFirstHalfStarted);
    c.Method("OnSecondHalfStarted", &MapLocationMarker::OnSecondHalfStarted);
    c.Method("Expand", &MapLocationMarker::Expand);
    c.Method("EnableMarkerOption", &MapLocationMarker::EnableMarkerOption);
    c.Method("DisableMarkerOption", &MapLocationMarker::DisableMarkerOption);
    c.Method("Collapse", &MapLocationMarker::Collapse);
    c.Method("Refresh", &MapLocationMarker::Refresh);
    c.Method("OnTap", &MapLocationMarker::OnTap);
    c.Method("OnArrived", &MapLocationMarker::OnArrived);
    c.Method("EnterLocation", &MapLocationMarker::EnterLocation);
    c.Method("CountdownRoutine", &MapLocationMarker::CountdownRoutine);
    // These two routines are started by name in Expand, Collapse and RefreshLock, so the strings
    // here have to agree with the constants used there.
    c.Method("ShowWidgetRoutine", &MapLocationMarker::ShowWidgetRoutine);
    c.Method("HideWidgetRoutine", &MapLocationMarker::HideWidgetRoutine);
    c.Method("add_OpenChanged", &MapLocationMarker::add_OpenChanged);
    c.Method("remove_OpenChanged", &MapLocationMarker::remove_OpenChanged);
}
