#pragma once
// The rotation-over-lifetime kernel families, one axis per call: the per-step speed added
// to the angular velocity, and the speed integrated from birth added to the rotation.
// Each is instantiated per curve form and chosen once per call.

#include <cstddef>

class MinMaxCurve;
class ParticleSystemParticles;

// out[i] += sign_i * curve(age_i) over [first, end) in blocks of four.
void AddRotationSpeed(const MinMaxCurve& curve, float randomizeRotationDirection, float* out, const ParticleSystemParticles& particles,
                      size_t first, size_t end);
// out[i] += sign_i * lifetime_i * integral of curve over [0, age_i], for every particle.
void AddRotationFromBirth(const MinMaxCurve& curve, float randomizeRotationDirection, float* out, const ParticleSystemParticles& particles);
