#pragma once
// Calls into the library's vector build with plain types, for tests compiled for plain lanes.

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"

#include "Runtime/ParticleSystem/MinMaxCurve.h"
class ParticleSystemParticles;

void RunVectorBuildOrbitalVelocity(const MinMaxCurve orbital[3], const MinMaxCurve offset[3], const MinMaxCurve& radial,
                                   ParticleSystemParticles& particles, uint64_t first, uint64_t end,
                                   const Matrix4x4f& displacement, const Matrix4x4f& toLocal, const float timeStep[4]);
void RunVectorBuildEstimates(const float inputs[4], float reciprocal[4], float inverseRoot[4]);
