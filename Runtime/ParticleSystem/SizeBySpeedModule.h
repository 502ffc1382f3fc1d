#pragma once
// Size by speed: scales each particle's size by curves of its normalised speed.

#include <cstdint>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class ParticleSystemParticles;

class SizeBySpeedModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomOffset = 0xF3857F6Fu;

    explicit SizeBySpeedModule(MemLabelId label = kMemParticles);
    // Disabled, the ramp 0 -> 1 on every axis over speeds 0 to 1, one curve for all axes.
    void Reset() override;
    template<typename Fields>
    void TransferFields(Fields& fields);

    // current size = base * max(curve(normalised speed), 0), the base being the current
    // size when multiply is set (an earlier module wrote it) and the start size otherwise.
    void UpdateSizes(ParticleSystemParticles& particles, size_t first, size_t end, bool multiply) const;
    // The same for one particle: size holds the base and receives the result.
    void GetParticleSize(const Vector3f& velocity, uint32_t randomSeed, Vector3f& size, bool threeD) const;

    const MinMaxCurve& CurveOfAxis(int axis) const { return separateAxes ? (axis == 0 ? curve : axis == 1 ? y : z) : curve; }

    MinMaxCurve curve; // x, and every axis without separate axes
    MinMaxCurve y;
    MinMaxCurve z;
    Vector2f range;
    bool separateAxes;
};
