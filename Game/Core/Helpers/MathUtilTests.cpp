// The geometry helpers: the boundary cases of the intersections, sides and angles in one
// table, the rectangle tests with their edges, the parent-following placement through the
// hidden rig, and the acceleration estimate over frames of the real player loop.

#include "Game/Core/Helpers/MathUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Game/Core/Helpers/RenderingTestSupport.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::Core::MathUtil;
using NuvroEngine::Quaternion;
using NuvroEngine::Vector3;

// Global storage, filled by the internal call below and cleared in SetUp, so a test sees just the
// objects it caused to be kept. The pointers are compared by identity and not dereferenced.
std::vector<ScriptRuntime::Object*> s_KeptAcrossLoads;
// Bound in place of the engine's DontDestroyOnLoad. It records the object in call order and does
// nothing else, so the rig test can check which objects were kept and how often.
void RecordDontDestroyOnLoad(ScriptRuntime::Object* object)
{
    s_KeptAcrossLoads.push_back(object);
}

class MathUtilTest : public ScriptLoopTest
{
protected:
    // The base set-up runs first and the bindings go in after it. The list is cleared here because
    // it outlives the fixture and would otherwise still hold pointers from an earlier test.
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterQuaternionInternalCalls();
        s_KeptAcrossLoads.clear();
        ScriptRuntime::AddInternalCall("NuvroEngine.Object::DontDestroyOnLoad", &RecordDontDestroyOnLoad);
    }
};

// Compares component by component with a tolerance of 1e-5, since results that pass through a
// rotation or a normalisation can miss the exact value by rounding. The text identifies the check,
// because a failure is reported at the lines below and not at the caller.
void ExpectNear(Vector3 expected, Vector3 actual, const std::string& what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-5f) << what;
}

TEST_F(MathUtilTest, BoundaryCasesOfIntersectionsSidesAndAngles)
{
    // Lambdas capture these two by reference and run in table order, so a value left by one case
    // is still there when the next starts. The crossing at the segment's end leaves point at (1,
    // 0, 0), and the case just past the end then expects the origin, which holds only if the
    // failed call reset it.
    Vector3 point;
    Vector3 direction;
    const Vector3 origin{0, 0, 0};
    const Vector3 alongX{1, 0, 0};
    const Vector3 alongY{0, 1, 0};
    struct Case
    {
        const char* what;
        std::function<bool()> holds;
    };
    // Where an entry checks outputs, the call stands left of && so that it has run before they are
    // compared. Several pairs straddle a limit: x of 1 against 1.001 on a segment of length 1, or
    // an offset of 0.000009 against 0.00001. The direction expected of the failing planes is the
    // plain cross product (1, 0, 0) x (0, b, c) = (0, -c, b), not scaled to unit length. In the
    // remap, 5 lies halfway from 0 to 10 and so lands halfway from 100 to 200.
    const Case cases[] = {
        {"a line crossing the segment at its end", [&] { return MathUtil::IntersectLines(&point, origin, alongX, {1, -1, 0}, alongY) && point == Vector3{1, 0, 0}; }},
        {"a line crossing just past the end", [&] { return !MathUtil::IntersectLines(&point, origin, alongX, {1.001f, -1, 0}, alongY) && point == origin; }},
        {"a line out of plane by 0.00001", [&] { return !MathUtil::IntersectLines(&point, origin, alongX, {0.5f, -1, 0.00001f}, alongY); }},
        {"a line just inside the plane tolerance", [&] { return MathUtil::IntersectLines(&point, origin, alongX, {0.5f, -1, 0.000009f}, alongY); }},
        {"parallel lines", [&] { return !MathUtil::IntersectLines(&point, origin, alongX, {0, 0, 0}, {2, 0, 0}); }},
        // d is b * b + c * c here, exactly 0.006 in single precision.
        {"planes with abs(d) exactly 0.006",
         [&] { return !MathUtil::IntersectPlanes(&point, &direction, alongX, origin, {0, 0.0774580538f, 0.0005f}, origin) && point == origin && direction == Vector3{0, -0.0005f, 0.0774580538f}; }},
        {"planes with abs(d) just above 0.006", [&] { return MathUtil::IntersectPlanes(&point, &direction, alongX, {3, 0, 0}, {0, 0.0775f, 0.0005f}, origin) && std::fabs(point.x - 3.0f) < 1e-4f; }},
        {"perpendicular planes meet on their common line", [&] { return MathUtil::IntersectPlanes(&point, &direction, alongX, {2, 0, 0}, alongY, {0, 5, 0}) && point == Vector3{2, 5, 0}; }},
        {"a point level with a is behind", [] { return MathUtil::SideOfSegment({0, 0, 0}, {2, 0, 0}, {0, 1, 0}) == 1; }},
        {"a point exactly at b is on the segment", [] { return MathUtil::SideOfSegment({0, 0, 0}, {2, 0, 0}, {2, 0, 0}) == 0; }},
        {"a point past b is beyond", [] { return MathUtil::SideOfSegment({0, 0, 0}, {2, 0, 0}, {2.5f, 0.1f, 0}) == 2; }},
        {"the projection past b is b", [] { return MathUtil::ProjectPointOnSegment({0, 0, 0}, {2, 0, 0}, {3, 1, 0}) == Vector3{2, 0, 0}; }},
        {"the projection behind a is a", [] { return MathUtil::ProjectPointOnSegment({0, 0, 0}, {2, 0, 0}, {-1, 1, 0}) == Vector3{0, 0, 0}; }},
        {"the angle to a plane past a dot of 1 is not a number", [] { return std::isnan(MathUtil::AngleToPlane({1.5f, 0, 0}, {1, 0, 0})); }},
        {"the angle between clamps a dot past 1", [] { return MathUtil::AngleBetween({1.5f, 0, 0}, {1, 0, 0}) == 0.0f; }},
        {"a signed angle with a zero dot is positive", [] { return MathUtil::SignedAngle({1, 0, 0}, {-1, 0, 0}, {0, 0, 1}) == 180.0f; }},
        {"a signed angle on the other side is negative", [] { return std::fabs(MathUtil::SignedAngle({1, 0, 0}, {0, -1, 0}, {0, 0, 1}) + 90.0f) < 1e-4f; }},
        {"a line meets a plane at the unit direction's distance", [&] { return MathUtil::IntersectLineAndPlane(&point, {0, 0, 0}, {0, 0, 1}, {0, 0, 1}, {4, 4, 3}) && point == Vector3{0, 0, 3}; }},
        {"a line along the plane misses it", [&] { return !MathUtil::IntersectLineAndPlane(&point, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 3}); }},
        {"the remap's low ends come first", [] { return MathUtil::Remap(5, 0, 100, 10, 200) == 150.0f; }},
        {"the scaled value", [] { return MathUtil::ScaleValue(3, 4, 8) == 6.0f; }},
    };
    // EXPECT rather than ASSERT, so a failing row is named and the remaining rows still run.
    for (const Case& c : cases)
        EXPECT_TRUE(c.holds()) << c.what;
}

