// The vector-build side of the plain-lane comparison (FourLaneScalarBuildTests.cpp).
#include <gtest/gtest.h>

#include "Runtime/ParticleSystem/OrbitalVelocity.h"
#include "Runtime/ParticleSystem/VectorBuildBridge.h"

// The time step crosses as four plain floats and becomes a vector only here, so callers built for
// plain lanes never handle this build's vector type.
void RunVectorBuildOrbitalVelocity(const MinMaxCurve orbital[3], const MinMaxCurve offset[3], const MinMaxCurve& radial,
                                   ParticleSystemParticles& particles, uint64_t first, uint64_t end,
                                   const Matrix4x4f& displacement, const Matrix4x4f& toLocal, const float timeStep[4])
{
    UpdateOrbitalVelocity(orbital[0], orbital[1], orbital[2], offset[0], offset[1], offset[2], radial, particles, first, end,
                          displacement, toLocal, four::Load(timeStep));
}

// Both estimates are taken from the same four inputs, lane by lane.
void RunVectorBuildEstimates(const float inputs[4], float reciprocal[4], float inverseRoot[4])
{
    four::Store(reciprocal, four::ReciprocalRefined4(four::Load(inputs)));
    four::Store(inverseRoot, four::InvSqrtRefined4(four::Load(inputs)));
}

// Without __SSE2__ the body is empty and the test passes.
TEST(FourLaneVectorBuild, UsesTheVectorUnitWhereTheTargetHasOne)
{
#if defined(__SSE2__)
    EXPECT_TRUE(NUVRO_FOUR_LANE_SSE2);
#endif
}
