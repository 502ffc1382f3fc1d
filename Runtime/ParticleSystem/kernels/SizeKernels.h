#pragma once
// The size-over-lifetime kernel family: one instance per curve form, each axis's curve in
// its own form, four particles per step.

#include <cstddef>

class ParticleSystemParticles;
class SizeModule;

void UpdateSizeOverLifetime(const SizeModule& module, ParticleSystemParticles& particles, size_t first, size_t end);
