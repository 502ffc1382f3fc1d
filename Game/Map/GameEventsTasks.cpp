// The district HUD's timed map tasks: which tasks can still run today, the dial's markers
// of their starts, the offer that starts a task or queues it, the start with its record
// and intro, the finish, the tasks' work of each clock unit and the task page's button.

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/MapSceneParts.h"
#include "Game/Map/MapTimedEvent.h"
#include "Game/Map/MapTuning.h"
#include "Game/Missions/MissionRecords.h"
#include "Game/Missions/MissionServices.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
using Game::Missions::TimedEventDefinition;
using Game::Missions::TimedEventRecord;
using ScriptRuntime::Ref;

namespace
{
// The day count of the district that a mission's completion record kept; a district
// outside the three counts none.
int32_t CompletionDays(const Game::Missions::CompletedMission& completed, int32_t district)
{
    switch (district)
    {
    case 0:
        return completed.Stat0;
    case 1:
        return completed.Stat1;
    case 2:
        return completed.Stat2;
    default:
        return 0;
    }
}

// Both ends belong to the window: with StartDay 600 and WindowDays 120 the times 600 to 720 pass,
// 599 and 721 do not. Despite the field names, the callers compare these values with TimeOfDay.
// The sum is made in 64 bits so that a very large WindowDays cannot wrap to a negative end.
bool InWindow(const TimedEventDefinition& task, int32_t time)
{
    return task.StartDay <= time && static_cast<int64_t>(time) <= static_cast<int64_t>(task.StartDay) + task.WindowDays;
}

Ref<System::String> Concat(const Ref<System::String>& first, const std::string& second)
{
    return System::String::New(System::String::Utf8Of(first) + second);
}
} // namespace

bool GameEvents::IsTaskRunning(int32_t id) const
{
    return RunningTask != nullptr && RunningTask->Id == id;
}

// With no task running this returns false and leaves id and place as the caller passed them, so
// they may be read only after a true result.
bool GameEvents::CurrentTask(int32_t& id, int32_t& place)
{
    if (RunningTask == nullptr)
        return false;
    id = RunningTask->Id;
    place = RunningTask->ShopKind;
    return true;
}

// Rebuilds the list from the definitions, the player's records and the district's day count, then
// the dial's markers to match. With refresh false both stay as they were. A task has to pass each
// test in the loop, so a new condition belongs there as another skip.
void GameEvents::RefreshAvailableTasks(bool refresh)
{
    if (!refresh)
        return;
    AvailableTasks->Clear();
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    Ref<GameContext> context = Context();
    // Without a context the list is built for district 0.
    const int32_t district = context != nullptr ? context->get_CurrentZone() : 0;
    for (const Ref<TimedEventDefinition>& task : Game::Missions::MissionServices::Current().TimedEvents())
    {
        if (task == nullptr)
            continue;
        const Ref<TimedEventRecord> record = player->FindTimedEvent(task->Id);
        const Ref<Game::Missions::CompletedMission> completed = player->FindCompletedMission(task->RequiredMissionId);
        // The required mission must have a completion record, since the delay below is counted
        // from the days it kept. Tasks of another district are left out even when their mission is
        // done.
        if (completed.Get() == nullptr || task->Track != district)
            continue;
        const int64_t base = CompletionDays(*completed.Get(), task->Track);
        const int64_t days = DaysInDistrict(task->Track);
        // An unfinished run stays listed through its last day: started on day 3 with a RunLength
        // of 2, it is still listed on day 5 and dropped from day 6.
        if (record.Get() != nullptr && !record->Finished && days > static_cast<int64_t>(record->StartValue) + task->RunLength)
            continue;
        // A finished task returns only when it is repeatable and its rest is over: ended on day 10
        // with a RepeatLength of 3, it is listed again from day 13.
        if (record.Get() != nullptr && record->Finished && !(task->Repeatable && days >= static_cast<int64_t>(record->EndValue) + task->RepeatLength))
            continue;
        // The delay counts from the district's day at the mission's completion: completed on day 4
        // with a DelayDays of 2, the task is listed from day 6.
        if (days < base + task->DelayDays)
            continue;
        // A window that has passed today waits for the next day.
        if (!(task->StartDay >= TimeOfDay || InWindow(*task.Get(), TimeOfDay)))
            continue;
        if (AvailableTasks->Contains(task))
            continue;
        // A negative id means no prerequisite. Otherwise a record of that task is enough; whether
        // it has finished is not asked.
        if (task->PrerequisiteEventId >= 0 && player->FindTimedEvent(task->PrerequisiteEventId).Get() == nullptr)
            continue;
        AvailableTasks->Add(task);
    }
    BuildTaskMarkers();
}

