#pragma once
// Lattice gradient noise of one, two and three dimensions with its analytic partial
// derivatives, the octave sum of it, and the runner that applies the noise module's
// curl field to a range of particles, inline or as a group of jobs of at most 500.
//
// A noise value is taken at a point of three four-lane coordinates (lane k belongs to
// the k-th particle of a group of four); a dimension D reads the first D coordinates.

#include <cstddef>
#include <cstdint>

#include "Runtime/ParticleSystem/FourLane.h"

class NoiseModule;
class ParticleSystemParticles;

// The partial derivatives of a potential along its first and second coordinate.
struct NoiseDerivatives
{
    four::float4 d1;
    four::float4 d2;
};

struct NoisePoint
{
    four::float4 c[3];
};

// Ken Perlin's reference permutation of 0..255, stored twice so that an index up to 511
// needs no wrap.
extern const int32_t kNoisePermutation[512];

NoiseDerivatives NoiseDerivatives1D(const NoisePoint& point, four::float4 frequency);
NoiseDerivatives NoiseDerivatives2D(const NoisePoint& point, four::float4 frequency);
NoiseDerivatives NoiseDerivatives3D(const NoisePoint& point, four::float4 frequency);

// The octave sum normalised by the sum of the amplitudes: octave k has frequency
// F * scale^k and amplitude multiplier^k.
NoiseDerivatives FractalNoiseDerivatives(int dimension, const NoisePoint& point, four::float4 baseFrequency, int octaves,
                                         four::float4 octaveScale, four::float4 octaveMultiplier);

// How a range of particles is cut into jobs: `count` jobs of `stride` particles (a
// multiple of four, so no group of four spans two jobs), the last one shorter.
struct NoiseJobPlan
{
    size_t count;
    size_t stride;
};
constexpr size_t kNoiseParticlesPerJob = 500;
NoiseJobPlan PlanNoiseJobs(size_t first, size_t end);

// The three per-system sampling offsets in [0, 1]: the first three draws of a generator
// seeded with the system's seed.
void NoiseSamplingOffsets(uint32_t systemSeed, float offsets[3]);

// Applies the module's noise to [first, end) with the kernel its quality, octaves and
// axes settings select; a range of more than 500 particles runs as a job group that is
// waited for before returning. The caller has checked the quality.
void RunNoiseJobs(const NoiseModule& module, ParticleSystemParticles& particles, uint32_t systemSeed, size_t first, size_t end,
                  float timeStep);
