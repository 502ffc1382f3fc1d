/*
 * Runs the map's day clock and the HUD around it: letters, pages, panels and badges, with the
 * mission and task lists refreshed alongside. Update moves the clock through TickClock unless
 * IsHeld stops it; a new unit of time delivers letters and runs the tasks, half a day brings the
 * night, and a new day refreshes the lists and saves. A letter goes from the letter source into
 * PendingMessages, from there into the player data, and by the player data's event into
 * UnreadMessages, which feeds the badge and the letters panel. OnEnable and OnDisable join and
 * leave the player and session events, while what Start joins is left in OnDestroy. The last part
 * registers the fields and methods with the script runtime.
 */
#include "Game/Map/GameEvents.h"

#include <cmath>
#include <string>

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Services/PersistentAppManager.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/SceneState/TitleTransitionManager.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/PlayerRecords.h"
#include "Game/Map/DistrictHudPanels.h"
#include "Game/Map/GameHud.h"
#include "Game/Map/MapMessage.h"
#include "Game/Map/MapPlayerProgress.h"
#include "Game/Map/MapPopupGate.h"
#include "Game/Map/MapSceneParts.h"
#include "Game/Missions/Model/MissionListServices.h"
#include "Game/Online/OnlineSession.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

namespace
{
// The hub that woke last. Awake replaces it without asking, and OnDestroy clears it only when it
// still points to the hub being destroyed.
ScriptRuntime::RunObject<GameEvents> s_CurrentHub;

// The statics kept per run of the script runtime: a restart starts them afresh.
struct HubRunStatics
{
    // Kept here and not in the hub, so the sum and the pending conversation outlive a hub that is
    // destroyed within the same run.
    float bonusCounter = 0.0f;
    std::string pendingConversation;
    // The run of the script runtime the other values belong to.
    uint64_t generation = 0;
};
HubRunStatics s_HubRunStatics;

// Compares the stored generation with the runtime's on each access and falls back to the defaults
// when they differ. Read and change the values through this function: taking s_HubRunStatics
// directly could give values from an earlier run.
HubRunStatics& RunStatics()
{
    if (s_HubRunStatics.generation != ScriptRuntime::RuntimeGeneration())
    {
        s_HubRunStatics = HubRunStatics();
        // Set after the reset, because the fresh struct has put the generation back to 0; without
        // this line the values would be wiped again on the next access.
        s_HubRunStatics.generation = ScriptRuntime::RuntimeGeneration();
    }
    return s_HubRunStatics;
}

Ref<ScriptRuntime::Array<Ref<System::String>>> StateNames(const char* first, const char* second)
{
    Ref<ScriptRuntime::Array<Ref<System::String>>> names = ScriptRuntime::NewArray<Ref<System::String>>(2);
    (*names)[0] = System::String::New(first);
    (*names)[1] = System::String::New(second);
    return names;
}

// Many scene objects are optional, so a missing one is skipped here and the callers need no check
// of their own.
void SetShown(const Ref<NuvroEngine::GameObject>& object, bool shown)
{
    if (object != nullptr)
        object->SetActive(shown);
}
} // namespace

// Sets the defaults that are not zero and creates the lists, so the rest of the class can call
// Count, Add and Clear on them without a null check.
void GameEvents::ctor()
{
    RunningTimedEventId = -1;
    // -1 stands for no mission; CloseLettersPanel puts it back once it has opened the one
    // remembered.
    MissionToOpen = -1;
    // With 480 units at no more than one a second, a day lasts at least eight minutes in which the
    // hub is not held, and the night begins at unit 240.
    DayLength = 480.0f;
    ClockRunning = true;
    IsFirstHalf = true;
    DialDegreesPerFrame = 0.01f;
    PendingMessages = ScriptRuntime::New<System::Collections::Generic::List<Ref<MapMessage>>>();
    UnreadMessages = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    AvailableTasks = ScriptRuntime::New<TaskList>();
    StartedToday = ScriptRuntime::New<TaskList>();
    QueuedTasks = ScriptRuntime::New<TaskList>();
    TaskMarkers = ScriptRuntime::New<System::Collections::Generic::List<Ref<NuvroEngine::GameObject>>>();
    MissionEntries = ScriptRuntime::New<System::Collections::Generic::List<Ref<Game::Missions::MissionEntryWidget>>>();
    PlayedConversations = ScriptRuntime::New<System::Collections::Generic::List<Ref<System::String>>>();
    // No task has finished yet: the first queued one waits for no pause.
    LastTaskDoneAt = -1.0e30f;
}

// Null until a hub has woken and again once that hub is destroyed, so callers have to check the
// result.
Ref<GameEvents> GameEvents::Current()
{
    return Ref<GameEvents>(s_CurrentHub.Get());
}

// The fresh values are stamped with the present generation, so the next access through RunStatics
// takes them as current.
void GameEvents::ResetStatics()
{
    s_CurrentHub.Clear();
    s_HubRunStatics = HubRunStatics();
    s_HubRunStatics.generation = ScriptRuntime::RuntimeGeneration();
}

float GameEvents::BonusCounter()
{
    return RunStatics().bonusCounter;
}

void GameEvents::AddBonus(float amount)
{
    RunStatics().bonusCounter += amount;
}

std::string GameEvents::PendingConversation()
{
    return RunStatics().pendingConversation;
}

void GameEvents::SetPendingConversation(const std::string& name)
{
    RunStatics().pendingConversation = name;
}

// Keeps the first context found. A null answer is not kept, so a call made before the context
// exists does no harm and the next one looks again.
Ref<GameContext> GameEvents::Context()
{
    if (CachedContext != nullptr)
        return CachedContext;
    if (Ref<GameContext> current = GameContext::Instance(); current != nullptr)
        CachedContext = current;
    return CachedContext;
}

// Without a hub the answer is true: a scene that has no clock counts as being in the first half of
// the day.
bool GameEvents::FirstHalfOfDay()
{
    Ref<GameEvents> hub = Current();
    return hub == nullptr || hub->IsFirstHalf;
}

void GameEvents::SaveClock(bool alsoProfile)
{
    Ref<GameEvents> hub = Current();
    if (hub != nullptr)
        hub->SaveCycle(alsoProfile);
}

