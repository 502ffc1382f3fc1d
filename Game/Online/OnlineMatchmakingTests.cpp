// The skill search over two players on the loopback room server, on the frames' scaled
// time: the filter steps one after another, the own room made at once after the last step
// failed, the wait there with the fallback and the steps again, the match when the other
// player finds the room, the cancel that waits for a join under way, and private rooms
// that no search finds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Battle/Arenas/ArenaCatalog.h"
#include "Game/Online/MatchmakingSettings.h"
#include "Game/Online/TestOnlineRoom.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::Online::MatchmakingFilterStep;
using Game::Online::MatchmakingSettings;
using Game::Online::MatchmakingTier;
using Game::Online::OnlineConnectionManager;
using Game::Online::TestOnlineRoom;
using Routine = OnlineConnectionManager::Routine;
using ScriptRuntime::Ref;

int s_SearchCancelled = 0;
int s_SearchMatches = 0;

void OnSearchCancelled()
{
    ++s_SearchCancelled;
}
void OnSearchMatchReady(Game::Online::OnlinePlayerSync*)
{
    ++s_SearchMatches;
}

class OnlineMatchmakingTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        RegisterRandomInternalCalls();
        OnlineConnectionManager::ResetStatics();
        s_SearchCancelled = 0;
        s_SearchMatches = 0;
        // Tier A (up to 10 rooms): the level within 3, then the rating within 100.
        m_Settings = NuvroEngine::ScriptableObject::CreateInstance<MatchmakingSettings>();
        Ref<MatchmakingTier> tier = ScriptRuntime::New<MatchmakingTier>();
        tier->RoomCountRange = {0, 10};
        tier->Steps = ScriptRuntime::NewArray<Ref<MatchmakingFilterStep>>(2);
        (*tier->Steps)[0] = Step(MatchmakingFilterStep::kLevelWindow, 3);
        (*tier->Steps)[1] = Step(MatchmakingFilterStep::kRatingWindow, 100);
        m_Settings->Tiers = ScriptRuntime::NewArray<Ref<MatchmakingTier>>(1);
        (*m_Settings->Tiers)[0] = tier;

        // Three battle locations, drawn from the script API's random state.
        m_Locations = NuvroEngine::ScriptableObject::CreateInstance<Game::Battle::ArenaCatalog>();
        for (int32_t id : {4, 5, 9})
        {
            Ref<Game::Battle::ArenaEntry> entry = ScriptRuntime::New<Game::Battle::ArenaEntry>();
            entry->m_Id = id;
            m_Locations->m_Arenas->Add(entry);
        }
        NuvroEngine::Random::InitState(kSeed);

        m_Room = std::make_unique<TestOnlineRoom>();
        for (Game::Online::TestOnlinePlayer* player : {&m_Room->first, &m_Room->second})
        {
            player->manager.Settings = m_Settings;
            player->manager.RandomLocationId = [locations = m_Locations] { return locations->RandomArena()->Id(); };
            player->manager.MatchmakingCancelled.Add(&OnSearchCancelled);
            player->manager.MatchReady.Add(&OnSearchMatchReady);
        }
        m_Room->first.manager.TopFigureLevel = [] { return 10; };
        m_Room->second.manager.TopFigureLevel = [] { return 12; };
    }
    void TearDown() override
    {
        m_Room.reset();
        NuvroEngine::Object::DestroyImmediate(m_Settings.Get());
        m_Settings = nullptr;
        NuvroEngine::Object::DestroyImmediate(m_Locations.Get(), true);
        m_Locations = nullptr;
        OnlineConnectionManager::ResetStatics();
        ScriptLoopTest::TearDown();
    }
    static Ref<MatchmakingFilterStep> Step(int32_t kind, int32_t range)
    {
        Ref<MatchmakingFilterStep> step = ScriptRuntime::New<MatchmakingFilterStep>();
        step->kind = kind;
        step->range = range;
        return step;
    }
    // The first player's search up to its own room: both steps fail, the second at once
    // followed by the room.
    void SearchIntoOwnRoom()
    {
        OnlineConnectionManager& manager = m_Room->first.manager;
        manager.StartMatchmaking();
        m_Room->net.Settle();
        ASSERT_EQ(Routine::Retry, manager.RunningRoutine());
        EXPECT_EQ(1, manager.FilterStepIndex);
        m_Room->Frame(1.5f);
        EXPECT_EQ(Routine::Retry, manager.RunningRoutine());
        m_Room->Frame(0.5f);
        ASSERT_TRUE(manager.get_InRoom());
        EXPECT_EQ(Routine::RoomWait, manager.RunningRoutine());
        EXPECT_EQ(2, manager.FilterStepIndex);
    }

    static constexpr int32_t kSeed = 20270104;
    Ref<MatchmakingSettings> m_Settings;
    Ref<Game::Battle::ArenaCatalog> m_Locations;
    std::unique_ptr<TestOnlineRoom> m_Room;
};

