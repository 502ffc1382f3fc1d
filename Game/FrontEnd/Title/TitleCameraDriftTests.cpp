// The camera drift behind the title: the targets its probes offer (the three farthest
// edges, the inset, the seeded pick), the heading that turns by the turn rate while the
// rig keeps moving, a frame of no time, and the arrival that keeps the heading.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <vector>

#include "Game/FrontEnd/Title/TestTitleMapView.h"
#include "Game/FrontEnd/Title/TitleTestSupport.h"
#include "Game/FrontEnd/Title/TitleTransitionManager.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "PlatformBindings/Core/MathfBindings.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::FrontEnd::TitleTransitionManager;
using NuvroEngine::Vector3;

// Wakes a title over a 20 by 10 map area and hands its manager a rig to move. The map view is a
// member, so it is installed before SetUp runs and stays until the fixture is destroyed.
class TitleCameraDriftTest : public TitleTest
{
protected:
    void SetUp() override
    {
        TitleTest::SetUp();
        RegisterRandomInternalCalls();
        RegisterMathfInternalCalls();
        FakeRayBoxTest();
        // x from -10 to 10, z from -5 to 5.
        m_Map.m_Area = NuvroEngine::Bounds::New(Vector3{0.0f, 0.0f, 0.0f}, Vector3{20.0f, 2.0f, 10.0f});
        m_Title = WakeTitle({44});
        GameObject* rig = MakeGameObject("rig");
        rig->Activate();
        // StepDrift returns at once while driftTransform is null, so without this assignment no
        // test would see the rig move.
        m_Title.manager->driftTransform = ScriptRuntime::Ref<NuvroEngine::Transform>(
            static_cast<NuvroEngine::Transform*>(Scripting::GetScriptingWrapper(TransformOf(rig))));
    }
    Vector3 RigPosition() const { return m_Title.manager->driftTransform->position(); }
    void PlaceRig(Vector3 position) { m_Title.manager->driftTransform->set_position(position); }
    static void ExpectNear(Vector3 expected, Vector3 actual, const char* what)
    {
        EXPECT_NEAR(expected.x, actual.x, 1e-4f) << what;
        EXPECT_NEAR(expected.y, actual.y, 1e-4f) << what;
        EXPECT_NEAR(expected.z, actual.z, 1e-4f) << what;
    }
    // Turns a point into whole hundredths so that it can be a set key: 2.004 becomes 200, and
    // small float differences between computed and expected targets mostly vanish.
    static std::tuple<int, int, int> Rounded(Vector3 v)
    {
        return {static_cast<int>(std::lround(v.x * 100.0f)), static_cast<int>(std::lround(v.y * 100.0f)), static_cast<int>(std::lround(v.z * 100.0f))};
    }

    Game::FrontEnd::TestTitleMapView m_Map;
    Title m_Title;
};

TEST_F(TitleCameraDriftTest, TargetsLieTheInsetWithinOneOfTheThreeFarthestEdgesChosenBySeed)
{
    // From (2, 0, 1) the edge lies 12 to the left, 6√2 back-right and back-left, then 8
    // to the right (the fourth, never chosen), 6 back, 4√2 forward-left and
    // forward-right, 4 forward.
    const Vector3 rig{2.0f, 0.0f, 1.0f};
    const float inset = m_Title.manager->driftInset;
    // The inset is measured along the ray, so on a 45-degree ray x and z share it: an inset of 1
    // moves the point about 0.71 on each axis.
    const float diagonal = inset / std::sqrt(2.0f);
    const Vector3 farthest{-10.0f + inset, 0.0f, 1.0f};
    // The two diagonals tie at 6√2, about 8.49, and std::sort does not fix the order of equals.
    // Hence picks 1 and 2 are checked only against this set, and pick 0 alone against an exact
    // point.
    const std::set<std::tuple<int, int, int>> allowed = {
        Rounded(farthest), Rounded(Vector3{8.0f - diagonal, 0.0f, -5.0f + diagonal}), Rounded(Vector3{-4.0f + diagonal, 0.0f, -5.0f + diagonal})};

    std::set<std::tuple<int, int, int>> seen;
    for (int32_t seed = 1; seed <= 24; ++seed)
    {
        PlaceRig(rig);
        NuvroEngine::Random::InitState(seed);
        const int32_t pick = NuvroEngine::Random::Range(0, 3);
        // Seeding again replays the draw just taken, so PickDriftTarget picks the same index. Its
        // range must stay 0 to 3, upper end excluded, for pick to match.
        NuvroEngine::Random::InitState(seed);
        m_Title.manager->PickDriftTarget(true);
        const Vector3 target = m_Title.manager->driftTarget;
        EXPECT_TRUE(allowed.count(Rounded(target)) == 1) << "seed " << seed << ": " << target.x << ", " << target.z;
        if (pick == 0)
            ExpectNear(farthest, target, "the first pick is the farthest edge");
        EXPECT_TRUE(m_Title.manager->drifting);
        ExpectNear(Vector3::Normalize(target - rig), m_Title.manager->driftHeading, "the heading points at the target");
        seen.insert(Rounded(target));
    }
    EXPECT_EQ(3u, seen.size()) << "every one of the three is chosen for some seed";
}

