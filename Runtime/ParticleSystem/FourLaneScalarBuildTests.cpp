// The four-lane kernels compiled for plain lanes, checked bit for bit against the
// library's vector build on the same particles.
#define NUVRO_FOUR_LANE_SCALAR 1

#include <gtest/gtest.h>

#include "Runtime/ParticleSystem/FourLane.h"
#include "Runtime/ParticleSystem/OrbitalVelocity.cpp"
#include "Runtime/ParticleSystem/OrbitalVelocityKernels.h"
#include "Runtime/ParticleSystem/ParticleKernelTestSupport.h"
#include "Runtime/ParticleSystem/VectorBuildBridge.h"

// Stops the build if FourLane.h was reached before the macro above was defined.
static_assert(!NUVRO_FOUR_LANE_SSE2, "this file tests the plain-lane build");

// Runs the same update on two equal particle sets, one through the kernel compiled into this file
// and one through the bridge, once per curve form.
TEST(FourLaneScalarBuild, OrbitalFamilyGivesTheVectorBuildsBits)
{
    // One step per lane, with a zero and a very small one among them.
    const float steps[4] = {0.02f, 0.0f, 0.5f, 1e-6f};
    for (int form = 0; form < kCurveFormCount; ++form)
    {
        MinMaxCurve orbital[3], offset[3], radial;
        for (int axis = 0; axis < 3; ++axis)
        {
            // Picks the curve state meant to lead to the form under test; the general form and the
            // random polynomial both use two curves and differ by the keys below.
            orbital[axis].Reset(form == kCurveFormRandomScalar ? kMMCTwoConstants : form == kCurveFormScalar ? kMMCScalar
                                : form == kCurveFormGeneral || form == kCurveFormRandomPolynomial     ? kMMCTwoCurves
                                                                                                      : kMMCCurve,
                                1.0f + float(axis));
            if (form == kCurveFormGeneral)
            {
                const Keyframe keys[4] = {Keyframe(0, 0.2f), Keyframe(0.3f, 1), Keyframe(0.6f, -1), Keyframe(1, 0.5f)};
                orbital[axis].GetOrCreateMaxCurve().AssignKeys(keys, keys + 4);
                // Called after the keys are assigned, since it works from the curve they define.
                orbital[axis].BuildOptimizedCurves();
            }
            orbital[axis].SetMinScalar(-0.5f);
            offset[axis].Reset(kMMCTwoConstants, 0.3f * float(axis));
            offset[axis].SetMinScalar(-0.2f);
        }
        radial.Reset(kMMCTwoConstants, 1.5f);
        radial.SetMinScalar(-2.0f);
        Matrix4x4f localToWorld, worldToLocal;
        // Translation, rotation and uneven scale together keep the matrices from having trivial
        // entries that could hide a swapped row or column.
        localToWorld.SetTRS(Vector3f(1, 2, 3), Normalize(Quaternionf(0.2f, -0.4f, 0.1f, 0.9f)), Vector3f(1.5f, 0.5f, 2.0f));
        ASSERT_TRUE(Matrix4x4f::InvertAffine(localToWorld, worldToLocal));

        // Built with the same arguments, so both sets start out equal.
        KernelTestParticles plain(13, 900 + form);
        KernelTestParticles vector(13, 900 + form);
        plain->AddSpeedMultiplier();
        vector->AddSpeedMultiplier();
        // Particles 0, 5 and 10 get a multiplier of zero; particle 7, for example, gets about 2.1.
        for (size_t i = 0; i < 13; ++i)
            plain->speedMultiplier[i] = vector->speedMultiplier[i] = i % 5 == 0 ? 0.0f : 0.3f * float(i);
        // Starts at 2 and covers 11 particles, so neither the start nor the length is a multiple
        // of four.
        UpdateOrbitalVelocity(orbital[0], orbital[1], orbital[2], offset[0], offset[1], offset[2], radial, *plain, 2, 13,
                              localToWorld, worldToLocal, four::Load(steps));
        RunVectorBuildOrbitalVelocity(orbital, offset, radial, *vector, 2, 13, localToWorld, worldToLocal, steps);
        // Goes to 16, past the 13 particles, and includes the two before the range, so stray
        // writes must agree as well. Comparing bits tells -0 from +0 and lets equal NaNs match.
        for (int axis = 0; axis < 3; ++axis)
            for (size_t i = 0; i < 16; ++i)
                ASSERT_EQ(FloatBits(plain->animatedVelocity[axis][i]), FloatBits(vector->animatedVelocity[axis][i]))
                    << "form " << form << " axis " << axis << " particle " << i;
    }
}

// Checks the estimates three ways: plain lanes against the vector build, then against the scalar
// functions.
TEST(FourLaneScalarBuild, EstimatesGiveTheVectorBuildsBits)
{
    // The zero exercises the lanes that must come out infinite.
    const float inputs[4] = {0.0f, 3.0e-7f, 1.7f, 12345.678f};
    float reciprocal[4], inverseRoot[4];
    RunVectorBuildEstimates(inputs, reciprocal, inverseRoot);
    four::float4 r = four::ReciprocalRefined4(four::Load(inputs));
    four::float4 s = four::InvSqrtRefined4(four::Load(inputs));
    for (int lane = 0; lane < 4; ++lane)
    {
        EXPECT_EQ(FloatBits(four::Lane(r, lane)), FloatBits(reciprocal[lane])) << lane;
        EXPECT_EQ(FloatBits(four::Lane(s, lane)), FloatBits(inverseRoot[lane])) << lane;
        EXPECT_EQ(FloatBits(four::Lane(r, lane)), FloatBits(ReciprocalRefined(inputs[lane]))) << lane;
        EXPECT_EQ(FloatBits(four::Lane(s, lane)), FloatBits(InvSqrtRefined(inputs[lane]))) << lane;
    }
}