TEST_F(OnlineMatchmakingTest, WithoutAUsableTierTheSearchOnlyLogs)
{
    OnlineConnectionManager& manager = m_Room->first.manager;
    (*(*m_Settings->Tiers)[0]).Steps = ScriptRuntime::NewArray<Ref<MatchmakingFilterStep>>(0);
    manager.StartMatchmaking();
    EXPECT_FALSE(manager.IsSearching);
    EXPECT_FALSE(manager.IsCancelling);
    EXPECT_EQ("No matchmaking tier with steps for 0 rooms", OnlineConnectionManager::LogLines().back());
}

TEST_F(OnlineMatchmakingTest, AfterTheLastStepFailsTheOwnRoomIsMadeAtOnceWithTheLobbyKeys)
{
    SearchIntoOwnRoom();
    const Realtime::Room& room = *m_Room->first.client->CurrentRoom();
    // The location is the first draw of the seeded random state: the search drew nothing else.
    NuvroEngine::Random::InitState(kSeed);
    EXPECT_EQ(m_Locations->RandomArena()->Id(), room.properties.GetInt("LocationId"));
    EXPECT_EQ(10, room.properties.GetInt("TopFigureLevel"));
    EXPECT_EQ(2500, room.properties.GetInt("SkillRating"));
    EXPECT_EQ(2, room.maxPlayers);
    EXPECT_TRUE(m_Room->first.manager.IsSearching);
}

TEST_F(OnlineMatchmakingTest, NobodyComesSoTheRoomIsLeftForTheFallbackThenTheStepsAgainUntilACancel)
{
    SearchIntoOwnRoom();
    OnlineConnectionManager& manager = m_Room->first.manager;
    m_Room->Frame(9.5f);
    EXPECT_TRUE(manager.get_InRoom());
    m_Room->Frame(0.5f);
    EXPECT_FALSE(manager.get_InRoom());
    // The fallback join failed (the own room went with its player): step 0 after the delay.
    m_Room->Frame(0.0f);
    EXPECT_EQ(Routine::Retry, manager.RunningRoutine());
    EXPECT_EQ(0, manager.FilterStepIndex);
    EXPECT_NE(OnlineConnectionManager::LogLines().end(), std::find(OnlineConnectionManager::LogLines().begin(), OnlineConnectionManager::LogLines().end(),
                                                                   "Searching with the fallback filter TopFigureLevel BETWEEN 2 AND 18"));
    m_Room->Frame(2.0f);
    EXPECT_EQ(Routine::Retry, manager.RunningRoutine());
    EXPECT_EQ(1, manager.FilterStepIndex);
    EXPECT_TRUE(manager.IsSearching);

    // A cancel between two steps stops the wait at once: no further join is asked for.
    manager.CancelMatchmaking();
    EXPECT_EQ(Routine::None, manager.RunningRoutine());
    EXPECT_FALSE(manager.IsSearching);
    EXPECT_EQ(1, s_SearchCancelled);
    const int32_t logged = OnlineConnectionManager::LogCount();
    m_Room->Frame(5.0f);
    EXPECT_EQ(logged, OnlineConnectionManager::LogCount());
    EXPECT_FALSE(manager.get_InRoom());
}

TEST_F(OnlineMatchmakingTest, TheOtherPlayersSearchFindsTheRoomAndBothSearchesEndInTheMatch)
{
    SearchIntoOwnRoom();
    OnlineConnectionManager& second = m_Room->second.manager;
    second.StartMatchmaking();
    m_Room->net.Settle();
    ASSERT_TRUE(second.get_InRoom());
    EXPECT_EQ(m_Room->first.client->CurrentRoom()->name, m_Room->second.client->CurrentRoom()->name);
    EXPECT_FALSE(second.IsSearching);
    EXPECT_FALSE(m_Room->first.manager.IsSearching);
    EXPECT_EQ(Routine::None, m_Room->first.manager.RunningRoutine());
    EXPECT_EQ(1, s_SearchMatches);
    m_Room->Frame(20.0f);
    EXPECT_TRUE(m_Room->first.manager.get_InRoom());
}