// Copies the day, the time and the day counts by district into a record and hands it to the
// installed progress. Throws a null reference when none is installed, which is why TickClock and
// OnDisable look for one first. The result is null unless the profile record was asked for.
Ref<ScriptRuntime::Object> GameEvents::SaveCycle(bool alsoProfile)
{
    MapPlayerProgress* progress = MapPlayerProgress::Installed();
    if (progress == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    MapClockRecord clock;
    clock.day = Day;
    clock.timeOfDay = TimeOfDay;
    clock.districtDays.assign(DaysPerDistrict.begin(), DaysPerDistrict.end());
    progress->SetCycleValues(clock);
    return alsoProfile ? progress->BuildProfileRecord() : nullptr;
}

// Turns the dial to the angle of the given time: with a day of 480, time 120 gives a quotient of 4
// and an angle of -90 degrees. ClockDial must be set, as the callers here check.
void GameEvents::SetTimeOfDay(int32_t time)
{
    TimeOfDay = time;
    // Time 0 divides by an infinite quotient, which gives 0 degrees.
    const float quotient = DayLength / static_cast<float>(time);
    float angle = -360.0f / quotient;
    // Dividing -360 by infinity gives negative zero, which compares equal to 0 and is replaced by
    // plain 0.
    if (angle == 0.0f)
        angle = 0.0f;
    ClockDial->transform()->set_localEulerAngles(NuvroEngine::Vector3{0.0f, 0.0f, angle});
}

// Looks the district up with find, as the index operator would add an entry for a district that
// was merely asked about. An unknown district has 0 days.
int32_t GameEvents::DaysInDistrict(int32_t district) const
{
    const auto found = DaysPerDistrict.find(district);
    return found != DaysPerDistrict.end() ? found->second : 0;
}

void GameEvents::CountDayInCurrentDistrict()
{
    // The map scene always has its context while the clock runs; the zone it tracks is
    // the district.
    Ref<GameContext> context = Context();
    const int32_t district = context != nullptr ? context->get_CurrentZone() : 0;
    // The index operator adds a missing district at 0, so its first day counts as 1.
    ++DaysPerDistrict[district];
}

// Moves the clock on by kSkipUnits and over at most one day change. What goes beyond the end of
// the day is kept, unlike in TickClock, which starts at 0: with a day of 480, time 500 becomes 20
// of the next day. The start of that day is left to the next TickClock, which sees that Day
// differs from LastProcessedDay.
void GameEvents::SkipTimeForward()
{
    TimeOfDay += kSkipUnits;
    if (DayLength <= static_cast<float>(TimeOfDay))
    {
        TimeOfDay -= static_cast<int32_t>(DayLength);
        ++Day;
        CountDayInCurrentDistrict();
    }
    if (ClockDial != nullptr)
        SetTimeOfDay(TimeOfDay);
    // Letters whose time was skipped over go out now, since TickClock notices just the units it
    // adds itself.
    DeliverPendingMessages();
}

void GameEvents::SkipTimeBack()
{
    TimeOfDay -= kSkipUnits;
    if (ClockDial != nullptr)
        SetTimeOfDay(TimeOfDay);
}

// A start at normalized time 1 puts the state at the end of its clip, so the panel takes its final
// pose without the slide. PanelAnimator must be set.
void GameEvents::PlayPanelState(const char* state, bool animate)
{
    if (animate)
        PanelAnimator->Play(System::String::New(state));
    else
        PanelAnimator->Play(System::String::New(state), 0, 1.0f);
}

// Opens from the closed or the peek state and closes from the open or the peek state; in any other
// state, such as a slide still running, nothing happens and the answer is false. When opening, the
// answer is that of RunOpenRefreshes.
bool GameEvents::SetPanelOpen(bool open, bool animate)
{
    if (PanelAnimator == nullptr)
        return false;
    if (open)
    {
        if (!Core::AnimatorHelper::IsInAnyState(PanelAnimator, StateNames(kPanelClosedState, kPanelPeekState)))
            return false;
        PlayPanelState(kPanelOpenState, animate);
        return RunOpenRefreshes();
    }
    if (!Core::AnimatorHelper::IsInAnyState(PanelAnimator, StateNames(kPanelOpenState, kPanelPeekState)))
        return false;
    PlayPanelState(kPanelClosedState, animate);
    SetShown(PanelC, false);
    SetShown(PanelD, false);
    RunCloseRefresh();
    StartClosingRoutine();
    return true;
}

// An inactive HUD counts as busy. Otherwise the panel must be in its busy state and at
// kPanelBusyFrom or later, so the first part of that state still reads as free.
bool GameEvents::IsScreenBusy()
{
    if (!gameObject()->activeInHierarchy())
        return true;
    // A HUD without the sliding panel has no slide to be busy with.
    return PanelAnimator != nullptr && Core::AnimatorHelper::IsInState(PanelAnimator, System::String::New(kPanelBusyState)) &&
           Core::AnimatorHelper::GetNormalizedTime(PanelAnimator) >= kPanelBusyFrom;
}

// Reads the pending count anew each time, so any event can call it without passing a number. No
// session counts as 0. The number is hidden at 0, while the label stays and changes its text: 0, 1
// and 2 or more have a key each. It is also the handler of a language change, which needs the
// label translated again.
void GameEvents::UpdateBadge()
{
    Online::MatchSession* session = Online::MatchSession::Current();
    const int32_t pending = session != nullptr ? session->PendingCount() : 0;
    BadgeText->gameObject()->SetActive(pending > 0);
    if (pending > 0)
        BadgeText->set_text(System::String::New(std::to_string(pending)));
    const char* key = pending <= 0 ? kBadgeNoneKey : (pending == 1 ? kBadgeOneKey : kBadgeManyKey);
    BadgeLabel->set_text(System::String::New(Core::LocalizationService::GetText(key)));
}

// Runs before OnEnable and Start, so Current() already gives this hub when they join the events.
// Either component lookup is left out when its scene object is not assigned.
void GameEvents::Awake()
{
    s_CurrentHub.Set(Ref<GameEvents>(this));
    if (MissionScroll != nullptr)
        MissionDistrictHeader = MissionScroll->GetComponent<Game::Missions::MissionDistrictHeader>();
    if (ContextSource != nullptr)
        ContextLink = ContextSource->GetComponent<GameContext>();
}

// Adds the frame's time, moves the clock by at most one unit and then handles what the move
// brought: letters and tasks on a new unit, the night at half the day, and the new day's start.
// The opening test is written as a negation so that a length that is not a number also ends here.
void GameEvents::TickClock(float deltaTime)
{
    // A day of no length has no units to count.
    if (!(DayLength > 0.0f))
        return;
    SecondAccumulator += deltaTime;
    // Taken before the step below, so the two times differ just in a frame where this method moved
    // the clock; a jump made by the skip methods does not count as a unit.
    PreviousTimeOfDay = TimeOfDay;
    // A frame longer than a second still moves the clock on by one unit: the rest is
    // dropped.
    if (SecondAccumulator > 1.0f)
    {
        SecondAccumulator = 0.0f;
        // With the clock stopped the seconds still run off, but the time stays, so neither letters
        // nor tasks are run.
        TimeOfDay += ClockRunning ? 1 : 0;
        // With a day of 480, time 479 steps to 480, which becomes time 0 of the next day; 480
        // itself is not kept.
        if (DayLength <= static_cast<float>(TimeOfDay))
        {
            ++Day;
            TimeOfDay = 0;
            DialDegreesPerFrame = 0.0f;
            CountDayInCurrentDistrict();
        }
    }
    Ref<DayPhaseController> phase = DayPhaseController::Current();
    if (TimeOfDay != PreviousTimeOfDay)
    {
        DeliverPendingMessages();
        RunTaskUnit();
        // IsFirstHalf lets this happen once a day: it goes down here and comes back with the new
        // day. The test is >= and not ==, so a skip that jumps past the half still brings the
        // night at the next unit.
        if (TimeOfDay >= static_cast<int32_t>(DayLength * 0.5f) && IsFirstHalf)
        {
            IsFirstHalf = false;
            if (phase != nullptr)
                phase->SwitchToNight();
            StartCoroutine(BeginNight());
        }
    }
    // Compares the days instead of acting where Day is raised, so a day gained by SkipTimeForward
    // gets the same start as one that ran out.
    if (LastProcessedDay != Day)
    {
        IsFirstHalf = true;
        StartedToday->Clear();
        if (phase != nullptr)
            phase->SwitchToDay();
        StartCoroutine(BeginNewDay());
        MapPlayerProgress* progress = MapPlayerProgress::Installed();
        if (progress != nullptr)
            progress->ClearDayLists();
        RefreshMessages(true);
        // The day's lists have been cleared and the letters tested by now, so the profile record
        // is built after those changes. SaveCycle throws without a progress, hence the check.
        if (progress != nullptr)
            SaveCycle(true);
        LastProcessedDay = Day;
    }
}

// Starts the part of the new day that comes kCycleEventDelay after the switch of phase.
// m_ScreenEvent is the one that announces the day, as ReadClockBack shows too.
ScriptRuntime::IEnumerator GameEvents::BeginNewDay()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kCycleEventDelay);
    RefreshAvailableTasks(true);
    m_ScreenEvent.Invoke();
}

// The night's counterpart of BeginNewDay: the markers are built before m_StateEvent announces the
// night, so its listeners find them in place.
ScriptRuntime::IEnumerator GameEvents::BeginNight()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kCycleEventDelay);
    BuildNightMarkers();
    m_StateEvent.Invoke();
}

// Joins the events that are kept for the hub's whole life, also while it is disabled, and reads
// the clock back before the coroutine builds lists that depend on the day and the time.
void GameEvents::Start()
{
    // The figure panel opens over the map: the HUD slides out while it shows.
    if (Ref<GameHud> hud = GameHud::Instance(); Context() != nullptr && hud != nullptr && hud->figurePanel != nullptr)
    {
        // Remembered so that OnDestroy takes the handlers off this same panel, even when the HUD
        // is gone by then or has another one.
        HeardFigurePanel = hud->figurePanel;
        HeardFigurePanel->add_Closed(Handler(this, &GameEvents::ShowHud));
        HeardFigurePanel->add_Opened(Handler(this, &GameEvents::HideHud));
    }
    if (FrontEnd::ITitleTransitionManager* titles = FrontEnd::ITitleTransitionManager::Instance(); titles != nullptr)
        titles->AddLanguageChanged(FrontEnd::LanguageChangedHandler(this, &GameEvents::UpdateBadge));
    ReadClockBack();
    SetShown(PageObject(kTimerPage), false);
    // Both are set directly, as ShowPage would also reset the animators and touch the badge.
    Page = kTaskPage;
    PreviousPage = kTaskPage;
    HearExtraPanel(true);
    StartCoroutine(BuildListsAtFrameEnd());
}

ScriptRuntime::IEnumerator GameEvents::BuildListsAtFrameEnd()
{
    // A title transition running at the start holds the lists until it has finished.
    if (FrontEnd::ITitleTransitionManager* titles = FrontEnd::ITitleTransitionManager::Instance(); titles != nullptr && titles->IsTransitioning())
    {
        // The manager is asked for again on each frame, because it may go away during the wait;
        // the wait then ends as if the transition had finished.
        for (titles = FrontEnd::ITitleTransitionManager::Instance(); titles != nullptr && titles->IsTransitioning();
             titles = FrontEnd::ITitleTransitionManager::Instance())
            co_yield nullptr;
        // Builds the lists itself, so the routine ends here and they are not built twice.
        OnTransitionFinished();
        co_return;
    }
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    // The map's lists once the scene has started: the letters tested, the missions of the
    // current district (all without a context) and the day's tasks.
    RefreshMessages(true);
    Ref<GameContext> context = Context();
    BuildMissionList(context != nullptr ? context->get_CurrentZone() : kAllDistricts);
    RefreshAvailableTasks(true);
    StartCoroutine(FocusClaimableAfterDialogue());
}

