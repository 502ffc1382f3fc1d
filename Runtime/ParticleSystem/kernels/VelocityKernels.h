#pragma once
// The velocity-over-lifetime kernel families besides the orbital ones: the speed
// modifier, the linear velocity of a step and the linear velocity integrated from birth.
// The linear curves are one group, read in the mode of x.

#include <cstddef>

#include "Runtime/Math/Matrix3x3.h"

class MinMaxCurve;
class ParticleSystemParticles;

// speedMultiplier[i] = the curve at the particle's age, over [first, end).
void UpdateSpeedModifier(const MinMaxCurve& curve, ParticleSystemParticles& particles, size_t first, size_t end);
// animatedVelocity += M (x, y, z)(age) over [first, end).
void AddLinearVelocity(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, const Matrix3x3f& moduleToSimulation,
                       ParticleSystemParticles& particles, size_t first, size_t end);
// position += M D(age) and animatedVelocity += M v(age) for every particle, D the
// velocity integrated over the particle's life so far in seconds.
void AddLinearVelocityFromBirth(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, const Matrix3x3f& moduleToSimulation,
                                ParticleSystemParticles& particles);
