// The proximity animator: the radius counts as near, a crossing back within one check
// changes nothing, an interrupted state hands its pose over, and a new watch after an
// enable keeps what it knew.

#include "Game/Map/Objects/ProximityAnimator.h"

#include <gtest/gtest.h>

#include "Game/Map/MapControllerTestSupport.h"

namespace
{
using Game::Map::ProximityAnimator;
using ScriptRuntime::Ref;

// Gives each test a door with a radius of 2 and an animator whose plays are recorded; the tests
// place the avatar along x, where its x is its distance from the door.
class ProximityAnimatorTest : public Game::Map::MapControllerTest
{
protected:
    void SetUp() override
    {
        MapControllerTest::SetUp();
        Wake();
        m_Animator = AnimatorIn("Closed", 1.0f);
        Ref<NuvroEngine::GameObject> object = Make("Door");
        // Kept inactive while the fields are filled, so that OnEnable and Start run only when a
        // test activates the door, after the avatar is in place.
        object->SetActive(false);
        m_Door = object->AddComponent<ProximityAnimator>();
        m_Door->animator = m_Animator;
        m_Door->nearState = System::String::New("Open");
        m_Door->farState = System::String::New("Close");
        m_Door->radius = 2.0f;
    }
    void TearDown() override
    {
        // The references go before the base teardown, so the fixture holds none of these objects
        // past it.
        m_Door = nullptr;
        m_Animator = nullptr;
        MapControllerTest::TearDown();
    }
    void AvatarAt(float x) { m_Avatar->transform()->set_position({x, 0.0f, 0.0f}); }
    void Seconds(double seconds)
    {
        // The small margin keeps rounding in the summed steps from adding a frame: 0.6 seconds are
        // 12 frames.
        for (double t = 0.0; t < seconds - 1e-9; t += 0.05)
            m_Loop.Frame(0.05);
    }
    std::vector<std::pair<std::string, float>> Plays()
    {
        std::vector<std::pair<std::string, float>> plays;
        for (const auto& play : PlaysOf(m_Animator))
            plays.emplace_back(play.stateName, play.normalizedTime);
        return plays;
    }

    Ref<NuvroEngine::Animator> m_Animator;
    Ref<ProximityAnimator> m_Door;
};

TEST_F(ProximityAnimatorTest, TheRadiusCountsAsNearAndTheStartShowsTheEndPose)
{
    // Exactly the radius of 2, the one distance that tells "at most" from "less than".
    AvatarAt(2.0f);
    m_Door->gameObject()->SetActive(true);
    m_Loop.Frame(0.05);
    EXPECT_TRUE(m_Door->get_IsNear());
    ASSERT_FALSE(Plays().empty());
    EXPECT_EQ((std::pair<std::string, float>{"Open", 1.0f}), Plays()[0]);
}

TEST_F(ProximityAnimatorTest, ALeaveAndReturnWithinOneCheckChangesNothing)
{
    AvatarAt(1.0f);
    m_Door->gameObject()->SetActive(true);
    m_Loop.Frame(0.05);
    const size_t before = Plays().size();
    AvatarAt(5.0f);
    // This far frame is shorter than the 0.5 second wait after the first check, so no check sees
    // the avatar outside.
    m_Loop.Frame(0.1);
    AvatarAt(1.5f);
    Seconds(1.5);
    EXPECT_TRUE(m_Door->get_IsNear());
    EXPECT_EQ(before, Plays().size());

    AvatarAt(5.0f);
    // Longer than one check interval, so a check must fall within it; a further one would find no
    // change and add no play.
    Seconds(0.6);
    EXPECT_FALSE(m_Door->get_IsNear());
    ASSERT_EQ(before + 1, Plays().size());
    EXPECT_EQ("Close", Plays().back().first);
    EXPECT_FLOAT_EQ(0.0f, Plays().back().second) << "the near state had ended: from the start";
}

TEST_F(ProximityAnimatorTest, AnInterruptedStateHandsItsPoseToTheOther)
{
    AvatarAt(1.0f);
    m_Door->gameObject()->SetActive(true);
    m_Loop.Frame(0.05);
    // The near state is made to stand at 0.3, so the far state is expected to start at 1 - 0.3 =
    // 0.7.
    m_Animators->SetCurrent(m_Animator.Get(), "Open", 0.3f);
    AvatarAt(5.0f);
    Seconds(0.6);
    ASSERT_FALSE(m_Door->get_IsNear());
    EXPECT_EQ("Close", Plays().back().first);
    EXPECT_FLOAT_EQ(0.7f, Plays().back().second);
}

TEST_F(ProximityAnimatorTest, AWatchStartedAgainKeepsWhatItKnew)
{
    AvatarAt(1.0f);
    m_Door->gameObject()->SetActive(true);
    m_Loop.Frame(0.05);
    m_Door->set_enabled(false);
    AvatarAt(5.0f);
    Seconds(1.0);
    EXPECT_TRUE(m_Door->get_IsNear()) << "no watch while disabled";
    const size_t before = Plays().size();
    m_Door->set_enabled(true);
    // Shorter than the check interval, so the change can only come from the check made before the
    // new watch's first wait.
    Seconds(0.1);
    EXPECT_FALSE(m_Door->get_IsNear()) << "the new watch checks at once";
    EXPECT_EQ(before + 1, Plays().size());
}
} // namespace
