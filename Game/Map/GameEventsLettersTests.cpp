// The district HUD's letters: the comparison and the four condition kinds, the texts shown
// from a key or as they are, the first of two letters of one id, the pending letter
// delivered in the first clock unit at or after its earliest time, the letters panel at
// the oldest unread letter, the arrows that wrap round, a letter the mission list lacks,
// and a read letter's progress entry with the missions panel opened at it on close.

#include "Game/Map/GameEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Figures/PlayerData.h"
#include "Game/Figures/PlayerRecords.h"
#include "Game/Map/MapMessage.h"
#include "Game/Map/MapPopupGate.h"
#include "Game/Map/MapTestSupport.h"
#include "Game/Missions/MissionRecords.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Map::GameEvents;
using Game::Map::MapLetterSource;
using Game::Map::MapMessage;
using Game::Map::TestGameEvents;
using ScriptRuntime::Ref;

class GameEventsLettersTest : public Game::Map::MapSceneTest
{
protected:
    void SetUp() override
    {
        MapSceneTest::SetUp();
        // The default table, with a letter's title beside the badge's texts.
        m_Host.AddTable("EN", "Common",
                        "<texts><entry key='map_badge_none'>No games</entry><entry key='map_badge_one'>One game</entry>"
                        "<entry key='map_badge_many'>Games</entry><entry key='letter_title'>Dear friend</entry></texts>");
        RegisterScriptableObjectInternalCalls();
        m_Player = Game::Figures::PlayerData::Instance();
        m_Source.messages = ScriptRuntime::New<MapLetterSource::MessageList>();
    }
    void TearDown() override
    {
        m_Player = nullptr;
        m_Source.messages = nullptr;
        MapSceneTest::TearDown();
    }
    Ref<MapMessage> AddMessage(int32_t id, int32_t kind, const std::string& title)
    {
        Ref<MapMessage> message = NuvroEngine::ScriptableObject::CreateInstance<MapMessage>();
        message->Id = id;
        message->ConditionKind = kind;
        message->Title = System::String::New(title);
        m_Source.messages->Add(message);
        return message;
    }
    void CompleteMission(int32_t id, int32_t day)
    {
        Ref<Game::Missions::CompletedMission> record = ScriptRuntime::New<Game::Missions::CompletedMission>();
        record->Id = id;
        record->Day = day;
        m_Player->get_CompletedMissions()->Add(record);
    }
    // A hub with the letters panel's texts and the unread count, awake and enabled.
    Ref<TestGameEvents> MakeHub()
    {
        Ref<NuvroEngine::GameObject> screen = Make("Map Screen");
        screen->SetActive(false);
        Ref<TestGameEvents> hub = screen->AddComponent<TestGameEvents>();
        hub->ClockDial = Make("Dial", screen)->transform();
        hub->LettersPanel = Make("Letters", screen);
        hub->LettersPanel->SetActive(false);
        hub->LetterTitle = Make("Title", screen)->AddComponent<RichText::RecordingRichText>();
        hub->LetterBody = Make("Body", screen)->AddComponent<RichText::RecordingRichText>();
        hub->LetterFooter = Make("Footer", screen)->AddComponent<RichText::RecordingRichText>();
        hub->MessageCountGroup = Make("Count", screen);
        hub->MessageCountValue = Make("Count Value", screen)->AddComponent<RichText::RecordingRichText>();
        hub->DayLength = 24.0f;
        screen->SetActive(true);
        return hub;
    }
    static std::string Text(const Ref<RichText::RichTextBase>& label) { return System::String::Utf8Of(label->text()); }
    std::vector<int32_t> Unread(const Ref<TestGameEvents>& hub) const
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < hub->UnreadMessages->Count(); ++i)
            ids.push_back((*hub->UnreadMessages)[i]);
        return ids;
    }

    Game::Map::TestMapLetterSource m_Source;
    Game::Map::TestMapPlayerProgress m_Progress;
    Ref<Game::Figures::PlayerData> m_Player;
};

