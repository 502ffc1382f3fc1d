/*
 * Runs the shape kernels and the shape module on small particle arrays and checks positions,
 * directions, rotations and bounds. The kernels take four particles at a time with one vector per
 * component, so a lane is one particle and inputs are laid out by component. An emission test
 * clears the start values before it emits, because a type that places nothing leaves them as they
 * are. Where random draws matter, a fixed seed is set first, which makes them repeatable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/ParticleSystem/ParticleKernelTestSupport.h"
#include "Runtime/ParticleSystem/ShapeModule.h"
#include "Runtime/ParticleSystem/kernels/ShapeKernels.h"

namespace
{
using namespace shape_emission;

const Matrix4x4f kIdentity(Matrix4x4f::IdentityTag{});

// Particles at the origin heading +z, as the main module leaves them.
void ClearStart(ParticleSystemParticles& p)
{
    // Runs four elements past the count, so the arrays need that much padding; a last group of
    // four then finds defined values in its spare lanes.
    for (size_t i = 0; i < p.GetCount() + 4; ++i)
        for (int axis = 0; axis < 3; ++axis)
        {
            p.position[axis][i] = 0.0f;
            p.velocity[axis][i] = axis == 2 ? 1.0f : 0.0f;
        }
}

Vector3f PositionOf(const ParticleSystemParticles& p, size_t i)
{
    return Vector3f(p.position[0][i], p.position[1][i], p.position[2][i]);
}

Vector3f VelocityOf(const ParticleSystemParticles& p, size_t i)
{
    return Vector3f(p.velocity[0][i], p.velocity[1][i], p.velocity[2][i]);
}

float DegreesOfLane(four::float4 v, int lane)
{
    return four::Lane(v, lane) * 57.29578f;
}
} // namespace

TEST(ShapeEmissionTest, PlacementModesTable)
{
    RandomGenerator4 random;
    random.SetSeed(1);
    MultiModeParameter arc(MultiModeParameter::kAngle);
    const float full = 6.2831855f;
    struct Case
    {
        const char* name;
        int32_t mode;
        float extent, phase, previous;
        uint32_t emitted;
        bool fullCircle;
        float expectedDegrees[4];
    };
    // On a full circle the start and end coincide, so four particles step by 360 / 4 = 90 degrees.
    // Half a circle has two distinct ends, so three particles step by 180 / (3 - 1) = 90 and the
    // last sits at 180. A single particle would make that divisor 0 and has to land on the start
    // instead. Ping-pong at 1.5 arcs has gone out once and half the way back, to 180.
    const Case cases[] = {
        {"batch spread over a full circle", kMultiModeBatchSpread, full, 0, 0, 4, true, {0, 90, 180, 270}},
        {"batch spread over half a circle puts both ends", kMultiModeBatchSpread, full * 0.5f, 0, 0, 3, false, {0, 90, 180, 270}},
        {"a single particle sits at the start", kMultiModeBatchSpread, full * 0.5f, 0, 0, 1, false, {0, 180, 360, 540}},
        {"ping-pong at one and a half arcs is the middle", kMultiModePingPong, full, 1.5f * full, 1.5f * full, 4, true, {180, 180, 180, 180}},
        {"a zero extent loops at its start", kMultiModeLoop, 0.0f, 1.0f, 2.0f, 4, false, {0, 0, 0, 0}},
        {"a zero extent ping-pongs at its start", kMultiModePingPong, 0.0f, 1.0f, 2.0f, 4, false, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        arc.mode = c.mode;
        arc.spread = 0.0f;
        PlacementTiming timing{four::Zero(), four::Set(0, 1, 2, 3), c.emitted};
        const four::float4 value = PlacementValue(arc, c.extent, 0.0f, c.phase, c.previous, timing, c.fullCircle, random);
        for (int lane = 0; lane < 4; ++lane)
        {
            // Checked on the padding lanes as well: a division by a zero extent or by a count less
            // one must not leave an infinity or a NaN there.
            EXPECT_TRUE(std::isfinite(four::Lane(value, lane))) << c.name;
            // Lanes past the batch (the half circle's fourth, the single particle's others)
            // are padding; only the first lanes of the batch are checked.
            if (lane < static_cast<int>(c.emitted) || c.mode != kMultiModeBatchSpread)
            {
                EXPECT_NEAR(DegreesOfLane(value, lane), c.expectedDegrees[lane], 2e-3f) << c.name << " lane " << lane;
            }
        }
    }
    // Ping-pong at exactly one arc stays just below its end.
    arc.mode = kMultiModePingPong;
    PlacementTiming timing{four::Zero(), four::Zero(), 1};
    const float end = four::Lane(PlacementValue(arc, full, 0.0f, full, full, timing, true, random), 0);
    EXPECT_LT(end, full);
    EXPECT_GT(end, full * 0.9999f);
    // Loop interpolates from the previous phase (early in the frame) to the current one.
    arc.mode = kMultiModeLoop;
    timing.fraction = four::Set(0.0f, 1.0f, 0.5f, 0.25f);
    // The phase is 270 degrees now and was 90 before, so a lane gets 270 - 180 * fraction: 270 at
    // 0, 90 at 1 and 180 at 0.5.
    const four::float4 loop = PlacementValue(arc, full, 0.0f, 0.75f * full, 0.25f * full, timing, true, random);
    EXPECT_NEAR(DegreesOfLane(loop, 0), 270.0f, 1e-3f);
    EXPECT_NEAR(DegreesOfLane(loop, 1), 90.0f, 1e-3f);
    EXPECT_NEAR(DegreesOfLane(loop, 2), 180.0f, 1e-3f);
}

TEST(ShapeEmissionTest, ARandomArcWithASpreadTakesOnlyItsSteps)
{
    RandomGenerator4 random;
    random.SetSeed(7);
    MultiModeParameter arc(MultiModeParameter::kAngle);
    arc.mode = kMultiModeRandom;
    const float full = 6.2831855f;
    PlacementTiming timing{four::Zero(), four::Zero(), 4};
    for (int draw = 0; draw < 64; ++draw)
    {
        const four::float4 value = PlacementValue(arc, full, full * 0.25f, 0, 0, timing, true, random);
        for (int lane = 0; lane < 4; ++lane)
        {
            // Measured in steps of a quarter circle, so an allowed angle is a whole number. The
            // upper bound lets 4 through, the end of the arc, which on a full circle is the same
            // direction as 0.
            const float quarters = four::Lane(value, lane) / (full * 0.25f);
            EXPECT_NEAR(quarters, std::round(quarters), 1e-5f);
            EXPECT_GE(quarters, 0.0f);
            EXPECT_LE(quarters, 4.0f);
        }
    }
}

TEST(ShapeEmissionTest, PrimitiveShapesPlaceWithinTheirShape)
{
    struct Case
    {
        const char* name;
        int32_t type;
        float radiusThickness;
        float minDistance, maxDistance; // from the origin in the xy plane or in space
        bool planar;
    };
    // The radius 2 times the square root of 0.001, about 0.063: the cone's base leaves a small
    // hole of this radius around its centre.
    const float coneFloor = 2.0f * std::sqrt(0.001f);
    // A thickness of 0 keeps particles on the surface, so both distances equal the radius; 1 fills
    // the shape inwards.
    const Case cases[] = {
        {"a sphere's surface", kShapeSphere, 0.0f, 2.0f, 2.0f, false},
        {"a whole sphere", kShapeSphere, 1.0f, 0.0f, 2.0f, false},
        {"a cone base stops short of its centre", kShapeCone, 1.0f, coneFloor, 2.0f, true},
        {"a circle reaches its centre", kShapeCircle, 1.0f, 0.0f, 2.0f, true},
        {"a hemisphere", kShapeHemisphere, 1.0f, 0.0f, 2.0f, false},
    };
    for (const Case& c : cases)
    {
        KernelTestParticles p(64, 31);
        ClearStart(*p);
        ShapeModule module;
        module.type = c.type;
        module.radius.value = 2.0f;
        module.radiusThickness = c.radiusThickness;
        module.Seed(5);
        module.EmitParticles(Vector3f(1, 1, 1), *p, 0.0f, 0.0f, kIdentity, 0, false, 64);
        float nearest = INFINITY;
        for (size_t i = 0; i < 64; ++i)
        {
            const Vector3f pos = PositionOf(*p, i);
            const float distance = c.planar ? std::sqrt(pos.x * pos.x + pos.y * pos.y) : Magnitude(pos);
            nearest = std::min(nearest, distance);
            // The slack is relative, so it absorbs rounding at radius 2 and vanishes where the
            // minimum is 0.
            EXPECT_GE(distance, c.minDistance * (1.0f - 1e-4f)) << c.name << " " << i;
            EXPECT_LE(distance, c.maxDistance * (1.0f + 1e-4f)) << c.name << " " << i;
            EXPECT_NEAR(Magnitude(VelocityOf(*p, i)), 1.0f, 1e-4f) << c.name;
            if (c.type == kShapeHemisphere)
            {
                EXPECT_GE(p->velocity[2][i], 0.0f) << c.name;
            }
            if (c.planar)
            {
                EXPECT_EQ(pos.z, 0.0f) << c.name;
            }
        }
        // Guards against a filled shape that puts its particles near the rim only: one of the 64
        // has to come within 0.5 of the inner limit. Whether one does depends on the seed, so a
        // change in how random numbers are drawn can upset this check.
        EXPECT_LT(nearest, c.minDistance + 0.5f) << c.name;
    }
}

TEST(ShapeEmissionTest, TheBoxShellKeepsItsMinusFaceAndSpreadsItsPlusFace)
{
    KernelTestParticles p(256, 32);
    ClearStart(*p);
    ShapeModule module;
    module.type = kShapeBoxSurface;
    // Thickness is set per axis: only x has any, so points on the y and z faces keep that
    // coordinate at 0.5 or -0.5.
    module.boxThickness = Vector3f(1.0f, 0.0f, 0.0f);
    module.Seed(9);
    module.EmitParticles(Vector3f(1, 1, 1), *p, 0.0f, 0.0f, kIdentity, 0, false, 256);
    int inside = 0;
    for (size_t i = 0; i < 256; ++i)
    {
        const Vector3f pos = PositionOf(*p, i);
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_GE(pos[axis], -0.5f);
            EXPECT_LE(pos[axis], 0.5f);
        }
        // Off the x faces the y or z coordinate sits on a face; x = -0.5 stays put.
        const bool onY = std::fabs(std::fabs(pos.y) - 0.5f) < 1e-6f, onZ = std::fabs(std::fabs(pos.z) - 0.5f) < 1e-6f;
        if (!onY && !onZ && pos.x > -0.5f)
            ++inside;
    }
    EXPECT_GT(inside, 0) << "the plus-x face spreads into the box";
}

TEST(ShapeEmissionTest, TheFinishingStageNormalisesAlignsAndDerivesTheAxis)
{
    KernelTestParticles p(4, 33);
    p->Add3DRotation();
    p->AddAxisOfRotation();
    // ClearStart covers position and velocity only. The rotation is zeroed separately below, over
    // the four particles and four of padding, because alignment adds to it.
    ClearStart(*p);
    for (int axis = 0; axis < 3; ++axis)
        for (size_t i = 0; i < 8; ++i)
            p->rotation[axis][i] = 0.0f;
    RandomGenerator4 random;
    random.SetSeed(3);
    // Lanes: a zero direction, +z, -z, +y.
    four::float4 position[3] = {four::Zero(), four::Zero(), four::Zero()};
    // Read down the columns: lane 1 is (0, 0, 1), lane 2 is (0, 0, -1) and lane 3 is (0, 1, 0).
    four::float4 direction[3] = {four::Set(0, 0, 0, 0), four::Set(0, 0, 0, 1), four::Set(0, 1, -1, 0)};
    const FinishSettings settings{0.0f, 0.0f, 0.0f, true, true};
    FinishShapeEmission(kIdentity, kIdentity, *p, 0, position, direction, random, settings);
    EXPECT_EQ(p->velocity[0][0], 0.0f);
    EXPECT_EQ(p->velocity[1][0], 0.0f);
    EXPECT_NEAR(p->velocity[2][0], 1.0f, 1e-6f) << "a zero direction becomes +z";
    EXPECT_NEAR(p->rotation[0][1], 0.0f, 1e-6f);
    EXPECT_NEAR(p->rotation[1][1], 3.14159274f, 1e-5f) << "+z adds pi to the yaw";
    EXPECT_NEAR(p->rotation[0][2], 0.0f, 1e-6f);
    // Heading -z is the neutral orientation and adds nothing, which is why +z above needs a half
    // turn.
    EXPECT_NEAR(p->rotation[1][2], 0.0f, 1e-6f);
    EXPECT_NEAR(p->rotation[0][3], -1.5707964f, 1e-5f) << "+y pitches down a quarter";
    // Along z at the origin there is no axis to derive: (0, 1, 0).
    EXPECT_EQ(Vector3f(p->axisOfRotation[0][1], p->axisOfRotation[1][1], p->axisOfRotation[2][1]), Vector3f(0, 1, 0));

    // A spherical direction of 1 heads from the origin to the point.
    KernelTestParticles q(4, 34);
    ClearStart(*q);
    // Lane 0 is the point (3, 0, 0), lane 1 is (0, 2, 0) and the other two lie at the origin. The
    // starting heading is +z for all, so lanes 0 and 1 must be turned and brought to length 1. No
    // rotation or axis arrays were added to q, and both flags are false.
    four::float4 point[3] = {four::Set(3, 0, 0, 0), four::Set(0, 2, 0, 0), four::Zero()};
    four::float4 heading[3] = {four::Zero(), four::Zero(), four::Splat(1.0f)};
    FinishShapeEmission(kIdentity, kIdentity, *q, 0, point, heading, random, FinishSettings{0.0f, 1.0f, 0.0f, false, false});
    EXPECT_NEAR(q->velocity[0][0], 1.0f, 1e-5f);
    EXPECT_NEAR(q->velocity[1][1], 1.0f, 1e-5f);
    EXPECT_NEAR(q->velocity[2][2], 1.0f, 1e-5f) << "a point at the origin keeps +z";
}

TEST(ShapeEmissionTest, TheSameSeedAndCallsGiveTheSameBits)
{
    // Everything is built afresh on each call, so two runs share no state and can differ only if
    // something besides the seed and the calls matters.
    auto emit = [](std::vector<uint32_t>& bits) {
        KernelTestParticles p(32, 35);
        ClearStart(*p);
        ShapeModule module;
        module.type = kShapeDonut;
        module.randomDirectionAmount = 0.3f;
        module.randomPositionAmount = 0.5f;
        module.arc.mode = kMultiModeLoop;
        module.Seed(11);
        // Loop mode places particles by the arc's phase, so the phases are advanced before
        // anything is emitted.
        module.UpdatePhases(0.5f, 0.1f);
        module.EmitParticles(Vector3f(1, 2, 1), *p, 0.1f, 0.5f, kIdentity, 0, false, 32);
        // Overwrites the second half of the first batch. The module is not seeded again, so this
        // also compares the state the first emission leaves behind.
        module.EmitParticles(Vector3f(1, 2, 1), *p, 0.1f, 0.5f, kIdentity, 16, false, 16);
        for (size_t i = 0; i < 32; ++i)
            for (int axis = 0; axis < 3; ++axis)
            {
                // Bits are compared instead of floats, which also tells 0 from -0.
                bits.push_back(FloatBits(p->position[axis][i]));
                bits.push_back(FloatBits(p->velocity[axis][i]));
            }
    };
    std::vector<uint32_t> first, second;
    emit(first);
    emit(second);
    EXPECT_EQ(first, second);
}

TEST(ShapeEmissionTest, ObsoleteTypesLeaveTheStartValues)
{
    KernelTestParticles p(8, 36);
    ClearStart(*p);
    ShapeModule module;
    module.type = kShapeSphereSurface;
    module.EmitParticles(Vector3f(1, 1, 1), *p, 0.0f, 0.0f, kIdentity, 0, false, 8);
    for (size_t i = 0; i < 8; ++i)
    {
        // Exact comparison is right here: nothing may be written, not even a rounded copy.
        EXPECT_EQ(PositionOf(*p, i), Vector3f(0, 0, 0));
        EXPECT_EQ(VelocityOf(*p, i), Vector3f(0, 0, 1));
    }
}

TEST(ShapeEmissionTest, BoundsTable)
{
    struct Case
    {
        const char* name;
        int32_t type;
        float radius;
        Vector3f scale;
        float randomDirection, s0, s1;
        Vector3f expectedMin, expectedMax;
    };
    // The sphere reaches 2 + 5 = 7 on every side. The box travels along z only, so its top goes to
    // 0.5 + 3 = 3.5 and its bottom stays at -0.5. With random directions the longest travel, 3,
    // can go any way, which gives 3.5 on all sides.
    const Case cases[] = {
        {"a sphere of radius 2 travelling 5", kShapeSphere, 2.0f, {1, 1, 1}, 0.0f, 0.0f, 5.0f, {-7, -7, -7}, {7, 7, 7}},
        {"a scaled box travelling 3 along z", kShapeBox, 1.0f, {2, 1, 1}, 0.0f, 0.0f, 3.0f, {-1, -0.5f, -0.5f}, {1, 0.5f, 3.5f}},
        {"a random direction makes the travel positive", kShapeBox, 1.0f, {1, 1, 1}, 0.1f, -2.0f, 3.0f, {-3.5f, -3.5f, -3.5f},
         {3.5f, 3.5f, 3.5f}},
    };
    for (const Case& c : cases)
    {
        ShapeModule module;
        module.type = c.type;
        module.radius.value = c.radius;
        module.m_Scale = c.scale;
        module.randomDirectionAmount = c.randomDirection;
        Vector3f low, high;
        // CalculateBounds can change the travel distances it is given, so it gets copies and the
        // table stays const.
        float s0 = c.s0, s1 = c.s1;
        ASSERT_TRUE(module.CalculateBounds(low, high, Vector3f(1, 1, 1), s0, s1)) << c.name;
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(low[axis], c.expectedMin[axis], 1e-4f) << c.name << " " << axis;
            EXPECT_NEAR(high[axis], c.expectedMax[axis], 1e-4f) << c.name << " " << axis;
        }
        if (c.randomDirection > 0.0f)
        {
            // The distance of -2 comes back as 2, since a random direction already covers both
            // ways.
            EXPECT_EQ(s0, 2.0f);
        }
    }
}
