// The spots' mission check as the map starts: a completed main mission of a spot whose
// conversation the map has not played puts the avatar at that spot (the last one in the
// player's list winning); any other record leaves the avatar where it stands. Mirroring
// takes an x scale of exactly -1.

#include "Game/Map/MissionSpawnPoints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Map/MapControllerTestSupport.h"
#include "Game/Missions/TestMissionServices.h"

namespace
{
using Game::Map::GameContext;
using Game::Map::MissionSpawnPoint;
using Game::Map::MissionSpawnPoints;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Runs the check against a real context and player data, with a table of missions that each test
// fills itself. The avatar counts its snaps and records its flips, which shows whether PlaceAvatar
// ran and with what result.
class MissionSpawnPointsTest : public Game::Map::MapControllerTest
{
protected:
    void SetUp() override
    {
        MapControllerTest::SetUp();
        Wake();
        // Placed after the map has been woken, so that each test begins from this known position
        // whatever waking did to it.
        m_Avatar->transform()->set_position(kStandingPlace);
        m_Context->CameraTarget->set_position(kStandingPlace);
        m_Player = Game::Figures::PlayerData::Instance();
        MakeSpots();
    }
    // New spots on a sleeping object, so that their start runs when the test wakes them.
    void MakeSpots()
    {
        m_SpotsObject = Make("Spots");
        // Put to sleep before the component is added; otherwise its start could run before the
        // spots below are filled.
        m_SpotsObject->SetActive(false);
        m_Spots = m_SpotsObject->AddComponent<MissionSpawnPoints>();
        Ref<MissionSpawnPoint>* spots[] = {&m_Spots->Spot1, &m_Spots->Spot2, &m_Spots->Spot3, &m_Spots->Spot4, &m_Spots->Spot5, &m_Spots->Spot6};
        for (int i = 0; i < 6; ++i)
        {
            *spots[i] = ScriptRuntime::New<MissionSpawnPoint>();
            (*spots[i])->Marker = Make("Marker " + std::to_string(i + 1));
            (*spots[i])->AvatarSpot = Make("Avatar Spot " + std::to_string(i + 1));
            (*spots[i])->AvatarSpot->transform()->set_position(SpotPlace(i));
        }
    }
    void TearDown() override
    {
        // The references are let go before the base class destroys the objects they point to.
        m_Spots = nullptr;
        m_SpotsObject = nullptr;
        m_Player = nullptr;
        MapControllerTest::TearDown();
    }

    // The index counts from zero, so Spot1 stands at x 10 and Spot6 at x 15. Since each spot has
    // its own x, checking x alone tells which spot was taken.
    static Vector3 SpotPlace(int index) { return {10.0f + static_cast<float>(index), 0.0f, -3.0f}; }
    void AddMission(int32_t id, int32_t kind, const std::string& conversation)
    {
        Game::Missions::MissionShape shape;
        shape.kind = kind;
        shape.conversationName = conversation;
        m_Missions.missions[id] = shape;
    }
    // Adds only the player's record. The mission itself is made known by AddMission, so a test can
    // complete one that the services do not find.
    void Complete(int32_t id)
    {
        Ref<Game::Missions::CompletedMission> record = ScriptRuntime::New<Game::Missions::CompletedMission>();
        record->Id = id;
        m_Player->get_CompletedMissions()->Add(record);
    }
    // Wakes the spots and runs the frames their check takes.
    void RunCheck()
    {
        m_SpotsObject->SetActive(true);
        // More frames than the routine's two waits need, so the check has finished when this
        // returns.
        for (int frame = 0; frame < 4; ++frame)
            m_Loop.Frame(0.02);
    }

