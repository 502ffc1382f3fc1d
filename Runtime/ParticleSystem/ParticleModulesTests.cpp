/*
 * Runs the colour, force, size-by-speed and rotation-by-speed modules directly on small particle
 * arrays, without a ParticleSystem around them. ModuleParticles supplies the arrays with fixed
 * seeds; a test then sets ages, speeds or sizes, calls the module's update and reads the arrays
 * back. Expected values are either worked out by hand or, where a module draws per particle,
 * recomputed from the particle's seed through ReferenceRandomFactor with that module's own offset
 * constant.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticleSystem/ColorModule.h"
#include "Runtime/ParticleSystem/ForceModule.h"
#include "Runtime/ParticleSystem/ParticleKernelTestSupport.h"
#include "Runtime/ParticleSystem/RotationBySpeedModule.h"
#include "Runtime/ParticleSystem/SizeBySpeedModule.h"

namespace
{
// Holds one reference to a set of particle arrays for the length of a test and gives it back in
// the destructor. Arrays that are optional, such as current size or angular velocity, still have
// to be added by the test before a module can write them.
struct ModuleParticles
{
    ParticleSystemParticles* p = ParticleSystemParticles::Create();
    explicit ModuleParticles(size_t count)
    {
        p->Resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            // The multiplier is odd, so the products stay distinct after the cut to 32 bits and no
            // two particles share their random draws. Particle 0 gets seed 0.
            p->randomSeed[i] = uint32_t(i * 2654435761u);
            // A lifetime of one second makes the age in seconds equal to lifetimePercentage / 100.
            p->inverseStartLifetime[i] = 1.0f;
        }
    }
    ~ModuleParticles() { p->Release(); }
    void SetSpeedX(size_t i, float speed) { p->velocity[0][i] = speed; }
};

const Matrix3x3f kIdentity3{Matrix3x3f::IdentityTag()};
}

TEST(ColorModule, ConstantColourModulatesBytes)
{
    ColorModule module;
    // The module starts disabled and still works below: UpdateColors does not look at the flag, so
    // testing it is the caller's part.
    EXPECT_FALSE(module.enabled);
    module.gradient.Reset(kMMGColor);
    module.gradient.maxColor = ColorRGBAf(1, 0.5f, 0, 1);
    ModuleParticles particles(3);
    // Eight slots leave room for three particles rounded up to a full group of four.
    uint32_t colors[8];
    for (uint32_t& c : colors)
        c = PackedRgba(200, 200, 200, 255);
    module.UpdateColors(*particles.p, colors);
    // Red is multiplied by 1, green by 0.5 (200 becomes 100) and blue by 0; alpha stays at 255.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(colors[i], PackedRgba(200, 100, 0, 255)) << i;
}

TEST(ColorModule, TwoColoursGiveEachParticleAFixedColourForLife)
{
    ColorModule module;
    module.gradient.Reset(kMMGTwoColors);
    module.gradient.minColor = ColorRGBAf(0, 0, 0, 1);
    ModuleParticles particles(4);
    uint32_t young[4], old[4];
    // White input lets the module's own colour come through the multiplication unchanged.
    for (int i = 0; i < 4; ++i)
        young[i] = old[i] = 0xFFFFFFFFu;
    module.UpdateColors(*particles.p, young);
    // Only the age changes between the two passes, so a colour that depended on it would differ in
    // the comparison below.
    for (int i = 0; i < 4; ++i)
        particles.p->lifetimePercentage[i] = 90.0f;
    module.UpdateColors(*particles.p, old);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(young[i], old[i]);
        const float r = ReferenceRandomFactor(particles.p->randomSeed[i], ColorModule::kRandomOffset, 1);
        // Red is the low byte. Between black and white it is the draw itself, rounded to nearest:
        // 0.25 gives 63.75 + 0.5, cut to 64.
        EXPECT_EQ(young[i] & 0xFF, uint32_t(r * 255.0f + 0.5f));
    }
}

TEST(ColorModule, GradientByAgeAndTheSingleParticleRounding)
{
    ColorModule module;
    Gradient& gradient = module.gradient.GetOrCreateMaxGradient();
    const GradientColorKey keys[2] = {{ColorRGBAf(1, 1, 1), 0.0f}, {ColorRGBAf(0, 0, 0), 1.0f}};
    gradient.SetColorKeys(keys, 2);
    ModuleParticles particles(2);
    particles.p->lifetimePercentage[0] = 0.0f;
    particles.p->lifetimePercentage[1] = 100.0f;
    // Two particles still get a whole group of four slots.
    uint32_t colors[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0};
    module.UpdateColors(*particles.p, colors);
    EXPECT_EQ(colors[0], 0xFFFFFFFFu);
    EXPECT_EQ(colors[1], PackedRgba(0, 0, 0, 255));

    ScriptParticle record{};
    record.startLifetime = 2.0f;
    record.remainingLifetime = 1.0f; // half way: the gradient's 128
    uint32_t color = PackedRgba(200, 255, 0, 255);
    module.GetParticleColor(record, color);
    // The gradient's 128 is raised by one before the shift: 200 * 129 = 25800, and 25800 >> 8 =
    // 100. With the same step a factor of 255 becomes 256 and leaves a byte as it was, which is
    // why alpha stays 255.
    EXPECT_EQ(color & 0xFF, (200u * 129u) >> 8);
    EXPECT_EQ(color >> 24, 255u);
}

TEST(ForceModule, LocalForceOnAWorldSimulationTurnsWithTheEmitter)
{
    ForceModule module;
    module.x.Reset(kMMCScalar, 1.0f);
    Matrix4x4f localToWorld, worldToLocal;
    // A quarter turn about z takes the force (1, 0, 0) to (0, 1, 0); half a second of it adds 0.5
    // to the y velocity. The cosine is not exactly 0, hence the tolerances.
    localToWorld.SetTRS(Vector3f(0, 0, 0), AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.5707964f), Vector3f(1, 1, 1));
    ASSERT_TRUE(Matrix4x4f::InvertAffine(localToWorld, worldToLocal));
    Matrix3x3f space = ForceModule::ComputeSpaceMatrix(true, false, localToWorld, worldToLocal, Vector3f(1, 1, 1));
    ModuleParticles particles(1);
    module.Update(*particles.p, 0, 1, 0.5f, space);
    EXPECT_NEAR(particles.p->velocity[0][0], 0.0f, 1e-6f);
    EXPECT_NEAR(particles.p->velocity[1][0], 0.5f, 1e-6f);
    EXPECT_NEAR(particles.p->velocity[2][0], 0.0f, 1e-6f);
}

TEST(ForceModule, TheXCurvesModeDecidesForAllComponents)
{
    ForceModule module;
    module.x.Reset(kMMCScalar, 0.0f);
    module.y.Reset(kMMCTwoConstants, 3.0f); // read as its scalar in the constant path
    // If y were drawn between 1 and 3, the two particles would get different speeds. Read as the
    // scalar 3 it gives 3 * 0.5 = 1.5 for both.
    module.y.SetMinScalar(1.0f);
    ModuleParticles particles(2);
    module.Update(*particles.p, 0, 2, 0.5f, kIdentity3);
    EXPECT_EQ(particles.p->velocity[1][0], 1.5f);
    EXPECT_EQ(particles.p->velocity[1][1], 1.5f);
}

TEST(ForceModule, SpaceMatrixTable)
{
    Matrix4x4f localToWorld, worldToLocal;
    // Three different scales make a swapped axis visible; the translation must not show up in a
    // 3x3 matrix.
    localToWorld.SetTRS(Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), Vector3f(2, 3, 4));
    ASSERT_TRUE(Matrix4x4f::InvertAffine(localToWorld, worldToLocal));
    const Vector3f scale(2, 3, 4);
    // The first flag means the force is given in the emitter's space, the second that the
    // simulation runs there. Both together leave just the scale, neither leaves the identity.
    Matrix3x3f both = ForceModule::ComputeSpaceMatrix(true, true, localToWorld, worldToLocal, scale);
    Matrix3x3f neither = ForceModule::ComputeSpaceMatrix(false, false, localToWorld, worldToLocal, scale);
    Matrix3x3f worldForce = ForceModule::ComputeSpaceMatrix(false, true, localToWorld, worldToLocal, scale);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(both.Get(i, i), scale[i]);
        EXPECT_EQ(neither.Get(i, i), 1.0f);
        // World-to-local scaled by the emitter scale per column: 1 / s * s.
        EXPECT_FLOAT_EQ(worldForce.Get(i, i), 1.0f);
    }
    EXPECT_EQ(both.Get(0, 1), 0.0f);
}

TEST(ForceModule, RandomPerFrameSharesValuesWithinAGroupOfFour)
{
    ForceModule module;
    module.randomizePerFrame = true;
    module.x.Reset(kMMCTwoConstants, 1.0f);
    module.x.SetMinScalar(-1.0f);
    module.SeedFrameGenerator(99);
    ModuleParticles particles(8);
    module.Update(*particles.p, 0, 8, 1.0f, kIdentity3);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(particles.p->velocity[0][i], particles.p->velocity[0][0]);
    for (int i = 5; i < 8; ++i)
        EXPECT_EQ(particles.p->velocity[0][i], particles.p->velocity[0][4]);
    // Particles 0 to 3 and 4 to 7 are separate groups, so the second group has draws of its own.
    EXPECT_NE(particles.p->velocity[0][0], particles.p->velocity[0][4]);
    // Three steps of the frame generator per group, in every mode.
    RandomGenerator expected(99);
    // Two groups of three steps make six. Comparing the generator's state afterwards catches a
    // skipped or extra draw that the velocities would not show.
    for (int i = 0; i < 6; ++i)
        expected.Get();
    EXPECT_EQ(module.GetFrameGenerator().GetState().w, expected.GetState().w);
}

TEST(ForceModule, PerParticleDrawsAndTheClosedForm)
{
    // The x curve's mode picks the path for all three: two constants here.
    ForceModule module;
    module.x.Reset(kMMCTwoConstants, 0.0f);
    module.y.Reset(kMMCTwoConstants, 3.0f);
    module.y.SetMinScalar(1.0f);
    ModuleParticles particles(5);
    module.Update(*particles.p, 0, 5, 0.5f, kIdentity3);
    for (int i = 0; i < 5; ++i)
    {
        const float ry = ReferenceRandomFactor(particles.p->randomSeed[i], ForceModule::kRandomOffset, 2);
        // With a draw of 0.5 the force is 1 + 0.5 * 2 = 2 and the velocity 1. The comparison is
        // exact, so the module's order of operations matters here.
        EXPECT_EQ(particles.p->velocity[1][i], 0.5f * (1.0f + ry * 2.0f)) << i;
    }

    ForceModule constant;
    constant.x.Reset(kMMCScalar, 2.0f);
    ASSERT_TRUE(constant.CanIntegrate());
    ModuleParticles born(1);
    born.p->lifetimePercentage[0] = 50.0f;
    // An inverse lifetime of 0.5 means two seconds, so 50 percent is an age of one second:
    // velocity 2 * 1 = 2, position 2 * 1 / 2 = 1.
    born.p->inverseStartLifetime[0] = 0.5f;
    constant.IntegrateNewParticles(*born.p, 0, 1, kIdentity3);
    EXPECT_FLOAT_EQ(born.p->velocity[0][0], 2.0f);
    EXPECT_FLOAT_EQ(born.p->position[0][0], 1.0f);

    // Curves integrate through their optimized form or the piecewise cubic alike.
    ForceModule ramp;
    ramp.z.Reset(kMMCCurve, 4.0f); // 4 t: integral 2 a^2, double integral 2 a^3 / 3
    ModuleParticles rampBorn(1);
    rampBorn.p->lifetimePercentage[0] = 50.0f;
    ramp.IntegrateNewParticles(*rampBorn.p, 0, 1, kIdentity3);
    EXPECT_NEAR(rampBorn.p->velocity[2][0], 0.5f, 1e-5f);
    EXPECT_NEAR(rampBorn.p->position[2][0], 2.0f / 24.0f, 1e-5f);
    // Clearing the flags takes away the optimized form. The second call adds to the velocity
    // already there, so 0.5 becomes 1.0 instead of being replaced.
    ramp.z.flags = 0;
    ramp.IntegrateNewParticles(*rampBorn.p, 0, 1, kIdentity3);
    EXPECT_NEAR(rampBorn.p->velocity[2][0], 1.0f, 1e-5f);

    // A force drawn anew in each update has no closed form over a particle's age.
    ramp.randomizePerFrame = true;
    EXPECT_FALSE(ramp.CanIntegrate());
}

TEST(SizeBySpeedModule, DefaultScalesByClampedSpeed)
{
    SizeBySpeedModule module;
    ModuleParticles particles(3);
    particles.p->AddCurrentSize();
    const float speeds[3] = {0.0f, 0.5f, 2.0f};
    for (size_t i = 0; i < 3; ++i)
    {
        particles.SetSpeedX(i, speeds[i]);
        particles.p->startSize[0][i] = 4.0f;
    }
    // With false as last argument the size is computed from startSize: 4 * 0, 4 * 0.5 and, since
    // speed 2 clamps to 1, 4 * 1.
    module.UpdateSizes(*particles.p, 0, 3, false);
    EXPECT_EQ(particles.p->size[0][0], 0.0f);
    EXPECT_FLOAT_EQ(particles.p->size[0][1], 2.0f);
    EXPECT_FLOAT_EQ(particles.p->size[0][2], 4.0f);

    // Multiply scales what an earlier module wrote; negative values clamp to 0.
    module.curve.Reset(kMMCScalar, -1.0f);
    module.UpdateSizes(*particles.p, 0, 3, true);
    EXPECT_EQ(particles.p->size[0][2], 0.0f);

    Vector3f one(4, 4, 4);
    module.Reset();
    // The velocity (0.3, 0.4, 0) has length 0.5, so x becomes 4 * 0.5 = 2. Without separate axes y
    // is left alone.
    module.GetParticleSize(Vector3f(0.3f, 0.4f, 0), 7, one, false);
    EXPECT_FLOAT_EQ(one.x, 2.0f);
    EXPECT_EQ(one.y, 4.0f);
}

TEST(SizeBySpeedModule, SeparateAxesUseTheirOwnCurves)
{
    SizeBySpeedModule module;
    module.separateAxes = true;
    module.y.Reset(kMMCScalar, 2.0f);
    module.z.Reset(kMMCTwoConstants, 3.0f);
    ModuleParticles particles(2);
    ParticleArrayRequests requests;
    requests.sizeBySpeedModule = true;
    requests.sizeBySpeedSeparateAxes = true;
    // The y and z size arrays have to exist before the update writes to them.
    particles.p->ApplyArrayRequests(requests);
    for (size_t i = 0; i < 2; ++i)
        for (int axis = 0; axis < 3; ++axis)
            particles.p->startSize[axis][i] = 1.0f;
    particles.SetSpeedX(0, 1.0f);
    module.UpdateSizes(*particles.p, 0, 2, false);
    EXPECT_FLOAT_EQ(particles.p->size[0][0], 1.0f);
    EXPECT_EQ(particles.p->size[1][0], 2.0f);
    EXPECT_EQ(particles.p->size[2][1], 3.0f);
}

TEST(RotationBySpeedModule, DefaultAddsAQuarterPiEachRun)
{
    RotationBySpeedModule module;
    // Six particles leave the second group of four half filled.
    ModuleParticles particles(6);
    particles.p->AddAngularVelocity();
    for (int run = 1; run <= 2; ++run)
    {
        module.Update(*particles.p, 0, 6, 0.0f);
        for (size_t i = 0; i < 6; ++i)
            EXPECT_FLOAT_EQ(particles.p->angularVelocity[2][i], 0.7853982f * float(run)) << i;
    }
    // Every particle turns the other way when the threshold is above every draw.
    module.Update(*particles.p, 0, 6, 1.0f);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(particles.p->angularVelocity[2][i], 0.7853982f);
}

TEST(RotationBySpeedModule, DirectionIsFixedPerParticleAndNeedsTheArrays)
{
    RotationBySpeedModule module;
    module.curve.Reset(kMMCCurve, 2.0f);
    ModuleParticles particles(8);
    module.Update(*particles.p, 0, 8, 0.5f); // no angular velocity arrays: nothing to do
    particles.p->AddAngularVelocity();
    for (size_t i = 0; i < 8; ++i)
        particles.SetSpeedX(i, 0.5f);
    // The curve gives 2 * 0.5 = 1 at this speed. A result of exactly 1 or -1 also shows that the
    // earlier call left nothing behind.
    module.Update(*particles.p, 0, 8, 0.5f);
    for (size_t i = 0; i < 8; ++i)
    {
        const float direction = ReferenceRandomFactor(particles.p->randomSeed[i], RotationBySpeedModule::kDirectionOffset, 1);
        EXPECT_FLOAT_EQ(particles.p->angularVelocity[2][i], direction > 0.5f ? 1.0f : -1.0f) << i;
    }
}
