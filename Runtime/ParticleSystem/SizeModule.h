#pragma once
// Size over lifetime: scales each particle's size by curves of its normalised age. The
// start size stays as it was born; the scaled size of the present step goes to the
// current size, which the renderer and the later size modules read.

#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class ParticleSystemParticles;

class SizeModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomOffset = 0x8D2C8431u;

    explicit SizeModule(MemLabelId label = kMemParticles);
    // Disabled, one curve for all axes, every curve the ramp 0 -> 1.
    void Reset() override;
    // "enabled", "curve", "y", "z" (no clamps), "separateAxes".
    template<typename Fields>
    void TransferFields(Fields& fields);

    // current size = start size * max(0, f(age)) for the particles [first, end), x only
    // or all three axes as the particles carry 3D sizes.
    void Update(ParticleSystemParticles& particles, size_t first, size_t end) const;
    // The same factor for one particle given its lifetimes, multiplied into sizes (x
    // only, or all three with threeSizes). A start lifetime of 0 evaluates at age 0.
    void EvaluateParticleSize(uint32_t randomSeed, float remainingLifetime, float startLifetime, bool threeSizes, Vector3f& sizes) const;

    const MinMaxCurve& CurveOfAxis(int axis) const { return separateAxes ? (axis == 0 ? curve : axis == 1 ? y : z) : curve; }

    MinMaxCurve curve; // x, and every axis without separate axes
    MinMaxCurve y;
    MinMaxCurve z;
    bool separateAxes = false;
};
