// The per-step entries of the modules that do not change particles during an update yet:
// each leaves the particles as it finds them, so the update calls every module in its
// place in the order of a step.

#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"

void LightsModule::UpdateStep(const ParticleStepContext&, size_t, size_t, float) const
{
}
