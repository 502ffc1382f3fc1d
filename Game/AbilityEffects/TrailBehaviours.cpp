/*
 * Plays an ability's opening state and effect, then leaves the rest to animation events: one
 * handler shakes the view and resolves the hit, the other hangs pooled particle trails on parts of
 * the user and lets them go. Trails, keyed by the part's path, carries a trail from its start
 * event to its stop event. The cycling class changes just the opening state.
 */
#include "Game/AbilityEffects/TrailBehaviours.h"

#include <string>

#include "Game/Battle/BattleManager.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystemScripts.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;
using NuvroEngine::Vector3;

void ParticleTrailBehaviour::ctor()
{
    AbilityBehaviour::ctor();
    Trails = ScriptRuntime::New<TrailMap>();
}

void ParticleTrailBehaviour::Open(const Ref<System::String>& state)
{
    PlayOnUser(state, true);
    Ref<NuvroEngine::GameObject> opening = Game::Core::ObjectPool::Spawn(System::String::New(kOpeningEffectPath), Vector3{0, 0, 0}, true);
    // Fits the effect to the target's size; with no target it keeps the scale it was spawned with.
    if (opening != nullptr && Target != nullptr)
        opening->transform()->set_localScale(Target->transform()->localScale());
}

ScriptRuntime::IEnumerator ParticleTrailBehaviour::Run()
{
    // The routine ends right after opening; the hit itself waits for OnAnimationEvent.
    Open(System::String::New(kDefaultState));
    co_return;
}

void ParticleTrailBehaviour::OnAnimationEvent(EventRef animationEvent)
{
    const std::string word = WholeEvent(animationEvent);
    if (word == MinorHitEvent)
    {
        ShakeView(UserSideView, 0.2f);
        Target->HitReactionMinor();
    }
    else if (word == HitEvent)
    {
        Resolve();
        ShakeView(UserSideView, 0.4f);
    }
}

void ParticleTrailBehaviour::OnThirdAnimationEvent(EventRef animationEvent)
{
    const EventWords words = SplitEvent(animationEvent);
    if (!words.hasArgument)
        return;
    const Ref<System::String> path = System::String::New(words.argument);
    if (words.name == kTrailStartWord)
    {
        Ref<NuvroEngine::Transform> part = ThirdAnimatorChild(User, words.argument);
        if (part == nullptr)
            return;
        Ref<NuvroEngine::GameObject> trail = Game::Core::ObjectPool::Spawn(System::String::New(kTrailPath), Vector3{0, 0, 0}, true);
        if (trail == nullptr)
            return;
        trail->transform()->SetParent(part, false);
        // The offset is local to the part, so it is set once the trail hangs there.
        trail->transform()->set_localPosition(Vector3{0.0f, 0.0f, -0.175f});
        // The stop event must carry the same path text, for instance Body/Tail, to find this trail
        // again.
        Trails->Set(path, trail);
        return;
    }
    if (words.name != kTrailStopWord)
        return;
    Ref<NuvroEngine::GameObject> trail;
    if (!Trails->TryGetValue(path, &trail))
        return;
    // With the entry gone, a repeated stop event for this path returns above.
    Trails->Remove(path);
    // Detached with its world pose kept, the fading trail stays where it is while the part moves
    // on.
    trail->transform()->SetParent(nullptr, true);
    if (Ref<NuvroEngine::ParticleSystem> particles = trail->GetComponent<NuvroEngine::ParticleSystem>())
        particles->Stop();
    Game::Core::ObjectPool::ReleaseAfter(trail, kReleaseDelay);
}

ScriptRuntime::IEnumerator CyclingTrailBehaviour::Run()
{
    Ref<Game::Battle::BattleManager> battle = Game::Battle::BattleManager::Instance();
    const int32_t uses = battle != nullptr ? battle->GetUseCount(User->Stats(), Definition) : 0;
    // A count of 0 gives TrailCycle1, 4 gives TrailCycle2 and 5 gives TrailCycle3; without a
    // battle the count is 0.
    Open(System::String::New(std::string(kCyclePrefix) + std::to_string(uses % 3 + 1)));
    co_return;
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::ParticleTrailBehaviour, Game::AbilityEffects::AbilityBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects",
                   "ParticleTrailBehaviour")
{
    using Game::AbilityEffects::ParticleTrailBehaviour;
    c.Field("Trails", &ParticleTrailBehaviour::Trails);
    c.Method("ctor", &ParticleTrailBehaviour::ctor);
    c.Method("OnAnimationEvent", &ParticleTrailBehaviour::OnAnimationEvent).Virtual();
    c.Method("OnThirdAnimationEvent", &ParticleTrailBehaviour::OnThirdAnimationEvent).Virtual();
}

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::CyclingTrailBehaviour, Game::AbilityEffects::ParticleTrailBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects",
                   "CyclingTrailBehaviour")
{
}