TEST_F(MathUtilTest, PlaneFromPointsGivesTheCentroidAndLinesTheirNearestPoints)
{
    Vector3 normal;
    Vector3 planePoint;
    // The corners average to ((0 + 3 + 0) / 3, (0 + 0 + 3) / 3, 0) = (1, 1, 0). The normal follows
    // (b - a) x (c - a) = (0, 0, 9), so swapping two corners would flip its sign.
    ASSERT_TRUE(MathUtil::PlaneFromPoints(&normal, &planePoint, {0, 0, 0}, {3, 0, 0}, {0, 3, 0}));
    ExpectNear({0, 0, 1}, normal, "normal");
    ExpectNear({1, 1, 0}, planePoint, "centroid");

    Vector3 closest1;
    Vector3 closest2;
    // The first line is the x axis; the second runs along y through x = 2, z = 3. Their shortest
    // link is parallel to z, so the second result has y = 0 although the line was given by a point
    // with y = -1.
    ASSERT_TRUE(MathUtil::NearestPointsOfLines(&closest1, &closest2, {0, 0, 0}, {1, 0, 0}, {2, -1, 3}, {0, 1, 0}));
    ExpectNear({2, 0, 0}, closest1, "first");
    ExpectNear({2, 0, 3}, closest2, "second");
    // Nines cannot be mistaken for a result, so zeros afterwards prove the reset. The directions
    // (1, 0, 0) and (2, 0, 0) differ in length but are parallel, which is what makes the call
    // fail.
    closest1 = {9, 9, 9};
    EXPECT_FALSE(MathUtil::NearestPointsOfLines(&closest1, &closest2, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}));
    EXPECT_EQ((Vector3{0, 0, 0}), closest1) << "a failed call leaves its outputs zero";
}

