// The district HUD's timed map tasks: which tasks are available (a table of the rules),
// the dial's markers, the offer, start and queue on the clock with the settings' pause,
// the queue served last in first out, the intro waiting for an open panel with the
// task's texts and place, the refused and the repeated start, the finish with its record,
// the automatic end with the timed event the map's places hear, the tasks mission
// progress and completion offer, and the task button.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Figures/PlayerData.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/MapTestSupport.h"
#include "Game/Missions/MissionRecords.h"
#include "Game/Missions/TestMissionServices.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Logging/LogCapture.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Figures::PlayerData;
using Game::Map::GameEvents;
using Game::Missions::TimedEventDefinition;
using ScriptRuntime::Ref;

// Records the tasks the hub announces, as "start 3" and "finish 3", and the timed events
// it raises with them, as "timed start 3 for 5 counted" (the id, the length and the
// countdown flag) with the records.
class TaskListener : public ScriptRuntime::Object
{
public:
    void Started(Ref<ScriptRuntime::Object> task) { events.push_back("start " + std::to_string(static_cast<TimedEventDefinition*>(task.Get())->Id)); }
    void Finished(Ref<ScriptRuntime::Object> task) { events.push_back("finish " + std::to_string(static_cast<TimedEventDefinition*>(task.Get())->Id)); }
    void TimedStarted(Ref<ScriptRuntime::Object> timedEvent) { Timed("timed start ", timedEvent); }
    void TimedEnded(Ref<ScriptRuntime::Object> timedEvent) { Timed("timed end ", timedEvent); }
    void Timed(const std::string& what, const Ref<ScriptRuntime::Object>& timedEvent)
    {
        const auto* record = NuvroEngine::AsCast<Game::Map::MapTimedEvent>(timedEvent.Get()).Get();
        timedEvents.push_back(record == nullptr ? what + "of another kind"
                                                : what + std::to_string(record->Id) + " for " + std::to_string(record->Duration) +
                                                      (record->ShowsCountdown ? " counted" : ""));
        timedRecords.push_back(record);
    }
    std::vector<std::string> events;
    std::vector<std::string> timedEvents;
    std::vector<const Game::Map::MapTimedEvent*> timedRecords;
};

class GameEventsTasksTest : public Game::Map::MapSceneTest
{
protected:
    void SetUp() override
    {
        MapSceneTest::SetUp();
        m_Host.AddTable("EN", "Common",
                        "<texts><entry key='map_badge_none'>No games</entry><entry key='map_task_none'>No task now</entry></texts>");
        m_Host.Install();
    }
    void TearDown() override
    {
        m_Missions.timedEvents.clear();
        m_Listener = nullptr;
        MapSceneTest::TearDown();
    }

