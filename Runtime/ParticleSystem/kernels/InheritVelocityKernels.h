#pragma once
// The inherit-velocity kernel family, one instance per curve form of the multiplier.

#include <cstddef>

#include "Runtime/Math/Vector3.h"

class MinMaxCurve;
class ParticleSystemParticles;

// animatedVelocity += V * k(age): V the emitter velocity (current) or each particle's
// velocity at birth. A constant multiplier on the current velocity adds one vector to all.
void AddInheritedVelocity(const MinMaxCurve& multiplier, bool current, const Vector3f& emitterVelocity, ParticleSystemParticles& particles,
                          size_t first, size_t end);