// Fills the record with the present values before the read, so the clock stays as it is when no
// progress is installed. Then it brings the dial, the phase and the listeners in line with the
// result.
void GameEvents::ReadClockBack()
{
    MapClockRecord clock;
    clock.day = Day;
    clock.timeOfDay = TimeOfDay;
    clock.districtDays.assign(DaysPerDistrict.begin(), DaysPerDistrict.end());
    if (MapPlayerProgress* progress = MapPlayerProgress::Installed(); progress != nullptr)
        progress->ReadCycleValues(clock);
    Day = clock.day;
    TimeOfDay = clock.timeOfDay;
    // The counts have been copied into the record above, so none is lost here, and a district the
    // record does not hold disappears.
    DaysPerDistrict.clear();
    std::string districts;
    for (const auto& [district, days] : clock.districtDays)
    {
        DaysPerDistrict[district] = days;
        districts += " (" + std::to_string(district) + ", " + std::to_string(days) + ")";
    }
    NuvroEngine::Debug::Log(System::String::New(std::string(kClockReadBackLog) + std::to_string(clock.day) + ", time " + std::to_string(clock.timeOfDay) +
                                                ", districts" + districts));
    // The day read back has begun already: its start is not handled again.
    PreviousTimeOfDay = TimeOfDay;
    LastProcessedDay = Day;
    // A clock of no length has no angle to show.
    if (ClockDial != nullptr && DayLength > 0.0f)
        SetTimeOfDay(TimeOfDay);
    // Set from the time read back, so a clock that resumes at night does not start the night a
    // second time in TickClock.
    IsFirstHalf = clock.InFirstHalf(DayLength);
    if (Ref<DayPhaseController> phase = DayPhaseController::Current(); phase != nullptr)
        phase->ShowPhaseAtOnce(IsFirstHalf);
    // The listeners hear of the phase at once, without the delay that BeginNewDay and BeginNight
    // put before the same events.
    if (IsFirstHalf)
        m_ScreenEvent.Invoke();
    else
        m_StateEvent.Invoke();
}

// Builds the lists after a title transition, with the missions of all districts and not just the
// current one. A coroutine cannot be started on an inactive object, so the last step is left out
// while the hub is inactive.
void GameEvents::OnTransitionFinished()
{
    RefreshMessages(true);
    BuildMissionList(kAllDistricts);
    RefreshAvailableTasks(true);
    if (gameObject()->activeInHierarchy())
        StartCoroutine(FocusClaimableAfterDialogue());
}

// Any single reason is enough: a dialogue, the HUD's overlay, an open paged panel, either pause
// flag or the hub's own busy state. Paused is the hub's own switch, while GamePaused follows the
// app manager.
bool GameEvents::IsHeld()
{
    if (MapPopupGate::DialogueShown())
        return true;
    if (Ref<GameHud> hud = GameHud::Instance(); hud != nullptr && hud->overlayObject != nullptr && hud->overlayObject->activeInHierarchy())
        return true;
    return MapPopupGate::PagedPanelOpen() || Paused || GamePaused || get_IsBusy();
}

// While the hub is held nothing here runs: the clock and the dial stand still, and a panel that
// has finished closing stays active until the hold ends.
void GameEvents::Update()
{
    if (IsHeld())
        return;
    if (ClockRunning && ClockDial != nullptr && DayLength > 0.0f)
    {
        // Turns the dial smoothly between the units: with a day of 480 and a frame of 1/60 s this
        // is 360 / 28800, or 0.0125 degrees. A frame of no time divides by zero, which gives an
        // infinite quotient and no turn.
        DialDegreesPerFrame = 360.0f / (DayLength / NuvroEngine::Time::deltaTime());
        Ref<NuvroEngine::Transform> dial = ClockDial->transform();
        const NuvroEngine::Vector3 angles = dial->localEulerAngles();
        dial->set_localEulerAngles(NuvroEngine::Vector3{0.0f, 0.0f, angles.z - DialDegreesPerFrame});
    }
    TickClock(NuvroEngine::Time::deltaTime());
    // The panel stays active while its closing state plays and is put away past kPanelHiddenFrom;
    // switching it off when the closing starts would cut the animation short.
    if (MissionsPanel != nullptr && MissionsPanel->activeSelf() && MissionsPanelAnimator != nullptr &&
        Core::AnimatorHelper::IsInState(MissionsPanelAnimator, System::String::New(kMissionsClosingState)) &&
        Core::AnimatorHelper::GetNormalizedTime(MissionsPanelAnimator) > kPanelHiddenFrom)
        MissionsPanel->SetActive(false);
    if (LettersPanel != nullptr && LettersPanel->activeSelf() && LettersPanelAnimator != nullptr &&
        Core::AnimatorHelper::IsInState(LettersPanelAnimator, System::String::New(kLettersClosingState)) &&
        Core::AnimatorHelper::GetNormalizedTime(LettersPanelAnimator) > kPanelHiddenFrom)
        LettersPanel->SetActive(false);
}

// Joins or leaves the player data's events by one list, so the two cannot drift apart. Each line
// must name the add and the remove of the same event with the same method, or a disabled hub would
// go on hearing it.
void GameEvents::ListenToPlayerData(Game::Figures::PlayerData& player, bool listen)
{
    using Game::Figures::PlayerData;
    // The same handler goes onto the event, or comes off it.
    auto hook = [&player, listen](auto add, auto remove, const auto& handler) { listen ? (player.*add)(handler) : (player.*remove)(handler); };
    hook(&PlayerData::add_MissionStarted, &PlayerData::remove_MissionStarted, PlayerData::MissionStartedHandler(this, &GameEvents::OnMissionProgress));
    hook(&PlayerData::add_MissionReady, &PlayerData::remove_MissionReady, PlayerData::MissionReadyHandler(this, &GameEvents::OnEntryCompleted));
    hook(&PlayerData::add_MissionUpdated, &PlayerData::remove_MissionUpdated, PlayerData::MissionUpdatedHandler(this, &GameEvents::OnEntryProgress));
    hook(&PlayerData::add_MissionCompleted, &PlayerData::remove_MissionCompleted, PlayerData::MissionCompletedHandler(this, &GameEvents::OnEntryClaimed));
    hook(&PlayerData::add_DistrictEntryAdded, &PlayerData::remove_DistrictEntryAdded,
         PlayerData::DistrictEntryAddedHandler(this, &GameEvents::OnMessageUnlocked));
    hook(&PlayerData::add_DistrictEntryMarked, &PlayerData::remove_DistrictEntryMarked,
         PlayerData::DistrictEntryMarkedHandler(this, &GameEvents::OnMessageRead));
    hook(&PlayerData::add_FigureAdded, &PlayerData::remove_FigureAdded, PlayerData::FigureAddedHandler(this, &GameEvents::OnFigureAdded));
    hook(&PlayerData::add_KeyUnlocked, &PlayerData::remove_KeyUnlocked, PlayerData::KeyUnlockedHandler(this, &GameEvents::OnUnlockAdded));
}

// A mission that is ready can change all three lists, so all are rebuilt; the id is not needed.
void GameEvents::OnEntryCompleted(int32_t)
{
    RefreshAllLists();
}

// Progress within a mission rebuilds the mission list alone and leaves the letters and tasks
// untested, which keeps a frequent event cheaper.
void GameEvents::OnEntryProgress(int32_t)
{
    RebuildMissionList();
}

// Tests the letters again and updates the counter; the mission list itself is not rebuilt here.
void GameEvents::OnEntryClaimed(int32_t)
{
    RefreshMessagesAndCounter();
}

// Hears of a letter that has reached the player data. It is entered as unread first, and the
// profile record and the counter follow.
void GameEvents::OnMessageUnlocked(int32_t id)
{
    AddUnreadMessage(id);
    // False, so no letters are tested: DeliverPendingMessages may be walking PendingMessages while
    // this handler runs, and the refresh adds nothing to it.
    RefreshMessages(false);
    if (MapPlayerProgress* progress = MapPlayerProgress::Installed(); progress != nullptr)
        progress->BuildProfileRecord();
    RefreshMissionCounter();
}

// Finds the mission entry attached to a letter just read, makes sure the progress has it and
// remembers it for the moment the letters panel closes. The panels are asked only when the letter
// source does not know the letter. A negative key means there is no mission, and nothing is
// remembered.
void GameEvents::OnMessageRead(int32_t id)
{
    RefreshMessages(false);
    // The letter's own entry key where the mission list has it, else the panels' answer.
    int32_t entry = -1;
    if (Ref<MapMessage> message = MapLetterSource::FindMessage(id); message != nullptr)
        entry = message->AttachedEntryKey;
    else if (DistrictHudPanels* panels = DistrictHudPanels::Installed(); panels != nullptr)
        entry = panels->AttachedEntryKeyOf(id);
    if (entry < 0)
        return;
    if (MapPlayerProgress* progress = MapPlayerProgress::Installed(); progress != nullptr)
        progress->GetOrCreateEntry(entry, 0);
    // CloseLettersPanel reads this flag together with MissionToOpen, so the two are set as a pair.
    OpenMissionAfterLetter = true;
    MissionToOpen = entry;
}

void GameEvents::OnFigureAdded(Ref<Game::Figures::FigureInstance>)
{
    EvaluateMessages();
}

// Also delivers, so a letter made due by the unlock can arrive at once; after a new figure it is
// merely queued and waits for the next clock unit.
void GameEvents::OnUnlockAdded(Ref<System::String>)
{
    RefreshAndDeliverMessages();
}

// The event brings an id, but the badge counts what the session still holds, so this just fits
// UpdateBadge to the event's signature.
void GameEvents::OnSessionInviteRemoved(Ref<System::String>)
{
    UpdateBadge();
}

void GameEvents::OnSessionRequestRemoved(Ref<System::String>)
{
    UpdateBadge();
}