    // A hub on an inactive screen made active (so that it wakes and enables), with its
    // task panel, texts, badge and listener; a day of 480 units.
    Ref<GameEvents> MakeHub()
    {
        Ref<NuvroEngine::GameObject> screen = Make("Map Screen");
        screen->SetActive(false);
        Ref<GameEvents> hub = screen->AddComponent<GameEvents>();
        hub->BadgeText = Make("Match Badge", screen)->AddComponent<RichText::RecordingRichText>();
        hub->BadgeLabel = Make("Match Label", screen)->AddComponent<RichText::RecordingRichText>();
        hub->ClockDial = Make("Dial", screen)->transform();
        hub->TaskPage = Make("Task Page", screen);
        hub->TaskPanel = Make("Task Panel", screen);
        hub->TaskPanel->SetActive(false);
        hub->TaskTitle = Make("Task Title", screen)->AddComponent<RichText::RecordingRichText>();
        hub->TaskDescription = Make("Task Description", screen)->AddComponent<RichText::RecordingRichText>();
        hub->Badge = Make("Badge", screen)->AddComponent<Sprite2DToolkit::SpriteComponent>();
        hub->Badge->gameObject()->SetActive(false);
        hub->BadgeFrame = Make("Badge Frame", screen)->AddComponent<Sprite2DToolkit::SpriteComponent>();
        hub->DayLength = 480.0f;
        screen->SetActive(true);
        m_Listener = ScriptRuntime::New<TaskListener>();
        hub->add_TaskStarted(GameEvents::ItemHandler(m_Listener.Get(), &TaskListener::Started));
        hub->add_TaskFinished(GameEvents::ItemHandler(m_Listener.Get(), &TaskListener::Finished));
        hub->add_TimedEventStarted(GameEvents::ItemHandler(m_Listener.Get(), &TaskListener::TimedStarted));
        hub->add_TimedEventEnded(GameEvents::ItemHandler(m_Listener.Get(), &TaskListener::TimedEnded));
        return hub;
    }
    // A task of mission 10 in district 0 with its window, in the mission list.
    Ref<TimedEventDefinition> AddTask(int32_t id, int32_t start, int32_t window)
    {
        Ref<TimedEventDefinition> task = ScriptRuntime::New<TimedEventDefinition>();
        task->Id = id;
        task->Name = System::String::New("Task " + std::to_string(id));
        task->Description = System::String::New("Go there");
        task->RequiredMissionId = kMission;
        task->StartDay = start;
        task->WindowDays = window;
        m_Missions.timedEvents.push_back(task);
        return task;
    }
    // The mission's completion record, with district 0's day count then.
    static void CompleteMission(int32_t id, int32_t districtDays = 0)
    {
        Ref<Game::Missions::CompletedMission> completed = ScriptRuntime::New<Game::Missions::CompletedMission>();
        completed->Id = id;
        completed->Stat0 = districtDays;
        PlayerData::Instance()->get_CompletedMissions()->Add(completed);
    }
    static std::vector<int32_t> Ids(const Ref<GameEvents::TaskList>& tasks)
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < tasks->Count(); ++i)
            ids.push_back((*tasks)[i]->Id);
        return ids;
    }
    static std::string Text(const Ref<RichText::RichTextBase>& label) { return System::String::Utf8Of(label->text()); }
    // Frames of 0.3 s until the clock shows the next unit.
    void NextUnit(const Ref<GameEvents>& hub)
    {
        const int32_t time = hub->TimeOfDay;
        ASSERT_TRUE(m_Loop.FramesUntil([&] { return hub->TimeOfDay != time; }, 20, 0.3));
    }

    static constexpr int32_t kMission = 10;
    Game::Missions::TestMissionServices m_Missions;
    Game::Map::PlayerClockProgress m_Progress;
    Game::Map::TestMapTuning m_Tuning;
    Ref<TaskListener> m_Listener;
};