TEST_F(MathUtilTest, RectangleEdgesCountAsInsideAndSegmentsCrossingItAreIn)
{
    // Corners a, b, c, d in order around a 2 x 1 rectangle.
    const Vector3 a{0, 0, 0};
    const Vector3 b{2, 0, 0};
    const Vector3 c{2, 1, 0};
    const Vector3 d{0, 1, 0};
    struct Case
    {
        Vector3 point;
        bool inside;
    };
    // The inside points cover the middle, two edges and two corners. Two of the outside points
    // miss an edge by 0.01. The last, (-1, 2), is at right angles to the diagonal from a to c, as
    // -1 * 2 + 2 * 1 = 0, so its projection on that diagonal falls on corner a.
    const Case points[] = {{{1, 0.5f, 0}, true}, {{2, 0.5f, 0}, true}, {{1, 1, 0}, true}, {{2, 1, 0}, true}, {{0, 0, 0}, true},
                           {{2.01f, 0.5f, 0}, false}, {{1, -0.01f, 0}, false}, {{-1, 2, 0}, false}};
    // The argument order differs from the segment test below: here the diagonal corners a and c
    // come first, then the two neighbours of a.
    for (const Case& p : points)
        EXPECT_EQ(p.inside, MathUtil::PointInRectangle(p.point, a, c, b, d)) << p.point.x << ", " << p.point.y;

    struct Segment
    {
        Vector3 from;
        Vector3 to;
        bool in;
    };
    // In the third segment neither end is inside, so only its crossing of the sides can make it
    // count. The last two run one unit right of the rectangle and two above it, each spanning its
    // full height or width without touching it.
    const Segment segments[] = {
        {{1, 0.5f, 0}, {5, 5, 0}, true},   // first end inside
        {{5, 5, 0}, {1, 0.5f, 0}, true},   // second end inside
        {{-1, 0.5f, 0}, {3, 0.5f, 0}, true}, // through both sides
        {{3, -1, 0}, {3, 2, 0}, false},
        {{-1, 3, 0}, {3, 3, 0}, false},
    };
    for (const Segment& s : segments)
        EXPECT_EQ(s.in, MathUtil::IsSegmentInRectangle(s.from, s.to, a, b, c, d)) << s.from.x << ", " << s.from.y << " to " << s.to.x << ", " << s.to.y;
}

TEST_F(MathUtilTest, PlaceWithParentMovesARigidChildWithItsParentOnTheHiddenRig)
{
    // A quaternion holds the sine and cosine of half the angle; both are sqrt(0.5) at 45 degrees,
    // so equal y and w make a turn of 90 degrees about y.
    const float half = std::sqrt(0.5f);
    const Quaternion quarterTurnY{0, half, 0, half};
    Quaternion childRotation;
    Vector3 childPosition;
    MathUtil::PlaceWithParent(&childRotation, &childPosition, quarterTurnY, {0, 0, 5}, Quaternion::identity(), {0, 0, 0}, Quaternion::identity(), {1, 0, 0});
    // The child starts at offset (1, 0, 0) from its parent. The quarter turn about y carries that
    // to (0, 0, -1), and the parent's new position (0, 0, 5) brings it to (0, 0, 4).
    ExpectNear({0, 0, 4}, childPosition, "position");
    EXPECT_TRUE(Quaternion::op_Equality(quarterTurnY, childRotation));

    // Started turned, the child keeps its offset and adds the parent's change.
    MathUtil::PlaceWithParent(&childRotation, &childPosition, Quaternion::identity(), {1, 0, 0}, quarterTurnY, {0, 0, 0}, quarterTurnY, {0, 0, -1});
    // Seen from the turned parent, the start position (0, 0, -1) is the local offset (1, 0, 0).
    // With the parent unturned at (1, 0, 0), the child stands at (2, 0, 0).
    ExpectNear({2, 0, 0}, childPosition, "turned back");
    EXPECT_TRUE(Quaternion::op_Equality(Quaternion::identity(), childRotation));

    ScriptRuntime::Ref<NuvroEngine::Transform> parent = MathUtil::HelperParent();
    ScriptRuntime::Ref<NuvroEngine::Transform> child = MathUtil::HelperChild();
    EXPECT_EQ(parent.Get(), child->parent().Get());
    EXPECT_EQ(MathUtil::kHelperHideFlags, parent->gameObject()->hideFlags());
    // The parent is checked against the constant and the child against the number itself, so
    // changing the constant alone fails here.
    EXPECT_EQ(61, child->gameObject()->hideFlags());
    // Two placements and both accessors have run by now, yet exactly two entries are expected, the
    // parent's object before the child's. A rig built again for a later call would add more.
    EXPECT_EQ((std::vector<ScriptRuntime::Object*>{parent->gameObject().Get(), child->gameObject().Get()}), s_KeptAcrossLoads)
        << "both objects survive scene loads, made once";
}

