// The vectors' own arithmetic: the tolerant equality, the normalisation threshold,
// clamping, the spring, hashes and exact equality, and the indexers.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace
{
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;
using NuvroEngine::Vector4;

// Only the tests that box values or raise script exceptions use this fixture; pure arithmetic runs
// as plain TEST without a script domain.
class VectorsTest : public ::testing::Test
{
protected:
    void SetUp() override { ScriptRuntime::InitializeDomain("Vector tests"); }
    // Each test gets its own domain, so nothing boxed in one reaches the next.
    void TearDown() override { ScriptRuntime::Shutdown(); }
};

// Returns the full class name of the script exception the body raises, or an empty string when it
// raises none, so a missing exception fails the comparison. Other C++ exceptions pass through.
std::string RaisedName(const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        return ScriptRuntime::GetObjectClass(exception.GetException())->FullName();
    }
    return "";
}

TEST(VectorValues, EqualityToleratesASquaredDistanceBelowTenToTheMinusTen)
{
    // As floats the two differ by about 8.94e-6, which squares to 8.0e-11 and stays under the
    // limit.
    EXPECT_TRUE((Vector3{1.0f, 0.0f, 0.0f} == Vector3{1.000009f, 0.0f, 0.0f}));
    // The nearest float to 1.00001 lies about 1.0014e-5 from 1, which squares to just over 1e-10.
    // The pair of checks therefore brackets the limit closely.
    EXPECT_FALSE((Vector3{1.0f, 0.0f, 0.0f} == Vector3{1.00001f, 0.0f, 0.0f}));
    EXPECT_TRUE((Vector3{1.0f, 0.0f, 0.0f} != Vector3{1.00001f, 0.0f, 0.0f}));
    EXPECT_TRUE((Vector2{1.0f, 0.0f} == Vector2{1.000009f, 0.0f}));
    // The difference is in w alone, which shows that the fourth component takes part.
    EXPECT_TRUE((Vector4{0.0f, 0.0f, 0.0f, 1.0f} == Vector4{0.0f, 0.0f, 0.0f, 1.000009f}));
    EXPECT_FALSE((Vector3{1.0f, 0.0f, 0.0f}.Equals(Vector3{1.000009f, 0.0f, 0.0f}))) << "Equals is exact";
}

