// The scene controller's walk-and-use and its ways off the map.

#include "Game/Map/GameContext.h"

#include <gtest/gtest.h>

#include <string>

#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/Map/MapControllerTestSupport.h"

namespace
{
using Game::Map::GameContext;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Checks when a tapped object is used and what leaving the map saves, sets and requests.
// WalkToAndUse receives CountUse as its action, so s_Uses tells whether the use happened at once
// or after the test avatar's Arrive. Scene changes go to a recording loader, whose requests show
// which scene was asked for and how often. The counter and the loader's statics outlive a test, so
// the fixture resets them.
int s_Uses = 0;
void CountUse()
{
    ++s_Uses;
}

// The statics are reset before the recording loader is made and again after it is destroyed, so no
// loading state passes from one test to the next. The avatar starts at the origin, from which the
// distances in the cases are measured.
class GameContextLeaveTest : public Game::Map::MapControllerTest
{
protected:
    void SetUp() override
    {
        MapControllerTest::SetUp();
        Game::FrontEnd::SceneLoader::ResetStatics();
        m_Loader = std::make_unique<Game::FrontEnd::RecordingSceneLoader>();
        s_Uses = 0;
        Wake();
        m_Avatar->transform()->set_position({0.0f, 0.0f, 0.0f});
    }
    void TearDown() override
    {
        m_Loader.reset();
        Game::FrontEnd::SceneLoader::ResetStatics();
        MapControllerTest::TearDown();
    }
    std::unique_ptr<Game::FrontEnd::RecordingSceneLoader> m_Loader;
    // Not handed to the controller: leaving finds it through MapPlayerProgress::Installed().
    Game::Map::TestMapPlayerProgress m_Progress;
};

TEST_F(GameContextLeaveTest, ATargetWithinReachOrWhoseNodeTheAvatarStandsOnIsUsedAtOnceElseAfterTheWalk)
{
    struct Case
    {
        const char* what;
        Vector3 target;
        Vector3 node;
        bool atOnce;
    };
    // In the first three cases the node is 3 away, so the target's distance decides: 0.5 is within
    // reach, 0.6 is not. In the last two the target is 4 away, so the node decides: 0.05 counts as
    // standing on it, 0.1 does not.
    const Case cases[] = {
        {"0.4 away", {0.4f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, true},
        {"0.5 away", {0.0f, 0.0f, 0.5f}, {3.0f, 0.0f, 0.0f}, true},
        {"0.6 away", {0.6f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, false},
        {"on its node", {4.0f, 0.0f, 0.0f}, {0.05f, 0.0f, 0.0f}, true},
        {"beside its node", {4.0f, 0.0f, 0.0f}, {0.1f, 0.0f, 0.0f}, false},
    };
    for (const Case& c : cases)
    {
        s_Uses = 0;
        m_Avatar->stops.clear();
        m_Avatar->walks.clear();
        Ref<NuvroEngine::GameObject> target = Make(std::string("Target ") + c.what);
        target->transform()->set_position(c.target);
        Ref<Game::Map::TestMapNode> node = MakeNode(std::string("Node ") + c.what, c.node);
        m_Context->WalkToAndUse(target->transform(), node, false, GameContext::UseAction(&CountUse));
        EXPECT_EQ(c.atOnce ? 1 : 0, s_Uses) << c.what;
        EXPECT_EQ(c.atOnce ? 1u : 0u, m_Avatar->stops.size()) << c.what << ": the avatar stops where it stands";
        ASSERT_EQ(c.atOnce ? 0u : 1u, m_Avatar->walks.size()) << c.what;
        if (c.atOnce)
            continue;
        EXPECT_EQ(node.Get(), m_Avatar->walks[0].first);
        // The avatar has to be at the node first, because arriving calls WalkToAndUse again and
        // measures the distances anew; from the origin it would start a second walk instead of
        // using the target.
        m_Avatar->transform()->set_position(c.node);
        m_Avatar->Arrive();
        EXPECT_EQ(1, s_Uses) << c.what << ": used on arrival";
        // Back to the origin for the next case. Left at x 3 after the 0.6 case, the avatar would
        // be 2.95 from the next node and 1 from its target, and would walk instead of using it at
        // once.
        m_Avatar->transform()->set_position({0.0f, 0.0f, 0.0f});
    }
}

TEST_F(GameContextLeaveTest, AnObjectWithoutANodeWalksToTheNearestOneOrIsUsedWhereItStandsAndNothingIsUsedWithoutInput)
{
    Ref<NuvroEngine::GameObject> sign = Make("Sign");
    // About 9.9 from the avatar, so a use at once cannot come from being within reach.
    sign->transform()->set_position({7.0f, 0.0f, 7.0f});
    m_Context->WalkToAndUse(sign->transform(), nullptr, true, GameContext::UseAction(&CountUse));
    EXPECT_EQ(1, s_Uses) << "a sign without a node opens without a walk";

    m_Context->WalkToAndUse(sign->transform(), nullptr, false, GameContext::UseAction(&CountUse));
    ASSERT_EQ(1u, m_Avatar->walks.size());
    EXPECT_EQ(m_Context->StartNode.Get(), m_Avatar->walks[0].first) << "the node nearest the object";

    m_Avatar->inputEnabled = false;
    Ref<NuvroEngine::GameObject> near = Make("Near");
    // With usesWithoutNode true this object would be used at once, so a count still at 1 shows
    // that the input check comes first.
    m_Context->WalkToAndUse(near->transform(), nullptr, true, GameContext::UseAction(&CountUse));
    EXPECT_EQ(1, s_Uses) << "nothing while the avatar takes no input";
}

TEST_F(GameContextLeaveTest, ABuildingKeepsTheReturnPlaceAndLeavesOnce)
{
    m_Avatar->transform()->set_position({1.5f, 0.0f, -2.0f});
    m_Context->CameraAngleIndex = 2;
    m_Context->EnterBuilding();
    EXPECT_TRUE(GameContext::HasReturnPosition());
    EXPECT_FLOAT_EQ(-2.0f, GameContext::ReturnPosition().z);
    EXPECT_EQ(2, GameContext::ReturnCameraAngle());
    Vector3 saved{};
    ASSERT_TRUE(GameContext::TryParseVector3(*Game::Figures::SaveSystem::GetString(GameContext::kAvatarPositionKey), saved));
    EXPECT_FLOAT_EQ(1.5f, saved.x);
    EXPECT_EQ(kSceneName, Game::Figures::SaveSystem::GetString(GameContext::kAvatarSceneKey, ""));
    EXPECT_TRUE(m_Context->IsLeaving());
    ASSERT_EQ(1u, m_Loader->Requests().size());
    EXPECT_EQ(GameContext::kBuildingSceneName, m_Loader->Last().sceneName);

    // Both calls return at the Leaving check, before they save or request anything.
    m_Context->EnterBuilding();
    m_Context->ChangeScene(System::String::New("Harbour"), System::String::New("Gate"), true);
    EXPECT_EQ(1u, m_Loader->Requests().size()) << "nothing leaves twice";
}

TEST_F(GameContextLeaveTest, ASceneChangeCarriesTheSpawnObjectAndTheStartFlagAndMovesTheClockOn)
{
    struct Case
    {
        const char* spawn;
        bool flag;
        const char* expectedSpawn;
    };
    for (const Case c : {Case{"Gate", true, "Gate"}, Case{"", false, "Kept"}})
    {
        // A controller that has left keeps refusing to leave, so each pass needs a new one.
        RenewController();
        Wake();
        // The progress object outlives the controller, so the advance of the earlier pass is
        // dropped to leave a single 20 per pass.
        m_Progress.timeAdvances.clear();
        GameContext::SetSpawnObjectName("Kept");
        m_Context->ChangeScene(System::String::New("Harbour"), System::String::New(c.spawn), c.flag);
        EXPECT_EQ(c.expectedSpawn, GameContext::SpawnObjectName()) << "an empty spawn name leaves the one there";
        EXPECT_EQ(c.flag, GameContext::StartedAtStartNode());
        EXPECT_EQ(std::vector<int32_t>{20}, m_Progress.timeAdvances);
        EXPECT_EQ("Harbour", m_Loader->Last().sceneName);
        EXPECT_FALSE(m_Avatar->stops.empty());
    }
}
} // namespace