void GameEvents::RefreshAllLists()
{
    BuildMissionList(kAllDistricts);
    RefreshMessages(true);
    RefreshAvailableTasks(true);
}

void GameEvents::RebuildMissionList()
{
    BuildMissionList(kAllDistricts);
}

void GameEvents::EvaluateMessages()
{
    RefreshMessages(true);
}

void GameEvents::RefreshAndDeliverMessages()
{
    RefreshMessages(true);
    DeliverPendingMessages();
}

void GameEvents::RefreshMessagesAndCounter()
{
    RefreshMessages(true);
    RefreshMissionCounter();
}

// Applies a comparison given as a number from 0 to 4. With actual 5 and target 5, code 1 (greater)
// fails and code 3 (greater or equal) holds. An unknown code fails whatever the values.
bool GameEvents::CompareValues(int32_t actual, int32_t comparison, int32_t target)
{
    switch (comparison)
    {
    case 0:
        return actual == target;
    case 1:
        return actual > target;
    case 2:
        return actual < target;
    case 3:
        return actual >= target;
    case 4:
        return actual <= target;
    default:
        return false;
    }
}

// Always refreshes the counts of unread letters. With evaluate it also goes through the source's
// letters: a delivered one not yet read goes to the unread list, and one not delivered whose
// condition holds is queued. Nothing is delivered here; that is left to DeliverPendingMessages.
void GameEvents::RefreshMessages(bool evaluate)
{
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    const int32_t count = player->CountUnmarkedDistrictEntries();
    // This group is hidden at 0 and keeps its old number then, while the letter count text below
    // is written for 0 too.
    if (MessageCountGroup != nullptr)
        MessageCountGroup->SetActive(count > 0);
    if (count > 0 && MessageCountValue != nullptr)
        MessageCountValue->set_text(System::String::New(std::to_string(count)));
    if (LetterCountText != nullptr)
        LetterCountText->set_text(System::String::New(Core::LocalizationService::GetText(kLetterCountKey) + std::to_string(count)));
    if (evaluate)
    {
        MapLetterSource* source = MapLetterSource::Installed();
        Ref<MapLetterSource::MessageList> messages = source != nullptr ? source->Messages() : nullptr;
        for (int32_t i = 0; messages != nullptr && i < messages->Count(); ++i)
        {
            Ref<MapMessage> message = (*messages)[i];
            if (message == nullptr)
                continue;
            // A letter the player data holds has been delivered, so it is not queued again.
            // UnreadMessages is not serialized, and this is where it fills up again after a load.
            if (Ref<Game::Figures::DistrictEntry> letter = player->FindDistrictEntry(message->Id); letter.Get() != nullptr)
            {
                if (!letter->Marked)
                    AddUnreadMessage(message->Id);
                continue;
            }
            // Tested with false here and with true before delivery, so a letter can be queued now
            // and still wait for its time.
            if (!message->ConditionHolds(Day, TimeOfDay, false))
                continue;
            // The line is built only when the logger would write it: a due letter is tested
            // again on every clock unit until its time comes.
            if (message->ConditionKind == 0 && NuvroEngine::Debug::logger()->IsLogTypeAllowed(NuvroEngine::LogType::Log))
                NuvroEngine::Debug::Log(System::String::New(std::string(kLetterDueLog) + System::String::Utf8Of(message->Title)));
            // The refresh runs on many events, and a waiting letter passes the test each time;
            // without this check it would be queued and delivered more than once.
            if (!PendingMessages->Contains(message))
                PendingMessages->Add(message);
        }
    }
    if (DistrictHudPanels* panels = DistrictHudPanels::Installed(); panels != nullptr)
        panels->RefreshMessages(evaluate);
}

// Walks from the end, so removing an entry does not shift those still to be visited: with three
// letters, taking out index 1 leaves index 0 where it was. A letter whose condition does not hold
// yet stays queued for the next call.
void GameEvents::DeliverPendingMessages()
{
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    for (int32_t i = PendingMessages->Count() - 1; i >= 0; --i)
    {
        // A delivery's handlers may change the list: the index is checked again.
        if (i >= PendingMessages->Count())
            continue;
        Ref<MapMessage> message = (*PendingMessages)[i];
        if (message == nullptr || !message->ConditionHolds(Day, TimeOfDay, true))
            continue;
        // Taken out before it is added to the player data, because the handlers of that addition
        // may come back to this list and would find the letter still waiting.
        PendingMessages->RemoveAt(i);
        player->AddDistrictEntry(message->Id);
    }
    if (DistrictHudPanels* panels = DistrictHudPanels::Installed(); panels != nullptr)
        panels->DeliverPendingMessages();
}

void GameEvents::PlayHudSound(const char* name)
{
    if (Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance(); player != nullptr)
    {
        Game::Core::SoundPlayRequest request;
        request.name = name;
        player->Play(request);
    }
}

// Pulses the badge with the letter sprite while any letter is unread and hides it otherwise; the
// frame is hidden in both cases. The badge is shared with the running task, whose sprite ShowPage
// sets itself.
void GameEvents::RefreshMessageBadge()
{
    if (UnreadMessages->Count() > 0)
    {
        PulseBadge(kLetterBadgeSprite);
        if (BadgeFrame != nullptr)
            BadgeFrame->gameObject()->SetActive(false);
        return;
    }
    if (Badge != nullptr)
        Badge->gameObject()->SetActive(false);
    if (BadgeFrame != nullptr)
        BadgeFrame->gameObject()->SetActive(false);
}

// The panels are told in any case. The hub takes just a letter the player data holds unread, and
// once: calling this again with the same id changes nothing. New ids go to the end, so
// OpenLettersPanel shows the oldest first.
void GameEvents::AddUnreadMessage(int32_t id)
{
    if (DistrictHudPanels* panels = DistrictHudPanels::Installed(); panels != nullptr)
        panels->AddUnreadMessage(id);
    Ref<Game::Figures::DistrictEntry> letter = Game::Figures::PlayerData::Instance()->FindDistrictEntry(id);
    if (letter.Get() == nullptr || letter->Marked)
        return;
    if (!UnreadMessages->Contains(id))
        UnreadMessages->Add(id);
}

// Fills the panel with the letter, makes it the current one for NextLetter and PreviousLetter, and
// marks it read. A letter the source does not know leaves the old texts in place but is still
// looked up and marked in the player data.
void GameEvents::ShowLetter(int32_t id)
{
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    if (Ref<MapMessage> message = MapLetterSource::FindMessage(id); message != nullptr)
    {
        if (LetterTitle != nullptr)
            LetterTitle->set_text(message->ShownTitle());
        if (LetterBody != nullptr && LetterFooter != nullptr)
        {
            LetterBody->set_text(message->ShownBody());
            // The bounds read below must be those of the new text, so the mesh cannot wait for its
            // usual rebuild.
            LetterBody->RebuildMeshNow();
            const float y = LetterBody->transform()->localPosition().y;
            const float height = LetterBody->bounds().size().y;
            LetterFooter->set_text(message->ShownFooter());
            Ref<NuvroEngine::Transform> footer = LetterFooter->transform();
            NuvroEngine::Vector3 place = footer->localPosition();
            // Puts the footer under the body whatever the body's length: with the body at y 2 and
            // 5 high, the footer stands kFooterGap below -3.
            place.y = y - height - kFooterGap;
            footer->set_localPosition(place);
        }
    }
    LetterIndex = player->IndexOfDistrictEntry(id);
    // Sets the flag by hand, and for an unread letter OpenLettersPanel and ShowLetterAtIndex call
    // MarkDistrictEntry before they come here. The refresh after this line then counts the letter
    // as read.
    if (Ref<Game::Figures::DistrictEntry> letter = player->FindDistrictEntry(id); letter.Get() != nullptr)
        letter->Marked = true;
    RefreshMessages(false);
}

// A closing panel still counts as open until kPanelFreeFrom of its closing state. One without an
// animator is open for as long as it is active.
bool GameEvents::get_IsLettersPanelOpen()
{
    if (LettersPanel == nullptr || !LettersPanel->activeInHierarchy())
        return false;
    if (LettersPanelAnimator == nullptr || !Core::AnimatorHelper::IsInState(LettersPanelAnimator, System::String::New(kLettersClosingState)))
        return true;
    return Core::AnimatorHelper::GetNormalizedTime(LettersPanelAnimator) < kPanelFreeFrom;
}

