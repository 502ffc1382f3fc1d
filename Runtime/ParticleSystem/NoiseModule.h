#pragma once
// Noise: a smooth, divergence-free field that moves, turns and scales the particles.
// Three lattice-noise potentials are sampled at permutations of each particle's position
// and the field is their curl, so particles swirl without bunching.

#include <cstdint>

#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class NoiseModule : public ParticleSystemModule
{
public:
    // Streams of the particles' random factors.
    static constexpr uint32_t kStrengthStream = 0x3EDCBA94u;
    static constexpr uint32_t kPositionAmountStream = 0xB77CE39Au;
    static constexpr uint32_t kRotationAmountStream = 0xA92BEDCBu;
    static constexpr uint32_t kSizeAmountStream = 0x38683AAFu;

    explicit NoiseModule(MemLabelId label = kMemParticles);
    void Reset() override;
    template<typename Fields>
    void TransferFields(Fields& fields);

    // One simulation step over [first, end): advance (false for the first partial step
    // of particles emitted in the step) moves the field's scroll, then the noise is
    // added to the animated velocity, the rotation and the noise arrays.
    void UpdateParticles(const ParticleSystemReadOnlyState& header, ParticleSystemParticles& particles, size_t first, size_t end,
                         float timeStep, bool advance, float systemTime);
    // Scales the current sizes by the latest noise value; sizeWritten says whether a size
    // module already wrote them in this pass (else the start sizes are the source).
    void ApplySize(ParticleSystemParticles& particles, bool sizeWritten, size_t first, size_t end) const;
    void ResetScrollOffset() { scrollOffset = 0.0f; }

    const MinMaxCurve& StrengthOfAxis(int axis) const { return separateAxes ? (axis == 0 ? strength : axis == 1 ? strengthY : strengthZ) : strength; }
    const MinMaxCurve& RemapOfAxis(int axis) const { return separateAxes ? (axis == 0 ? remap : axis == 1 ? remapY : remapZ) : remap; }

    MinMaxCurve strength;
    MinMaxCurve strengthY;
    MinMaxCurve strengthZ;
    float frequency = 0.5f;
    bool separateAxes = false;
    bool damping = true;
    int32_t octaves = 1;
    float octaveMultiplier = 0.5f;
    float octaveScale = 2.0f;
    int32_t quality = 2;
    MinMaxCurve scrollSpeed;
    MinMaxCurve remap;
    MinMaxCurve remapY;
    MinMaxCurve remapZ;
    bool remapEnabled = false;
    MinMaxCurve positionAmount;
    MinMaxCurve rotationAmount;
    MinMaxCurve sizeAmount;
    float scrollOffset = 0.0f; // run time only
};
