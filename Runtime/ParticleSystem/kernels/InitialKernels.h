#pragma once
// The main module's start values of its own emissions, four particles per step. Each
// particle takes its seed from the emission's generator in particle order and every
// other value from the stream of that seed, so the result is the one the module's
// record-by-record form gives.

#include <cstddef>

#include "Runtime/Math/Vector3.h"

class InitialModule;
class ParticleSystemParticles;
class RandomGenerator;

struct InitialStartBatch
{
    // Where every new particle starts, its unit heading and the emitter velocity it keeps.
    Vector3f position;
    Vector3f velocity;
    Vector3f inheritedVelocity;
    // New particle i's curve time: clamp(end + u * (start - end), 0, 1), where u is
    // clamp(spacing * (carried + i), minimumFraction, 1) for the first rateCount and
    // minimumFraction for the rest.
    float spacing;
    float carried;
    float minimumFraction;
    size_t rateCount;
    float start;
    float end;
};

// Fills the particles [first, first + n); first is a multiple of four and the storage
// holds at least first + n rounded up to four. The largest start size grows to each
// particle's largest component.
void StartMainModuleParticles(const InitialModule& module, const InitialStartBatch& batch, RandomGenerator& seeds,
                              ParticleSystemParticles& particles, size_t first, size_t n, float& largestSize);
