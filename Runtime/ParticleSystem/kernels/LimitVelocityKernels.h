#pragma once
// The limit-velocity kernel families: the speed limit on the magnitude, the limit per
// axis in local or world space, and the drag. Each is instantiated per curve form and
// chosen once per call; every one writes own velocity = new whole velocity - animated.

#include <cstddef>

#include "Runtime/Math/Matrix4x4.h"

class ClampVelocityModule;
class ParticleSystemParticles;

// The share of the excess removed in a step of dt: 1 - (1 - dampen)^(30 dt).
float LimitVelocityStepFactor(float dampen, float dt);

void LimitVelocityMagnitude(const ClampVelocityModule& module, ParticleSystemParticles& particles, size_t first, size_t end, float dt);
void LimitVelocityPerAxis(const ClampVelocityModule& module, bool worldSimulation, const Matrix4x4f& localToWorld,
                          const Matrix4x4f& worldToLocal, ParticleSystemParticles& particles, size_t first, size_t end, float dt);
void ApplyVelocityDrag(const ClampVelocityModule& module, ParticleSystemParticles& particles, size_t first, size_t end, float dt);