void GameEvents::BuildTaskMarkers()
{
    BuildMarkers(false);
}

void GameEvents::BuildNightMarkers()
{
    BuildMarkers(true);
}

// Replaces the whole set of markers from AvailableTasks, so it has to run after that list changes.
// As an example of the angle, a DayLength of 1440 and a start of 360 give 360 / (1440 / 360) = 90
// degrees.
void GameEvents::BuildMarkers(bool nightOnly)
{
    for (int32_t i = 0; i < TaskMarkers->Count(); ++i)
        if (const Ref<NuvroEngine::GameObject>& marker = (*TaskMarkers)[i]; NuvroEngine::Object::op_Implicit(marker.Get()))
            NuvroEngine::Object::Destroy(marker.Get());
    TaskMarkers->Clear();
    // The old markers are already gone here, so without a dial the list is left empty rather than
    // holding destroyed objects.
    if (ClockDial == nullptr)
        return;
    for (int32_t i = 0; i < AvailableTasks->Count(); ++i)
    {
        const Ref<TimedEventDefinition> task = (*AvailableTasks)[i];
        // The night is the second half of the day, its exact middle excluded: with a DayLength of
        // 1440 a start of 720 is skipped and 721 is kept.
        if (nightOnly && !(static_cast<float>(task->StartDay) > DayLength * 0.5f))
            continue;
        Ref<NuvroEngine::GameObject> prefab = NuvroEngine::AsCast<NuvroEngine::GameObject>(NuvroEngine::Resources::Load(System::String::New(kTaskMarkerPath)).Get());
        // All the markers share one prefab, so a failed load ends the whole build instead of being
        // tried again for the next task.
        if (prefab == nullptr)
            return;
        Ref<NuvroEngine::GameObject> marker = NuvroEngine::Object::Instantiate(prefab);
        Ref<NuvroEngine::Transform> placed = marker->transform();
        // The parent comes first because the position and angles set next are relative to the
        // dial.
        placed->SetParent(ClockDial->transform(), true);
        placed->set_localPosition(NuvroEngine::Vector3{0.0f, 0.0f, 0.0f});
        // The dial turns by -360 * time / length, so the marker reaches the dial's zero
        // angle when the clock reaches the task's start (a start of 0 divides to 0 degrees).
        placed->set_localEulerAngles(NuvroEngine::Vector3{0.0f, 0.0f, 360.0f / (DayLength / static_cast<float>(task->StartDay))});
        TaskMarkers->Add(marker);
    }
}

// Can be called repeatedly with the same task: one that has begun its intro is in StartedToday,
// and a waiting one is found in the queue, so neither is taken twice.
void GameEvents::OfferTask(Ref<TimedEventDefinition> task, bool announce)
{
    if (task == nullptr || StartedToday->Contains(task))
        return;
    // A waiting queue also holds back a new offer while nothing runs. Otherwise an offer made
    // during the pause between tasks would start at once, ahead of those waiting.
    if (RunningTask == nullptr && QueuedTasks->Count() == 0)
    {
        StartTask(task, announce);
        return;
    }
    if (!QueuedTasks->Contains(task))
        QueuedTasks->Add(task);
}

