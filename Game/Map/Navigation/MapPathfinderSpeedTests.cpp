// The avatar's speed changed in the middle of a step and while standing, and the hunt's
// timed speed effects: a boost's effect object kept for a second boost and released by a
// slow-down, whose own time then decides, and a timer that returns the normal speed only
// while a hunt runs.

#include "Game/Map/Navigation/MapPathfinder.h"

#include <memory>

#include <gtest/gtest.h>

#include "Game/Map/Navigation/TestMapHuntGraph.h"
#include "Game/Map/TicketHuntController.h"
#include "Game/Map/TicketHuntSettings.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"

namespace
{
using Game::Map::MapPathfinder;
using ScriptRuntime::Ref;

// Gives each test a hunt graph with fixed speeds and times, a boost effect object in the resource
// table, a running hunt and an avatar on the node at 0, 0.
class MapPathfinderSpeedTest : public Game::Map::MapHuntGraphTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, since m_Settings is written on the next lines.
        MapHuntGraphTest::SetUp();
        m_Settings->normalSpeed = 2.0f;
        m_Settings->boostSpeed = 4.0f;
        m_Settings->slowSpeed = 1.0f;
        m_Settings->boostDuration = 3.0f;
        m_Settings->slowDuration = 1.0f;
        Ref<NuvroEngine::GameObject> effect = Make("BoostEffect");
        // Starts inactive, so a test that finds the effect active knows that the avatar switched
        // it on.
        effect->SetActive(false);
        Game::Core::TestResourceTable::AddObject(MapPathfinder::kBoostEffectPath, effect);
        m_Hunt = Make("Hunt")->AddComponent<Game::Map::TicketHuntController>();
        m_Hunt->IsRunning = true;
        // Time enough that no hunt ends in a test.
        m_Hunt->TimeLeft = 1000.0f;
        MakeAvatar(0, 0);
    }
    void TearDown() override
    {
        // Let go of the hunt before the base class takes the scene down.
        m_Hunt = nullptr;
        MapHuntGraphTest::TearDown();
    }

    Ref<Game::Map::TicketHuntController> m_Hunt;
};

TEST_F(MapPathfinderSpeedTest, ANewSpeedReAimsTheStepAtItsTargetAndStandingOnlySetsIt)
{
    m_Avatar->SetMoveSpeed(3.0f);
    EXPECT_EQ(m_Avatar->MoveSpeed, 3.0f);
    EXPECT_FALSE(m_Avatar->get_IsMoving());
    m_Avatar->SetMoveSpeed(2.0f);

    ASSERT_TRUE(m_Avatar->FindPath(Node(kEast)));
    // Half a second at 2 units per second covers 1 unit of the 4 to East.
    Walk(0.5);
    EXPECT_NEAR(AvatarAt().x, 1.0f, 0.05f);
    m_Avatar->SetMoveSpeed(4.0f);
    EXPECT_EQ(m_Avatar->CurrentNode.Get(), Node(kEast).Get());
    // Another half second at 4 units per second adds 2 units, so x goes from 1 to 3. At the old
    // speed it would be 2.
    Walk(0.5);
    EXPECT_NEAR(AvatarAt().x, 3.0f, 0.1f) << "4 units per second from the point reached";
    ASSERT_TRUE(WalkUntilStanding());
    EXPECT_NEAR(AvatarAt().x, 4.0f, 0.01f);
}

TEST_F(MapPathfinderSpeedTest, ASlowDownDuringABoostReleasesItsObjectAndItsOwnTimeDecides)
{
    m_Avatar->ApplySpeedEffect(MapPathfinder::kBoostEffect);
    EXPECT_EQ(m_Avatar->MoveSpeed, 4.0f);
    Ref<NuvroEngine::GameObject> effect = m_Avatar->SpeedEffectObject;
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->activeInHierarchy());
    EXPECT_EQ(effect->transform()->parent().Get(), m_Avatar->transform().Get());
    Walk(0.5);
    // A second boost keeps its object.
    m_Avatar->ApplySpeedEffect(MapPathfinder::kBoostEffect);
    // Compared by address: a second object made from the same resource would fail here.
    EXPECT_EQ(m_Avatar->SpeedEffectObject.Get(), effect.Get());
    Walk(0.5);
    m_Avatar->ApplySpeedEffect(MapPathfinder::kSlowEffect);
    EXPECT_EQ(m_Avatar->MoveSpeed, 1.0f);
    EXPECT_EQ(m_Avatar->SpeedEffectObject, nullptr);
    // 0.8 s is still inside the slow-down's 1 s. The next 0.4 s make 1.2 s, past its end but well
    // short of the boost's 3 s.
    Walk(0.8);
    EXPECT_EQ(m_Avatar->MoveSpeed, 1.0f);
    Walk(0.4);
    EXPECT_EQ(m_Avatar->MoveSpeed, 2.0f) << "the slow-down's second, not the boost's three";
}

TEST_F(MapPathfinderSpeedTest, AnEffectOfNoKindEndsTheNextFrameAndOnlyAHuntRestoresTheSpeed)
{
    for (const bool hunting : {true, false})
    {
        SCOPED_TRACE(hunting ? "during a hunt" : "outside a hunt");
        m_Hunt->IsRunning = hunting;
        m_Avatar->ApplySpeedEffect(MapPathfinder::kBoostEffect);
        ASSERT_NE(m_Avatar->SpeedEffectObject, nullptr);
        // 2 is neither the boost nor the slow kind: the boost's object goes, but its speed of 4
        // stays until the timer ends.
        m_Avatar->ApplySpeedEffect(2);
        EXPECT_EQ(m_Avatar->MoveSpeed, 4.0f);
        m_Loop.Frame(0.1);
        m_Loop.Frame(0.1);
        EXPECT_EQ(m_Avatar->SpeedEffectObject, nullptr);
        EXPECT_EQ(m_Avatar->MoveSpeed, hunting ? 2.0f : 4.0f);
        // Puts the speed back to 2 by hand, because the pass without a hunt leaves it at 4.
        m_Avatar->EndSpeedEffect(2.0f);
    }
}

TEST_F(MapPathfinderSpeedTest, EndingAnEffectStopsItsTimerAndTheAvatar)
{
    m_Avatar->ApplySpeedEffect(MapPathfinder::kSlowEffect);
    ASSERT_TRUE(m_Avatar->FindPath(Node(kEast)));
    Walk(0.3);
    m_Avatar->EndSpeedEffect(3.0f);
    EXPECT_EQ(m_Avatar->MoveSpeed, 3.0f);
    EXPECT_FALSE(m_Avatar->get_IsMoving());
    // With the 0.3 s before, 1.8 s have gone by, so a slow-down timer of 1 s that was still
    // running would have set the speed to 2.
    Walk(1.5);
    EXPECT_EQ(m_Avatar->MoveSpeed, 3.0f) << "no timer is left to set the normal speed";
}
} // namespace