// Each task stands for one rule; the list keeps the mission list's order.
TEST_F(GameEventsTasksTest, TheAvailableTasksFollowTheMissionTheDistrictTheDaysTheWindowTheRecordAndThePrerequisite)
{
    Ref<GameEvents> hub = MakeHub();
    Ref<PlayerData> player = PlayerData::Instance();
    CompleteMission(kMission, 2);
    hub->DaysPerDistrict = {{0, 6}, {1, 9}};
    hub->TimeOfDay = 100;
    AddTask(1, 200, 10);                          // kept: a window still to come
    AddTask(2, 95, 10);                           // kept: the window holds the time
    AddTask(3, 50, 10);                           // the window has passed today
    AddTask(4, 200, 10)->RequiredMissionId = 11;  // its mission is not completed
    AddTask(5, 200, 10)->Track = 1;               // another district
    AddTask(6, 200, 10)->DelayDays = 4;           // kept: 6 days reach 2 + 4
    AddTask(7, 200, 10)->DelayDays = 5;           // 6 days do not reach 2 + 5
    AddTask(8, 200, 10)->RunLength = 1;           // a record started at 4 days: 6 > 4 + 1
    player->StartTimedEvent(8)->StartValue = 4;
    AddTask(9, 200, 10)->RunLength = 2;           // kept: 6 days do not pass 4 + 2
    player->StartTimedEvent(9)->StartValue = 4;
    AddTask(12, 200, 10);                         // done, not repeatable
    player->StartTimedEvent(12)->Finished = true;
    Ref<TimedEventDefinition> again = AddTask(13, 200, 10);  // kept: done at 3, repeats after 3 days
    again->Repeatable = true;
    again->RepeatLength = 3;
    player->StartTimedEvent(13)->Finished = true;
    player->FindTimedEvent(13)->EndValue = 3;
    Ref<TimedEventDefinition> soon = AddTask(14, 200, 10);   // done at 4, repeats after 3 days
    soon->Repeatable = true;
    soon->RepeatLength = 3;
    player->StartTimedEvent(14)->Finished = true;
    player->FindTimedEvent(14)->EndValue = 4;
    AddTask(15, 200, 10)->PrerequisiteEventId = 40;  // no record of task 40
    AddTask(16, 200, 10)->PrerequisiteEventId = 8;   // kept: task 8 has a record
    m_Missions.timedEvents.push_back(m_Missions.timedEvents[0]);  // listed twice, kept once

    hub->RefreshAvailableTasks(false);
    EXPECT_EQ(0, hub->AvailableTasks->Count()) << "no refresh, no rebuild";
    hub->RefreshAvailableTasks(true);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 6, 9, 13, 16}), Ids(hub->AvailableTasks));

    hub->TimeOfDay = 211;
    hub->RefreshAvailableTasks(true);
    EXPECT_EQ((std::vector<int32_t>{}), Ids(hub->AvailableTasks)) << "every window has passed: the next day";
}

// A marker turns to 360 / (480 / start) degrees on the dial: 225 for a start at 300. The
// night's markers are only those of tasks starting after half of the day; each build puts
// the earlier markers away.
TEST_F(GameEventsTasksTest, TheDialsMarkersTurnToTheirStartsAndTheNightKeepsThoseAfterHalfTheDay)
{
    Game::Core::TestResourceTable::AddObject(GameEvents::kTaskMarkerPath, Make("Marker Prefab"));
    Ref<GameEvents> hub = MakeHub();
    CompleteMission(kMission);
    AddTask(1, 300, 10);
    AddTask(2, 240, 10);
    hub->RefreshAvailableTasks(true);
    ASSERT_EQ(2, hub->TaskMarkers->Count());
    Ref<NuvroEngine::Transform> first = (*hub->TaskMarkers)[0]->transform();
    EXPECT_EQ(hub->ClockDial->transform().Get(), first->parent().Get());
    EXPECT_NEAR(225.0f, first->localEulerAngles().z, 1e-3f);
    EXPECT_NEAR(180.0f, (*hub->TaskMarkers)[1]->transform()->localEulerAngles().z, 1e-3f);
    EXPECT_FLOAT_EQ(0.0f, first->localPosition().x);

    Ref<NuvroEngine::GameObject> earlier = (*hub->TaskMarkers)[0];
    hub->BuildNightMarkers();
    ASSERT_EQ(1, hub->TaskMarkers->Count()) << "the task at 240 starts at half of the day, not after it";
    EXPECT_NEAR(225.0f, (*hub->TaskMarkers)[0]->transform()->localEulerAngles().z, 1e-3f);
    m_Loop.Frame(0.1);
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(earlier.Get())) << "the earlier markers are put away";
}

