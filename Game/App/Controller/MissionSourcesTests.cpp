// The game's mission services: the start of tracking makes the mission tracker, so a battle
// that ends before any progress report is counted; without it the first report is what
// makes the tracker and every event before it is lost. A claimed mission starts the
// district map's timed tasks its completion unlocks, while the map's HUD is there and
// active.

#include "Game/App/Controller/MissionSources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/App/AssetRegistry.h"
#include "Game/Battle/BattleSetup.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/Figures/PlayerDataTestFixture.h"
#include "Game/Map/GameEvents.h"
#include "Game/Missions/Tracking/MissionTracker.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace
{
using Game::Missions::MissionDefinition;
using Game::Missions::MissionTask;
using Game::Missions::MissionTracker;
using ScriptRuntime::Ref;

class MissionSourcesTest : public Game::Figures::PlayerDataTestFixture
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Missions.dll");
        m_MoreImages.push_back("Game.Map.dll");
        PlayerDataTestFixture::SetUp();
        Game::Core::TestResourceTable::Install();
        Game::Core::AssetRegistry::ResetStatics();
        MissionTracker::ResetStatics();
        // The fixture's recording services stand in for the game's; the game's come back.
        Game::Missions::MissionServices::Install(&Game::Core::GameMissionServices());
        m_List = Game::Core::TestResourceTable::Add<Game::Missions::MissionList>(Game::Core::AssetRegistry::kMissionListPath);
    }
    void TearDown() override
    {
        if (Ref<MissionTracker> tracker = MissionTracker::Instance(); tracker != nullptr)
            NuvroEngine::Object::DestroyImmediate(tracker->gameObject().Get());
        MissionTracker::ResetStatics();
        Game::Core::TypeKeyedRegistry::ResetStatics();
        if (m_HubObject != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_HubObject.Get());
        m_HubObject = nullptr;
        Game::Map::GameEvents::ResetStatics();
        m_List = nullptr;
        Game::Core::AssetRegistry::ResetStatics();
        Game::Core::TestResourceTable::Clear();
        PlayerDataTestFixture::TearDown();
    }
    // A task-list mission of one task: two won battles.
    void DefineTwoWins(int32_t id)
    {
        Ref<MissionDefinition> mission = ScriptRuntime::New<MissionDefinition>();
        mission->id = id;
        mission->kind = Game::Missions::MissionKind::kTaskList;
        mission->tasks = ScriptRuntime::NewArray<Ref<MissionTask>>(1);
        Ref<MissionTask> task = ScriptRuntime::New<MissionTask>();
        task->taskKind = MissionTask::kWinBattle;
        task->requiredCount = 2;
        (*mission->tasks)[0] = task;
        m_List->missions->Add(mission);
        m_Data->StartMission(id, Game::Figures::PlayerData::MissionStart::Ordinary);
    }
    static void WinBattle()
    {
        Game::Core::TypeKeyedRegistry::Instance()->TryInvoke(ScriptRuntime::New<Game::Battle::BattleEndedMessage>(
            ScriptRuntime::New<Game::Battle::BattleSetup>(0), ScriptRuntime::New<Game::Battle::BattleResult>(true)));
    }
    int32_t Wins(int32_t id) const { return (*m_Data->FindEntry(id)->TypeFourProgress)[0]; }

    Ref<Game::Missions::MissionList> m_List;
    Ref<NuvroEngine::GameObject> m_HubObject;
};

TEST_F(MissionSourcesTest, ABattleWonAfterTheStartOfTrackingCountsBeforeAnyProgressReport)
{
    DefineTwoWins(4);
    WinBattle();
    EXPECT_EQ(0, Wins(4)) << "no tracker yet: nobody listens to the battle's end";

    Game::Missions::MissionServices::Current().StartTracking();
    WinBattle();
    EXPECT_EQ(1, Wins(4)) << "counted without a progress report having made the tracker";
    Game::Missions::MissionServices::Current().StartTracking();
    WinBattle();
    EXPECT_EQ(2, Wins(4)) << "a second start makes no second listener";
}

// Claiming mission 4 starts the task its completion unlocks on the map's HUD, and offers
// those of the missions claimed before, which queue behind it; with the HUD inactive, or
// with no HUD, a claim starts nothing.
TEST_F(MissionSourcesTest, AClaimedMissionStartsTheTasksItUnlocksOnTheActiveHud)
{
    const auto defineMission = [&](int32_t id) {
        Ref<MissionDefinition> mission = ScriptRuntime::New<MissionDefinition>();
        mission->id = id;
        m_List->missions->Add(mission);
    };
    for (int32_t id : {4, 5, 6})
    {
        defineMission(id);
        Ref<Game::Missions::TimedEventDefinition> task = ScriptRuntime::New<Game::Missions::TimedEventDefinition>();
        task->Id = 30 + id;
        task->RequiredMissionId = id;
        task->StartOnCompletion = true;
        task->WindowDays = 10;
        m_List->TimedEvents->Add(task);
    }
    const auto claim = [&](int32_t id) {
        m_Data->StartMission(id, Game::Figures::PlayerData::MissionStart::Ordinary);
        m_Data->CompleteEntry(id, true);
    };
    claim(6);
    EXPECT_EQ(nullptr, Game::Map::GameEvents::Current().Get()) << "no HUD: nothing to start";

    m_HubObject = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Hud"));
    m_HubObject->SetActive(false);
    Ref<Game::Map::GameEvents> hub = m_HubObject->AddComponent<Game::Map::GameEvents>();
    for (const char* name : {"Badge", "Badge Label"})
    {
        Ref<NuvroEngine::GameObject> text = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        text->transform()->SetParent(m_HubObject->transform(), false);
        (std::string(name) == "Badge" ? hub->BadgeText : hub->BadgeLabel) = text->AddComponent<RichText::RichTextBase>();
    }
    claim(5);
    EXPECT_FALSE(hub->IsTaskRunning(35)) << "an inactive HUD starts no task";

    m_HubObject->SetActive(true);
    claim(4);
    EXPECT_TRUE(hub->IsTaskRunning(34));
    ASSERT_EQ(2, hub->QueuedTasks->Count()) << "the earlier claims' tasks are offered too and wait behind it";
    EXPECT_EQ(35, (*hub->QueuedTasks)[0]->Id);
    EXPECT_EQ(36, (*hub->QueuedTasks)[1]->Id);
}
} // namespace
