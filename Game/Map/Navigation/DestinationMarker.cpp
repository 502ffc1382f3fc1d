/*
 * Drives a tap marker from placement to its return to the pool. Setup ties it to a walker and a
 * node, Update checks each frame whether it has served its purpose and starts the vanish
 * animation, and OnAnimationEvent finishes the job when that animation reports its end. The
 * vanishing flag links these steps and lets the fade start once per Setup.
 */
#include "Game/Map/Navigation/DestinationMarker.h"

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/Navigation/MapNode.h"
#include "Game/Map/Navigation/MapPathfinder.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

namespace
{
Ref<OccluderFader> ContextFader()
{
    Ref<GameContext> context = GameContext::Instance();
    return context != nullptr ? context->Fader : nullptr;
}
} // namespace

void DestinationMarker::Setup(Ref<MapPathfinder> newWalker, Ref<MapNode> newNode)
{
    walker = std::move(newWalker);
    node = std::move(newNode);
    // Pooled markers are used again, so the flag left over from the last vanish must be cleared or
    // Update would never start another.
    vanishing = false;
    transform()->set_position(node->Position());
    if (Ref<OccluderFader> fader = ContextFader(); NuvroEngine::Object::op_Implicit(fader.Get()))
        fader->AddTarget(transform());
}

void DestinationMarker::Update()
{
    if (walker == nullptr)
        return;
    // A node off the route skips the arrival test and vanishes at any distance. On the route both
    // conditions must hold: 0.3 from the marker but bound for another node, it stays.
    if (walker->IsOnRoute(node))
    {
        const float distance = NuvroEngine::Vector3::Distance(walker->transform()->position(), transform()->position());
        if (distance >= kArrivalDistance || walker->get_CurrentNode().Get() != node.Get())
            return;
    }
    if (vanishing)
        return;
    vanishing = true;
    animator->CrossFade(System::String::New(kVanishState), kVanishFade);
    const Game::Core::AnimatorHelper::SoundEventHandler handler(this, &DestinationMarker::OnAnimationEvent);
    // Removing before adding keeps a single subscription, even if one was left behind.
    animationEvents->remove_SoundEvent(handler);
    animationEvents->add_SoundEvent(handler);
}

void DestinationMarker::OnAnimationEvent(Ref<NuvroEngine::AnimationEvent> animationEvent)
{
    Ref<System::String> text = animationEvent->stringParameter();
    if (text == nullptr || text->ToUtf8() != kVanishEndText)
        return;
    // The handler is built anew and matched by its object and method. Unsubscribing and leaving
    // the fader come before the release, while the marker is still in use.
    animationEvents->remove_SoundEvent(Game::Core::AnimatorHelper::SoundEventHandler(this, &DestinationMarker::OnAnimationEvent));
    if (Ref<OccluderFader> fader = ContextFader(); NuvroEngine::Object::op_Implicit(fader.Get()))
        fader->RemoveTarget(transform());
    Game::Core::ObjectPool::Release(gameObject());
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::DestinationMarker, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "DestinationMarker")
{
    using Game::Map::DestinationMarker;
    c.Field("animator", &DestinationMarker::animator);
    c.Field("animationEvents", &DestinationMarker::animationEvents);
    c.Field("walker", &DestinationMarker::walker);
    c.Field("node", &DestinationMarker::node);
    c.Field("vanishing", &DestinationMarker::vanishing);
    c.Method("Setup", &DestinationMarker::Setup);
    c.Method("Update", &DestinationMarker::Update);
    c.Method("OnAnimationEvent", &DestinationMarker::OnAnimationEvent);
}
