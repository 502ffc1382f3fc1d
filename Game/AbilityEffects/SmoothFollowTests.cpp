// The smooth follower on the player loop: the followed and kept axes, the jump with no
// smoothing time, the eased approach, a step of the least float, and a target destroyed
// under it.

#include "Game/AbilityEffects/SmoothFollow.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::AbilityEffects::SmoothFollow;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Sets up a follower and a target whose start position and offset differ on each axis, so mixed-up
// axes give wrong numbers.
class SmoothFollowTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        m_Target = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("target"));
        NovaBehaviour* behaviour = AddScript<SmoothFollow>("follower");
        m_Follower = &ScriptOf<SmoothFollow>(behaviour);
        m_Follower->transform()->set_position(Vector3{1.0f, 2.0f, 3.0f});
        m_Follower->FollowTarget = m_Target->transform();
        m_Follower->Offset = Vector3{0.0f, 10.0f, -5.0f};
    }
    void TearDown() override
    {
        // One test destroys the target itself, so it is destroyed here only if it is still alive.
        if (NuvroEngine::Object::op_Implicit(m_Target.Get()))
            NuvroEngine::Object::DestroyImmediate(m_Target.Get());
        m_Target = nullptr;
        ScriptLoopTest::TearDown();
    }
    // Goes through the follower's own reference, so it needs a target that is set and alive.
    void MoveTarget(Vector3 to) { m_Follower->FollowTarget->set_position(to); }
    Vector3 Position() { return m_Follower->transform()->position(); }

    Ref<NuvroEngine::GameObject> m_Target;
    SmoothFollow* m_Follower = nullptr;
};

TEST_F(SmoothFollowTest, EachAxisFollowsOrKeepsItsOwnCoordinate)
{
    // The expected goal with no axis kept is the target (20, 30, 60) plus the offset (0, 10, -5);
    // each kept axis shows the start value 1, 2 or 3 instead.
    struct Case
    {
        bool keepX, keepY, keepZ;
        Vector3 expected;
    } cases[] = {
        {false, false, false, {20.0f, 40.0f, 55.0f}},
        {true, false, false, {1.0f, 40.0f, 55.0f}},
        {false, true, false, {20.0f, 2.0f, 55.0f}},
        {false, false, true, {20.0f, 40.0f, 3.0f}},
        {true, true, true, {1.0f, 2.0f, 3.0f}},
    };
    for (const Case& c : cases)
    {
        // The case before has moved the follower, and a kept axis holds whatever coordinate it
        // finds, so the start is restored each time.
        m_Follower->transform()->set_position(Vector3{1.0f, 2.0f, 3.0f});
        m_Follower->KeepX = c.keepX;
        m_Follower->KeepY = c.keepY;
        m_Follower->KeepZ = c.keepZ;
        MoveTarget(Vector3{20.0f, 30.0f, 60.0f});
        // One frame is enough, since the smoothing time is 0 and the late update jumps straight to
        // the goal.
        m_Loop.Frame(0.02);
        const Vector3 at = Position();
        EXPECT_EQ(c.expected.x, at.x) << c.keepX << c.keepY << c.keepZ;
        EXPECT_EQ(c.expected.y, at.y) << c.keepX << c.keepY << c.keepZ;
        EXPECT_EQ(c.expected.z, at.z) << c.keepX << c.keepY << c.keepZ;
    }
}

// With every axis kept the goal is the current position, and the velocity starts at zero, so the
// smoothing has nothing to move.
TEST_F(SmoothFollowTest, WithAllAxesKeptItNeverMovesEvenWhenSmoothing)
{
    m_Follower->KeepX = m_Follower->KeepY = m_Follower->KeepZ = true;
    m_Follower->SmoothTime = 0.3f;
    for (float x : {5.0f, -40.0f, 300.0f})
    {
        MoveTarget(Vector3{x, x, x});
        m_Loop.Frame(0.05);
        EXPECT_EQ(1.0f, Position().x);
        EXPECT_EQ(2.0f, Position().y);
        EXPECT_EQ(3.0f, Position().z);
    }
}

TEST_F(SmoothFollowTest, NoSmoothingSitsExactlyOnTheGoalEveryFrameAndSmoothingEasesTowardIt)
{
    // The target jumps far and in both directions; without smoothing no trace of the previous
    // position may remain.
    for (float x : {5.0f, -40.0f, 300.0f})
    {
        MoveTarget(Vector3{x, 0.0f, 0.0f});
        m_Loop.Frame(0.05);
        EXPECT_EQ(x, Position().x);
        EXPECT_EQ(10.0f, Position().y);
        EXPECT_EQ(-5.0f, Position().z);
    }

    // Smoothing starts from x = 300, where the last jump ended, so the 100 units to 400 have to be
    // eased.
    m_Follower->SmoothTime = 0.5f;
    MoveTarget(Vector3{400.0f, 0.0f, 0.0f});
    float last = Position().x;
    // Five frames make 0.25 s, half the smoothing time, so the follower must still be on its way.
    for (int frame = 0; frame < 5; ++frame)
    {
        m_Loop.Frame(0.05);
        EXPECT_GT(Position().x, last) << "closer every frame";
        EXPECT_LT(Position().x, 400.0f) << "eased, not jumped";
        last = Position().x;
    }
    EXPECT_GT(m_Follower->SmoothVelocity.x, 0.0f) << "the velocity is kept between frames";
    // Another 10 s, twenty times the smoothing time, lets the approach settle. It nears the goal
    // gradually, hence the tolerance in the check.
    for (int frame = 0; frame < 200; ++frame)
        m_Loop.Frame(0.05);
    EXPECT_NEAR(400.0f, Position().x, 1e-2f);
}

TEST_F(SmoothFollowTest, ADestroyedTargetStopsTheFollowingWithoutAnError)
{
    MoveTarget(Vector3{7.0f, 0.0f, 0.0f});
    m_Loop.Frame(0.02);
    ASSERT_EQ(7.0f, Position().x);
    NuvroEngine::Object::DestroyImmediate(m_Target.Get());
    // Capturing starts after the target is destroyed, so only what the following frames log is
    // counted.
    LogCapture log;
    for (int frame = 0; frame < 3; ++frame)
        m_Loop.Frame(0.02);
    EXPECT_TRUE(log.Records().empty());
    EXPECT_EQ(7.0f, Position().x);
    // A null reference is tried separately from a destroyed target; both must leave the follower
    // where it stands.
    m_Follower->FollowTarget = nullptr;
    m_Loop.Frame(0.02);
    EXPECT_EQ(7.0f, Position().x);
}

TEST_F(SmoothFollowTest, AStepOfTheLeastFloatStillMovesTheFollower)
{
    MoveTarget(Vector3{7.0f, 0.0f, 0.0f});
    m_Loop.Frame(0.02);
    ASSERT_EQ(7.0f, Position().x);
    // Far below the tolerance of the engine's vector equality: a follower that took the
    // two positions for the same would stay behind.
    const float nudged = std::nextafter(7.0f, 8.0f);
    // Only x changes, by about 0.0000005, so the write depends on the exact comparison of that one
    // axis.
    MoveTarget(Vector3{nudged, 0.0f, 0.0f});
    m_Loop.Frame(0.02);
    EXPECT_EQ(nudged, Position().x);
}
} // namespace
