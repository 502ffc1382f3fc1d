/*
 * Lets pooled visuals die out over several frames before the pool gets them back. The OnBattle
 * methods pick the way: with a live coroutine host they start the matching coroutine, otherwise
 * they release at once. Objects can be destroyed while a coroutine waits, so the engine's own
 * liveness check is repeated after each wait, where a plain null test would not do. SetShapeWidth
 * stands apart and only changes the shape of the emitters.
 */
#include "Game/AbilityEffects/PooledAura.h"

#include "Game/Abilities/Status/StatusBattleContext.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystemScripts.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;

// Works on the one particle system that GetComponentInChildren finds. The aura is taken by value,
// so the coroutine holds its own reference while it waits.
ScriptRuntime::IEnumerator PooledAura::FadeAndRelease(Ref<NuvroEngine::GameObject> aura)
{
    Ref<NuvroEngine::ParticleSystem> particles = aura->GetComponentInChildren<NuvroEngine::ParticleSystem>();
    if (particles == nullptr)
    {
        Game::Core::ObjectPool::Release(aura);
        co_return;
    }
    particles->set_emissionEnabled(false);
    // Both callbacks check the system again because the tween runs on its own and may reach a
    // destroyed one. From speed 1, the linear ease gives 2.5 after 0.25 s and 4 after 0.5 s.
    Tweening::TweenHost::Manager()
        .To<float>([particles] { return NuvroEngine::Object::op_Implicit(particles.Get()) ? particles->simulationSpeed() : 0.0f; },
                   [particles](float value) {
                       if (NuvroEngine::Object::op_Implicit(particles.Get()))
                           particles->set_simulationSpeed(value);
                   },
                   kFadeSpeed, kFadeSeconds)
        ->SetEase(Tween::Ease::kLinear);
    // Ends when the last particle is gone or the system is destroyed, so a lost system cannot keep
    // the coroutine waiting.
    while (NuvroEngine::Object::op_Implicit(particles.Get()) && particles->particleCount() > 0)
        co_yield nullptr;
    if (NuvroEngine::Object::op_Implicit(particles.Get()))
    {
        // Emission and speed are set before the release, so the next user of the aura does not get
        // a silent emitter. The speed is set to a fixed 1.
        particles->set_emissionEnabled(true);
        particles->set_simulationSpeed(1.0f);
    }
    if (NuvroEngine::Object::op_Implicit(aura.Get()))
        Game::Core::ObjectPool::Release(aura);
}
namespace
{
using ParticleArray = ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<NuvroEngine::ParticleSystem>>>;

// Gives null for a destroyed or missing visual; the two loops below and SetShapeWidth test for
// that before they walk the array.
ParticleArray ParticlesOf(const Ref<NuvroEngine::GameObject>& visual)
{
    return NuvroEngine::Object::op_Implicit(visual.Get()) ? visual->GetComponentsInChildren<NuvroEngine::ParticleSystem>(true) : nullptr;
}

void SetVisualEmission(const Ref<PooledAura::VisualList>& visuals, bool enabled)
{
    for (const Ref<NuvroEngine::GameObject>& visual : *visuals.Get())
        if (const ParticleArray particles = ParticlesOf(visual); particles != nullptr)
            for (const Ref<NuvroEngine::ParticleSystem>& system : *particles.Get())
                if (NuvroEngine::Object::op_Implicit(system.Get()))
                    system->set_emissionEnabled(enabled);
}

bool AnyParticleLeft(const Ref<PooledAura::VisualList>& visuals)
{
    for (const Ref<NuvroEngine::GameObject>& visual : *visuals.Get())
        if (const ParticleArray particles = ParticlesOf(visual); particles != nullptr)
            for (const Ref<NuvroEngine::ParticleSystem>& system : *particles.Get())
                if (NuvroEngine::Object::op_Implicit(system.Get()) && system->particleCount() > 0)
                    return true;
    return false;
}
} // namespace

// All visuals of the list share one wait: a single live particle in one of them keeps the others
// out of the pool too.
ScriptRuntime::IEnumerator PooledAura::StopAndReleaseAll(Ref<VisualList> visuals)
{
    if (visuals == nullptr)
        co_return;
    // Emission has to stop before the wait, since systems that keep emitting would keep the count
    // above zero.
    SetVisualEmission(visuals, false);
    while (AnyParticleLeft(visuals))
        co_yield nullptr;
    co_yield nullptr;
    SetVisualEmission(visuals, true);
    for (const Ref<NuvroEngine::GameObject>& visual : *visuals.Get())
        if (NuvroEngine::Object::op_Implicit(visual.Get()))
            Game::Core::ObjectPool::Release(visual);
}

// An empty list starts no coroutine. In the fallback at the end emission was never switched off,
// so there is nothing to switch back on.
void PooledAura::StopAndReleaseOnBattle(Ref<VisualList> visuals)
{
    if (visuals == nullptr || visuals->Count() == 0)
        return;
    if (Ref<NuvroEngine::NovaBehaviour> host = Game::Abilities::StatusBattleContext::Current().CoroutineHost();
        NuvroEngine::Object::op_Implicit(host.Get()))
    {
        // The list is moved away only on this path, which returns at once; the fallback below
        // still has it.
        host->StartCoroutine(StopAndReleaseAll(std::move(visuals)));
        return;
    }
    for (const Ref<NuvroEngine::GameObject>& visual : *visuals.Get())
        if (NuvroEngine::Object::op_Implicit(visual.Get()))
            Game::Core::ObjectPool::Release(visual);
}

void PooledAura::FadeAndReleaseOnBattle(Ref<NuvroEngine::GameObject> aura)
{
    if (!NuvroEngine::Object::op_Implicit(aura.Get()))
        return;
    if (Ref<NuvroEngine::NovaBehaviour> host = Game::Abilities::StatusBattleContext::Current().CoroutineHost();
        NuvroEngine::Object::op_Implicit(host.Get()))
        host->StartCoroutine(FadeAndRelease(std::move(aura)));
    else
        Game::Core::ObjectPool::Release(aura);
}

// Wraps the single visual in a list of one, so it gets the same wait and the same fallback.
void PooledAura::StopAndReleaseOnBattle(Ref<NuvroEngine::GameObject> visual)
{
    if (!NuvroEngine::Object::op_Implicit(visual.Get()))
        return;
    Ref<VisualList> visuals = ScriptRuntime::New<VisualList>();
    visuals->Add(std::move(visual));
    StopAndReleaseOnBattle(std::move(visuals));
}

// Only x changes: a shape of (3, 4, 5) set to width 10 becomes (10, 4, 5). Neither fade-out above
// puts the former width back.
void PooledAura::SetShapeWidth(const Ref<NuvroEngine::GameObject>& visual, float width)
{
    if (const ParticleArray particles = ParticlesOf(visual); particles != nullptr)
        for (const Ref<NuvroEngine::ParticleSystem>& system : *particles.Get())
            if (NuvroEngine::Object::op_Implicit(system.Get()))
            {
                NuvroEngine::ParticleSystem::ShapeModule shape = system->shape();
                NuvroEngine::Vector3 scale = shape.scale();
                scale.x = width;
                shape.set_scale(scale);
            }
}
} // namespace Game::AbilityEffects
