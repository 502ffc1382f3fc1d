#pragma once
// Shape: where new particles start and which way they head.

#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class RandomGenerator4;

class ShapeModule : public ParticleSystemModule
{
public:
    explicit ShapeModule(MemLabelId label = kMemParticles);
    void Reset() override;
    template<typename Fields>
    void TransferFields(Fields& fields);

    // Drops the source references taken for emission. The module takes none until it
    // emits from mesh and sprite sources.
    void ReleaseSources() {}
    // Before the system is destroyed: out of the source list, the sources released.
    void CleanupBeforeDestroy();

    // Four picks in [0, range) from one step of the four-lane generator: multiples of the
    // lane's spread when lane 0 has a spread, plain picks otherwise.
    static void RandomWithSpread(RandomGenerator4& random, const float range[4], const float spread[4], float out[4]);

    // Particles are turned to face their start direction (3D rotation).
    bool alignToDirection = false;
    // Its place in the list of shape modules that emit from a mesh, sprite or renderer
    // source, through which a change of the source reaches them.
    ParticleListLink sourceLink;
};
