// The scene controller's teleporter pads and teleport.

#include "Game/Map/GameContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Map/MapControllerTestSupport.h"

namespace
{
using Game::Map::GameContext;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

class GameContextTeleportTest : public Game::Map::MapControllerTest
{
protected:
    void SetUp() override
    {
        MapControllerTest::SetUp();
        Wake();
        m_PadNode = MakeNode("Pad Node", {0.0f, 0.0f, 0.0f});
        m_Pad = Make("Pad")->transform();
        m_Pad->set_position({0.1f, 0.0f, 0.0f});
        m_Destination = MakeNode("Destination", {-9.0f, 0.0f, 9.0f});
        // The nodes above were made after the wake, so the list is cleared for the search to find
        // them.
        m_Context->MapNodes = nullptr;
    }
    std::vector<std::pair<std::string, float>> Sounds() const
    {
        std::vector<std::pair<std::string, float>> sounds;
        for (const Game::Core::SoundPlayRequest& request : m_Sounds.m_Requests)
            sounds.emplace_back(request.name, request.volume);
        return sounds;
    }
    void RunTeleport()
    {
        // 0.6 s in all, which has to outlast the cover time and the one frame after the move
        // before the input comes back.
        for (int frame = 0; frame < 6; ++frame)
            m_Loop.Frame(0.1);
    }

    Game::Core::RecordingSoundPlayer m_Sounds;
    Ref<Game::Map::TestMapNode> m_PadNode;
    Ref<NuvroEngine::Transform> m_Pad;
    Ref<Game::Map::TestMapNode> m_Destination;
};

TEST_F(GameContextTeleportTest, APadTeleportsAtOnceOnlyFromItsNodeWithinReachElseAfterTheWalkThere)
{
    struct Case
    {
        const char* what;
        Vector3 avatar;
        bool onPadNode;
        bool atOnce;
    };
    // The reach is measured from the avatar to the node, not to the pad, and lies between 0.2 and
    // 0.4. The third row is near enough but stands on the wrong node, so both conditions are
    // needed.
    const Case cases[] = {
        {"on the pad's node, 0.2 from it", {0.2f, 0.0f, 0.0f}, true, true},
        {"on the pad's node, 0.4 from it", {0.4f, 0.0f, 0.0f}, true, false},
        {"0.2 from the node, standing on another", {0.0f, 0.0f, 0.2f}, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Records, place and node are set anew for each row, because the previous row ended with
        // the avatar on the destination.
        m_Sounds.m_Requests.clear();
        m_Avatar->walks.clear();
        m_Avatar->transform()->set_position(c.avatar);
        m_Avatar->standsOn = c.onPadNode ? Ref<Game::Map::MapNodeBase>(m_PadNode) : Ref<Game::Map::MapNodeBase>(m_Context->StartNode);
        m_Context->UseTeleporter(m_Pad, m_Destination);
        if (c.atOnce)
        {
            EXPECT_TRUE(m_Avatar->walks.empty());
            // The teleport sound comes first because UseTeleporter calls Teleport before it plays
            // the pad sound, here at half volume.
            EXPECT_EQ((std::vector<std::pair<std::string, float>>{{GameContext::kTeleportSound, 1.0f}, {GameContext::kPadSound, 0.5f}}), Sounds());
        }
        else
        {
            ASSERT_EQ(1u, m_Avatar->walks.size());
            EXPECT_EQ(m_PadNode.Get(), m_Avatar->walks[0].first) << "to the node nearest the pad";
            EXPECT_EQ((std::vector<std::pair<std::string, float>>{{GameContext::kPadSound, 1.0f}}), Sounds());
            m_Sounds.m_Requests.clear();
            // Runs the action handed to WalkTo, which calls Teleport with the destination kept
            // since the pad was used.
            m_Avatar->Arrive();
            EXPECT_EQ((std::vector<std::pair<std::string, float>>{{GameContext::kTeleportSound, 1.0f}}), Sounds()) << "the teleport on arrival";
        }
        RunTeleport();
        EXPECT_EQ(m_Destination.Get(), m_Avatar->AvatarNode().Get());
    }
}

TEST_F(GameContextTeleportTest, TheTeleportCoversTheMoveKeepsTheReturnPlaceAndGivesTheInputBack)
{
    m_Avatar->transform()->set_position({1.0f, 0.0f, 2.0f});
    m_Context->Teleport(m_Destination);
    // No frame has run yet: StartCoroutine carries the routine to its first wait, so the return
    // place is stored and the input is off at once.
    EXPECT_FALSE(m_Avatar->inputEnabled) << "no walking while it runs";
    EXPECT_TRUE(GameContext::HasReturnPosition());
    EXPECT_FLOAT_EQ(2.0f, GameContext::ReturnPosition().z);
    // Shorter than the cover time, so the avatar must still be at its old place.
    m_Loop.Frame(0.2);
    EXPECT_FLOAT_EQ(1.0f, m_Avatar->transform()->position().x) << "still covered, before the move";
    RunTeleport();
    EXPECT_FLOAT_EQ(-9.0f, m_Avatar->transform()->position().x);
    EXPECT_FLOAT_EQ(9.0f, m_Avatar->transform()->position().z);
    EXPECT_EQ(m_Destination.Get(), m_Avatar->AvatarNode().Get());
    EXPECT_TRUE(m_Avatar->inputEnabled);
}

TEST_F(GameContextTeleportTest, NoPadWorksInTheOverviewAndNoRequestedTeleportWhileLeavingOrWithoutANode)
{
    // Standing on the pad's node would allow a teleport at once, so the silence below is due to
    // the overview alone.
    m_Avatar->standsOn = m_PadNode;
    m_Context->TouchCamera->IsOverview = true;
    m_Context->UseTeleporter(m_Pad, m_Destination);
    EXPECT_TRUE(m_Sounds.m_Requests.empty());
    EXPECT_TRUE(m_Avatar->walks.empty());
    m_Context->TouchCamera->IsOverview = false;

    m_Context->OnTeleportRequested(nullptr, true);
    m_Context->RaiseLeaving();
    m_Context->OnTeleportRequested(m_Destination, true);
    RunTeleport();
    EXPECT_EQ(m_PadNode.Get(), m_Avatar->AvatarNode().Get());
    // Storing the return place is the first step of the teleport routine, so its absence shows
    // that neither request started one.
    EXPECT_FALSE(GameContext::HasReturnPosition());
}
} // namespace