TEST_F(TitleCameraDriftTest, TheRigMovesAlongItsHeadingWhileTheHeadingTurnsByTheTurnRate)
{
    TitleTransitionManager& manager = *m_Title.manager;
    PlaceRig(Vector3{0.0f, 0.0f, 0.0f});
    manager.drifting = true;
    manager.driftTarget = Vector3{0.0f, 0.0f, 4.0f};
    manager.driftHeading = Vector3{1.0f, 0.0f, 0.0f};

    // The expected values rest on a drift speed of 0.33 and a turn rate of 22 degrees per second:
    // half a second moves 0.165 and turns 11 degrees. The move comes before the turn, so z is
    // still 0 after this step.
    manager.StepDrift(0.5f);
    ExpectNear(Vector3{0.165f, 0.0f, 0.0f}, RigPosition(), "a step of speed × delta along the old heading");
    const float turned = 11.0f * 0.017453292f;
    ExpectNear(Vector3{std::cos(turned), 0.0f, std::sin(turned)}, manager.driftHeading, "turned 11 degrees towards the target");

    const Vector3 before = RigPosition();
    const Vector3 heading = manager.driftHeading;
    // A step of 0 is still shorter than the distance left, so this takes the moving branch and not
    // the arrival.
    manager.StepDrift(0.0f);
    ExpectNear(before, RigPosition(), "no time, no move");
    ExpectNear(heading, manager.driftHeading, "no time, no turn");

    // On the player loop: a curve that keeps going right while it bends forward.
    Frames(3.0);
    // x grows as long as the heading has turned less than 90 degrees, which at 22 degrees a second
    // takes just over four seconds.
    EXPECT_GT(RigPosition().x, before.x);
    EXPECT_GT(RigPosition().z, 0.05f);
    EXPECT_GT(manager.driftHeading.z, heading.z);
    // The heading multiplies the step directly, so any drift from unit length would change the
    // rig's speed.
    EXPECT_NEAR(1.0f, manager.driftHeading.magnitude(), 1e-4f);
}

TEST_F(TitleCameraDriftTest, ArrivingSnapsToTheTargetAndKeepsTheHeadingForTheNextOne)
{
    TitleTransitionManager& manager = *m_Title.manager;
    const Vector3 target{6.0f, 0.0f, 0.0f};
    PlaceRig(Vector3{5.9f, 0.0f, 0.0f});
    manager.drifting = true;
    manager.driftTarget = target;
    manager.driftHeading = Vector3{1.0f, 0.0f, 0.0f};
    // A fixed seed makes the target picked on arrival the same in each run.
    NuvroEngine::Random::InitState(3);

    manager.StepDrift(1.0f);  // a step of 0.33 overshoots the 0.1 left
    ExpectNear(target, RigPosition(), "put exactly on the target");
    // Arrival calls PickDriftTarget(false), which replaces the target but leaves the heading
    // alone; the following steps do the turning.
    ExpectNear(Vector3{1.0f, 0.0f, 0.0f}, manager.driftHeading, "the heading stays, even towards a target behind");
    EXPECT_TRUE(manager.drifting);
    // From (6, 0, 0) the edge lies 16 to the left and 5√2, about 7.07, on both left diagonals,
    // against 5.66 on the right ones, so each possible pick lowers x.
    EXPECT_LT(manager.driftTarget.x, target.x) << "from near the right edge every farthest edge lies to the left";
}

TEST_F(TitleCameraDriftTest, NothingMovesWhileNotDrifting)
{
    // The rig, target and heading are all set, so the drifting flag, untouched since the title
    // woke, is what has to hold the rig still.
    TitleTransitionManager& manager = *m_Title.manager;
    PlaceRig(Vector3{1.0f, 0.0f, 1.0f});
    manager.driftTarget = Vector3{5.0f, 0.0f, 1.0f};
    manager.driftHeading = Vector3{1.0f, 0.0f, 0.0f};
    Frames(1.0);
    ExpectNear(Vector3{1.0f, 0.0f, 1.0f}, RigPosition(), "the rig rests");
}
} // namespace
