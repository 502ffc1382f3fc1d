#pragma once
// The main module's start values of the update's emissions, four particles per step of
// the module's generator, with the bits the module's record form gives.

#include <cstddef>

class InitialModule;
class Matrix4x4f;
class ParticleSystemParticles;
struct InitialEmissionEvent;
struct InitialStartBatch;


// Fills the particles [first, first + n) as InitialModule::FillStartValues fills records,
// through the module's overrides; also the current sizes, the ribbon parent tags, the
// speed multipliers and the noise and lights arrays the particles carry. first is a
// multiple of four and the storage holds at least first + n rounded up to four. The
// largest start size grows to each particle's largest component.
void StartMainModuleParticles(InitialModule& module, const InitialStartBatch& batch, ParticleSystemParticles& particles, size_t first,
                              size_t n, float& largestSize);

// The particles of one emission event, four per step of the module's generator, written
// from particle next on: each group draws its lifetimes first (at least
// kShortestEventLifetime) and is skipped, with no further step, when none of its four
// outlives the frame; the others take a seed, the frame's position and heading, the age
// they have reached and the start sizes, rotations and colour without the overrides,
// axis (0, 0, 1). ages[j] receives the time alive of the j-th particle written. Returns
// the index after the last one written; those that do not outlive the frame are left
// for the removal step.
size_t StartEmissionEventParticles(InitialModule& module, const InitialEmissionEvent& event, const Matrix4x4f& frame,
                                   ParticleSystemParticles& particles, size_t next, float* ages, float& largestSize);
