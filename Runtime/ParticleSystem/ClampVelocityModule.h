#pragma once
// Limit velocity: caps particle speed per axis or in magnitude, removing the share
// `dampen` of the excess per 1/30 second, and slows particles by a drag. Both act on the
// whole velocity (own plus animated) and store the result in the own velocity, so the
// slowing lasts.

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class ParticleSystemParticles;

class ClampVelocityModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kLimitOffset = 0x13371337u;
    static constexpr uint32_t kDragOffset = 0xA6790296u;

    explicit ClampVelocityModule(MemLabelId label = kMemParticles);
    // Disabled, no dampen, no drag, both drag factors on. The limit curves keep what they
    // hold (constant 1 from construction).
    void Reset() override;
    // "enabled", the four limits (at least 0), "separateAxis" before "inWorldSpace", the
    // drag switches, "dampen" in [0, 1], "drag" in [0, 100000].
    template<typename Fields>
    void TransferFields(Fields& fields);
    // One step of length dt over the particles [first, end). worldSimulation says the
    // particles live in world space; the matrices are the system's.
    void UpdateParticles(bool worldSimulation, const Matrix4x4f& localToWorld, const Matrix4x4f& worldToLocal,
                         ParticleSystemParticles& particles, size_t first, size_t end, float dt) const;
    // Whether the drag grows with the particles' size, which makes the sizes needed during
    // the simulation.
    bool DragScalesWithSize() const { return drag.GetScalar() != 0.0f && multiplyDragByParticleSize; }

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    MinMaxCurve magnitude;
    MinMaxCurve drag;
    bool inWorldSpace = false;
    bool separateAxis = false;
    bool multiplyDragByParticleSize = true;
    bool multiplyDragByParticleVelocity = true;
    float dampen = 0.0f;
};