    // Well away from every spot, whose x runs from 10 to 15, so an avatar that stayed cannot be
    // mistaken for one that was placed.
    static constexpr Vector3 kStandingPlace{-4.0f, 0.0f, 2.0f};
    Game::Missions::TestMissionServices m_Missions;
    Ref<Game::Figures::PlayerData> m_Player;
    Ref<NuvroEngine::GameObject> m_SpotsObject;
    Ref<MissionSpawnPoints> m_Spots;
};

// Each row runs the whole check afresh. Most of the rows that expect no move differ from the first
// in a single condition, so a failure points to the condition that broke.
TEST_F(MissionSpawnPointsTest, AnUnplayedMainMissionOfASpotPutsTheAvatarThereAndAnyOtherRecordLeavesIt)
{
    struct Case
    {
        const char* what;
        int32_t missionId;
        int32_t kind;
        const char* conversation;
        bool seen;
        bool known;
        int expectedSpot;  // -1: the avatar stays
    };
    // The expected spot is an index from zero: mission 13 gives 1, which is Spot2 at x 11, and
    // mission 20 gives 3, which is Spot4 at x 13.
    const Case cases[] = {
        {"mission 13, unplayed", 13, 0, "Talk13", false, true, 1},
        {"mission 20, the spot without a key", 20, 0, "Talk20", false, true, 3},
        {"mission 13, played", 13, 0, "Talk13", true, true, -1},
        {"a mission of no spot", 5, 0, "Talk5", false, true, -1},
        {"a side mission", 13, 1, "Talk13", false, true, -1},
        {"no conversation", 13, 0, "", false, true, -1},
        {"a mission the list lacks", 13, 0, "Talk13", false, false, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Avatar->transform()->set_position(kStandingPlace);
        m_Context->CameraTarget->set_position(kStandingPlace);
        m_Avatar->snaps = 0;
        m_Player->get_CompletedMissions()->Clear();
        m_Missions.missions.clear();
        // Several rows share the conversation "Talk13", so the key set by the played row would
        // otherwise make the later ones pass for the wrong reason.
        Game::Figures::SaveSystem::DeleteKey(GameContext::SeenKey(c.conversation));
        // A component starts only once, so each row needs new spots for its check to run. Those of
        // earlier rows have finished their check and remain until the end of the test.
        MakeSpots();
        if (c.known)
            AddMission(c.missionId, c.kind, c.conversation);
        if (c.seen)
            Game::Figures::SaveSystem::SetInt(GameContext::SeenKey(c.conversation), 1);
        Complete(c.missionId);
        RunCheck();
        const Vector3 expected = c.expectedSpot >= 0 ? SpotPlace(c.expectedSpot) : kStandingPlace;
        EXPECT_FLOAT_EQ(expected.x, m_Avatar->transform()->position().x);
        EXPECT_FLOAT_EQ(expected.z, m_Avatar->transform()->position().z);
        EXPECT_FLOAT_EQ(expected.x, m_Context->CameraTarget->position().x) << "the camera target follows the avatar";
        // The count shows that PlaceAvatar ran exactly once or not at all, which the position
        // alone would not prove.
        EXPECT_EQ(c.expectedSpot >= 0 ? 1 : 0, m_Avatar->snaps);
    }
}

TEST_F(MissionSpawnPointsTest, OfSeveralQualifyingMissionsTheLastInTheListWins)
{
    AddMission(36, 0, "Talk36");
    AddMission(8, 0, "Talk8");
    Complete(36);
    // Mission 8 is completed last but has the lower id and the earlier spot, so the result can
    // only come from the order of the player's list. Mission 36 first puts the avatar at x 14,
    // then mission 8 at x 10.
    Complete(8);
    RunCheck();
    EXPECT_FLOAT_EQ(SpotPlace(0).x, m_Avatar->transform()->position().x);
    EXPECT_EQ(2, m_Avatar->snaps) << "each places the avatar in turn";
}

// Calls PlaceAvatar directly on spots that stay asleep, so the mission check plays no part.
TEST_F(MissionSpawnPointsTest, OnlyAnXScaleOfExactlyMinusOneMirrorsTheAvatar)
{
    for (const float scale : {-1.0f, -0.5f, 1.0f})
    {
        SCOPED_TRACE(scale);
        m_Avatar->flips.clear();
        m_Spots->Spot2->AvatarSpot->transform()->set_localScale({scale, 1.0f, 1.0f});
        m_Spots->PlaceAvatar(m_Spots->Spot2);
        ASSERT_EQ(1u, m_Avatar->flips.size());
        // The scale of -0.5 is the telling case: it is negative, yet must not mirror the avatar.
        EXPECT_EQ(scale == -1.0f, m_Avatar->flips[0]);
    }
}
} // namespace