TEST_F(GameEventsLettersTest, TheComparisonsAreTheFiveAndNoOther)
{
    struct Case
    {
        int32_t actual, comparison, target;
        bool holds;
    };
    const Case cases[] = {{3, 0, 3, true},  {3, 0, 4, false}, {4, 1, 3, true},  {3, 1, 3, false}, {2, 2, 3, true},  {3, 2, 3, false}, {3, 3, 3, true},
                          {2, 3, 3, false}, {3, 4, 3, true},  {4, 4, 3, false}, {3, 5, 3, false}, {3, -1, 3, false}, {0, 7, 0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.holds, GameEvents::CompareValues(c.actual, c.comparison, c.target)) << c.actual << " " << c.comparison << " " << c.target;
}

// Each kind against the facts it reads; kind 0's earliest time counts only where asked.
TEST_F(GameEventsLettersTest, EachConditionKindReadsItsOwnFactsAndOthersNeverHold)
{
    CompleteMission(5, 2);
    CompleteMission(6, 0);
    m_Source.counter = 7;
    m_Source.secondCollection = 2;
    m_Source.completedSteps = {"intro"};
    struct Case
    {
        const char* name;
        int32_t kind;
        int32_t requiredMission, daysAfter, minimumTime;
        std::vector<int32_t> requiredMissions;
        int32_t comparison, compareValue;
        const char* step;
        int32_t day, time;
        bool withTime, holds;
    };
    const Case cases[] = {
        {"kind 0, days not yet passed", 0, 5, 3, 0, {}, 0, 0, nullptr, 4, 0, true, false},
        {"kind 0, empty further list: mission, day and time only", 0, 5, 3, 0, {}, 0, 0, nullptr, 5, 0, true, true},
        {"kind 0, before its time", 0, 5, 0, 100, {}, 0, 0, nullptr, 9, 50, true, false},
        {"kind 0, before its time, time not asked", 0, 5, 0, 100, {}, 0, 0, nullptr, 9, 50, false, true},
        {"kind 0, at its time", 0, 5, 0, 100, {}, 0, 0, nullptr, 9, 100, true, true},
        {"kind 0, a further mission completed", 0, 5, 0, 0, {6}, 0, 0, nullptr, 9, 0, true, true},
        {"kind 0, a further mission not completed", 0, 5, 0, 0, {6, 8}, 0, 0, nullptr, 9, 0, true, false},
        {"kind 0, the mission not completed", 0, 8, 0, 0, {}, 0, 0, nullptr, 9, 0, true, false},
        {"kind 1, counter at least 7", 1, -1, 0, 0, {}, 3, 7, nullptr, 0, 0, true, true},
        {"kind 1, counter above 7", 1, -1, 0, 0, {}, 1, 7, nullptr, 0, 0, true, false},
        {"kind 1, no such comparison", 1, -1, 0, 0, {}, 9, 7, nullptr, 0, 0, true, false},
        {"kind 2, collection below 3", 2, -1, 0, 0, {}, 2, 3, nullptr, 0, 0, true, true},
        {"kind 2, no such comparison", 2, -1, 0, 0, {}, -2, 2, nullptr, 0, 0, true, false},
        {"kind 3, the step completed", 3, -1, 0, 0, {}, 0, 0, "intro", 0, 0, true, true},
        {"kind 3, another step", 3, -1, 0, 0, {}, 0, 0, "outro", 0, 0, true, false},
        {"kind 3, no step named", 3, -1, 0, 0, {}, 0, 0, nullptr, 0, 0, true, false},
        {"kind 4", 4, 5, 0, 0, {}, 0, 0, "intro", 9, 0, true, false},
        {"kind -1", -1, 5, 0, 0, {}, 0, 0, "intro", 9, 0, true, false},
    };
    for (const Case& c : cases)
    {
        Ref<MapMessage> message = AddMessage(1, c.kind, c.name);
        message->RequiredMissionId = c.requiredMission;
        message->DaysAfterCompletion = c.daysAfter;
        message->MinimumTime = c.minimumTime;
        for (int32_t id : c.requiredMissions)
            message->RequiredMissionIds->Add(id);
        message->Comparison = c.comparison;
        message->CompareValue = c.compareValue;
        if (c.step != nullptr)
            message->TutorialStepName = System::String::New(c.step);
        EXPECT_EQ(c.holds, message->ConditionHolds(c.day, c.time, c.withTime)) << c.name;
    }
}

// A key (not null, not empty) shows its localized text; an empty
// key shows the plain text. The lookup gives the first of two letters of one id.
TEST_F(GameEventsLettersTest, TextsComeFromTheirKeysUnlessEmptyAndTheFirstLetterOfAnIdIsFound)
{
    Ref<MapMessage> first = AddMessage(4, 0, "Plain title");
    EXPECT_EQ("Plain title", System::String::Utf8Of(first->ShownTitle())) << "the default empty key";
    first->TitleKey = System::String::Empty();
    EXPECT_EQ("Plain title", System::String::Utf8Of(first->ShownTitle()));
    first->TitleKey = System::String::New("letter_title");
    EXPECT_EQ("Dear friend", System::String::Utf8Of(first->ShownTitle()));
    Ref<MapMessage> second = AddMessage(4, 1, "Second");
    EXPECT_EQ(first.Get(), MapLetterSource::FindMessage(4).Get());
    EXPECT_EQ(nullptr, MapLetterSource::FindMessage(5).Get());
    EXPECT_EQ(-1, second->AttachedEntryKey);
    EXPECT_EQ(0, second->RequiredMissionIds->Count()) << "a list, never none";
}

// A kind-0 letter whose earliest time lies later in the day is pending after the day's
// first evaluation and delivered in the first clock unit at or after that time; the
// delivered letter is unread and counted.
TEST_F(GameEventsLettersTest, ALetterDueLaterInTheDayIsDeliveredInTheFirstUnitAtItsTime)
{
    CompleteMission(5, 0);
    Ref<MapMessage> message = AddMessage(11, 0, "Later");
    message->RequiredMissionId = 5;
    message->MinimumTime = 3;
    Ref<TestGameEvents> hub = MakeHub();
    {
        LogCapture logs;
        hub->RefreshMessages(true);
        ASSERT_EQ(1, hub->PendingMessages->Count());
        EXPECT_EQ(1, logs.Count(std::string(GameEvents::kLetterDueLog) + "Later"));
        // With the script logger off the line is neither written nor built.
        NuvroEngine::Debug::logger()->set_logEnabled(false);
        hub->RefreshMessages(true);
        NuvroEngine::Debug::logger()->set_logEnabled(true);
        EXPECT_EQ(1, logs.Count(GameEvents::kLetterDueLog));
    }
    EXPECT_EQ(1, hub->PendingMessages->Count()) << "pending once";
    EXPECT_FALSE(hub->MessageCountGroup->activeSelf());

    for (int32_t unit = 1; unit <= 2; ++unit)
    {
        hub->TickClock(1.1f);
        EXPECT_EQ(unit, hub->TimeOfDay);
        EXPECT_EQ(nullptr, m_Player->FindDistrictEntry(11).Get()) << "unit " << unit;
    }
    hub->TickClock(1.1f);
    EXPECT_EQ(3, hub->TimeOfDay);
    ASSERT_NE(nullptr, m_Player->FindDistrictEntry(11).Get());
    EXPECT_EQ(0, hub->PendingMessages->Count());
    EXPECT_EQ(std::vector<int32_t>{11}, Unread(hub));
    EXPECT_TRUE(hub->MessageCountGroup->activeSelf());
    EXPECT_EQ("1", Text(hub->MessageCountValue));
    EXPECT_EQ(1, m_Progress.profileBuilds) << "the delivery writes the save record";

    hub->RefreshMessages(true);
    EXPECT_EQ(0, hub->PendingMessages->Count()) << "a delivered letter is not tested again";
}

// Two unread letters: the panel shows the older and marks it read; the newer stays unread
// and counted. Opening it again closes it.
TEST_F(GameEventsLettersTest, ThePanelShowsTheOlderOfTwoUnreadLettersAndKeepsTheNewer)
{
    AddMessage(1, 9, "First");
    AddMessage(2, 9, "Second");
    Ref<TestGameEvents> hub = MakeHub();
    m_Player->AddDistrictEntry(1);
    m_Player->AddDistrictEntry(2);
    EXPECT_EQ((std::vector<int32_t>{1, 2}), Unread(hub));

    hub->OpenLettersPanel();
    EXPECT_TRUE(hub->LettersPanel->activeSelf());
    EXPECT_EQ("First", Text(hub->LetterTitle));
    EXPECT_TRUE(m_Player->FindDistrictEntry(1)->Marked);
    EXPECT_FALSE(m_Player->FindDistrictEntry(2)->Marked);
    EXPECT_EQ(std::vector<int32_t>{2}, Unread(hub));
    EXPECT_EQ("1", Text(hub->MessageCountValue));
    EXPECT_EQ(0, hub->LetterIndex);

    hub->OpenLettersPanel();
    EXPECT_FALSE(hub->LettersPanel->activeSelf());
}

// The arrows wrap round the player's letters, read each letter they show, and a read
// letter stays in UnreadMessages until the panel opens at it.
TEST_F(GameEventsLettersTest, TheArrowsWrapRoundTheLetters)
{
    AddMessage(1, 9, "One");
    AddMessage(2, 9, "Two");
    AddMessage(3, 9, "Three");
    Ref<TestGameEvents> hub = MakeHub();
    for (int32_t id = 1; id <= 3; ++id)
        m_Player->AddDistrictEntry(id);
    hub->LetterIndex = 2;
    hub->NextLetter();
    EXPECT_EQ(0, hub->LetterIndex);
    EXPECT_EQ("One", Text(hub->LetterTitle));
    hub->PreviousLetter();
    EXPECT_EQ(2, hub->LetterIndex);
    EXPECT_EQ("Three", Text(hub->LetterTitle));
    EXPECT_TRUE(m_Player->FindDistrictEntry(3)->Marked);
    EXPECT_FALSE(m_Player->FindDistrictEntry(2)->Marked);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), Unread(hub));
    EXPECT_EQ("1", Text(hub->MessageCountValue));
}