// Starts the task without looking at what is running or queued; OfferTask and RunTaskUnit make
// sure beforehand that nothing runs. A refused task returns before any of the hub's running state
// is touched.
void GameEvents::StartTask(Ref<TimedEventDefinition> task, bool announce)
{
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    if (Ref<TimedEventRecord> record = player->FindTimedEvent(task->Id); record.Get() != nullptr)
    {
        if (!task->Repeatable)
        {
            NuvroEngine::Debug::LogError(Concat(System::String::New(kTaskRefusedLog), System::String::Utf8Of(task->ShownTitle())));
            return;
        }
        // A repeated task reuses its record. Its start is moved to now, because RunTaskUnit
        // measures the end of the run from these two values.
        record->StartValue = DaysInDistrict(task->Track);
        record->StartTime = TimeOfDay;
    }
    else
    {
        // The record's start is read from the stored clock, written first.
        SaveClock(false);
        player->StartTimedEvent(task->Id);
    }
    // Set before the intro and the handlers, so that both already find the task through
    // RunningTask and IsTaskRunning.
    RunningTask = task;
    RunningTimedEventId = task->Id;
    StartCoroutine(PlayTaskIntro(task, announce));
    m_TaskStarted.Invoke(task);
    // The map's places hear the task as a timed event with a countdown: its id and the
    // time left in its window, which they count from the record's start (now).
    RunningTimedEvent = ScriptRuntime::New<MapTimedEvent>();
    RunningTimedEvent->Id = task->Id;
    // Counts to the window's end, not for its full length: with StartDay 600, WindowDays 120 and a
    // clock at 650, 70 is left. A task started after its window, as one from the queue can be,
    // gets 0 through the clamp, which also keeps the cast to 32 bits in range.
    const int64_t windowLeft = static_cast<int64_t>(task->StartDay) + task->WindowDays - TimeOfDay;
    RunningTimedEvent->Duration = static_cast<int32_t>(std::clamp<int64_t>(windowLeft, 0, INT32_MAX));
    RunningTimedEvent->ShowsCountdown = true;
    m_TimedEventStarted.Invoke(RunningTimedEvent);
}

// Goes by the trigger flag and mission id alone; the district, delay and window tests of
// RefreshAvailableTasks are not applied here. When several tasks match and the hub is idle, the
// first that can start runs and later ones are queued.
void GameEvents::OfferTasksForMission(int32_t missionId)
{
    for (const Ref<TimedEventDefinition>& task : Game::Missions::MissionServices::Current().TimedEvents())
        if (task != nullptr && task->TriggerFlag && task->RequiredMissionId == missionId)
            OfferTask(task, true);
}

void GameEvents::StartUnlockedTasks()
{
    // An offer may start the intro's coroutine, which needs an active object.
    if (!gameObject()->activeInHierarchy())
        return;
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    for (const Ref<TimedEventDefinition>& task : Game::Missions::MissionServices::Current().TimedEvents())
    {
        if (task == nullptr || !task->StartOnCompletion || player->IsTimedEventDone(task->Id))
            continue;
        if (player->FindCompletedMission(task->RequiredMissionId).Get() == nullptr || RunningTask == task || QueuedTasks->Contains(task))
            continue;
        // Passing false drops the intro's one-second wait if the task starts at once. A task that
        // has to queue loses this choice, since RunTaskUnit starts it with true.
        OfferTask(task, false);
    }
}

// Opening and fully shown both count as open; a closing panel does not, nor does a missing
// animator.
bool GameEvents::TaskPanelOpen()
{
    return TaskPanelAnimator != nullptr &&
           (Core::AnimatorHelper::IsInState(TaskPanelAnimator, System::String::New(kTaskPanelOpenState)) ||
            Core::AnimatorHelper::IsInState(TaskPanelAnimator, System::String::New(kTaskPanelShownState)));
}

void GameEvents::FinishCurrentTask()
{
    const Ref<TimedEventDefinition> task = RunningTask;
    if (task == nullptr)
        return;
    // The handlers run while RunningTask is still set, so they can still ask CurrentTask for the
    // task's id and place. The local reference keeps the task at hand after the field is cleared
    // below.
    m_TaskFinished.Invoke(task);
    if (const Ref<MapTimedEvent> ended = RunningTimedEvent; ended != nullptr)
    {
        // Cleared before the event is sent, so its handlers no longer find a timed event running.
        RunningTimedEvent = nullptr;
        m_TimedEventEnded.Invoke(ended);
    }
    AvailableTasks->Remove(task);
    PlayHudSound(kTaskEndSound);
    if (TaskPanelOpen())
        TaskPanelAnimator->Play(System::String::New(kTaskPanelClosingState));
    // The badge is shared with other pages, so it is hidden only while the task page is the one
    // shown.
    if (TaskPage != nullptr && TaskPage->activeSelf())
    {
        if (BadgeFrame != nullptr)
            BadgeFrame->gameObject()->SetActive(false);
        if (Badge != nullptr)
            Badge->gameObject()->SetActive(false);
    }
    Game::Figures::PlayerData::Instance()->FinishTimedEvent(task->Id);
    // RunTaskUnit measures the pause before the next queued task from this moment.
    LastTaskDoneAt = NuvroEngine::Time::realtimeSinceStartup();
    LastTask = task;
    RunningTask = nullptr;
    RunningTimedEventId = -1;
    // Refreshed last, when no task is running any more.
    RefreshMessageBadge();
    RefreshMissionCounter();
}