// Works as a switch: a panel that is up and not closing is closed instead. One that is still
// playing its closing state is opened again. It shows the oldest unread letter, or without one the
// letter last shown.
void GameEvents::OpenLettersPanel()
{
    if (LettersPanel != nullptr && LettersPanel->activeSelf() &&
        (LettersPanelAnimator == nullptr || !Core::AnimatorHelper::IsInState(LettersPanelAnimator, System::String::New(kLettersClosingState))))
    {
        CloseLettersPanel();
        return;
    }
    if (LettersPanel != nullptr)
        LettersPanel->SetActive(true);
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    if (UnreadMessages->Count() == 0)
    {
        const Ref<System::Collections::Generic::List<Ref<Game::Figures::DistrictEntry>>>& letters = player->get_DistrictEntries();
        // The index may point past the end or into an empty list; the panel then opens with empty
        // title and footer and the text for no letter.
        if (letters == nullptr || LetterIndex < 0 || LetterIndex >= letters->Count())
        {
            if (LetterTitle != nullptr)
                LetterTitle->set_text(System::String::Empty());
            if (LetterFooter != nullptr)
                LetterFooter->set_text(System::String::Empty());
            if (LetterBody != nullptr)
                LetterBody->set_text(System::String::New(Core::LocalizationService::GetText(kNoLetterKey)));
        }
        else
        {
            ShowLetter((*letters)[LetterIndex]->Id);
        }
    }
    else
    {
        const int32_t id = (*UnreadMessages)[0];
        // Marked through the player data, whose event can lead to OnMessageRead and so to a
        // mission that opens when the panel closes.
        player->MarkDistrictEntry(id);
        ShowLetter(id);
        // Taken off after the letter has been marked read. The refresh at the end enters unmarked
        // letters as unread, so one still unmarked would come straight back.
        UnreadMessages->RemoveAt(0);
    }
    if (LettersPanelAnimator != nullptr)
        LettersPanelAnimator->Play(System::String::New(kLettersOpenState));
    RefreshMessages(true);
}

// Closes the panel and, when the letter read had a mission attached, goes on to the mission page
// and opens the panel at that mission.
void GameEvents::CloseLettersPanel()
{
    // The panel plays its closing state and Update puts it away near the end of it; one
    // without an animator goes at once.
    if (LettersPanelAnimator != nullptr)
        LettersPanelAnimator->Play(System::String::New(kLettersClosingState));
    else if (LettersPanel != nullptr)
        LettersPanel->SetActive(false);
    if (!OpenMissionAfterLetter)
        return;
    // Dropped before the mission is opened, so the next closing is a plain one.
    OpenMissionAfterLetter = false;
    ShowMissionPage();
    // The mission is looked up for its district, which OpenMissionPanelAt needs. Without a list or
    // without the mission, the panel is opened with no particular entry.
    if (Ref<Game::Missions::MissionList> list = Game::Missions::MissionListServices::InstalledList(); list.Get() != nullptr)
        if (Ref<Game::Missions::MissionDefinition> mission = list->GetMission(MissionToOpen); mission.Get() != nullptr)
        {
            OpenMissionPanelAt(mission->district, MissionToOpen);
            MissionToOpen = -1;
            return;
        }
    OpenMissionPanel();
    MissionToOpen = -1;
}

// Goes round at the end: with three letters, index 2 becomes 3 and then 0. With no letters the
// index stays 0, and ShowLetterAtIndex finds nothing to show.
void GameEvents::NextLetter()
{
    const Ref<System::Collections::Generic::List<Ref<Game::Figures::DistrictEntry>>>& letters = Game::Figures::PlayerData::Instance()->get_DistrictEntries();
    const int32_t count = letters != nullptr ? letters->Count() : 0;
    if (++LetterIndex >= count)
        LetterIndex = 0;
    ShowLetterAtIndex();
}

// Goes round at the start: with three letters, index 0 becomes -1 and then 2. With no letters it
// becomes 0, so the index is not left negative.
void GameEvents::PreviousLetter()
{
    const Ref<System::Collections::Generic::List<Ref<Game::Figures::DistrictEntry>>>& letters = Game::Figures::PlayerData::Instance()->get_DistrictEntries();
    const int32_t count = letters != nullptr ? letters->Count() : 0;
    if (--LetterIndex < 0)
        LetterIndex = count - 1 > 0 ? count - 1 : 0;
    ShowLetterAtIndex();
}

// The timer page has no field of its own: its object is the parent of the timer label. A page that
// is not assigned and an unknown number both give null, which SetShown and ActivePage accept.
Ref<NuvroEngine::GameObject> GameEvents::PageObject(int32_t page)
{
    switch (page)
    {
    case kTaskPage:
        return TaskPage;
    case kMessagePage:
        return MessagePage;
    case kMissionPage:
        return MissionPage;
    case kTimerPage:
        return TimerLabel != nullptr && TimerLabel->transform()->parent() != nullptr ? TimerLabel->transform()->parent()->gameObject() : nullptr;
    case kExtraPage:
        return ExtraPage;
    default:
        return nullptr;
    }
}

// Shows one page and hides the others, then settles the badge for it. The page left is kept in
// PreviousPage, which UnlockPages returns to.
void GameEvents::ShowPage(int32_t page)
{
    PreviousPage = Page;
    Page = page;
    // Relies on the page numbers following each other from kTaskPage to kExtraPage; a page
    // numbered outside that range would not be hidden here.
    for (int32_t each = kTaskPage; each <= kExtraPage; ++each)
        SetShown(PageObject(each), each == page);
    ResetPanelAnimators();
    // The animators are asked before the closing states just played take over, so an open
    // panel still reads as open here.
    const auto inAny = [](const Ref<NuvroEngine::Animator>& animator, const char* first, const char* second) {
        return animator != nullptr && (Core::AnimatorHelper::IsInState(animator, System::String::New(first)) ||
                                       Core::AnimatorHelper::IsInState(animator, System::String::New(second)));
    };
    const auto hideBadge = [this] {
        if (BadgeFrame != nullptr)
            BadgeFrame->gameObject()->SetActive(false);
        if (Badge != nullptr)
            Badge->gameObject()->SetActive(false);
    };
    // An open letters panel needs no badge to point to it. This comes before the switch, whose
    // steps for the page may show the badge again.
    if (inAny(LettersPanelAnimator, kLettersOpenState, kLettersShownState))
        hideBadge();
    if (page != kMissionPage && inAny(MissionsPanelAnimator, kMissionsOpenState, kMissionsShownState))
        hideBadge();
    switch (page)
    {
    case kTaskPage:
        // Without a running task the badge goes back to the letters and the counter to the
        // missions; with one, the badge and the panel belong to the task.
        if (RunningTask == nullptr)
        {
            RefreshMessageBadge();
            RefreshMissionCounter();
            break;
        }
        if (Badge != nullptr)
        {
            Badge->gameObject()->SetActive(true);
            Badge->Sprite().SetSprite(kTaskBadgeSprite);
            if (Ref<NuvroEngine::Animator> badgeAnimator = Badge->GetComponent<NuvroEngine::Animator>(); badgeAnimator != nullptr)
                badgeAnimator->Play(System::String::New(kBadgeOpenPanelState));
        }
        SetShown(TaskPanel, true);
        // A task panel far enough into its closing state is opened again; one that has just begun
        // to close, or is in another state, is left to play on.
        if (TaskPanelAnimator != nullptr && Core::AnimatorHelper::IsInState(TaskPanelAnimator, System::String::New(kTaskPanelClosingState)) &&
            Core::AnimatorHelper::GetNormalizedTime(TaskPanelAnimator) > kTaskPanelToggleFrom)
            TaskPanelAnimator->Play(System::String::New(kTaskPanelOpenState));
        break;
    case kMessagePage:
        RefreshMessageBadge();
        RefreshMissionCounter();
        if (UnreadMessages->Count() > 0)
            PlayHudSound(kMessagePageSound);
        break;
    case kMissionPage:
        RunTracker();
        RefreshMessageBadge();
        RefreshMissionCounter();
        break;
    default:
        break;
    }
}

// The page is shown first, since that activates the label's parent. The text is written at once,
// so the label does not show an earlier time.
void GameEvents::ShowTimerPage(float seconds)
{
    ShowPage(kTimerPage);
    ChallengeTime = seconds;
    if (TimerLabel != nullptr)
        TimerLabel->set_text(System::String::New(CountdownText(seconds)));
}

// Cuts fractions off and pads single digits: 75.9 becomes 75 whole seconds, so a padded 1 and then
// 15; 605 gives 10 and a padded 5. Minutes need no pad from 600 seconds on, and they are not split
// into hours. A negative time shows as 0.
std::string GameEvents::CountdownText(float seconds)
{
    // Whole seconds, with a value beyond the clock's range (or not a number) taken as 0.
    const int64_t whole = seconds >= 0.0f && seconds < 9.0e15f ? static_cast<int64_t>(seconds) : 0;
    const int64_t minutes = whole / 60;
    const int64_t rest = whole % 60;
    const std::string minutesText = whole >= 600 ? std::to_string(minutes) : kCountdownPad + std::to_string(minutes);
    const std::string secondsText = rest >= 10 ? std::to_string(rest) : kCountdownPad + std::to_string(rest);
    return minutesText + kCountdownSeparator + secondsText;
}

// Gives the first page in the order that is active, or -1. It asks for the object's own flag, so a
// page is found even while a parent is hidden. The callers leave the timer page out, so with the
// timer alone showing there is no page to turn from.
int32_t GameEvents::ActivePage(std::initializer_list<int32_t> order)
{
    for (int32_t page : order)
        if (Ref<NuvroEngine::GameObject> object = PageObject(page); object != nullptr && object->activeSelf())
            return page;
    return -1;
}

bool GameEvents::ExtraPageUnlocked()
{
    return Game::Figures::PlayerData::Instance()->IsUnlocked(kExtraPageKey);
}

