#include "Runtime/ParticleSystem/UVModule.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Math/Random.h"
#include "Runtime/ParticleSystem/CurveForms.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

void UVModule::ComputeFrames(const ParticleSystemParticles& particles, float* frames) const
{
    const float tiles = static_cast<float>(std::max(tilesX, 1) * std::max(tilesY, 1));
    const size_t count = particles.GetCount();
    for (size_t i = 0; i < count; ++i)
    {
        const float age = std::min(particles.lifetimePercentage[i] * kAgePercentageToTime, 1.0f);
        RandomGenerator stream(particles.randomSeed[i] + kRandomOffset);
        const float r = stream.GetFloat();
        float frame = startFrame.Evaluate(0.0f, r) + frameOverTime.Evaluate(age, r);
        frame -= std::floor(frame);
        frames[i] = frame * tiles;
    }
}