// Two windows open in the same unit: the first in the list starts, the second waits in the
// queue until the first is over (two units past its start) and then until the settings'
// pause has passed since that finish. Each start makes the task's record from the clock
// just stored.
TEST_F(GameEventsTasksTest, TwoWindowsOpeningInOneUnitStartTheFirstAndTheSecondAfterItsEndAndThePause)
{
    m_Tuning.taskPause = 2.0f;
    Ref<GameEvents> hub = MakeHub();
    CompleteMission(kMission);
    AddTask(1, 5, 2);
    AddTask(2, 5, 20);
    hub->TimeOfDay = 4;
    hub->DaysPerDistrict = {{0, 3}};
    NextUnit(hub);
    ASSERT_EQ(5, hub->TimeOfDay);
    EXPECT_EQ((std::vector<std::string>{"start 1"}), m_Listener->events);
    EXPECT_TRUE(hub->IsTaskRunning(1));
    EXPECT_EQ((std::vector<int32_t>{2}), Ids(hub->QueuedTasks));
    Ref<Game::Missions::TimedEventRecord> record = PlayerData::Instance()->FindTimedEvent(1);
    ASSERT_NE(nullptr, record.Get());
    EXPECT_EQ(3, record->StartValue) << "the district's days, stored before the record";
    EXPECT_EQ(5, record->StartTime);
    EXPECT_TRUE(record->Active);

    std::vector<float> finishedAt;
    int32_t finishedUnit = -1;
    for (int unit = 0; unit < 10 && m_Listener->events.size() < 3; ++unit)
    {
        NextUnit(hub);
        if (finishedUnit < 0 && m_Listener->events.size() == 2)
        {
            finishedUnit = hub->TimeOfDay;
            finishedAt.push_back(NuvroEngine::Time::realtimeSinceStartup());
        }
    }
    ASSERT_EQ((std::vector<std::string>{"start 1", "finish 1", "start 2"}), m_Listener->events);
    EXPECT_EQ(8, finishedUnit) << "start 5 + window 2 lies before 8";
    EXPECT_TRUE(hub->IsTaskRunning(2));
    EXPECT_EQ(0, hub->QueuedTasks->Count());
    EXPECT_GE(NuvroEngine::Time::realtimeSinceStartup() - finishedAt[0], 2.0f) << "the pause passed";
    EXPECT_LT(NuvroEngine::Time::realtimeSinceStartup() - finishedAt[0], 2.0f + 1.3f) << "the first unit after the pause";
    EXPECT_TRUE(PlayerData::Instance()->FindTimedEvent(1)->Finished);
}

// Three tasks offered while one runs: the one offered last starts first, each once, and
// none stays queued; a task started today is not offered again. With no task running
// completing does nothing.
TEST_F(GameEventsTasksTest, QueuedTasksStartLastOfferedFirstEachOnce)
{
    Ref<GameEvents> hub = MakeHub();
    hub->CompleteCurrentTask();
    EXPECT_TRUE(m_Listener->events.empty());
    std::vector<Ref<TimedEventDefinition>> tasks;
    for (int32_t id = 1; id <= 4; ++id)
        tasks.push_back(AddTask(id, 300, 10));
    for (const Ref<TimedEventDefinition>& task : tasks)
        hub->OfferTask(task, false);
    hub->OfferTask(tasks[2], false);
    EXPECT_EQ((std::vector<int32_t>{2, 3, 4}), Ids(hub->QueuedTasks));
    for (int round = 0; round < 4; ++round)
    {
        hub->CompleteCurrentTask();
        hub->RunTaskUnit();
    }
    EXPECT_EQ((std::vector<std::string>{"start 1", "finish 1", "start 4", "finish 4", "start 3", "finish 3", "start 2", "finish 2"}), m_Listener->events);
    EXPECT_EQ(0, hub->QueuedTasks->Count());
    hub->OfferTask(tasks[3], false);
    EXPECT_EQ(nullptr, hub->RunningTask.Get()) << "started today";
    EXPECT_EQ(2, hub->LastTask->Id);
    m_Loop.Frame(0.1);
}