TEST_F(OnlineMatchmakingTest, ACancelWaitsForTheJoinUnderWayThenLeavesOnce)
{
    SearchIntoOwnRoom();
    OnlineConnectionManager& second = m_Room->second.manager;
    second.StartMatchmaking();
    second.CancelMatchmaking();
    EXPECT_TRUE(second.IsCancelling);
    EXPECT_TRUE(second.IsCancelRunning());
    EXPECT_EQ(0, s_SearchCancelled);
    // The join ends in the room; joined while cancelling, the manager only logs.
    m_Room->net.Settle();
    EXPECT_TRUE(second.get_InRoom());
    EXPECT_EQ("Joined a room while the search is cancelled", OnlineConnectionManager::LogLines().back());
    EXPECT_TRUE(m_Room->second.client->Views().size() == 1);
    m_Room->Frame(0.0f);
    EXPECT_FALSE(second.get_InRoom());
    EXPECT_FALSE(second.IsSearching);
    EXPECT_EQ(1, s_SearchCancelled);

    second.CancelMatchmaking();
    m_Room->Frame(0.0f);
    EXPECT_EQ(1, s_SearchCancelled);
    // Only a new search lets a cancel run again.
    second.StartMatchmaking();
    EXPECT_FALSE(second.IsCancelling);
}

TEST_F(OnlineMatchmakingTest, APrivateRoomIsNeverFoundByASkillSearch)
{
    m_Room->second.manager.CreatePrivateRoom("SOMEONEELSE1", "friends");
    m_Room->net.Settle();
    const Realtime::Room& privateRoom = *m_Room->second.client->CurrentRoom();
    EXPECT_FALSE(privateRoom.visible);
    EXPECT_EQ(1u, privateRoom.properties.Count());
    EXPECT_EQ(2, privateRoom.maxPlayers);
    SearchIntoOwnRoom();
    EXPECT_NE("friends", m_Room->first.client->CurrentRoom()->name);

    // The room's second seat is the invited user's: another player is turned away by name.
    m_Room->first.manager.LeaveRoom();
    m_Room->net.Settle();
    m_Room->first.manager.JoinRoom("friends");
    m_Room->net.Settle();
    EXPECT_FALSE(m_Room->first.manager.get_InRoom());
    // Without a time to live the room goes with its last player.
    const int32_t rooms = m_Room->net.server.RoomCount();
    m_Room->second.manager.LeaveRoom();
    m_Room->net.Settle();
    EXPECT_EQ(rooms - 1, m_Room->net.server.RoomCount());
}

TEST_F(OnlineMatchmakingTest, WithoutBattleLocationsARoomIsMadeAtLocationZeroAndLogged)
{
    OnlineConnectionManager& manager = m_Room->first.manager;
    manager.RandomLocationId = nullptr;
    manager.CreatePrivateRoom("SECONDPLAYER", "friends");
    EXPECT_EQ("No battle location for the room", OnlineConnectionManager::LogLines().back());
    m_Room->net.Settle();
    ASSERT_TRUE(manager.get_InRoom());
    EXPECT_EQ(0, m_Room->first.client->CurrentRoom()->properties.GetInt("LocationId"));
}

TEST_F(OnlineMatchmakingTest, AStepOfAnUnknownKindJoinsWithoutAFilterAndLogsNone)
{
    SearchIntoOwnRoom();
    // The second player's level (12) is outside the first's window, but a step of a kind
    // the search does not know asks for no window at all.
    Ref<MatchmakingTier> tier = ScriptRuntime::New<MatchmakingTier>();
    tier->RoomCountRange = {0, 10};
    tier->Steps = ScriptRuntime::NewArray<Ref<MatchmakingFilterStep>>(1);
    (*tier->Steps)[0] = Step(7, 0);
    Ref<MatchmakingSettings> settings = NuvroEngine::ScriptableObject::CreateInstance<MatchmakingSettings>();
    settings->Tiers = ScriptRuntime::NewArray<Ref<MatchmakingTier>>(1);
    (*settings->Tiers)[0] = tier;
    OnlineConnectionManager& second = m_Room->second.manager;
    second.Settings = settings;
    second.TopFigureLevel = [] { return 40; };
    const int32_t logged = OnlineConnectionManager::LogCount();
    second.StartMatchmaking();
    EXPECT_EQ(logged, OnlineConnectionManager::LogCount());
    m_Room->net.Settle();
    ASSERT_TRUE(second.get_InRoom());
    EXPECT_EQ(m_Room->first.client->CurrentRoom()->name, m_Room->second.client->CurrentRoom()->name);
    second.Settings = nullptr;
    NuvroEngine::Object::DestroyImmediate(settings.Get());
}
} // namespace