TEST(VectorValues, NormalisationKeepsOnlyMagnitudesAboveTheThreshold)
{
    // The first two lengths lie on either side of the threshold, at half and at twice its size;
    // the third is an ordinary vector of length 5.
    const struct
    {
        Vector3 value;
        Vector3 expected;
    } cases[] = {
        {{0.000005f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {{0.00002f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {{0.0f, 3.0f, 4.0f}, {0.0f, 0.6f, 0.8f}},
    };
    for (const auto& entry : cases)
    {
        const Vector3 normalized = entry.value.normalized();
        // Tolerant on purpose, since 3 / 5 and 4 / 5 are rounded.
        EXPECT_TRUE(normalized == entry.expected) << entry.value.x << " " << entry.value.y;
        Vector3 inPlace = entry.value;
        inPlace.Normalize();
        // Exact, because both forms go through the same static Normalize.
        EXPECT_TRUE(inPlace.Equals(normalized));
    }
    // Vector2 carries its own copy of the threshold test, so it is checked separately.
    EXPECT_TRUE((Vector2{0.000005f, 0.0f}.normalized().Equals(Vector2{0.0f, 0.0f})));
    EXPECT_TRUE((Vector4::Normalize(Vector4{0.0f, 0.0f, 0.00002f, 0.0f}) == Vector4{0.0f, 0.0f, 1.0f, 0.0f}));
}

TEST(VectorValues, ClampingMovingAndAngles)
{
    // The length 5 is cut to 2, giving (0.6, 0.8, 0) * 2.
    const Vector3 clamped = Vector3::ClampMagnitude({3.0f, 4.0f, 0.0f}, 2.0f);
    EXPECT_NEAR(1.2f, clamped.x, 1e-6f);
    EXPECT_NEAR(1.6f, clamped.y, 1e-6f);
    EXPECT_EQ(0.0f, clamped.z);
    const Vector3 target{1.0f, 2.0f, 3.0f};
    // The distance is about 3.74, less than the step, so the target is returned without
    // arithmetic.
    EXPECT_TRUE(Vector3::MoveTowards(Vector3::zero(), target, 10.0f).Equals(target)) << "the target exactly";
    // A distance of 1 is not within a step of -1, so the point moves to x = -1.
    EXPECT_LT(Vector3::MoveTowards(Vector3::zero(), {1.0f, 0.0f, 0.0f}, -1.0f).x, 0.0f) << "a negative step moves away";
    // The zero vector makes the denominator 0 and takes the early return.
    EXPECT_EQ(0.0f, Vector3::Angle(Vector3::zero(), target));
    EXPECT_NEAR(180.0f, Vector3::Angle({1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}), 1e-4f);
    // Compared with the result at t = 1 rather than with the target, so the check rests on the
    // clamp and not on rounding.
    EXPECT_TRUE(Vector3::Lerp(Vector3::zero(), target, 2.0f).Equals(Vector3::Lerp(Vector3::zero(), target, 1.0f)));
    EXPECT_TRUE(Vector3::Lerp(target, Vector3::zero(), -1.0f).Equals(target));
}

TEST(VectorValues, SmoothDampArrivesWithoutPassingTheTarget)
{
    Vector3 position{0.0f, 0.0f, 0.0f};
    Vector3 velocity{0.0f, 0.0f, 0.0f};
    // One axis rises and another falls, so passing the goal is checked in both directions.
    const Vector3 goal{10.0f, -5.0f, 2.0f};
    bool arrived = false;
    for (int step = 0; step < 400 && !arrived; ++step)
    {
        // Position and velocity are fed back into the next step. The huge speed, multiplied by the
        // smooth time and squared, overflows to infinity, so the offset is never clamped.
        position = Vector3::SmoothDamp(position, goal, &velocity, 0.3f, 1e30f, 0.05f);
        ASSERT_LE(position.x, goal.x) << step;
        ASSERT_GE(position.y, goal.y) << step;
        arrived = position.Equals(goal);
    }
    velocity = {1000.0f, 0.0f, 0.0f};
    // Here omega is 20 and the decay about 0.147, so the raw output would be near 24.7, well past
    // 10. That triggers the overshoot branch.
    position = Vector3::SmoothDamp({9.9f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, &velocity, 0.1f, 1e30f, 0.1f);
    EXPECT_TRUE(position.Equals(Vector3{10.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(velocity.Equals(Vector3::zero())) << "a passing step ends at the target at rest";
}

TEST(VectorValues, ZerosHashAlikeAndCompareEqual)
{
    const Vector2 zero{0.0f, 0.0f};
    // The two zeros differ in their sign bit, so hashing the raw bits would give equal vectors
    // different hashes.
    const Vector2 negativeZero{-0.0f, 0.0f};
    EXPECT_EQ(zero.GetHashCode(), negativeZero.GetHashCode());
    EXPECT_TRUE(zero.Equals(negativeZero));
    const float nan = std::nanf("");
    EXPECT_TRUE((Vector3{nan, 0.0f, 0.0f}.Equals(Vector3{nan, 0.0f, 0.0f}))) << "NaN equals NaN in Equals";
    // The expected value spells out the mixing formula, which fixes the exact hash and not just
    // its consistency.
    EXPECT_EQ(1 ^ (2 << 4) ^ (2 >> 28) ^ (3 >> 4) ^ int32_t(3u << 28), (NuvroEngine::Vector3Int{1, 2, 3}.GetHashCode()));
}

TEST_F(VectorsTest, BoxedEqualityNeedsTheSameType)
{
    // With z = 0 it holds the same numbers as the Vector2 below, so only the type can make the
    // comparison fail.
    const Vector3 v3{1.0f, 2.0f, 0.0f};
    const Vector2 v2{1.0f, 2.0f};
    // The Ref holds the box for the length of the test; Get hands out the bare pointer that Equals
    // takes.
    ScriptRuntime::Ref<ScriptRuntime::Object> boxed2(ScriptRuntime::Box(ScriptRuntime::ClassOf<Vector2>(), &v2));
    ScriptRuntime::Ref<ScriptRuntime::Object> boxed3(ScriptRuntime::Box(ScriptRuntime::ClassOf<Vector3>(), &v3));
    EXPECT_FALSE(v3.Equals(boxed2.Get()));
    EXPECT_TRUE(v3.Equals(boxed3.Get()));
    EXPECT_FALSE(v3.Equals(nullptr));
}

TEST_F(VectorsTest, IndexersRaiseOutsideTheirComponentsAndLeaveTheVector)
{
    Vector3 v{1.0f, 2.0f, 3.0f};
    EXPECT_EQ(3.0f, v.get_Item(2));
    // 3 is the first index past the end; the negative case is tried with the setter.
    EXPECT_EQ("System.IndexOutOfRangeException", RaisedName([&] { v.get_Item(3); }));
    EXPECT_EQ("System.IndexOutOfRangeException", RaisedName([&] { v.set_Item(-1, 9.0f); }));
    // Uses the exact comparison, so even a tiny change would show.
    EXPECT_TRUE(v.Equals(Vector3{1.0f, 2.0f, 3.0f})) << "a failed write changes nothing";
    Vector4 w{1.0f, 2.0f, 3.0f, 4.0f};
    EXPECT_EQ(4.0f, w.get_Item(3));
    EXPECT_EQ("System.IndexOutOfRangeException", RaisedName([&] { w.get_Item(4); }));
    Vector2 u{1.0f, 2.0f};
    EXPECT_EQ("System.IndexOutOfRangeException", RaisedName([&] { u.set_Item(2, 0.0f); }));
}
} // namespace