// A task offered while the letters panel holds the screen plays its notify part at once
// and shows its panel only once the letters panel has gone, with its title and its
// description ending in its place's name.
TEST_F(GameEventsTasksTest, ATaskOfferedWhileAPanelIsOpenIsShownOnlyAfterItCloses)
{
    Ref<GameEvents> hub = MakeHub();
    m_Tuning.placeNames = {{7, ", at the harbour"}};
    hub->LettersPanel = Make("Letters Panel", hub->gameObject());
    hub->TaskPanelAnimator = AnimatorIn("TaskHidden");
    hub->HudAnimator = AnimatorIn("HudShown");
    Ref<TimedEventDefinition> task = AddTask(1, 5, 10);
    task->RewardMode = 1;
    task->ShopKind = 7;
    m_Loop.Frame(0.1);
    hub->OfferTask(task, true);
    EXPECT_TRUE(hub->TaskIntroPlaying);
    EXPECT_TRUE(hub->StartedToday->Contains(task));
    EXPECT_TRUE(hub->Badge->gameObject()->activeSelf());
    EXPECT_FALSE(hub->BadgeFrame->gameObject()->activeSelf());
    ASSERT_EQ(1u, PlaysOf(hub->HudAnimator).size());
    EXPECT_EQ(GameEvents::kHudNotifyState, PlaysOf(hub->HudAnimator)[0].stateName);
    for (int frame = 0; frame < 20; ++frame)
        m_Loop.Frame(0.1);
    EXPECT_FALSE(hub->TaskPanel->activeSelf()) << "the letters panel holds the screen";
    EXPECT_TRUE(hub->TaskIntroPlaying);

    hub->LettersPanel->SetActive(false);
    for (int frame = 0; frame < 3; ++frame)
        m_Loop.Frame(0.1);
    EXPECT_TRUE(hub->TaskPanel->activeSelf());
    EXPECT_FALSE(hub->TaskIntroPlaying);
    EXPECT_EQ("Task 1", Text(hub->TaskTitle));
    EXPECT_EQ("Go there, at the harbour", Text(hub->TaskDescription));
    ASSERT_FALSE(PlaysOf(hub->TaskPanelAnimator).empty());
    EXPECT_EQ(GameEvents::kTaskPanelOpenState, PlaysOf(hub->TaskPanelAnimator).back().stateName);
}

// A task that names a place the configuration lacks keeps its description and logs the
// task; a task's key texts come from the table.
TEST_F(GameEventsTasksTest, AMissingPlaceLeavesTheDescriptionAndLogsTheTask)
{
    Ref<TimedEventDefinition> task = AddTask(3, 5, 10);
    task->RewardMode = 2;
    task->ShopKind = 9;
    LogCapture logs;
    EXPECT_EQ("Go there", System::String::Utf8Of(GameEvents::TaskDescriptionText(*task.Get())));
    EXPECT_TRUE(logs.Contains(std::string(GameEvents::kTaskPlaceMissingLog) + "Task 3 (3)"));
    task->RewardMode = 0;
    task->DescriptionKey = System::String::New("map_task_none");
    EXPECT_EQ("No task now", System::String::Utf8Of(GameEvents::TaskDescriptionText(*task.Get())));
}

// A task with a record that does not repeat is refused with an error line and nothing
// starts; a repeatable one starts again from the district's days and the time now.
TEST_F(GameEventsTasksTest, ARecordRefusesATaskThatDoesNotRepeatAndRestartsOneThatDoes)
{
    Ref<GameEvents> hub = MakeHub();
    Ref<PlayerData> player = PlayerData::Instance();
    Ref<TimedEventDefinition> once = AddTask(1, 5, 10);
    player->StartTimedEvent(1);
    LogCapture logs;
    hub->StartTask(once, false);
    EXPECT_TRUE(logs.Contains(std::string(GameEvents::kTaskRefusedLog) + "Task 1"));
    EXPECT_EQ(1, logs.CountOfType(kLogTypeError));
    EXPECT_EQ(nullptr, hub->RunningTask.Get());
    EXPECT_TRUE(m_Listener->events.empty());

    Ref<TimedEventDefinition> repeated = AddTask(2, 5, 10);
    repeated->Repeatable = true;
    player->StartTimedEvent(2)->Finished = true;
    hub->DaysPerDistrict = {{0, 7}};
    hub->TimeOfDay = 33;
    const size_t writes = m_Progress.cycleWrites.size();
    hub->StartTask(repeated, false);
    EXPECT_EQ((std::vector<std::string>{"start 2"}), m_Listener->events);
    EXPECT_EQ(7, player->FindTimedEvent(2)->StartValue);
    EXPECT_EQ(33, player->FindTimedEvent(2)->StartTime);
    EXPECT_EQ(writes, m_Progress.cycleWrites.size()) << "only a new record stores the clock first";
    int32_t id = -1;
    int32_t place = -1;
    repeated->ShopKind = 4;
    ASSERT_TRUE(hub->CurrentTask(id, place));
    EXPECT_EQ(2, id);
    EXPECT_EQ(4, place);
    m_Loop.Frame(0.1);
}