// Goes from tasks to messages, missions, the extra page once it is unlocked, and back to tasks.
// The page is read from the objects shown and not from Page. The avatar's walk is stopped before
// the lock is checked, so a tap on locked pages stops it too.
void GameEvents::GoToNextPage()
{
    if (Ref<GameContext> context = Context(); context != nullptr && context->PathFinder != nullptr)
        context->PathFinder->StopWalk(true, true);
    if (PagesLocked)
        return;
    PlayHudSound(kPageTurnSound);
    switch (ActivePage({kTaskPage, kMessagePage, kMissionPage, kExtraPage}))
    {
    case kTaskPage:
        ShowMessagePage();
        break;
    case kMessagePage:
        ShowMissionPage();
        break;
    case kMissionPage:
        ExtraPageUnlocked() ? ShowExtraPage() : ShowTaskPage();
        break;
    case kExtraPage:
        ShowTaskPage();
        break;
    default:
        break;
    }
}

// The same round backwards. From the tasks it leads to the extra page when that is unlocked and to
// the missions otherwise.
void GameEvents::GoToPreviousPage()
{
    if (Ref<GameContext> context = Context(); context != nullptr && context->PathFinder != nullptr)
        context->PathFinder->StopWalk(true, true);
    if (PagesLocked)
        return;
    PlayHudSound(kPageTurnSound);
    switch (ActivePage({kTaskPage, kMissionPage, kMessagePage, kExtraPage}))
    {
    case kTaskPage:
        ExtraPageUnlocked() ? ShowExtraPage() : ShowMissionPage();
        break;
    case kMissionPage:
        ShowMessagePage();
        break;
    case kMessagePage:
        ShowTaskPage();
        break;
    case kExtraPage:
        ShowMissionPage();
        break;
    default:
        break;
    }
}

// Lifts the lock and goes back to the page shown before the present one, such as the page the
// timer took the place of.
void GameEvents::UnlockPages()
{
    PagesLocked = false;
    const int32_t back = PreviousPage;
    // ShowPage copies Page into PreviousPage, so this makes the page returned to the previous one
    // as well, and not the page just left.
    Page = back;
    // The page switches of the three first pages; any other keeps the objects as they are.
    if (back == kTaskPage)
        ShowTaskPage();
    else if (back == kMessagePage)
        ShowMessagePage();
    else if (back == kMissionPage)
        ShowMissionPage();
}

// While the pages are locked the buttons do not react, which matches the turns that GoToNextPage
// and GoToPreviousPage refuse.
void GameEvents::SetPageButtonSprite(const Ref<Sprite2DToolkit::SpriteComponent>& button, const char* sprite)
{
    if (!PagesLocked && button != nullptr)
        button->Sprite().SetSprite(sprite);
}

void GameEvents::OnFirstButtonDown()
{
    SetPageButtonSprite(FirstPageButtonSprite, kFirstButtonDownSprite);
}

void GameEvents::OnFirstButtonUp()
{
    SetPageButtonSprite(FirstPageButtonSprite, kFirstButtonUpSprite);
}

void GameEvents::OnSecondButtonDown()
{
    SetPageButtonSprite(SecondPageButtonSprite, kSecondButtonDownSprite);
}

void GameEvents::OnSecondButtonUp()
{
    SetPageButtonSprite(SecondPageButtonSprite, kSecondButtonUpSprite);
}

// Shows the letter NextLetter or PreviousLetter has moved to. An index outside the list just
// refreshes the counts and leaves the texts as they are.
void GameEvents::ShowLetterAtIndex()
{
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    const Ref<System::Collections::Generic::List<Ref<Game::Figures::DistrictEntry>>>& letters = player->get_DistrictEntries();
    if (letters == nullptr || LetterIndex < 0 || LetterIndex >= letters->Count())
    {
        RefreshMessages(true);
        return;
    }
    const Ref<Game::Figures::DistrictEntry> letter = (*letters)[LetterIndex];
    // Has to come before ShowLetter, which sets the flag itself; afterwards the letter would look
    // read and the player data would not be told.
    if (!letter->Marked)
        player->MarkDistrictEntry(letter->Id);
    ShowLetter(letter->Id);
    RefreshMessages(true);
}

// Joins the player, session and pause events, then puts the HUD into its resting state. Each event
// joined here has its removal in OnDisable, and a new one needs the same pair.
void GameEvents::OnEnable()
{
    // The player data makes itself on first use, so the hub always finds one.
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    // Kept so that OnDisable leaves the very object joined here, even if Instance() gives another
    // one by then.
    ListenedPlayerData = player;
    if (player != nullptr)
        ListenToPlayerData(*player.Get(), true);
    if (Online::MatchSession* session = Online::MatchSession::Current(); session != nullptr)
    {
        session->InvitesChanged.Add(Handler(this, &GameEvents::OnSessionChanged));
        session->FriendRequestsChanged.Add(Handler(this, &GameEvents::OnSessionChanged));
        session->PendingCountChanged.Add(Handler(this, &GameEvents::UpdateBadge));
        session->InviteRemoved.Add(Online::MatchSession::IdEvent::Handler(this, &GameEvents::OnSessionInviteRemoved));
        session->FriendRequestRemoved.Add(Online::MatchSession::IdEvent::Handler(this, &GameEvents::OnSessionRequestRemoved));
    }
    if (Ref<Core::PersistentAppManager> manager = Core::PersistentAppManager::Existing(); manager != nullptr)
    {
        manager->add_PauseChanged(Core::PersistentAppManager::FlagHandler(this, &GameEvents::OnGamePauseChanged));
        // Read as well as listened for, since a pause that began while the hub was disabled raised
        // no event it could hear.
        GamePaused = manager->IsPaused();
    }
    SetShown(PanelA, false);
    SetShown(PanelB, false);
    if (BannerAnimator != nullptr)
    {
        BannerAnimator->gameObject()->SetActive(true);
        // Starting at normalized time 1 shows the banner in its final pose, without playing its
        // entrance on each enabling.
        BannerAnimator->Play(System::String::New(kBannerShownState), 0, 1.0f);
    }
    SetShown(HiddenA, false);
    SetShown(HiddenB, false);
    // The session's counts may have changed while the hub was not listening.
    UpdateBadge();
    // The templates, the tracker and the task panel rest hidden; the tracker's animator
    // stands at the end of its idle state.
    for (const Ref<NuvroEngine::GameObject>& hidden : {EntryTemplate, AltEntryTemplate, TrackerRoot, TaskPanel})
        SetShown(hidden, false);
    if (TrackerAnimator != nullptr)
        TrackerAnimator->Play(System::String::New(kTrackerIdleState), 0, 1.0f);
    RefreshSessionCounter();
}

// Leaves what OnEnable joined and stores the clock, without building the profile record.
void GameEvents::OnDisable()
{
    // The cast holds because OnEnable is the place that sets this field, and always from the
    // PlayerData instance.
    if (ListenedPlayerData != nullptr)
        ListenToPlayerData(*static_cast<Game::Figures::PlayerData*>(ListenedPlayerData.Get()), false);
    ListenedPlayerData = nullptr;
    if (Online::MatchSession* session = Online::MatchSession::Current(); session != nullptr)
    {
        session->InvitesChanged.Remove(Handler(this, &GameEvents::OnSessionChanged));
        session->FriendRequestsChanged.Remove(Handler(this, &GameEvents::OnSessionChanged));
        session->PendingCountChanged.Remove(Handler(this, &GameEvents::UpdateBadge));
        session->InviteRemoved.Remove(Online::MatchSession::IdEvent::Handler(this, &GameEvents::OnSessionInviteRemoved));
        session->FriendRequestRemoved.Remove(Online::MatchSession::IdEvent::Handler(this, &GameEvents::OnSessionRequestRemoved));
    }
    if (Ref<Core::PersistentAppManager> manager = Core::PersistentAppManager::Existing(); manager != nullptr)
        manager->remove_PauseChanged(Core::PersistentAppManager::FlagHandler(this, &GameEvents::OnGamePauseChanged));
    // A stored clock of day or time 0 (a day change has just written it, or none was kept
    // yet) is left as it is.
    if (MapPlayerProgress* progress = MapPlayerProgress::Installed(); progress != nullptr)
    {
        MapClockRecord stored;
        // With a stored day 3 and time 0 the stored clock is kept; with day 3 and time 12 the
        // present clock is written over it.
        if (progress->ReadCycleValues(stored) && stored.day != 0 && stored.timeOfDay != 0)
            SaveCycle(false);
    }
    // Both flags are dropped, so a hub disabled in the middle of a save or a task intro does not
    // come back with either still set.
    Saving = false;
    TaskIntroPlaying = false;
}

// Lets go of listeners and takes the hub's own handlers off objects that can live longer, which
// would otherwise call into a destroyed hub.
void GameEvents::OnDestroy()
{
    m_ScreenEvent.Clear();
    m_StateEvent.Clear();
    m_ItemSelectedEvent.Clear();
    m_ItemClearedEvent.Clear();
    m_TimedEventStarted.Clear();
    m_TimedEventEnded.Clear();
    m_TaskStarted.Clear();
    m_TaskFinished.Clear();
    if (FrontEnd::ITitleTransitionManager* titles = FrontEnd::ITitleTransitionManager::Instance(); titles != nullptr)
        titles->RemoveLanguageChanged(FrontEnd::LanguageChangedHandler(this, &GameEvents::UpdateBadge));
    HearExtraPanel(false);
    // The figure panel may outlive the hub: its handlers come off with the hub.
    if (HeardFigurePanel != nullptr)
    {
        HeardFigurePanel->remove_Closed(Handler(this, &GameEvents::ShowHud));
        HeardFigurePanel->remove_Opened(Handler(this, &GameEvents::HideHud));
        HeardFigurePanel = nullptr;
    }
    // A newer hub may have taken this place in its Awake; it must stay when the older one is
    // destroyed after it.
    if (s_CurrentHub.Get() == this)
        s_CurrentHub.Clear();
}
} // namespace Game::Map