// With no letters the arrows only refresh the counts; a letter the mission list lacks
// leaves the texts, and is still read and counted.
TEST_F(GameEventsLettersTest, AMissingLetterChangesOnlyTheCount)
{
    Ref<TestGameEvents> hub = MakeHub();
    hub->LetterTitle->set_text(System::String::New("kept"));
    hub->NextLetter();
    hub->PreviousLetter();
    EXPECT_EQ("kept", Text(hub->LetterTitle));
    EXPECT_FALSE(hub->MessageCountGroup->activeSelf());

    m_Player->AddDistrictEntry(40);
    EXPECT_EQ("1", Text(hub->MessageCountValue));
    hub->ShowLetter(40);
    EXPECT_EQ("kept", Text(hub->LetterTitle));
    EXPECT_TRUE(m_Player->FindDistrictEntry(40)->Marked);
    EXPECT_EQ(0, hub->LetterIndex);
    EXPECT_FALSE(hub->MessageCountGroup->activeSelf()) << "no unread letter left";
}

// A read letter with an entry key makes that progress entry and, once the panel closes,
// the missions panel opens at it; a letter keeping the key -1 makes none.
TEST_F(GameEventsLettersTest, AReadLettersEntryOpensItsMissionOnCloseAndKeyMinusOneMakesNone)
{
    AddMessage(1, 9, "Plain");
    AddMessage(2, 9, "With a mission")->AttachedEntryKey = 7;
    Ref<TestGameEvents> hub = MakeHub();
    m_Player->AddDistrictEntry(1);
    m_Player->AddDistrictEntry(2);

    hub->OnMessageRead(1);
    EXPECT_TRUE(m_Progress.entries.empty());
    EXPECT_FALSE(hub->OpenMissionAfterLetter);

    hub->OpenLettersPanel();
    hub->OnMessageRead(2);
    ASSERT_EQ(1u, m_Progress.entries.size());
    EXPECT_EQ(7, m_Progress.entries[0].first);
    EXPECT_EQ(7, hub->MissionToOpen);
    hub->MissionsPanel = Make("Missions", hub->gameObject());
    hub->MissionsPanel->SetActive(false);
    hub->CloseLettersPanel();
    EXPECT_FALSE(hub->LettersPanel->activeSelf());
    EXPECT_TRUE(hub->MissionsPanel->activeSelf()) << "the missions panel opens";
    EXPECT_EQ(GameEvents::kMissionPage, hub->Page);
    EXPECT_EQ(-1, hub->MissionToOpen);
    EXPECT_FALSE(hub->OpenMissionAfterLetter);
}
// The open letters panel holds the clock; closing plays its closing state, the clock runs
// again once that state is past 0.9 and the panel goes past 0.96, but not in a frame a
// dialogue holds the HUD: it stays until the frame after the dialogue goes.
TEST_F(GameEventsLettersTest, AClosingPanelStaysUntilItsStateEndsAndTheFrameAfterADialogueGoes)
{
    Ref<TestGameEvents> hub = MakeHub();
    hub->LettersPanelAnimator = AnimatorIn(GameEvents::kLettersOpenState);
    m_Loop.Frame(0.1);
    hub->OpenLettersPanel();
    EXPECT_TRUE(hub->get_IsBusy());
    ASSERT_FALSE(PlaysOf(hub->LettersPanelAnimator).empty());
    EXPECT_EQ(GameEvents::kLettersOpenState, PlaysOf(hub->LettersPanelAnimator).back().stateName);
    for (int frame = 0; frame < 4; ++frame)
        m_Loop.Frame(0.3);
    EXPECT_EQ(0, hub->TimeOfDay) << "the open panel holds the clock";

    hub->OpenLettersPanel();
    EXPECT_EQ(GameEvents::kLettersClosingState, PlaysOf(hub->LettersPanelAnimator).back().stateName) << "a second press closes it";
    m_Animators->SetCurrent(hub->LettersPanelAnimator.Get(), GameEvents::kLettersClosingState, 0.5f);
    m_Loop.Frame(0.3);
    EXPECT_TRUE(hub->LettersPanel->activeSelf());
    EXPECT_TRUE(hub->get_IsBusy());

    m_Animators->SetCurrent(hub->LettersPanelAnimator.Get(), GameEvents::kLettersClosingState, 0.97f);
    Game::Map::MapPopupGate::SetDialogueShown(true);
    m_Loop.Frame(0.3);
    EXPECT_TRUE(hub->LettersPanel->activeSelf()) << "a dialogue shows";
    Game::Map::MapPopupGate::SetDialogueShown(false);
    m_Loop.Frame(0.3);
    EXPECT_FALSE(hub->LettersPanel->activeSelf());
    EXPECT_FALSE(hub->get_IsBusy());
    for (int frame = 0; frame < 4; ++frame)
        m_Loop.Frame(0.3);
    EXPECT_EQ(1, hub->TimeOfDay) << "the clock runs again";
}
} // namespace