// The finish raises TaskFinished, takes the task off today's list, marks its record done
// with the stored district days, closes an open task panel, hides the badge while the task
// page shows and forgets the running task; the running task ends by itself only once its
// district's days since its start reach RunLength and its window has passed.
TEST_F(GameEventsTasksTest, TheFinishMarksTheRecordAndTheRunningTaskEndsOnlyOnceItsDaysAndWindowHavePassed)
{
    Ref<GameEvents> hub = MakeHub();
    hub->TaskPanelAnimator = AnimatorIn(GameEvents::kTaskPanelShownState);
    CompleteMission(kMission);
    Ref<TimedEventDefinition> task = AddTask(1, 10, 5);
    task->RunLength = 1;
    hub->TimeOfDay = 10;
    hub->DaysPerDistrict = {{0, 2}};
    hub->RefreshAvailableTasks(true);
    hub->RunTaskUnit();
    ASSERT_TRUE(hub->IsTaskRunning(1));
    hub->TimeOfDay = 16;
    hub->RunTaskUnit();
    EXPECT_TRUE(hub->IsTaskRunning(1)) << "no district day has passed since its start";
    hub->DaysPerDistrict[0] = 3;
    hub->TimeOfDay = 15;
    hub->RunTaskUnit();
    EXPECT_TRUE(hub->IsTaskRunning(1)) << "10 + 5 does not lie before 15";

    PlayerData::Instance()->SetStat(0, 3);
    hub->Badge->gameObject()->SetActive(true);
    hub->TimeOfDay = 16;
    hub->RunTaskUnit();
    EXPECT_FALSE(hub->IsTaskRunning(1));
    EXPECT_EQ(-1, hub->RunningTimedEventId);
    EXPECT_EQ((std::vector<std::string>{"start 1", "finish 1"}), m_Listener->events);
    // The map's places hear the task as a timed event with a countdown over what is left
    // of its window (10 + 5 - 10), the same record at its start and its end.
    EXPECT_EQ((std::vector<std::string>{"timed start 1 for 5 counted", "timed end 1 for 5 counted"}), m_Listener->timedEvents);
    ASSERT_EQ(2u, m_Listener->timedRecords.size());
    EXPECT_EQ(m_Listener->timedRecords[0], m_Listener->timedRecords[1]);
    EXPECT_EQ(nullptr, hub->RunningTimedEvent.Get());
    EXPECT_EQ(0, hub->AvailableTasks->Count());
    EXPECT_EQ(task.Get(), hub->LastTask.Get());
    Ref<Game::Missions::TimedEventRecord> record = PlayerData::Instance()->FindTimedEvent(1);
    EXPECT_TRUE(record->Finished);
    EXPECT_EQ(3, record->EndValue);
    EXPECT_NE(0, record->FinishedAt);
    EXPECT_EQ(GameEvents::kTaskPanelClosingState, PlaysOf(hub->TaskPanelAnimator).back().stateName);
    EXPECT_FALSE(hub->Badge->gameObject()->activeSelf());
    m_Loop.Frame(0.1);
}