namespace
{
// Shows the garbage collector the references held by the hub's events. They are not registered as
// fields below, so an event added to the class needs a line here, or the collector would not learn
// of its handlers through the hub.
void TraverseGameEvents(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* hub = static_cast<Game::Map::GameEvents*>(object);
    hub->m_ScreenEvent.VisitReferences(visitor);
    hub->m_StateEvent.VisitReferences(visitor);
    hub->m_ItemSelectedEvent.VisitReferences(visitor);
    hub->m_ItemClearedEvent.VisitReferences(visitor);
    hub->m_ActionStartedEvent.VisitReferences(visitor);
    hub->m_TimedEventStarted.VisitReferences(visitor);
    hub->m_TimedEventEnded.VisitReferences(visitor);
    hub->m_TaskStarted.VisitReferences(visitor);
    hub->m_TaskFinished.VisitReferences(visitor);
    hub->m_MissionPanelOpening.VisitReferences(visitor);
}

} // namespace

// Binds the runtime's names to the members. The quoted names are what the runtime knows, and some
// differ from the member's, so renaming a member leaves them alone, while changing a quoted name
// breaks whatever looks it up.
NUVRO_SCRIPT_CLASS(Game::Map::GameEvents, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "GameEvents")
{
    using Game::Map::GameEvents;
    c.Traverse(&TraverseGameEvents);
    c.Method("get_Current", &GameEvents::Current);
    c.Field("DayLength", &GameEvents::DayLength);
    c.Field("ClockRunning", &GameEvents::ClockRunning);
    // The field is the hub's own flag; the method get_FirstHalfOfDay further down is static and
    // also answers when there is no hub.
    c.Field("FirstHalfOfDay", &GameEvents::IsFirstHalf);
    c.Field("RunningTimedEventId", &GameEvents::RunningTimedEventId);
    c.Field("ClockDial", &GameEvents::ClockDial);
    c.Field("HiddenA", &GameEvents::HiddenA);
    c.Field("HiddenB", &GameEvents::HiddenB);
    c.Field("PanelC", &GameEvents::PanelC);
    c.Field("PanelD", &GameEvents::PanelD);
    c.Field("PanelAnimator", &GameEvents::PanelAnimator);
    c.Field("BannerAnimator", &GameEvents::BannerAnimator);
    c.Field("ContextSource", &GameEvents::ContextSource);
    c.Field("PanelA", &GameEvents::PanelA);
    c.Field("PanelB", &GameEvents::PanelB);
    c.Field("LinkedObject", &GameEvents::LinkedObject);
    c.Field("TouchSource", &GameEvents::TouchSource);
    c.Field("BadgeText", &GameEvents::BadgeText);
    c.Field("BadgeLabel", &GameEvents::BadgeLabel);
    c.Field("ContextLink", &GameEvents::ContextLink);
    c.Field("TabA", &GameEvents::TabA);
    c.Field("TabB", &GameEvents::TabB);
    c.Field("PanelFlag", &GameEvents::PanelFlag);
    c.Field("OpenButton", &GameEvents::OpenButton);
    c.Field("MenuPanel", &GameEvents::MenuPanel);
    c.Field("DetailPanel", &GameEvents::DetailPanel);
    c.Field("EntryA", &GameEvents::EntryA);
    c.Field("EntryB", &GameEvents::EntryB);
    c.Field("EntryC", &GameEvents::EntryC);
    c.Field("Day", &GameEvents::Day);
    c.Field("TimeOfDay", &GameEvents::TimeOfDay);
    // The fields with these flags hold state of the running scene. They are not serialized, so
    // they start from the constructor's values and are filled by Start, the clock and the
    // refreshes.
    c.Field("PreviousTimeOfDay", &GameEvents::PreviousTimeOfDay, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("DialDegreesPerFrame", &GameEvents::DialDegreesPerFrame, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("Tag", &GameEvents::Tag);
    c.Field("CachedContext", &GameEvents::CachedContext);
    c.Field("Saving", &GameEvents::Saving);
    c.Field("Paused", &GameEvents::Paused);
    c.Field("SecondAccumulator", &GameEvents::SecondAccumulator, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("LastProcessedDay", &GameEvents::LastProcessedDay, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("GamePaused", &GameEvents::GamePaused, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("OpenMissionAfterLetter", &GameEvents::OpenMissionAfterLetter);
    c.Field("MissionToOpen", &GameEvents::MissionToOpen);
    c.Field("TaskPage", &GameEvents::TaskPage);
    c.Field("MessagePage", &GameEvents::MessagePage);
    c.Field("MissionPage", &GameEvents::MissionPage);
    c.Field("ExtraPage", &GameEvents::ExtraPage);
    c.Field("TimerLabel", &GameEvents::TimerLabel);
    c.Field("Page", &GameEvents::Page, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("PreviousPage", &GameEvents::PreviousPage, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("PagesLocked", &GameEvents::PagesLocked);
    c.Field("ChallengeTime", &GameEvents::ChallengeTime);
    c.Method("ShowTaskPage", &GameEvents::ShowTaskPage);
    c.Method("ShowMessagePage", &GameEvents::ShowMessagePage);
    c.Method("ShowMissionPage", &GameEvents::ShowMissionPage);
    c.Method("ShowTimerPage", &GameEvents::ShowTimerPage);
    c.Method("ShowExtraPage", &GameEvents::ShowExtraPage);
    c.Method("GoToNextPage", &GameEvents::GoToNextPage);
    c.Method("GoToPreviousPage", &GameEvents::GoToPreviousPage);
    c.Method("LockPages", &GameEvents::LockPages);
    c.Method("UnlockPages", &GameEvents::UnlockPages);
    c.Method("StartChallengeTimer", &GameEvents::StartChallengeTimer);
    c.Method("AddChallengeTime", &GameEvents::AddChallengeTime);
    c.Field("PendingMessages", &GameEvents::PendingMessages, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("UnreadMessages", &GameEvents::UnreadMessages, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("LetterIndex", &GameEvents::LetterIndex, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("LettersPanel", &GameEvents::LettersPanel);
    c.Field("LettersPanelAnimator", &GameEvents::LettersPanelAnimator);
    c.Method("get_IsLettersPanelOpen", &GameEvents::get_IsLettersPanelOpen);
    c.Field("LetterTitle", &GameEvents::LetterTitle);
    c.Field("LetterBody", &GameEvents::LetterBody);
    c.Field("LetterFooter", &GameEvents::LetterFooter);
    c.Field("LetterCountText", &GameEvents::LetterCountText);
    c.Field("MessageCountGroup", &GameEvents::MessageCountGroup);
    c.Field("MessageCountValue", &GameEvents::MessageCountValue);
    c.Method("CompareValues", &GameEvents::CompareValues);
    c.Method("RefreshMessages", &GameEvents::RefreshMessages);
    c.Method("DeliverPendingMessages", &GameEvents::DeliverPendingMessages);
    c.Method("AddUnreadMessage", &GameEvents::AddUnreadMessage);
    c.Method("ShowLetter", &GameEvents::ShowLetter);
    c.Method("OpenLettersPanel", &GameEvents::OpenLettersPanel);
    c.Method("CloseLettersPanel", &GameEvents::CloseLettersPanel);
    c.Method("NextLetter", &GameEvents::NextLetter);
    c.Method("PreviousLetter", &GameEvents::PreviousLetter);
    c.Field("ListenedPlayerData", &GameEvents::ListenedPlayerData, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("Context", &GameEvents::Context);
    c.Method("SaveCycle", &GameEvents::SaveCycle);
    c.Method("get_FirstHalfOfDay", &GameEvents::FirstHalfOfDay);
    c.Method("SaveClock", &GameEvents::SaveClock);
    // Registered as virtual, like SetHudShown and get_IsBusy, so a derived class can put its own
    // version in their place.
    c.Method("CompleteCurrentTask", &GameEvents::CompleteCurrentTask).Virtual();
    c.Method("SetHudShown", &GameEvents::SetHudShown).Virtual();
    c.Method("ShowHud", &GameEvents::ShowHud);
    c.Method("HideHud", &GameEvents::HideHud);
    c.Method("ResetPanelAnimators", &GameEvents::ResetPanelAnimators);
    c.Method("ResetPanelAnimatorsIf", &GameEvents::ResetPanelAnimatorsIf);
    c.Method("RestartTrackerIfShown", &GameEvents::RestartTrackerIfShown);
    c.Method("HideTrackerAfterClip", &GameEvents::HideTrackerAfterClip);
    c.Method("RefreshSessionCounter", &GameEvents::RefreshSessionCounter);
    c.Method("OnSessionChanged", &GameEvents::OnSessionChanged);
    c.Field("SessionCountValue", &GameEvents::SessionCountValue);
    c.Field("SessionCountLabel", &GameEvents::SessionCountLabel);
    c.Method("SetTimeOfDay", &GameEvents::SetTimeOfDay);
    c.Method("SkipTimeForward", &GameEvents::SkipTimeForward);
    c.Method("SkipTimeBack", &GameEvents::SkipTimeBack);
    c.Method("get_Day", &GameEvents::get_Day);
    c.Method("get_TimeOfDay", &GameEvents::get_TimeOfDay);
    c.Method("get_Paused", &GameEvents::get_Paused);
    c.Method("set_Paused", &GameEvents::set_Paused);
    c.Method("BeginNewDay", &GameEvents::BeginNewDay);
    c.Method("BeginNight", &GameEvents::BeginNight);
    c.Method("SetPanelOpen", &GameEvents::SetPanelOpen);
    c.Method("UpdateBadge", &GameEvents::UpdateBadge);
    c.Method("get_Tag", &GameEvents::GetTag);
    c.Method("set_Tag", &GameEvents::SetTag);
    c.Method("get_LinkedObject", &GameEvents::GetLinkedObject);
    c.Method("Awake", &GameEvents::Awake);
    c.Method("OnEnable", &GameEvents::OnEnable);
    c.Method("Start", &GameEvents::Start);
    c.Method("Update", &GameEvents::Update);
    c.Method("TickClock", &GameEvents::TickClock);
    c.Method("OnDisable", &GameEvents::OnDisable);
    c.Method("OnMissionProgress", &GameEvents::OnMissionProgress);
    c.Method("OnEntryCompleted", &GameEvents::OnEntryCompleted);
    c.Method("OnEntryProgress", &GameEvents::OnEntryProgress);
    c.Method("OnEntryClaimed", &GameEvents::OnEntryClaimed);
    c.Method("OnMessageUnlocked", &GameEvents::OnMessageUnlocked);
    c.Method("OnMessageRead", &GameEvents::OnMessageRead);
    c.Method("OnFigureAdded", &GameEvents::OnFigureAdded);
    c.Method("OnUnlockAdded", &GameEvents::OnUnlockAdded);
    c.Method("OnSessionInviteRemoved", &GameEvents::OnSessionInviteRemoved);
    c.Method("OnSessionRequestRemoved", &GameEvents::OnSessionRequestRemoved);
    c.Method("RefreshAllLists", &GameEvents::RefreshAllLists);
    c.Method("RebuildMissionList", &GameEvents::RebuildMissionList);
    c.Method("EvaluateMessages", &GameEvents::EvaluateMessages);
    c.Method("RefreshAndDeliverMessages", &GameEvents::RefreshAndDeliverMessages);
    c.Method("RefreshMessagesAndCounter", &GameEvents::RefreshMessagesAndCounter);
    c.Method("OnDestroy", &GameEvents::OnDestroy);
    // Known to the runtime as CurrentTask, although the member is RunningTask.
    c.Field("CurrentTask", &GameEvents::RunningTask, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("RunningTimedEvent", &GameEvents::RunningTimedEvent, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("LastTask", &GameEvents::LastTask, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("AvailableTasks", &GameEvents::AvailableTasks, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("StartedToday", &GameEvents::StartedToday, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("QueuedTasks", &GameEvents::QueuedTasks, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("TaskMarkers", &GameEvents::TaskMarkers, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("LastTaskDoneAt", &GameEvents::LastTaskDoneAt, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("TaskIntroPlaying", &GameEvents::TaskIntroPlaying, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("TaskPanel", &GameEvents::TaskPanel);
    c.Field("TaskPanelAnimator", &GameEvents::TaskPanelAnimator);
    c.Field("TaskTitle", &GameEvents::TaskTitle);
    c.Field("TaskDescription", &GameEvents::TaskDescription);
    c.Field("TaskTicker", &GameEvents::TaskTicker);
    c.Field("Badge", &GameEvents::Badge);
    c.Field("BadgeFrame", &GameEvents::BadgeFrame);
    c.Field("HudAnimator", &GameEvents::HudAnimator);
    c.Field("TrackerAnimator", &GameEvents::TrackerAnimator);
    c.Method("RefreshAvailableTasks", &GameEvents::RefreshAvailableTasks);
    c.Method("BuildTaskMarkers", &GameEvents::BuildTaskMarkers);
    c.Method("BuildNightMarkers", &GameEvents::BuildNightMarkers);
    c.Method("OfferTask", &GameEvents::OfferTask);
    c.Method("StartTask", &GameEvents::StartTask);
    c.Method("OfferTasksForMission", &GameEvents::OfferTasksForMission);
    c.Method("StartUnlockedTasks", &GameEvents::StartUnlockedTasks);
    c.Method("FinishCurrentTask", &GameEvents::FinishCurrentTask);
    c.Method("IsTaskRunning", &GameEvents::IsTaskRunning);
    c.Method("OpenTaskPanel", &GameEvents::OpenTaskPanel);
    c.Method("PlayTaskIntro", &GameEvents::PlayTaskIntro);
    c.Method("RunTaskUnit", &GameEvents::RunTaskUnit);
    c.Field("MissionsPanel", &GameEvents::MissionsPanel);
    c.Field("MissionsPanelAnimator", &GameEvents::MissionsPanelAnimator);
    c.Field("MissionScroll", &GameEvents::MissionScroll);
    c.Field("MissionScrollbar", &GameEvents::MissionScrollbar);
    c.Field("MissionDistrictHeader", &GameEvents::MissionDistrictHeader, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("MainMissionEntry", &GameEvents::MainMissionEntry);
    c.Field("EntryTemplate", &GameEvents::EntryTemplate);
    c.Field("AltEntryTemplate", &GameEvents::AltEntryTemplate);
    c.Field("DailyEntry", &GameEvents::DailyEntry);
    c.Field("MissionListFrame", &GameEvents::MissionListFrame);
    c.Field("MissionEntries", &GameEvents::MissionEntries, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("MissionCountLabel", &GameEvents::MissionCountLabel);
    c.Field("MissionCountValue", &GameEvents::MissionCountValue);
    c.Field("ExtraPanel", &GameEvents::ExtraPanel);
    c.Field("FirstPageButtonSprite", &GameEvents::FirstPageButtonSprite);
    c.Field("SecondPageButtonSprite", &GameEvents::SecondPageButtonSprite);
    c.Field("HeardFigurePanel", &GameEvents::HeardFigurePanel);
    c.Method("OnFirstButtonDown", &GameEvents::OnFirstButtonDown);
    c.Method("OnFirstButtonUp", &GameEvents::OnFirstButtonUp);
    c.Method("OnSecondButtonDown", &GameEvents::OnSecondButtonDown);
    c.Method("OnSecondButtonUp", &GameEvents::OnSecondButtonUp);
    c.Method("OnBadgeClicked", &GameEvents::OnBadgeClicked);
    c.Method("RefreshCurrentPage", &GameEvents::RefreshCurrentPage);
    c.Method("RefreshTracker", &GameEvents::RefreshTracker);
    c.Method("ResetTrackerAnimator", &GameEvents::ResetTrackerAnimator);
    c.Method("OpenExtraPanel", &GameEvents::OpenExtraPanel);
    c.Method("ToggleExtraPanel", &GameEvents::ToggleExtraPanel);
    c.Method("OnExtraPanelClosing", &GameEvents::OnExtraPanelClosing);
    c.Method("get_IsMissionPanelOpen", &GameEvents::get_IsMissionPanelOpen);
    c.Method("get_IsExtraPanelOpen", &GameEvents::get_IsExtraPanelOpen);
    c.Method("get_IsBusy", &GameEvents::get_IsBusy).Virtual();
    c.Method("get_MissionEntries", &GameEvents::get_MissionEntries);
    c.Method("RefreshMissionCounter", &GameEvents::RefreshMissionCounter);
    c.Method("BuildMissionList", &GameEvents::BuildMissionList);
    c.Method("CompareMissionEntries", &GameEvents::CompareMissionEntries);
    c.Method("OpenMissionPanel", &GameEvents::OpenMissionPanel);
    c.Method("OpenMissionPanelAt", &GameEvents::OpenMissionPanelAt);
    c.Method("CloseMissionPanel", &GameEvents::CloseMissionPanel);
    c.Method("RevealEntry", &GameEvents::RevealEntry);
    c.Field("PlayedConversations", &GameEvents::PlayedConversations, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("PlayMissionConversation", &GameEvents::PlayMissionConversation);
    c.Method("FocusNewSideMission", &GameEvents::FocusNewSideMission);
    c.Method("FocusClaimableAfterDialogue", &GameEvents::FocusClaimableAfterDialogue);
    c.Method("RefreshMessageBadge", &GameEvents::RefreshMessageBadge);
    c.Field("TrackerRoot", &GameEvents::TrackerRoot);
    c.Field("TrackerTitle", &GameEvents::TrackerTitle);
    c.Field("TrackerCountLabel", &GameEvents::TrackerCountLabel);
    c.Field("TrackerCountBackground", &GameEvents::TrackerCountBackground);
    c.Field("TrackerCountValue", &GameEvents::TrackerCountValue);
    c.Field("TrackerDescription", &GameEvents::TrackerDescription);
    c.Field("TrackerBadge", &GameEvents::TrackerBadge);
    c.Field("TrackerIcon", &GameEvents::TrackerIcon);
    c.Field("TrackerIconGroup", &GameEvents::TrackerIconGroup);
    c.Field("TrackerSlotGroups", &GameEvents::TrackerSlotGroups);
    c.Method("RunTracker", &GameEvents::RunTracker);
    c.Method("RunTrackerRoutine", &GameEvents::RunTrackerRoutine);
}