void GameEvents::CompleteCurrentTask()
{
    if (RunningTask != nullptr)
        FinishCurrentTask();
}

// The order matters: an expired task is finished first, then the queue is served, and only then
// are the tasks in their window offered. With no pause set, a finished task and its successor can
// therefore share one unit.
void GameEvents::RunTaskUnit()
{
    if (RunningTask != nullptr)
    {
        const Ref<TimedEventDefinition> task = RunningTask;
        const Ref<TimedEventRecord> record = Game::Figures::PlayerData::Instance()->FindTimedEvent(task->Id);
        const int64_t startDays = record.Get() != nullptr ? record->StartValue : 0;
        const int64_t startTime = record.Get() != nullptr ? record->StartTime : 0;
        // Both conditions must hold. A run begun on day 3 at 500, with a RunLength of 1 and
        // WindowDays of 100, ends on day 4 at the first unit after 600. A missing record counts as
        // started on day 0 at time 0.
        if (DaysInDistrict(task->Track) - startDays >= task->RunLength && startTime + task->WindowDays < TimeOfDay)
            FinishCurrentTask();
    }
    if (RunningTask == nullptr && QueuedTasks->Count() > 0)
    {
        MapTuning* tuning = MapTuning::Installed();
        const float pause = tuning != nullptr ? tuning->TaskPauseSeconds() : 0.0f;
        if (NuvroEngine::Time::realtimeSinceStartup() - LastTaskDoneAt >= pause)
        {
            // The queue is served last in, first out.
            const Ref<TimedEventDefinition> next = (*QueuedTasks)[QueuedTasks->Count() - 1];
            // Taken off before the start, because a handler of the start may queue another task
            // and the last index would then point at that one.
            QueuedTasks->RemoveAt(QueuedTasks->Count() - 1);
            StartTask(next, true);
        }
    }
    // A copy: an offer's start can change the list through its handlers.
    std::vector<Ref<TimedEventDefinition>> available;
    for (int32_t i = 0; i < AvailableTasks->Count(); ++i)
        available.push_back((*AvailableTasks)[i]);
    // A task is offered again in each unit of its window; OfferTask ignores the ones already
    // started or waiting.
    for (const Ref<TimedEventDefinition>& task : available)
        if (InWindow(*task.Get(), TimeOfDay))
            OfferTask(task, true);
}

Ref<System::String> GameEvents::TaskDescriptionText(const TimedEventDefinition& task)
{
    Ref<System::String> description = task.ShownDescription();
    // A task that names its place (a non-zero reward mode) ends its description with the
    // place's name.
    if (task.RewardMode == 0)
        return description;
    std::string name;
    MapTuning* tuning = MapTuning::Installed();
    // Without installed tuning or a name for the place, the error is logged with the task's title
    // and id, and the player still gets the plain description.
    if (tuning == nullptr || !tuning->PlaceName(task.ShopKind, name))
    {
        NuvroEngine::Debug::LogError(System::String::New(std::string(kTaskPlaceMissingLog) + System::String::Utf8Of(task.ShownTitle()) + " (" +
                                                         std::to_string(task.Id) + ")"));
        return description;
    }
    return Concat(description, name);
}

void GameEvents::ShowTaskText(const Ref<TimedEventDefinition>& task)
{
    if (TaskTitle != nullptr)
        TaskTitle->set_text(task->ShownTitle());
    if (TaskDescription != nullptr)
        TaskDescription->set_text(TaskDescriptionText(*task.Get()));
}