// Mission progress offers the tasks it triggers for that mission; a mission's completion
// starts, unannounced, the tasks it starts that are not done, neither running nor queued,
// and only while the HUD is active.
TEST_F(GameEventsTasksTest, MissionProgressAndCompletionOfferTheirTasks)
{
    Ref<GameEvents> hub = MakeHub();
    AddTask(1, 300, 10)->TriggerFlag = true;
    AddTask(2, 300, 10)->TriggerFlag = true;
    AddTask(3, 300, 10);
    AddTask(4, 300, 10)->TriggerFlag = true;
    m_Missions.timedEvents[3]->RequiredMissionId = 11;
    PlayerData::Instance()->m_MissionStarted.Invoke(kMission, false);
    EXPECT_EQ((std::vector<std::string>{"start 1"}), m_Listener->events);
    EXPECT_EQ((std::vector<int32_t>{2}), Ids(hub->QueuedTasks));

    m_Missions.timedEvents.clear();
    hub->CompleteCurrentTask();
    hub->QueuedTasks->Clear();
    m_Listener->events.clear();
    AddTask(5, 300, 10)->StartOnCompletion = true;
    AddTask(6, 300, 10)->StartOnCompletion = true;
    PlayerData::Instance()->StartTimedEvent(6)->Finished = true;
    AddTask(7, 300, 10)->StartOnCompletion = true;
    m_Missions.timedEvents[2]->RequiredMissionId = 11;
    hub->gameObject()->SetActive(false);
    CompleteMission(kMission);
    hub->StartUnlockedTasks();
    EXPECT_TRUE(m_Listener->events.empty()) << "an inactive HUD offers nothing";
    hub->gameObject()->SetActive(true);
    hub->StartUnlockedTasks();
    hub->StartUnlockedTasks();
    EXPECT_EQ((std::vector<std::string>{"start 5"}), m_Listener->events);
    EXPECT_EQ(0, hub->QueuedTasks->Count()) << "the running task is not queued behind itself";
    m_Loop.Frame(0.1);
}

// The task button stops the avatar, shows the panel with the no-task text while none runs,
// and turns the panel round only once it is past most of its opening or closing.
TEST_F(GameEventsTasksTest, TheTaskButtonShowsTheNoTaskTextAndTurnsThePanelRoundPastMostOfItsState)
{
    struct Case
    {
        const char* state;
        float played;
        const char* expected;  // none when nothing plays
    };
    const Case cases[] = {
        {GameEvents::kTaskPanelClosingState, 0.8f, GameEvents::kTaskPanelOpenState},
        {GameEvents::kTaskPanelClosingState, 0.6f, nullptr},
        {GameEvents::kTaskPanelShownState, 0.8f, GameEvents::kTaskPanelClosingState},
        {GameEvents::kTaskPanelOpenState, 0.5f, nullptr},
        {"TaskHidden", 1.0f, nullptr},
    };
    Ref<GameEvents> hub = MakeHub();
    for (const Case& c : cases)
    {
        hub->TaskPanel->SetActive(false);
        hub->TaskPanelAnimator = AnimatorIn(c.state, c.played);
        hub->OpenTaskPanel();
        EXPECT_TRUE(hub->TaskPanel->activeSelf()) << c.state;
        EXPECT_EQ("", Text(hub->TaskTitle));
        EXPECT_EQ("No task now", Text(hub->TaskDescription));
        const auto& plays = PlaysOf(hub->TaskPanelAnimator);
        if (c.expected == nullptr)
        {
            EXPECT_TRUE(plays.empty()) << c.state << " " << c.played;
            continue;
        }
        ASSERT_EQ(1u, plays.size()) << c.state << " " << c.played;
        EXPECT_EQ(c.expected, plays[0].stateName) << c.state << " " << c.played;
    }
}
} // namespace

NUVRO_SCRIPT_CLASS(TaskListener, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Map.Tests", "TaskListener")
{
    c.Method("Started", &TaskListener::Started);
    c.Method("Finished", &TaskListener::Finished);
    c.Method("TimedStarted", &TaskListener::TimedStarted);
    c.Method("TimedEnded", &TaskListener::TimedEnded);
}
