/*
 * Scales start sizes by the module's curves into the current sizes, always from the start size, so
 * repeated updates do not accumulate.
 */
#include "Runtime/ParticleSystem/kernels/SizeKernels.h"

#include "Runtime/ParticleSystem/CurveForms.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/SizeModule.h"

void UpdateSizeOverLifetime(const SizeModule& module, ParticleSystemParticles& p, size_t first, size_t end)
{
    using namespace four;
    const int axes = p.Uses3DSize() ? 3 : 1;
    for (int axis = 0; axis < axes; ++axis)
    {
        const MinMaxCurve& curve = module.CurveOfAxis(axis);
        const float* start = p.startSize[axis].data();
        float* out = p.size[axis].data();
        WithCurveForm(curve, [&]<ParticleCurveForm Form>() {
            // Blocks are written whole: a range of 0 to 6 writes indices 0 to 7.
            for (size_t i = first; i < end; i += 4)
            {
                // Negative curve values count as 0, so sizes never flip sign.
                Store(out + i, Load(start + i) * Max(EvaluateCurveFormAt<Form>(curve, &p.lifetimePercentage[i], LoadInt(&p.randomSeed[i]), SizeModule::kRandomOffset), Zero()));
            }
        });
    }
}
