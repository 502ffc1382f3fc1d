// The district HUD's clock over two days on the player loop, on one seeded timeline:
// dialogues that hold the clock at frames the seed picks, a skip forward, two timed tasks
// and four letters of the condition kinds 0 to 3 whose facts change along the way. The
// letters delivered (with the day and time each came), the tasks' order, the days' and
// nights' events and the clock saved at each day change are checked at the end.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Game/Figures/PlayerData.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/MapMessage.h"
#include "Game/Map/MapPopupGate.h"
#include "Game/Map/MapTestSupport.h"
#include "Game/Missions/MissionRecords.h"
#include "Game/Missions/TestMissionServices.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Figures::PlayerData;
using Game::Map::GameEvents;
using Game::Map::MapMessage;
using Game::Missions::TimedEventDefinition;
using ScriptRuntime::Ref;

// Records the hub's events as lines: "day 1", "night 0", "start 1 @0:10", "finish 1 @0:13".
class TimelineListener : public ScriptRuntime::Object
{
public:
    void Day() { lines.push_back("day " + std::to_string(hub->get_Day())); }
    void Night() { lines.push_back("night " + std::to_string(hub->get_Day())); }
    void Started(Ref<ScriptRuntime::Object> task) { lines.push_back("start " + Task(task)); }
    void Finished(Ref<ScriptRuntime::Object> task) { lines.push_back("finish " + Task(task)); }
    std::string Task(const Ref<ScriptRuntime::Object>& task) const
    {
        return std::to_string(static_cast<TimedEventDefinition*>(task.Get())->Id) + " @" + std::to_string(hub->get_Day()) + ":" + std::to_string(hub->get_TimeOfDay());
    }
    GameEvents* hub = nullptr;
    std::vector<std::string> lines;
};

class GameEventsTimelineTest : public Game::Map::MapSceneTest
{
protected:
    void SetUp() override
    {
        MapSceneTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        m_Source.messages = ScriptRuntime::New<Game::Map::MapLetterSource::MessageList>();
    }
    void TearDown() override
    {
        for (const Ref<MapMessage>& message : m_Messages)
            NuvroEngine::Object::DestroyImmediate(message.Get());
        m_Messages.clear();
        m_Source.messages = nullptr;
        m_Missions.timedEvents.clear();
        m_Listener = nullptr;
        MapSceneTest::TearDown();
    }
    Ref<MapMessage> AddLetter(int32_t id, int32_t kind)
    {
        Ref<MapMessage> message = NuvroEngine::ScriptableObject::CreateInstance<MapMessage>();
        message->Id = id;
        message->ConditionKind = kind;
        message->Title = System::String::New("Letter " + std::to_string(id));
        m_Source.messages->Add(message);
        m_Messages.push_back(message);
        return message;
    }
    Ref<TimedEventDefinition> AddTask(int32_t id, int32_t start, int32_t window)
    {
        Ref<TimedEventDefinition> task = ScriptRuntime::New<TimedEventDefinition>();
        task->Id = id;
        task->Name = System::String::New("Task " + std::to_string(id));
        task->RequiredMissionId = 10;
        task->StartDay = start;
        task->WindowDays = window;
        m_Missions.timedEvents.push_back(task);
        return task;
    }

    Game::Map::TestMapLetterSource m_Source;
    Game::Missions::TestMissionServices m_Missions;
    Game::Map::PlayerClockProgress m_Progress;
    Game::Map::TestMapTuning m_Tuning;
    std::vector<Ref<MapMessage>> m_Messages;
    Ref<TimelineListener> m_Listener;
};

