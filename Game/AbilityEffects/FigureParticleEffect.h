#pragma once
// A particle effect the ability behaviours spawn from the object pool at a battle figure,
// facing like the figure. Every time it becomes enabled (each spawn of the pool) its
// emission is switched on; Stop switches it off and gives the effect back to the pool once
// the particle system's duration has passed, so a stopped effect emits again on its next
// spawn.

#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystemScripts.h"

namespace Game::AbilityEffects
{
class FigureParticleEffect : public NuvroEngine::NovaBehaviour
{
public:
    void OnEnable() { EnableEmission(); }
    void EnableEmission();
    // Local scale (1, 1, -1) when the component's local scale has a negative z, else
    // (1, 1, 1).
    void MatchFacing(ScriptRuntime::Ref<NuvroEngine::Component> component);
    void Stop();

    ScriptRuntime::Ref<NuvroEngine::ParticleSystem> Particles;
};
} // namespace Game::AbilityEffects
