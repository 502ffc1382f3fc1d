/*
 * Checks the orbital step against hand-worked cases, exact zero results and a double-precision
 * reference. Most tests fill an OrbitalCurves and call its Run, which goes through
 * UpdateOrbitalVelocity, so the selection of an instance is exercised together with its
 * arithmetic. OneParticle serves the cases with known answers, while KernelTestParticles supplies
 * larger sets built from a seed, with guard bands that reveal writes outside the expected range.
 * SetForm and ExpectFamilyMatchesReference carry the sweep over all instances and the tests of
 * mixed groups.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticleSystem/OrbitalVelocity.h"
#include "Runtime/ParticleSystem/ParticleKernelTestSupport.h"

namespace
{
constexpr float kPi = 3.14159265f;

// Holds the seven curves of one update, all constant zero at first, so that a test sets just the
// ones it is about.
struct OrbitalCurves
{
    MinMaxCurve orbital[3];
    MinMaxCurve offset[3];
    MinMaxCurve radial;

    OrbitalCurves()
    {
        for (MinMaxCurve& c : orbital)
            c.Reset(kMMCScalar, 0.0f);
        for (MinMaxCurve& c : offset)
            c.Reset(kMMCScalar, 0.0f);
        radial.Reset(kMMCScalar, 0.0f);
    }

    // With the default identity matrices, simulation space and local space are the same.
    void Run(ParticleSystemParticles& particles, uint64_t first, uint64_t end, float timeStep,
             const Matrix4x4f& displacement = Matrix4x4f{Matrix4x4f::IdentityTag()},
             const Matrix4x4f& toLocal = Matrix4x4f{Matrix4x4f::IdentityTag()}) const
    {
        const four::float4 dt = four::Splat(timeStep);
        UpdateOrbitalVelocity(orbital[0], orbital[1], orbital[2], offset[0], offset[1], offset[2], radial, particles, first, end,
                              displacement, toLocal, dt);
    }
};

// One particle at a position, at rest, in storage of its own.
struct OneParticle
{
    // Owned by this holder: created here and released in the destructor.
    ParticleSystemParticles* p = ParticleSystemParticles::Create();
    explicit OneParticle(float x, float y, float z)
    {
        // One particle still means one whole block for the update, which reads and writes indices
        // 0 to 3.
        p->Resize(1);
        p->position[0][0] = x;
        p->position[1][0] = y;
        p->position[2][0] = z;
    }
    ~OneParticle() { p->Release(); }
    // This is the velocity added by the update as long as the animated velocity starts at zero and
    // Run is called once.
    Vector3f Added() const { return Vector3f(p->animatedVelocity[0][0], p->animatedVelocity[1][0], p->animatedVelocity[2][0]); }
};

void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Curves in the given form with values spread over a range, for the instance sweep.
void SetForm(MinMaxCurve& curve, ParticleCurveForm form, float value)
{
    switch (form)
    {
        case kCurveFormScalar:
            curve.Reset(kMMCScalar, value);
            break;
        case kCurveFormRandomScalar:
            curve.Reset(kMMCTwoConstants, value);
            // The lower bound differs from the upper in sign and size, so a wrong random factor
            // shows in the result. A value of 1.5 gives a range from -0.75 to 1.5.
            curve.SetMinScalar(-0.5f * value);
            break;
        case kCurveFormPolynomial:
            curve.Reset(kMMCCurve, value);
            break;
        case kCurveFormRandomPolynomial:
        {
            curve.Reset(kMMCTwoCurves, value);
            // Two keys make a single segment, which the optimized polynomial form can hold. The
            // optimized curves are built after the keys are assigned, so that they are made from
            // these keys.
            const Keyframe keys[2] = {Keyframe(0, -1.0f), Keyframe(1, 0.5f)};
            curve.GetOrCreateMinCurve().AssignKeys(keys, keys + 2);
            curve.BuildOptimizedCurves();
            break;
        }
        default:
        {
            curve.Reset(kMMCTwoCurves, value);
            // Four keys make three segments, and the curve stays in the general form even after
            // BuildOptimizedCurves. The sweep asserts this before it relies on it.
            const Keyframe keys[4] = {Keyframe(0, 0.2f), Keyframe(0.3f, 1), Keyframe(0.6f, -1), Keyframe(1, 0.5f)};
            curve.GetOrCreateMaxCurve().AssignKeys(keys, keys + 4);
            curve.BuildOptimizedCurves();
            break;
        }
    }
}
}

TEST(OrbitalVelocity, SineAndCosineOfZeroAreExactAndTheRestIsClose)
{
    // Lane 0 must be exact; the others test the fold. An angle of -pi is half a turn, at the edge
    // of the fold, and 20 is about 3.18 turns, so three whole turns have to drop out.
    const float angles[4] = {0.0f, 1.0f, -kPi, 20.0f};
    four::float4 s, c;
    SinCos4(four::Load(angles), s, c);
    EXPECT_EQ(four::Lane(s, 0), 0.0f);
    EXPECT_EQ(four::Lane(c, 0), 1.0f);
    for (int lane = 1; lane < 4; ++lane)
    {
        EXPECT_NEAR(four::Lane(s, lane), std::sin(double(angles[lane])), 2.5e-6) << angles[lane];
        EXPECT_NEAR(four::Lane(c, lane), std::cos(double(angles[lane])), 2.5e-6) << angles[lane];
    }
}

TEST(OrbitalVelocity, InverseTimeStepGuard)
{
    // 1e-6f is the threshold itself and yields 0 because the comparison is strict. 2e-6f is the
    // one step here that is inverted.
    const float steps[4] = {0.0f, 1e-6f, 2e-6f, -0.5f};
    four::float4 inverse = InverseTimeStep4(four::Load(steps));
    EXPECT_EQ(four::Lane(inverse, 0), 0.0f);
    EXPECT_EQ(four::Lane(inverse, 1), 0.0f);
    EXPECT_NEAR(four::Lane(inverse, 2), 500000.0f, 0.5f);
    EXPECT_EQ(four::Lane(inverse, 3), 0.0f);
}

TEST(OrbitalVelocity, ZeroRatesAddExactlyNothing)
{
    KernelTestParticles particles(9, 3);
    float before[9];
    for (int i = 0; i < 9; ++i)
        before[i] = particles->animatedVelocity[1][i];
    OrbitalCurves curves;
    curves.Run(*particles, 0, 9, 0.1f);
    // Compared bit by bit: with cosine exactly 1 and sine exactly 0 the turned vector equals the
    // original, and the difference is a true zero. A cosine off by one unit in the last place
    // would make resting particles drift.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(FloatBits(particles->animatedVelocity[1][i]), FloatBits(before[i])) << i;
}

TEST(OrbitalVelocity, StepCases)
{
    struct Case
    {
        const char* name;
        Vector3f rates;
        Vector3f centre;
        float radial;
        float timeStep;
        Vector3f position;
        Vector3f expected;
    };
    // The expected value is the displacement divided by the step. In the first case 2 pi * 0.25 is
    // a turn of pi/2, taking (1, 0, 0) to (0, 1, 0); the difference (-1, 1, 0) over 0.25 is (-4,
    // 4, 0). In the x case pi * 0.5 is also pi/2 and takes (0, 0, 1) to (0, -1, 0). In the pull,
    // -4 * 0.5 moves the point from 1 to -1 relative to the centre, and -2 over 0.5 is -4.
    const Case cases[] = {
        {"quarter turn about z", {0, 0, 2 * kPi}, {0, 0, 0}, 0, 0.25f, {1, 0, 0}, {-4, 4, 0}},
        {"half turn about x", {kPi, 0, 0}, {0, 0, 0}, 0, 0.5f, {0, 0, 1}, {0, -2, -2}},
        {"radial push", {0, 0, 0}, {1, 0, 0}, 1, 0.5f, {2, 0, 0}, {1, 0, 0}},
        {"pull through the centre", {0, 0, 0}, {1, 0, 0}, -4, 0.5f, {2, 0, 0}, {-4, 0, 0}},
        {"at the centre", {0, 0, 0}, {1, 2, 3}, 5, 0.5f, {1, 2, 3}, {0, 0, 0}},
        {"no time", {3, 2, 1}, {0, 0, 0}, 7, 0.0f, {1, 1, 1}, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        OneParticle one(c.position.x, c.position.y, c.position.z);
        OrbitalCurves curves;
        for (int axis = 0; axis < 3; ++axis)
        {
            curves.orbital[axis].Reset(kMMCScalar, c.rates[axis]);
            curves.offset[axis].Reset(kMMCScalar, c.centre[axis]);
        }
        curves.radial.Reset(kMMCScalar, c.radial);
        curves.Run(*one.p, 0, 1, c.timeStep);
        // Dividing by the step also magnifies the error of the displacement, fourfold for a step
        // of 0.25.
        ExpectNear(one.Added(), c.expected, 2e-5f, c.name);
    }
}

TEST(OrbitalVelocity, SpeedModifierScalesTheAnglesAndNotTheDisplacement)
{
    OrbitalCurves curves;
    curves.orbital[2].Reset(kMMCScalar, kPi);
    for (float modifier : {0.0f, 2.0f})
    {
        OneParticle one(1, 0, 0);
        // Without this the update takes its unmodified path and the value set below has no effect.
        one.p->AddSpeedMultiplier();
        one.p->speedMultiplier[0] = modifier;
        curves.Run(*one.p, 0, 1, 0.25f);
        if (modifier == 0.0f)
        {
            // The tolerance is zero on purpose. A modifier of 0 makes the displacement 0 and the
            // quotient 0 / 0, so an exact zero shows that the mask removed the NaN.
            ExpectNear(one.Added(), Vector3f(0, 0, 0), 0.0f, "modifier 0");
            continue;
        }
        // Turned by pi/2 (the angle of a step of 0.5); integration multiplies by 2 again.
        Vector3f moved = one.Added() * (0.25f * modifier);
        // The added velocity is (-2, 2, 0): the displacement (-1, 1, 0) divided by 2 and by 0.25.
        // Multiplying by 0.25 * 2 restores the displacement.
        ExpectNear(moved, Vector3f(-1, 1, 0), 1e-5f, "modifier 2");
    }
}

TEST(OrbitalVelocity, WorldSimulationMovesInLocalUnits)
{
    Matrix4x4f localToWorld;
    // The translation is not zero, so it would show up in the result if it were applied to the
    // displacement as well as to the position.
    localToWorld.SetTRS(Vector3f(5, -2, 1), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 2));
    Matrix4x4f worldToLocal;
    ASSERT_TRUE(Matrix4x4f::InvertAffine(localToWorld, worldToLocal));
    // Local (2, 0, 0) from a centre at local (1, 0, 0), pushed 0.5 local units outwards.
    OneParticle one(9, -2, 1);
    OrbitalCurves curves;
    curves.offset[0].Reset(kMMCScalar, 1.0f);
    curves.radial.Reset(kMMCScalar, 1.0f);
    curves.Run(*one.p, 0, 1, 0.5f, localToWorld, worldToLocal);
    // Half a local unit becomes 1 world unit, stored as a velocity of 2; times the step of 0.5
    // that is 1 again.
    ExpectNear(one.Added() * 0.5f, Vector3f(1, 0, 0), 1e-5f, "scale 2 doubles the distance");
}

TEST(OrbitalVelocity, RangesRunWholeBlocksFromTheirFirstIndex)
{
    OrbitalCurves curves;
    // A turn about y changes x and z, which is why the x velocity is watched below.
    curves.orbital[1].Reset(kMMCScalar, 1.0f);
    {
        KernelTestParticles particles(5, 11);
        // Five particles take two blocks, indices 0 to 7, so the first index that must stay
        // untouched is 8.
        particles.SetGuardBand(8, particles.AnimatedVelocityArrays());
        float lane7 = particles->animatedVelocity[0][7];
        curves.Run(*particles, 0, 5, 0.1f);
        particles.ExpectGuardBandIntact();
        EXPECT_NE(particles->animatedVelocity[0][7], lane7); // past the end but in the block
    }
    {
        KernelTestParticles particles(12, 12);
        // The guard starts at 3, the lowest index that either of the two ranges below could write
        // if it were not treated as empty.
        particles.SetGuardBand(3, particles.AnimatedVelocityArrays());
        curves.Run(*particles, 3, 3, 0.1f);
        curves.Run(*particles, 4, 3, 0.1f);
        particles.ExpectGuardBandIntact();
    }
}

TEST(OrbitalVelocity, RandomFactorsRepeatEveryUpdate)
{
    OrbitalCurves curves;
    curves.orbital[0].Reset(kMMCTwoConstants, 2.0f);
    curves.orbital[0].SetMinScalar(-1.0f);
    KernelTestParticles a(8, 21);
    KernelTestParticles b(8, 21);
    curves.Run(*a, 0, 8, 0.05f);
    curves.Run(*b, 0, 8, 0.05f);
    // Both sets come from the same seed, so equal bits mean that the first run left nothing behind
    // that alters the draws of the second. The random rate is about x, which moves z.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(FloatBits(a->animatedVelocity[2][i]), FloatBits(b->animatedVelocity[2][i]));
}

namespace
{
// Runs the family over [first, end) and compares every particle's added velocity with
// the double-precision step fed with the reference curve values of the given forms.
void ExpectFamilyMatchesReference(const OrbitalCurves& curves, ParticleCurveForm o, ParticleCurveForm f, ParticleCurveForm r,
                                  uint32_t seed)
{
    // Starting at 1 puts the blocks at 1, 5 and 9, off the multiples of 4, and leaves a last block
    // that is only partly inside the range.
    const uint64_t first = 1, end = 11;
    const float timeStep = 0.02f;
    KernelTestParticles particles(end, seed);
    particles->AddSpeedMultiplier();
    for (uint64_t i = 0; i < end; ++i)
        particles->speedMultiplier[i] = 0.5f + 0.1f * float(i);
    // The update adds to existing velocities, so the old ones are kept and subtracted before
    // comparing.
    double before[3][16];
    for (int axis = 0; axis < 3; ++axis)
        for (uint64_t i = 0; i < end; ++i)
            before[axis][i] = particles->animatedVelocity[axis][i];
    particles.SetGuardBand(KernelTestParticles::ReachOf(first, end), particles.AnimatedVelocityArrays());
    curves.Run(*particles, first, end, timeStep);
    particles.ExpectGuardBandIntact();

    // Positions, seeds and lifetimes are read after the run. That works because the update writes
    // nothing but animated velocity.
    for (uint64_t i = first; i < end; ++i)
    {
        const float t = particles->lifetimePercentage[i] * kAgePercentageToTime;
        const uint32_t particleSeed = particles->randomSeed[i];
        double rates[3], offset[3], position[3];
        for (int axis = 0; axis < 3; ++axis)
        {
            // The reference numbers its draws from 1, so axis 0 uses draw 1, which is factor 0 in
            // the kernel.
            rates[axis] = ReferenceCurveForm(o, curves.orbital[axis], t, ReferenceRandomFactor(particleSeed, kStreamOrbital, axis + 1));
            offset[axis] =
                ReferenceCurveForm(f, curves.offset[axis], t, ReferenceRandomFactor(particleSeed, kStreamOrbitalOffset, axis + 1));
            position[axis] = particles->position[axis][i];
        }
        const double radial = ReferenceCurveForm(r, curves.radial, t, ReferenceRandomFactor(particleSeed, kStreamRadial, 1));
        double added[3];
        const Matrix4x4f identity{Matrix4x4f::IdentityTag()};
        ReferenceOrbitalStep(position, identity, identity, timeStep, particles->speedMultiplier[i], true, rates, offset, radial, added);
        // Over a step of 0.02 a velocity error of 2e-3 is 4e-5 of displacement at modifier 1. A
        // failed ASSERT leaves this helper only; the caller goes on with its next instance.
        for (int axis = 0; axis < 3; ++axis)
            ASSERT_NEAR(particles->animatedVelocity[axis][i] - before[axis][i], added[axis], 2e-3)
                << "instance " << o << f << r << " particle " << i << " axis " << axis;
    }
}
}

TEST(OrbitalVelocity, All125InstancesAgreeWithTheDoublePrecisionReference)
{
    for (int o = 0; o < kCurveFormCount; ++o)
        for (int f = 0; f < kCurveFormCount; ++f)
            for (int r = 0; r < kCurveFormCount; ++r)
            {
                OrbitalCurves curves;
                for (int axis = 0; axis < 3; ++axis)
                {
                    // The axes get different values, rates of 1.5, 2 and 2.5 and offsets of 0.25,
                    // 0.5 and 0.75, so that swapped axes cannot cancel out.
                    SetForm(curves.orbital[axis], ParticleCurveForm(o), 1.5f + 0.5f * float(axis));
                    SetForm(curves.offset[axis], ParticleCurveForm(f), 0.25f * float(axis + 1));
                }
                SetForm(curves.radial, ParticleCurveForm(r), -0.75f);
                const MinMaxCurve* orbitalGroup[3] = {&curves.orbital[0], &curves.orbital[1], &curves.orbital[2]};
                const MinMaxCurve* offsetGroup[3] = {&curves.offset[0], &curves.offset[1], &curves.offset[2]};
                // Confirms that SetForm produced the intended forms; otherwise the sweep could run
                // one instance twice and miss another.
                ASSERT_EQ(GetCurveGroupForm(orbitalGroup, 3), o);
                ASSERT_EQ(GetCurveGroupForm(offsetGroup, 3), f);
                ASSERT_EQ(GetCurveForm(curves.radial), r);
                // The seed runs from 100 to 224, a different particle set for each combination.
                ExpectFamilyMatchesReference(curves, ParticleCurveForm(o), ParticleCurveForm(f), ParticleCurveForm(r),
                                             uint32_t(100 + o * 25 + f * 5 + r));
            }
}

TEST(OrbitalVelocity, MixedModeGroupsTakeTheFirstCurvesForm)
{
    struct Case
    {
        const char* name;
        ParticleCurveForm expected;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*setUp)(OrbitalCurves&);
    };
    const Case cases[] = {
        // X and Z blend with draws 1 and 3; Y (one curve, not optimizable) uses its max curve.
        {"general with a one-curve member", kCurveFormGeneral,
         [](OrbitalCurves& c) {
             SetForm(c.orbital[0], kCurveFormGeneral, 2.0f);
             SetForm(c.orbital[1], kCurveFormGeneral, 1.0f);
             c.orbital[1].minMaxState = kMMCCurve;
             SetForm(c.orbital[2], kCurveFormGeneral, 3.0f);
         }},
        // Two optimized two-curve members and one that is not: the whole group is general.
        {"one member not optimized", kCurveFormGeneral,
         [](OrbitalCurves& c) {
             SetForm(c.orbital[0], kCurveFormRandomPolynomial, 2.0f);
             SetForm(c.orbital[1], kCurveFormRandomPolynomial, 1.0f);
             SetForm(c.orbital[2], kCurveFormGeneral, 3.0f);
         }},
        // A constant first: every member contributes its scalar, its curve multiplier.
        {"scalar first", kCurveFormScalar,
         [](OrbitalCurves& c) {
             c.orbital[0].Reset(kMMCScalar, 0.5f);
             c.orbital[1].Reset(kMMCCurve, 2.0f);
             c.orbital[2].Reset(kMMCTwoConstants, 1.0f);
         }},
        // A general group whose later member is a constant without curve records.
        {"constant member of a general group", kCurveFormGeneral,
         [](OrbitalCurves& c) {
             SetForm(c.orbital[0], kCurveFormGeneral, 2.0f);
             c.orbital[1].Reset(kMMCScalar, 1.25f);
         }},
    };
    for (const Case& c : cases)
    {
        OrbitalCurves curves;
        c.setUp(curves);
        const MinMaxCurve* group[3] = {&curves.orbital[0], &curves.orbital[1], &curves.orbital[2]};
        ASSERT_EQ(GetCurveGroupForm(group, 3), c.expected) << c.name;
        // Adds the case name to failures reported from inside the helper, whose own message gives
        // just the forms.
        SCOPED_TRACE(c.name);
        // Offset and radial curves are still constant zero, so differences come from the orbital
        // group. The reference evaluates each member in the group's form, whatever mode the member
        // itself has.
        ExpectFamilyMatchesReference(curves, c.expected, kCurveFormScalar, kCurveFormScalar, 77);
    }
}