TEST_F(GameEventsTimelineTest, TwoDaysOfDialoguesASkipTwoTasksAndFourLetters)
{
    Ref<PlayerData> player = PlayerData::Instance();
    Ref<Game::Missions::CompletedMission> completed = ScriptRuntime::New<Game::Missions::CompletedMission>();
    completed->Id = 10;
    player->get_CompletedMissions()->Add(completed);
    // Kind 0: mission 10 a day ago, from time 30; kind 1: the counter at least 3; kind 2:
    // fewer than 5 in the second collection; kind 3: the "intro" step completed.
    Ref<MapMessage> dated = AddLetter(1, 0);
    dated->RequiredMissionId = 10;
    dated->DaysAfterCompletion = 1;
    dated->MinimumTime = 30;
    Ref<MapMessage> counted = AddLetter(2, 1);
    counted->Comparison = 3;
    counted->CompareValue = 3;
    Ref<MapMessage> collected = AddLetter(3, 2);
    collected->Comparison = 2;
    collected->CompareValue = 5;
    AddLetter(4, 3)->TutorialStepName = System::String::New("intro");
    m_Source.secondCollection = 2;
    // Task 1 in the morning, task 2 after the skip, each over two units past its start.
    AddTask(1, 10, 2);
    AddTask(2, 40, 2);

    Ref<NuvroEngine::GameObject> screen = Make("Map Screen");
    screen->SetActive(false);
    Ref<GameEvents> hub = screen->AddComponent<GameEvents>();
    hub->BadgeText = Make("Match Badge", screen)->AddComponent<RichText::RecordingRichText>();
    hub->BadgeLabel = Make("Match Label", screen)->AddComponent<RichText::RecordingRichText>();
    hub->ClockDial = Make("Dial", screen)->transform();
    hub->DayLength = 48.0f;
    screen->SetActive(true);
    m_Listener = ScriptRuntime::New<TimelineListener>();
    m_Listener->hub = hub.Get();
    hub->add_ScreenEvent(GameEvents::Handler(m_Listener.Get(), &TimelineListener::Day));
    hub->add_StateEvent(GameEvents::Handler(m_Listener.Get(), &TimelineListener::Night));
    hub->add_TaskStarted(GameEvents::ItemHandler(m_Listener.Get(), &TimelineListener::Started));
    hub->add_TaskFinished(GameEvents::ItemHandler(m_Listener.Get(), &TimelineListener::Finished));

    std::mt19937 seed(20270104u);
    std::vector<std::string> delivered;
    int32_t dialogueFrames = 0;
    int32_t heldFrames = 0;
    bool skipped = false;
    for (int frame = 0; frame < 1200 && hub->get_Day() < 2; ++frame)
    {
        // About one frame in 40 opens a dialogue of 3 to 12 frames, which holds the clock.
        if (dialogueFrames == 0 && std::uniform_int_distribution<int>(0, 39)(seed) == 0)
            dialogueFrames = std::uniform_int_distribution<int>(3, 12)(seed);
        Game::Map::MapPopupGate::SetDialogueShown(dialogueFrames > 0);
        const int32_t before = hub->get_TimeOfDay();
        m_Loop.Frame(0.25);
        if (dialogueFrames > 0)
        {
            --dialogueFrames;
            ++heldFrames;
            EXPECT_EQ(before, hub->get_TimeOfDay()) << "a dialogue holds the clock, frame " << frame;
        }
        if (!skipped && hub->get_Day() == 0 && hub->get_TimeOfDay() == 20)
        {
            skipped = true;
            hub->SkipTimeForward();
        }
        // The facts of kinds 1 and 3 come true on the first day; the next day's test
        // finds them.
        if (hub->get_Day() == 0 && hub->get_TimeOfDay() == 5)
            m_Source.counter = 3;
        if (hub->get_Day() == 0 && hub->get_TimeOfDay() == 46)
            m_Source.completedSteps = {"intro"};
        const auto& letters = player->get_DistrictEntries();
        for (int32_t i = static_cast<int32_t>(delivered.size()); letters != nullptr && i < letters->Count(); ++i)
            delivered.push_back(std::to_string((*letters)[i]->Id) + " @" + std::to_string(hub->get_Day()) + ":" + std::to_string(hub->get_TimeOfDay()));
    }
    Game::Map::MapPopupGate::SetDialogueShown(false);
    ASSERT_EQ(2, hub->get_Day()) << "two days within the frames";
    // The third day's event, half a second on.
    for (int frame = 0; frame < 3; ++frame)
        m_Loop.Frame(0.25);
    EXPECT_TRUE(skipped);
    EXPECT_GT(heldFrames, 0) << "the seed opens dialogues";

    // Kind 2 holds from the start and comes in the first unit; kinds 1 and 3, true during
    // the first day, are found by the next day's test and come in its first unit, the
    // newer first; kind 0 waits for its day after the mission and its time 30.
    EXPECT_EQ((std::vector<std::string>{"3 @0:1", "4 @1:1", "2 @1:1", "1 @1:30"}), delivered);
    // The start shows the day at once; each half's event comes half a second after it;
    // task 1 runs from 10 until 13, when 10 + 2 lies before the time; the skip from 20 to
    // 45 jumps past task 2's window (40 to 42), so it waits for the next day; neither
    // repeats.
    EXPECT_EQ((std::vector<std::string>{"day 0", "start 1 @0:10", "finish 1 @0:13", "night 0", "day 1", "night 1", "start 2 @1:40", "finish 2 @1:43", "day 2"}),
              m_Listener->lines);
    ASSERT_GE(m_Progress.cycleWrites.size(), 2u);
    const Game::Map::MapClockRecord& last = m_Progress.cycleWrites.back();
    EXPECT_EQ(2, last.day);
    EXPECT_EQ(0, last.timeOfDay);
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{0, 2}}), last.districtDays) << "no context: district 0 counted both days";
    EXPECT_TRUE(player->FindTimedEvent(1)->Finished);
    EXPECT_TRUE(player->FindTimedEvent(2)->Finished);
}
} // namespace

NUVRO_SCRIPT_CLASS(TimelineListener, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Map.Tests", "TimelineListener")
{
    c.Method("Day", &TimelineListener::Day);
    c.Method("Night", &TimelineListener::Night);
    c.Method("Started", &TimelineListener::Started);
    c.Method("Finished", &TimelineListener::Finished);
}
