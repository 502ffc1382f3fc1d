#include "Game/AbilityEffects/PooledAura.h"

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystemScripts.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;

ScriptRuntime::IEnumerator PooledAura::FadeAndRelease(Ref<NuvroEngine::GameObject> aura)
{
    Ref<NuvroEngine::ParticleSystem> particles = aura->GetComponentInChildren<NuvroEngine::ParticleSystem>();
    if (particles == nullptr)
    {
        Game::Core::ObjectPool::Release(aura);
        co_return;
    }
    particles->set_emissionEnabled(false);
    Tweening::TweenHost::Manager()
        .To<float>([particles] { return NuvroEngine::Object::op_Implicit(particles.Get()) ? particles->simulationSpeed() : 0.0f; },
                   [particles](float value) {
                       if (NuvroEngine::Object::op_Implicit(particles.Get()))
                           particles->set_simulationSpeed(value);
                   },
                   kFadeSpeed, kFadeSeconds)
        ->SetEase(Tween::Ease::kLinear);
    while (NuvroEngine::Object::op_Implicit(particles.Get()) && particles->particleCount() > 0)
        co_yield nullptr;
    if (NuvroEngine::Object::op_Implicit(particles.Get()))
    {
        particles->set_emissionEnabled(true);
        particles->set_simulationSpeed(1.0f);
    }
    if (NuvroEngine::Object::op_Implicit(aura.Get()))
        Game::Core::ObjectPool::Release(aura);
}
} // namespace Game::AbilityEffects