// The estimate's history lasts for the whole run and takes its length from the first call, so
// another test calling EstimateLinearAcceleration in the same run would share this one's samples.
TEST_F(MathUtilTest, TheAccelerationEstimateNeedsThreeSamplesAndFailsOnAZeroTimeStep)
{
    // Starts non-zero so that the zeros expected in the first two frames must come from the
    // failing calls.
    Vector3 acceleration{7, 7, 7};
    std::vector<bool> results;
    // x = t * t on frames a tenth of a second apart: the speeds differ by 2 steps' worth,
    // divided by the two steps the history spans.
    for (int frame = 0; frame < 5; ++frame)
    {
        m_Loop.Frame(0.1);
        // The position is computed from the engine's own clock, so it fits the frame times even if
        // they are not exact tenths.
        const float t = NuvroEngine::Time::time();
        // The last call asks for 4 samples: the history keeps its first length of 3, where
        // a history of 4 would give two thirds.
        results.push_back(MathUtil::EstimateLinearAcceleration(&acceleration, {t * t, 0, 0}, frame < 4 ? 2 : 4));
        if (frame < 2)
        {
            EXPECT_EQ((Vector3{0, 0, 0}), acceleration);
        }
    }
    EXPECT_EQ((std::vector<bool>{false, false, true, true, true}), results) << "samples 2 keeps 3";
    // For example, at times 0.1, 0.2 and 0.3 the positions are 0.01, 0.04 and 0.09, the speeds 0.3
    // and 0.5, and their difference of 0.2 over 0.2 s gives 1.
    EXPECT_NEAR(1.0f, acceleration.x, 1e-3f);
    const float t = NuvroEngine::Time::time();
    // No frame has run since the last call, so the time between the two samples is zero and no
    // speed can be formed.
    EXPECT_FALSE(MathUtil::EstimateLinearAcceleration(&acceleration, {t * t, 0, 0}, 3)) << "a second sample in the same frame";
    EXPECT_EQ((Vector3{0, 0, 0}), acceleration);
}

TEST_F(MathUtilTest, AngularVelocityTakesEachAngleOnItsShorterSide)
{
    const float half = std::sqrt(0.5f);
    // A quarter turn back about y in half a second.
    const Vector3 velocity = MathUtil::AngularVelocity(Quaternion{0, -half, 0, half}, 0.5f);
    // The turn is -90 degrees, which over 0.5 s gives -180 degrees per second. Taken as 270
    // degrees it would come out as 540.
    EXPECT_NEAR(-180.0f, velocity.y, 1e-3f);
    EXPECT_NEAR(0.0f, velocity.x, 1e-3f);
    EXPECT_NEAR(0.0f, velocity.z, 1e-3f);
}
// The main camera maps a world unit to 100 pixels about the screen's middle (500, 500).
class MathUtilPointerTest : public Game::Core::RenderingTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because m_Rendering is used below.
        RenderingTest::SetUp();
        Game::Core::FakeRenderingCalls::CameraState state;
        state.screenScale = {100, 100, 1};
        state.screenOffset = {500, 500, 0};
        m_Rendering->AddCamera(state, {0, 0, -10});
    }
};

TEST_F(MathUtilPointerTest, PointerDistancesAreMeasuredInPixelsOnTheScreen)
{
    // The distance to the circle is measured from its rim, so it turns negative inside and reaches
    // minus the radius at the centre, as in the last row.
    struct Case
    {
        Vector3 pointer;
        float toSegment;
        float toCircle;
    };
    // The segment runs from (0, -1) to (0, 1), pixels (500, 400) to (500, 600); the circle
    // of radius 50 pixels stands at (1, 0), pixel (600, 500).
    const Case cases[] = {
        {{700, 500, 0}, 200, 50},
        {{500, 900, 0}, 300, std::sqrt(100.0f * 100.0f + 400.0f * 400.0f) - 50},
        {{500, 450, 0}, 0, std::sqrt(100.0f * 100.0f + 50.0f * 50.0f) - 50},
        {{600, 500, 0}, 100, -50},
    };
    for (const Case& c : cases)
    {
        // Set before both calls, which take the pointer from the input and not as an argument.
        m_Rendering->SetPointer(c.pointer);
        EXPECT_NEAR(c.toSegment, MathUtil::PointerDistanceToSegment({0, -1, 0}, {0, 1, 0}), 1e-3f) << c.pointer.x << ", " << c.pointer.y;
        // The centre is a world position but the radius is already in pixels: for the pointer at
        // (700, 500) the result is 100 - 50 = 50, with no scaling of the radius by the camera.
        EXPECT_NEAR(c.toCircle, MathUtil::PointerDistanceToCircle({1, 0, 0}, 50), 1e-3f) << c.pointer.x << ", " << c.pointer.y;
    }
}
} // namespace
