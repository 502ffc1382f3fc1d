#pragma once
// The main module's start values of the update's emissions, four particles per step of
// the module's generator, with the bits the module's record form gives.

#include <cstddef>

class InitialModule;
class ParticleSystemParticles;
struct InitialStartBatch;

// Fills the particles [first, first + n) as InitialModule::FillStartValues fills records,
// through the module's overrides; also the current sizes, the ribbon parent tags, the
// speed multipliers and the noise and lights arrays the particles carry. first is a
// multiple of four and the storage holds at least first + n rounded up to four. The
// largest start size grows to each particle's largest component.
void StartMainModuleParticles(InitialModule& module, const InitialStartBatch& batch, ParticleSystemParticles& particles, size_t first,
                              size_t n, float& largestSize);
