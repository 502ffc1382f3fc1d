#pragma once
// The colour-by-speed kernels: each particle's packed colour is multiplied by a colour
// looked up at its normalised speed. One kernel per gradient state and mode combination,
// chosen once per pass so that the block loop tests neither.

#include <cstdint>

#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/ParticleSystem/MinMaxGradient.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class ParticleSystemParticles;
struct ScriptParticle;

class ColorBySpeedModule : public ParticleSystemModule
{
public:
    explicit ColorBySpeedModule(MemLabelId label = kMemParticles);
    void Reset() override;
    template<typename Fields>
    void TransferFields(Fields& fields);

    // Multiplies every particle's output colour by the gradient at its speed.
    void Update(const ParticleSystemParticles& particles, uint32_t* colors) const;
    // The same for one particle's colour, rounded as (c * (g + 1)) >> 8 per channel.
    void EvaluateParticleColor(const ScriptParticle& particle, uint32_t& color) const;

    MinMaxGradient gradient;
    Vector2f range = Vector2f(0.0f, 1.0f);

    // colors holds one packed colour per particle, padded like the particle arrays; the
    // lookup time is clamp(offset + speed * scale, 0, 1).
    typedef void (*Kernel)(const ParticleSystemParticles& particles, uint32_t* colors, const OptimizedGradient tables[2],
                           const MinMaxGradient& gradient, float scale, float offset);

    static void ApplyGradient(const ParticleSystemParticles& particles, uint32_t* colors, const OptimizedGradient tables[2],
                              const MinMaxGradient& gradient, float scale, float offset);
    static void ApplyGradientFixed(const ParticleSystemParticles& particles, uint32_t* colors, const OptimizedGradient tables[2],
                                   const MinMaxGradient& gradient, float scale, float offset);
    static void ApplyTwoGradients(const ParticleSystemParticles& particles, uint32_t* colors, const OptimizedGradient tables[2],
                                  const MinMaxGradient& gradient, float scale, float offset);
    static void ApplyTwoGradientsMaxFixed(const ParticleSystemParticles& particles, uint32_t* colors,
                                          const OptimizedGradient tables[2], const MinMaxGradient& gradient, float scale,
                                          float offset);
    static void ApplyTwoGradientsMinFixed(const ParticleSystemParticles& particles, uint32_t* colors,
                                          const OptimizedGradient tables[2], const MinMaxGradient& gradient, float scale,
                                          float offset);
    static void ApplyTwoGradientsBothFixed(const ParticleSystemParticles& particles, uint32_t* colors,
                                           const OptimizedGradient tables[2], const MinMaxGradient& gradient, float scale,
                                           float offset);
    static void ApplyMinMaxGradient(const ParticleSystemParticles& particles, uint32_t* colors, const OptimizedGradient tables[2],
                                    const MinMaxGradient& gradient, float scale, float offset);

    static Kernel SelectKernel(const MinMaxGradient& gradient);
};
