/*
 * Runs a pooled particle effect: emission is switched on, the effect is mirrored to match another
 * component, and stopping it returns its object to the pool after a delay.
 */
#include "Game/AbilityEffects/FigureParticleEffect.h"

#include "Game/Core/Helpers/ParticleAttractor.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::AbilityEffects
{
void FigureParticleEffect::EnableEmission()
{
    Game::Core::ParticleAttractor::SetEmissionEnabled(Particles, true);
}

// Copies only the sign of the other's z scale, never its size: a scale of (2, 2, -2) gives (1, 1,
// -1), and a z of zero counts as not mirrored.
void FigureParticleEffect::MatchFacing(ScriptRuntime::Ref<NuvroEngine::Component> component)
{
    const bool mirrored = component->transform()->localScale().z < 0.0f;
    transform()->set_localScale(NuvroEngine::Vector3{1.0f, 1.0f, mirrored ? -1.0f : 1.0f});
}

void FigureParticleEffect::Stop()
{
    // Emission ends at once, but the object stays out for the system's duration so that particles
    // already in the air can play on.
    Game::Core::ParticleAttractor::SetEmissionEnabled(Particles, false);
    Game::Core::ObjectPool::ReleaseAfter(gameObject(), Particles->main().duration());
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::FigureParticleEffect, NuvroEngine::NovaBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "FigureParticleEffect")
{
    using Game::AbilityEffects::FigureParticleEffect;
    c.Field("Particles", &FigureParticleEffect::Particles);
    c.Method("OnEnable", &FigureParticleEffect::OnEnable);
    c.Method("EnableEmission", &FigureParticleEffect::EnableEmission);
    c.Method("MatchFacing", &FigureParticleEffect::MatchFacing);
    c.Method("Stop", &FigureParticleEffect::Stop);
}
