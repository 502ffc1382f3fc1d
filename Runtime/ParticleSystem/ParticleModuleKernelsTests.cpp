/*
 * Runs the size, rotation, clamp, inherit, velocity and initial modules over a few seeded
 * particles and compares the arrays they write with hand-computed or scalar reference results. A
 * typical test creates KernelTestParticles, adds the optional arrays it needs, overwrites the
 * inputs that matter, sets the module's curves and then calls the kernel. Per-particle random
 * choices are predicted by replaying the particle's seed through ReferenceRandomFactor. Velocity
 * is held in two parts, own and animated, and the modules differ in which part they change. The
 * gravity warning is process-wide state, so its test resets it before and after use.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "Runtime/Interfaces/TestPhysics.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticleSystem/ClampVelocityModule.h"
#include "Runtime/ParticleSystem/InheritVelocityModule.h"
#include "Runtime/ParticleSystem/InitialModule.h"
#include "Runtime/ParticleSystem/ParticleKernelTestSupport.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/RotationModule.h"
#include "Runtime/ParticleSystem/SizeModule.h"
#include "Runtime/ParticleSystem/VelocityModule.h"

namespace
{
// Sets both parts of the velocity, because the storage is filled with random values for both and a
// kernel may read their sum.
void SetVelocity(ParticleSystemParticles& p, size_t i, const Vector3f& own, const Vector3f& animated)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        p.velocity[axis][i] = own[axis];
        p.animatedVelocity[axis][i] = animated[axis];
    }
}

Vector3f OwnVelocity(const ParticleSystemParticles& p, size_t i)
{
    return Vector3f(p.velocity[0][i], p.velocity[1][i], p.velocity[2][i]);
}

Vector3f AnimatedVelocity(const ParticleSystemParticles& p, size_t i)
{
    return Vector3f(p.animatedVelocity[0][i], p.animatedVelocity[1][i], p.animatedVelocity[2][i]);
}

// A curve of value v everywhere that the two-segment form cannot hold (five keys).
void SetKeyedFlatCurve(MinMaxCurve& curve, float v)
{
    // The value of a curve is its key value times the scalar, so keys of 1 with a scalar of v give
    // v everywhere.
    curve.Reset(kMMCCurve, v);
    const Keyframe keys[5] = {Keyframe(0, 1), Keyframe(0.25f, 1), Keyframe(0.5f, 1), Keyframe(0.75f, 1), Keyframe(1, 1)};
    curve.GetOrCreateMaxCurve().AssignKeys(keys, keys + 5);
    // Has to follow the key assignment, since it derives the optimized form from the keys. With
    // five keys the curve stays unoptimized, which the rotation test checks through IsOptimized.
    curve.BuildOptimizedCurves();
}

// The counterpart that does fit the two-segment form: the same value v as the keyed curve, but
// IsOptimized is true afterwards, so a kernel can be tried on both paths with one expected result.
void SetOptimizedFlatCurve(MinMaxCurve& curve, float v)
{
    curve.Reset(kMMCCurve, v);
    SetCurveFlat(curve.GetOrCreateMaxCurve(), 1.0f);
    curve.BuildOptimizedCurves();
}

// Identity matrices and a unit scale leave vectors as they are, so expected velocities can be
// written directly in the curves' own axes.
const VelocityModule::Space kLocalSpace{false, Matrix4x4f(Matrix4x4f::IdentityTag{}), Matrix4x4f(Matrix4x4f::IdentityTag{}),
                                        Vector3f(1, 1, 1)};
} // namespace

// Relies on the module's default curve being the ramp from 0 to 1: at 50 % of the lifetime the
// factor is 0.5 and a start size of 2 becomes 1, and at 0 % the size is exactly 0.
TEST(SizeModuleTest, TheFactorScalesTheStartSizeIntoTheCurrentSize)
{
    KernelTestParticles p(8, 11);
    // The result goes into the current size, a separate optional array, so the start size remains
    // the base for the next update.
    p->AddCurrentSize();
    for (size_t i = 0; i < 8; ++i)
        p->startSize[0][i] = 2.0f;
    p->lifetimePercentage[0] = 50.0f;
    p->lifetimePercentage[1] = 0.0f;
    SizeModule module;
    module.Update(*p, 0, 8);
    EXPECT_FLOAT_EQ(p->size[0][0], 1.0f);
    EXPECT_EQ(p->size[0][1], 0.0f);

    // A negative factor gives size 0 and leaves the start size.
    module.curve.Reset(kMMCScalar, -1.0f);
    // The raw product would be 2 * -1 = -2; the kernel stops it at 0 and does not store a negative
    // size.
    module.Update(*p, 0, 8);
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(p->size[0][i], 0.0f);
        EXPECT_EQ(p->startSize[0][i], 2.0f);
    }
}

TEST(SizeModuleTest, OneRandomFactorPerParticleServesEveryAxis)
{
    KernelTestParticles p(8, 12);
    p->AddCurrentSize();
    p->Add3DSize();
    // Start sizes of 1, 2 and 3 on the three axes make a mixed-up axis visible in the result.
    for (size_t i = 0; i < 8; ++i)
        for (int axis = 0; axis < 3; ++axis)
            p->startSize[axis][i] = 1.0f + axis;
    SizeModule module;
    module.curve.Reset(kMMCTwoConstants, 1.5f);
    module.curve.SetMinScalar(0.5f);
    module.y.Reset(kMMCScalar, 9.0f); // ignored without separate axes
    module.Update(*p, 0, 8);
    for (size_t i = 0; i < 8; ++i)
    {
        // The first draw of the particle's size stream. One draw has to explain all three axes:
        // with r = 0.25 the factor is 0.75 and the sizes are 0.75, 1.5 and 2.25. A separate draw
        // per axis would break the common ratio.
        const float r = ReferenceRandomFactor(p->randomSeed[i], SizeModule::kRandomOffset, 1);
        const float f = 0.5f + r * (1.5f - 0.5f);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_FLOAT_EQ(p->size[axis][i], (1.0f + axis) * f) << i << " " << axis;
    }
    // The single-particle form: a start lifetime of 0 evaluates at age 0.
    Vector3f sizes(2.0f, 2.0f, 2.0f);
    module.curve.Reset(kMMCCurve, 1.0f);
    // A start lifetime of 0 would make the age a division by zero. Age 0 on the ramp gives a
    // factor of 0, and with the 3D flag set all three components are scaled.
    module.EvaluateParticleSize(7, 0.0f, 0.0f, true, sizes);
    EXPECT_EQ(sizes, Vector3f(0.0f, 0.0f, 0.0f));
    sizes = Vector3f(2.0f, 2.0f, 2.0f);
    // With 1 s left of 4 s the age is 75 %, so x becomes 2 * 0.75 = 1.5. Without the 3D flag y
    // keeps its 2.
    module.EvaluateParticleSize(7, 1.0f, 4.0f, false, sizes);
    EXPECT_FLOAT_EQ(sizes.x, 1.5f);
    EXPECT_EQ(sizes.y, 2.0f);
}

// The share passed to Update is the portion of particles that turn the negative way. The sign
// comes from the particle's seed, so it stays the same from step to step.
TEST(RotationModuleTest, EachParticleTurnsByTheCurveWithItsOwnSign)
{
    KernelTestParticles p(16, 13);
    RotationModule module;
    // Without angular velocity nothing changes.
    module.Update(*p, 0.0f, 0, 16);
    // The update must not create the array by itself; whoever wants the turn adds it beforehand.
    EXPECT_FALSE(p->Has(ParticleSystemParticles::kAngularVelocity));

    p->AddAngularVelocity();
    p->Add3DRotation();
    for (float share : {0.0f, 0.5f, 1.0f})
    {
        // Refilled for each share because the kernel adds to the angular velocity already there;
        // otherwise the turn of the previous pass would remain in it.
        for (int axis = 0; axis < 3; ++axis)
            for (size_t i = 0; i < 16; ++i)
                p->angularVelocity[axis][i] = 0.25f;
        module.Update(*p, share, 0, 16);
        for (size_t i = 0; i < 16; ++i)
        {
            const float draw = ReferenceRandomFactor(p->randomSeed[i], RotationModule::kDirectionOffset, 1);
            // The comparison is strict. With a share of 0.5, a draw of 0.6 turns positive and a
            // draw of 0.5 negative.
            const float sign = draw > share ? 1.0f : -1.0f;
            EXPECT_EQ(p->angularVelocity[2][i], 0.25f + sign * RotationModule::kDefaultSpeed) << i;
            // Three rotation axes exist, but without separate axes in the module only z receives
            // the turn.
            EXPECT_EQ(p->angularVelocity[0][i], 0.25f);
            EXPECT_EQ(p->angularVelocity[1][i], 0.25f);
            if (share == 1.0f)
            {
                // A draw never exceeds 1, so a share of 1 makes the sign negative for every
                // particle, even one that draws exactly 1.
                EXPECT_EQ(sign, -1.0f);
            }
        }
    }
}

TEST(RotationModuleTest, IntegrationFromBirthAddsTheTurnOfTheParticlesAge)
{
    // Mode 0 of 2 rad/s, a lifetime of 2 s at 25 %: 0.5 s, so one radian either way; the
    // same value as a two-segment curve and as a keyed curve integrates alike.
    for (int form = 0; form < 3; ++form)
    {
        KernelTestParticles p(8, 14);
        for (size_t i = 0; i < 8; ++i)
        {
            p->lifetimePercentage[i] = 25.0f;
            // Cleared from z because the integrated turn is added to the rotation, which leaves
            // the expected result as the sign alone.
            p->rotation[2][i] = 0.0f;
        }
        RotationModule module;
        if (form == 0)
            module.curve.Reset(kMMCScalar, 2.0f);
        else if (form == 1)
            SetOptimizedFlatCurve(module.curve, 2.0f);
        else
            SetKeyedFlatCurve(module.curve, 2.0f);
        // Makes sure the three forms really take different paths; if the keyed curve were
        // optimized too, the last pass would only repeat the second.
        EXPECT_EQ(module.curve.IsOptimized(), form == 1);
        module.IntegrateFromBirth(*p, 0.5f);
        for (size_t i = 0; i < 8; ++i)
        {
            // The 2 s lifetime comes from the inverse start lifetime of 0.5 that the test storage
            // sets. The sign uses the same stream and the same strict comparison as the
            // step-by-step update, so both ways of advancing a particle turn it in one direction.
            const float sign = ReferenceRandomFactor(p->randomSeed[i], RotationModule::kDirectionOffset, 1) > 0.5f ? 1.0f : -1.0f;
            EXPECT_NEAR(p->rotation[2][i], sign, 1e-5f) << form << " " << i;
        }
    }
}

// The limit applies to the sum of own and animated velocity, but only the own part is changed.
// With an animated 5, an own 0 and a limit of 2, the own part has to become -3 for the whole to be
// 2.
TEST(ClampVelocityModuleTest, TheLimitTable)
{
    struct Case
    {
        const char* name;
        float dampen;
        float magnitude;
        bool separateAxis;
        float dt;
        Vector3f own, animated, expectedWhole;
        // Set for the rows where the limiter has nothing to do, so that a rewrite of the velocity
        // with rounding would show.
        bool exact; // the own velocity keeps its bits
    };
    // Over 1/30 s the share of the excess removed equals dampen itself: speed 10 over limit 2 has
    // an excess of 8, half of it goes, and 6 remain. The separate-axes row leaves x, y and z at
    // their default limit of 1, so (3, -4, 0) becomes (1, -1, 0) with the signs kept. The
    // zero-velocity row covers the case where there is no direction to scale along.
    const Case cases[] = {
        {"dampen 1 brings the speed to the limit", 1.0f, 2.0f, false, 0.1f, {10, 0, 0}, {0, 0, 0}, {2, 0, 0}, false},
        {"dampen 0.5 over 1/30 s removes half the excess", 0.5f, 2.0f, false, 1.0f / 30.0f, {0, 10, 0}, {0, 0, 0}, {0, 6, 0}, false},
        {"a speed equal to the limit is untouched", 1.0f, 2.0f, false, 0.1f, {0, 0, 2}, {0, 0, 0}, {0, 0, 2}, true},
        {"a step of 0 limits nothing", 1.0f, 2.0f, false, 0.0f, {10, 0, 0}, {0, 0, 0}, {10, 0, 0}, true},
        {"dampen 0 limits nothing", 0.0f, 0.0f, false, 0.1f, {10, 0, 0}, {0, 0, 0}, {10, 0, 0}, true},
        {"the animated share counts and stays", 1.0f, 2.0f, false, 0.1f, {0, 0, 0}, {5, 0, 0}, {2, 0, 0}, false},
        {"separate axes limit each component", 1.0f, 0.0f, true, 0.1f, {3, -4, 0}, {0, 0, 0}, {1, -1, 0}, false},
        {"a zero velocity stays zero", 1.0f, 0.0f, false, 0.1f, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, true},
    };
    const Matrix4x4f identity(Matrix4x4f::IdentityTag{});
    for (const Case& c : cases)
    {
        KernelTestParticles p(4, 15);
        for (size_t i = 0; i < 4; ++i)
            SetVelocity(*p, i, c.own, c.animated);
        ClampVelocityModule module;
        module.dampen = c.dampen;
        module.magnitude.Reset(kMMCScalar, c.magnitude);
        module.separateAxis = c.separateAxis;
        module.UpdateParticles(false, identity, identity, *p, 0, 4, c.dt);
        for (size_t i = 0; i < 4; ++i)
        {
            const Vector3f whole = OwnVelocity(*p, i) + AnimatedVelocity(*p, i);
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(whole[axis], c.expectedWhole[axis], 1e-5f) << c.name;
            // The animated part has to come back unchanged; correcting it here as well would apply
            // the limit twice to the sum.
            EXPECT_EQ(AnimatedVelocity(*p, i), c.animated) << c.name;
            if (c.exact)
            {
                EXPECT_EQ(OwnVelocity(*p, i), c.own) << c.name;
            }
        }
    }
}

// The local velocity (0, 0, 5) is (5, 0, 0) in the world, where the x limit of 1 cuts it to (1, 0,
// 0), which is (0, 0, 1) back in local space. Limits taken along the local axes would leave the 5,
// as z allows 100.
TEST(ClampVelocityModuleTest, WorldLimitsOnALocalSimulationActThroughTheRotation)
{
    // The system turned 90 degrees about y: world x is local z.
    Matrix4x4f localToWorld;
    localToWorld.SetTRS(Vector3f(0, 0, 0), AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f), Vector3f(1, 1, 1));
    Matrix4x4f worldToLocal;
    Matrix4x4f::InvertAffine(localToWorld, worldToLocal);
    KernelTestParticles p(4, 16);
    for (size_t i = 0; i < 4; ++i)
        SetVelocity(*p, i, Vector3f(0, 0, 5), Vector3f(0, 0, 0));
    ClampVelocityModule module;
    module.dampen = 1.0f;
    module.separateAxis = true;
    module.inWorldSpace = true;
    module.x.Reset(kMMCScalar, 1.0f);
    // Wide limits on y and z, so only the world x limit can change the velocity.
    module.y.Reset(kMMCScalar, 100.0f);
    module.z.Reset(kMMCScalar, 100.0f);
    module.UpdateParticles(false, localToWorld, worldToLocal, *p, 0, 4, 0.1f);
    EXPECT_NEAR(p->velocity[2][0], 1.0f, 1e-5f);
    EXPECT_NEAR(p->velocity[0][0], 0.0f, 1e-5f);
}

TEST(ClampVelocityModuleTest, TheDragTable)
{
    struct Case
    {
        const char* name;
        MinMaxCurveState mode;
        float drag, minDrag;
        bool bySize, byVelocity;
        float size, speed, dt, expectedSpeed;
    };
    // The speed lost is drag times the time step, times the squared speed or the cross-section
    // where those are switched on. The first row loses 0.1 * 100 * 0.1 = 1 and ends at 9. In the
    // size row a diameter of 2 gives a radius of 1 and an area of pi, so 10 falls to 10 - pi. In
    // the second row a loss of 1 exceeds the speed of 0.5 and the result stops at 0.
    const Case cases[] = {
        {"by the squared speed", kMMCScalar, 0.1f, 0.0f, false, true, 1.0f, 10.0f, 0.1f, 9.0f},
        {"a drag beyond the speed stops without reversing", kMMCScalar, 1.0f, 0.0f, false, false, 1.0f, 0.5f, 1.0f, 0.0f},
        {"by the cross-section", kMMCScalar, 1.0f, 0.0f, true, false, 2.0f, 10.0f, 1.0f, 10.0f - 3.1415927f},
        {"a scalar of 0 in two constants applies nothing", kMMCTwoConstants, 0.0f, 0.5f, false, false, 1.0f, 4.0f, 1.0f, 4.0f},
        {"a step of 0 changes nothing", kMMCScalar, 1.0f, 0.0f, false, false, 1.0f, 4.0f, 0.0f, 4.0f},
    };
    const Matrix4x4f identity(Matrix4x4f::IdentityTag{});
    for (const Case& c : cases)
    {
        KernelTestParticles p(4, 17);
        for (size_t i = 0; i < 4; ++i)
        {
            SetVelocity(*p, i, Vector3f(0, c.speed, 0), Vector3f(0, 0, 0));
            p->startSize[0][i] = c.size;
        }
        ClampVelocityModule module;
        module.drag.Reset(c.mode, c.drag);
        // The minimum of 0.5 matters in the two-constants row: the upper scalar of 0 alone
        // switches drag off, although a draw between the two could be above 0.
        module.drag.minScalar = c.minDrag;
        module.multiplyDragByParticleSize = c.bySize;
        module.multiplyDragByParticleVelocity = c.byVelocity;
        module.UpdateParticles(false, identity, identity, *p, 0, 4, c.dt);
        EXPECT_NEAR(p->velocity[1][0], c.expectedSpeed, 1e-5f) << c.name;
        // Drag acts along the direction of motion, so a particle moving along y must not gain any
        // x.
        EXPECT_EQ(p->velocity[0][0], 0.0f) << c.name;
    }
}

TEST(InheritVelocityModuleTest, OnlyWorldSystemsInheritAndTheInitialConstantOnlyAtBirth)
{
    // `expectedAdded` is what a single update contributes: an emitter velocity of 2 times the
    // constant 0.5 gives 1 on x.
    struct Case
    {
        const char* name;
        int32_t mode;
        bool world;
        Vector3f expectedAdded;
    };
    const Case cases[] = {
        {"current velocity times 0.5", InheritVelocityModule::kModeCurrent, true, {1, 0, 0}},
        {"a local system inherits nothing", InheritVelocityModule::kModeCurrent, false, {0, 0, 0}},
        {"the initial constant is settled at birth", InheritVelocityModule::kModeInitial, true, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        KernelTestParticles p(8, 18);
        InheritVelocityModule module;
        module.mode = c.mode;
        module.curve.Reset(kMMCScalar, 0.5f);
        std::vector<Vector3f> before;
        for (size_t i = 0; i < 8; ++i)
            before.push_back(AnimatedVelocity(*p, i));
        // Two passes show that the kernel adds to the animated velocity and does not set it: after
        // the second pass the expected gain is 2. The rows that inherit nothing must stay put both
        // times.
        for (int pass = 1; pass <= 2; ++pass)
        {
            module.Update(c.world, Vector3f(2, 0, 0), *p, 0, 8);
            for (size_t i = 0; i < 8; ++i)
                for (int axis = 0; axis < 3; ++axis)
                    EXPECT_FLOAT_EQ(p->animatedVelocity[axis][i], before[i][axis] + pass * c.expectedAdded[axis]) << c.name;
        }
    }

    // At birth: the constant goes into the velocity once; a curve stores the emitter
    // velocity for the steps instead.
    InheritVelocityModule module;
    module.curve.Reset(kMMCScalar, 0.5f);
    Vector3f velocity(0, 1, 0), atBirth(0, 0, 0);
    // The constant 0.5 of the emitter's (2, 0, 0) is added to the start velocity (0, 1, 0). The
    // stored birth velocity stays 0, so a later update has nothing to apply a second time.
    module.ApplyAtBirth(Vector3f(2, 0, 0), 5, velocity, atBirth);
    EXPECT_EQ(velocity, Vector3f(1, 1, 0));
    EXPECT_EQ(atBirth, Vector3f(0, 0, 0));
    module.curve.Reset(kMMCCurve, 1.0f);
    velocity = Vector3f(0, 1, 0);
    // For a curve the emitter velocity is stored unscaled, because the factor depends on the age
    // and is worked out in the later updates.
    module.ApplyAtBirth(Vector3f(2, 0, 0), 5, velocity, atBirth);
    EXPECT_EQ(velocity, Vector3f(0, 1, 0));
    EXPECT_EQ(atBirth, Vector3f(2, 0, 0));
}

TEST(InheritVelocityModuleTest, AnInitialCurveScalesEachBirthVelocityByAge)
{
    KernelTestParticles p(8, 19);
    p->AddInheritedVelocity();
    for (size_t i = 0; i < 8; ++i)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            // The birth velocity lies on z and the emitter velocity passed to Update on x, so the
            // result tells which of the two was used.
            p->inheritedVelocity[axis][i] = axis == 2 ? 4.0f : 0.0f;
            p->animatedVelocity[axis][i] = 0.0f;
        }
        // Ages from 0 to 70 % in steps of 10, so each particle meets a different point of the
        // ramp.
        p->lifetimePercentage[i] = 10.0f * i;
    }
    InheritVelocityModule module;
    module.curve.Reset(kMMCCurve, 1.0f); // the ramp 0 -> 1
    // The current emitter velocity of 100 must have no effect in the initial mode.
    module.Update(true, Vector3f(100, 0, 0), *p, 0, 8);
    for (size_t i = 0; i < 8; ++i)
    {
        // Particle 5 is at 50 %, so it receives 4 * 0.5 = 2.
        EXPECT_NEAR(p->animatedVelocity[2][i], 4.0f * 0.1f * i, 1e-5f);
        EXPECT_EQ(p->animatedVelocity[0][i], 0.0f);
    }
}

TEST(VelocityModuleTest, MixedLinearModesLogAndApplyNothing)
{
    KernelTestParticles p(8, 20);
    p->AddSpeedMultiplier();
    // A value that is neither the neutral 1 nor the modifier's 2, so a write of either would be
    // noticed.
    for (size_t i = 0; i < 8; ++i)
        p->speedMultiplier[i] = 7.0f;
    std::vector<Vector3f> before;
    for (size_t i = 0; i < 8; ++i)
        before.push_back(AnimatedVelocity(*p, i));
    VelocityModule module;
    module.x.Reset(kMMCScalar, 1.0f);
    // Only this curve differs in mode from x, which is enough to reject the whole update: the
    // speed modifier and the orbital curve set below are skipped along with the linear velocity.
    module.y.Reset(kMMCTwoConstants, 1.0f);
    module.speedModifier.Reset(kMMCScalar, 2.0f);
    module.orbitalY.Reset(kMMCScalar, 1.0f);
    LogCapture log;
    for (int call = 0; call < 2; ++call)
        module.UpdateParticles(kLocalSpace, *p, 0, 8, 0.1f);
    // The message is logged on each call, not once per process like the gravity warning.
    ASSERT_EQ(log.Count("Particle Velocity curves must all be in the same mode"), 2);
    EXPECT_EQ(log.Records()[0].type, kLogTypeError);
    EXPECT_EQ(log.Records()[0].line, 214);
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(p->speedMultiplier[i], 7.0f);
        EXPECT_EQ(AnimatedVelocity(*p, i), before[i]);
    }
    // Once the modes agree the speed modifier applies.
    module.y.Reset(kMMCScalar, 0.0f);
    module.UpdateParticles(kLocalSpace, *p, 0, 8, 0.1f);
    // The modifier replaces the old multiplier; multiplying it into the 7 would give 14.
    EXPECT_EQ(p->speedMultiplier[0], 2.0f);
}

// A constant, two equal constants, an optimized curve and a keyed curve go through different
// evaluation paths but have to agree. The curve value itself is added, without the time step: x
// gains 1.5, not 1.5 * 0.1.
TEST(VelocityModuleTest, EveryFormOfOneValueAddsTheSameVelocity)
{
    const Vector3f value(1.5f, -2.0f, 0.25f);
    for (int form = 0; form < 4; ++form)
    {
        KernelTestParticles p(8, 21);
        std::vector<Vector3f> before;
        for (size_t i = 0; i < 8; ++i)
            before.push_back(AnimatedVelocity(*p, i));
        VelocityModule module;
        MinMaxCurve* curves[3] = {&module.x, &module.y, &module.z};
        // The three axes get the same form in each pass, because mixed modes would be rejected and
        // nothing would be added.
        for (int axis = 0; axis < 3; ++axis)
        {
            MinMaxCurve& c = *curves[axis];
            if (form == 0)
                c.Reset(kMMCScalar, value[axis]);
            else if (form == 1)
            {
                c.Reset(kMMCTwoConstants, value[axis]);
                // With the minimum equal to the maximum the random draw drops out: v + r * (v - v)
                // is v for any r.
                c.SetMinScalar(value[axis]);
            }
            else if (form == 2)
                SetOptimizedFlatCurve(c, value[axis]);
            else
                SetKeyedFlatCurve(c, value[axis]);
        }
        module.UpdateParticles(kLocalSpace, *p, 0, 8, 0.1f);
        for (size_t i = 0; i < 8; ++i)
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_FLOAT_EQ(p->animatedVelocity[axis][i], before[i][axis] + value[axis]) << form << " " << i;
    }
}

// A quarter turn about y in 1 s carries the particle from (1, 0, 0) to (0, 0, -1). The velocity
// added is that chord over the time step, (-1, 0, -1), and not the tangent at the start.
TEST(VelocityModuleTest, OrbitalStepAndItsTinyTimeStep)
{
    // The second step sits at the cutoff that ReferenceOrbitalStep also uses: only steps above
    // 1e-6 count, which keeps the final division by the time step away from tiny values.
    for (float dt : {1.0f, 1e-6f})
    {
        KernelTestParticles p(4, 22);
        for (size_t i = 0; i < 4; ++i)
        {
            for (int axis = 0; axis < 3; ++axis)
                p->position[axis][i] = axis == 0 ? 1.0f : 0.0f;
            SetVelocity(*p, i, Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        }
        VelocityModule module;
        module.orbitalY.Reset(kMMCScalar, 1.5707964f);
        module.UpdateParticles(kLocalSpace, *p, 0, 4, dt);
        const Vector3f added = AnimatedVelocity(*p, 0);
        if (dt == 1.0f)
        {
            EXPECT_NEAR(added.x, -1.0f, 1e-4f);
            EXPECT_NEAR(added.y, 0.0f, 1e-4f);
            EXPECT_NEAR(added.z, -1.0f, 1e-4f);
        }
        else
        {
            EXPECT_EQ(added, Vector3f(0, 0, 0));
        }
    }
}

TEST(VelocityModuleTest, IntegrationFromBirthAndTheProceduralBox)
{
    KernelTestParticles p(4, 23);
    for (size_t i = 0; i < 4; ++i)
    {
        p->inverseStartLifetime[i] = 0.5f; // 2 s
        p->lifetimePercentage[i] = 75.0f;  // 1.5 s old
        p->position[0][i] = 1.0f;
        p->animatedVelocity[0][i] = 0.0f;
    }
    VelocityModule module;
    module.x.Reset(kMMCScalar, 2.0f);
    // Moves the particles over their whole age at once: 75 % of 2 s is 1.5 s, and 1 + 2 * 1.5 = 4.
    // The animated velocity ends at the curve's value for that age, so stepping can go on from
    // there.
    module.IntegrateFromBirth(kLocalSpace, *p);
    EXPECT_NEAR(p->position[0][0], 4.0f, 1e-5f);
    EXPECT_EQ(p->animatedVelocity[0][0], 2.0f);

    Vector3f low, high;
    module.x.Reset(kMMCScalar, -3.0f);
    // At -3 per second over 5 s the particle reaches -15. The box also holds the starting point,
    // so the upper x is 0 and not -15; axes without velocity stay at 0.
    module.CalculateProceduralBounds(low, high, Matrix4x4f(Matrix4x4f::IdentityTag{}), 5.0f);
    EXPECT_EQ(low.x, -15.0f);
    EXPECT_EQ(high.x, 0.0f);
    EXPECT_EQ(low.y, 0.0f);
    EXPECT_EQ(high.y, 0.0f);
}

TEST(InitialModuleTest, SeedingAndTheRandomFactor)
{
    InitialModule module;
    for (uint32_t lane = 0; lane < 4; ++lane)
        EXPECT_EQ(module.random.m_Words[8 + lane], 0x6C078966u) << "every lane starts from seed 0";
    module.SeedRandom(1000);
    // The words are grouped by state component, not by lane: 0 to 3 hold x of the four lanes and
    // 12 to 15 hold w. The lane seeds are 367 apart, here 1000, 1367, 1734 and 2101, which gives
    // the lanes different streams.
    for (uint32_t lane = 0; lane < 4; ++lane)
    {
        const RandomGenerator::State expected = RandomGenerator(1000 + 367 * lane).GetState();
        EXPECT_EQ(module.random.m_Words[lane], expected.x);
        EXPECT_EQ(module.random.m_Words[12 + lane], expected.w);
    }
    // Only the low 23 bits count, divided by 0x7FFFFF. All of them set gives exactly 1, and a word
    // with only higher bits set gives 0.
    EXPECT_EQ(InitialModule::RandomFactorOf(0x7FFFFFu), 1.0f);
    EXPECT_EQ(InitialModule::RandomFactorOf(0xFF800000u), 0.0f);
    // 1 / 8388607 lies one float step above 2^-23, whose bits are 0x34000000. Dividing by 2^23
    // would give that lower value and could never reach 1.
    EXPECT_EQ(FloatBits(InitialModule::RandomFactorOf(1u)), 0x34000001u);
    float factors[4];
    module.NextRandomFactors(factors);
    for (float f : factors)
    {
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 1.0f);
    }
}

TEST(InitialModuleTest, GravityFallsBackOncePerProcessWithoutPhysics)
{
    // The flag outlives a single test, so without this reset an earlier fallback in the same
    // process would already have used up the one message.
    InitialModule::ResetGravityWarning();
    InitialModule a, b;
    a.gravityModifier.Reset(kMMCScalar, 1.0f);
    b.gravityModifier.Reset(kMMCScalar, 2.0f);
    LogCapture log;
    // Update jobs on several threads meet the fallback at once: one message.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Alternating between two modules shows that the flag is shared by instances as well
            // as threads: 40 calls leave one record. The returned gravity is the plain default for
            // both, although their modifiers are 1 and 2; the modifier is applied later, in
            // ApplyGravity.
            for (int k = 0; k < 10; ++k)
                EXPECT_EQ((k % 2 ? a : b).GetGravity(nullptr), Vector3f(0.0f, -9.81f, 0.0f));
        });
    // The threads must have ended before the log is read, or a late message could be missed.
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].message,
              "The ParticleSystem uses a gravityModifier, but the Physics Module is stripped, so using a default value  of 9.81m/sec/sec "
              "for gravity. Disable stripping in Player Settings to fix this.");
    EXPECT_EQ(log.Records()[0].mode, 0x200);

    // The physics module's gravity when there is one; none at all for a modifier of 0.
    TestPhysics physics;
    physics.gravity = Vector3f(1, -2, 3);
    EXPECT_EQ(a.GetGravity(&physics), Vector3f(1, -2, 3));
    a.gravityModifier.Reset(kMMCScalar, 0.0f);
    EXPECT_EQ(a.GetGravity(&physics), Vector3f(0, 0, 0));
    // A modifier of 0 returns before the physics module is asked, so only the first of the two
    // calls counts as a query.
    EXPECT_EQ(physics.gravityQueries, 1);
    EXPECT_EQ(log.Records().size(), 1u);
    InitialModule::ResetGravityWarning();
}

TEST(InitialModuleTest, ApplyGravityAddsTheModifiedStepAndClearsTheAnimatedVelocity)
{
    // Shared by the cases below; each case sets the simulation space and the world-to-local matrix
    // again before the kernel reads them.
    ParticleSystemReadOnlyState header;
    ParticleSystemState state;
    header.lengthInSec = 5.0f;
    struct Case
    {
        const char* name;
        MinMaxCurveState mode;
        float modifier, minModifier;
        int32_t space;
        Vector3f gravity;
        bool rotated;
    };
    const Case cases[] = {
        {"a modifier of 0 adds nothing", kMMCScalar, 0.0f, 0.0f, kSimulationSpaceWorld, {0, -10, 0}, false},
        {"a constant in world space", kMMCScalar, 2.0f, 0.0f, kSimulationSpaceWorld, {0, -10, 0}, false},
        {"a constant in a turned local space", kMMCScalar, 2.0f, 0.0f, kSimulationSpaceLocal, {0, -10, 0}, true},
        {"two constants per particle", kMMCTwoConstants, 3.0f, 1.0f, kSimulationSpaceWorld, {0, -10, 0}, false},
    };
    for (const Case& c : cases)
    {
        KernelTestParticles p(8, 24);
        p->AddAngularVelocity();
        header.moveWithTransform = c.space;
        Matrix4x4f localToWorld(Matrix4x4f::IdentityTag{});
        if (c.rotated)
            localToWorld.SetTRS(Vector3f(0, 0, 0), AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.5707964f), Vector3f(1, 1, 1));
        // Gravity is given in world space, so a local simulation needs this inverse to turn it
        // into the particles' axes.
        Matrix4x4f::InvertAffine(localToWorld, state.transform.worldToLocal);
        std::vector<Vector3f> before;
        for (size_t i = 0; i < 8; ++i)
        {
            before.push_back(OwnVelocity(*p, i));
            // Set to a value other than 0 so that clearing it can be seen; the animated velocity
            // already holds random values from the test storage.
            p->angularVelocity[2][i] = 1.0f;
        }
        InitialModule module;
        module.gravityModifier.Reset(c.mode, c.modifier);
        module.gravityModifier.minScalar = c.minModifier;
        module.ApplyGravity(header, state, *p, 0, 8, 0.5f, c.gravity, true);
        for (size_t i = 0; i < 8; ++i)
        {
            float m = c.modifier;
            // Drawn from the particle's seed and a stream constant, so a particle keeps its
            // modifier from step to step. With constants 1 and 3 and a draw of 0.5, m is 2 and the
            // step over 0.5 s is -10 on y.
            if (c.mode == kMMCTwoConstants)
                m = c.minModifier + ReferenceRandomFactor(p->randomSeed[i], 0xE2B7C3C3u, 1) * (c.modifier - c.minModifier);
            // World down is local -x in a system turned a quarter about z (local x is world y).
            const Vector3f step = c.rotated ? Vector3f(-10.0f * m * 0.5f, 0, 0) : c.gravity * (m * 0.5f);
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(p->velocity[axis][i], before[i][axis] + step[axis], 1e-4f) << c.name << " " << i << " " << axis;
            // The two clears are expected in the modifier-0 case as well, so they must not be
            // skipped together with the gravity step.
            EXPECT_EQ(AnimatedVelocity(*p, i), Vector3f(0, 0, 0)) << c.name;
            EXPECT_EQ(p->angularVelocity[2][i], 0.0f) << c.name;
            if (c.modifier == 0.0f)
            {
                // Adding nothing is checked without the tolerance used above.
                EXPECT_EQ(OwnVelocity(*p, i), before[i]);
            }
        }
    }
}
