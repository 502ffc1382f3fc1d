// The game's mission services: the start of tracking makes the mission tracker, so a battle
// that ends before any progress report is counted; without it the first report is what
// makes the tracker and every event before it is lost.

#include "Game/App/Controller/MissionSources.h"

#include <gtest/gtest.h>

#include <vector>

#include "Game/App/AssetRegistry.h"
#include "Game/Battle/BattleSetup.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/Figures/PlayerDataTestFixture.h"
#include "Game/Missions/Tracking/MissionTracker.h"
#include "ScriptApi/CoreModule/GameObject.h"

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
} // namespace
