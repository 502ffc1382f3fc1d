#pragma once
// A pooled particle object that plays once: after its first wait its three particle
// systems stop emitting, after its second wait it goes back to the pool. A play while one
// runs is ignored; coming out of the pool makes it ready again.

#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystemScripts.h"

namespace Game::AbilityEffects
{
class OneShotParticles : public NuvroEngine::NovaBehaviour
{
public:
    void ctor();
    void OnEnable();
    void Play();

    ScriptRuntime::Ref<NuvroEngine::ParticleSystem> ParticlesA;
    ScriptRuntime::Ref<NuvroEngine::ParticleSystem> ParticlesB;
    ScriptRuntime::Ref<NuvroEngine::ParticleSystem> ParticlesC;
    // Seconds (scaled) before the emission stops, and from the stop to the pool.
    float FirstWait;
    float SecondWait;
    bool Busy;

private:
    void SetEmission(bool enabled);
    ScriptRuntime::IEnumerator PlayOnce();
};
} // namespace Game::AbilityEffects