// A coroutine that runs on over several frames, so the task is taken by value: the reference stays
// held across the waits even if RunningTask changes meanwhile.
ScriptRuntime::IEnumerator GameEvents::PlayTaskIntro(Ref<TimedEventDefinition> task, bool announce)
{
    // Entered before the first wait, so that offers made while the intro is playing are already
    // turned away.
    StartedToday->Add(task);
    PlayHudSound(kTaskStartSound);
    // The explicit time of 0 restarts the notice from its beginning even if that state is still
    // playing.
    if (HudAnimator != nullptr)
        HudAnimator->Play(System::String::New(kHudNotifyState), 0, 0.0f);
    Ref<NuvroEngine::Animator> badgeAnimator;
    if (Badge != nullptr)
    {
        Badge->gameObject()->SetActive(true);
        badgeAnimator = Badge->GetComponent<NuvroEngine::Animator>();
        if (badgeAnimator != nullptr)
            badgeAnimator->Play(System::String::New(kBadgePulseState));
        Badge->Sprite().SetSprite(kTaskBadgeSprite);
    }
    if (BadgeFrame != nullptr)
        BadgeFrame->gameObject()->SetActive(false);
    // Stays set until the task's text is in place. If the task ends during the waits,
    // OpenTaskPanel sees this flag and does not write its no-task text.
    TaskIntroPlaying = true;
    if (announce)
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(1.0f);
    // A panel holds the screen: the task is shown once it has gone.
    while (get_IsBusy())
        co_yield nullptr;
    PlayHudSound(kTaskShownSound);
    if (Page != kTaskPage)
        ShowTaskPage();
    if (badgeAnimator != nullptr)
        badgeAnimator->Play(System::String::New(kBadgeOpenPanelState));
    // Lets the animators take up the states asked for above before those states are read below.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    if (TrackerAnimator != nullptr && Core::AnimatorHelper::IsInState(TrackerAnimator, System::String::New(kTrackerShowState)))
        TrackerAnimator->Play(System::String::New(kTrackerIdleState));
    // An open panel is sent closing before its text is replaced. The loop also ends when the
    // animator is in another state, so a panel turned round by OpenTaskPanel does not hold up the
    // intro.
    if (TaskPanelOpen())
    {
        TaskPanelAnimator->Play(System::String::New(kTaskPanelClosingState));
        while (Core::AnimatorHelper::IsInState(TaskPanelAnimator, System::String::New(kTaskPanelClosingState)) &&
               Core::AnimatorHelper::GetNormalizedTime(TaskPanelAnimator) <= kTaskPanelClosedFrom)
            co_yield nullptr;
    }
    ShowTaskText(task);
    TaskIntroPlaying = false;
    if (TaskPanel != nullptr)
        TaskPanel->SetActive(true);
    if (TaskPanelAnimator != nullptr)
        TaskPanelAnimator->Play(System::String::New(kTaskPanelOpenState));
    if (TaskTicker != nullptr)
        TaskTicker->ResetPosition();
}

void GameEvents::OpenTaskPanel()
{
    if (Ref<GameContext> context = Context(); context != nullptr && context->PathFinder != nullptr)
        context->PathFinder->StopWalk(true, true);
    if (TaskPanel != nullptr)
        TaskPanel->SetActive(true);
    // The no-task text is written only when nothing runs and no intro is under way; otherwise the
    // panel keeps the text from ShowTaskText.
    if (RunningTask == nullptr && !TaskIntroPlaying)
    {
        if (TaskTitle != nullptr)
            TaskTitle->set_text(System::String::Empty());
        if (TaskDescription != nullptr)
            TaskDescription->set_text(System::String::New(Core::LocalizationService::GetText(kNoTaskKey)));
    }
    if (TaskPanelAnimator == nullptr)
        return;
    // The button turns the panel round once it is past most of its closing or opening.
    const float played = Core::AnimatorHelper::GetNormalizedTime(TaskPanelAnimator);
    // A press early in either movement changes nothing and makes no sound, so quick presses do not
    // flip the panel back and forth. The time is read once, before any Play, so both branches
    // judge the same moment.
    if (Core::AnimatorHelper::IsInState(TaskPanelAnimator, System::String::New(kTaskPanelClosingState)) && played > kTaskPanelToggleFrom)
    {
        TaskPanelAnimator->Play(System::String::New(kTaskPanelOpenState));
        PlayHudSound(kTaskPanelSound);
    }
    else if (TaskPanelOpen() && played > kTaskPanelToggleFrom)
    {
        TaskPanelAnimator->Play(System::String::New(kTaskPanelClosingState));
        PlayHudSound(kTaskPanelSound);
    }
}
} // namespace Game::Map
