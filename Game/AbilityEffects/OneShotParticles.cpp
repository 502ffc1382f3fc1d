/*
 * Plays up to three particle systems once and then hands their object back to a pool. Play starts
 * a coroutine that waits, stops emission, waits again and releases the object. Busy blocks a
 * second start until OnEnable clears it and switches emission back on for the next use.
 */
#include "Game/AbilityEffects/OneShotParticles.h"

#include "Game/Core/Services/ObjectPool.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;

void OneShotParticles::ctor()
{
    FirstWait = 0.0f;
    SecondWait = 5.0f;
    Busy = false;
}

void OneShotParticles::SetEmission(bool enabled)
{
    // Slots that hold no live particle system are skipped, so fewer than three may be filled.
    for (const Ref<NuvroEngine::ParticleSystem>& particles : {ParticlesA, ParticlesB, ParticlesC})
        if (NuvroEngine::Object::op_Implicit(particles.Get()))
            particles->set_emissionEnabled(enabled);
}

void OneShotParticles::OnEnable()
{
    SetEmission(true);
    Busy = false;
    // Undoes any scaling left over from the previous use.
    transform()->set_localScale(NuvroEngine::Vector3{1.0f, 1.0f, 1.0f});
}

void OneShotParticles::Play()
{
    if (Busy)
        return;
    // Set before the coroutine starts, so a further Play cannot begin a second run that would
    // release the object twice.
    Busy = true;
    StartCoroutine(PlayOnce());
}

ScriptRuntime::IEnumerator OneShotParticles::PlayOnce()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(FirstWait);
    SetEmission(false);
    // Emission is already off, so this wait gives the particles still in the air time to fade;
    // with the default it lasts 5 seconds.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(SecondWait);
    Game::Core::ObjectPool::Release(gameObject());
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::OneShotParticles, NuvroEngine::NovaBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "OneShotParticles")
{
    using Game::AbilityEffects::OneShotParticles;
    c.Field("ParticlesA", &OneShotParticles::ParticlesA);
    c.Field("ParticlesB", &OneShotParticles::ParticlesB);
    c.Field("ParticlesC", &OneShotParticles::ParticlesC);
    c.Field("FirstWait", &OneShotParticles::FirstWait);
    c.Field("SecondWait", &OneShotParticles::SecondWait);
    c.Field("Busy", &OneShotParticles::Busy);
    c.Method("ctor", &OneShotParticles::ctor);
    c.Method("OnEnable", &OneShotParticles::OnEnable);
    c.Method("Play", &OneShotParticles::Play);
}
