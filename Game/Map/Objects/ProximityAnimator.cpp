/*
 * Watches how far the map's path finder is from this object and, when it crosses the radius, plays
 * the matching animator state and sound. Start picks the target and shows the first pose silently;
 * OnEnable and OnDisable start and stop the polling coroutine by name. IsNear holds the side last
 * acted on, and Start and the coroutine both write it.
 */
#include "Game/Map/Objects/ProximityAnimator.h"

#include <string>

#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Map/GameContext.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Map
{
using ScriptRuntime::Ref;

namespace
{
bool ProximityPartExists(NuvroEngine::Object* object)
{
    // False for null and also for an object that has been destroyed while a reference to it
    // remains.
    return NuvroEngine::Object::op_Implicit(object);
}
} // namespace

void ProximityAnimator::ctor()
{
    radius = 1.0f;
    checkInterval = 0.5f;
}

// Needs a live target, which it reads unchecked; Start and WatchDistance both test for one before
// they call it.
bool ProximityAnimator::TargetWithinRadius()
{
    return NuvroEngine::Vector3::Distance(target->transform()->position(), transform()->position()) <= radius;
}

void ProximityAnimator::Start()
{
    Ref<GameContext> context = GameContext::Instance();
    if (context == nullptr || !ProximityPartExists(context->PathFinder.Get()))
        ScriptRuntime::ThrowNullReferenceException();
    target = context->PathFinder;
    soundId = GetInstanceID();
    // Set without PlayClip, so the watch finds no change afterwards and the starting side makes no
    // sound.
    IsNear = TargetWithinRadius();
    // The end pose of the state, without animating.
    if (ProximityPartExists(animator.Get()))
        animator->Play(IsNear ? nearState : farState, 0, 1.0f);
}

void ProximityAnimator::OnEnable()
{
    StartCoroutine(System::String::New(kWatchRoutine));
}

void ProximityAnimator::OnDisable()
{
    StopCoroutine(System::String::New(kWatchRoutine));
}

void ProximityAnimator::PlayState(const Ref<System::String>& state)
{
    if (!ProximityPartExists(animator.Get()))
        return;
    // A state cut off at 0.3 starts the other at 0.7. A finished or looping state reports 1 or
    // more, which would give a negative start, so the other then begins at 0.
    const float current = animator->GetCurrentAnimatorStateInfo(0).normalizedTime();
    animator->Play(state, 0, current < 1.0f ? 1.0f - current : 0.0f);
}

void ProximityAnimator::PlayClip(const Ref<NuvroEngine::AudioClip>& clip)
{
    Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance();
    if (!ProximityPartExists(clip.Get()) || sounds == nullptr)
        return;
    Game::Core::SoundPlayRequest request;
    request.name = System::String::Utf8Of(clip->name());
    // With instance id 42 the sound plays under proximity_42, which keeps two objects sharing a
    // clip apart.
    request.id = kSoundPrefix + std::to_string(soundId);
    sounds->Play(request);
}

ScriptRuntime::IEnumerator ProximityAnimator::WatchDistance()
{
    for (;;)
    {
        // The coroutine can run before Start has set the target; such a pass only waits for the
        // next one.
        if (ProximityPartExists(target.Get()))
        {
            const bool near = TargetWithinRadius();
            if (near && !IsNear)
            {
                IsNear = true;
                PlayState(nearState);
                PlayClip(nearClip);
            }
            else if (!near && IsNear)
            {
                IsNear = false;
                PlayState(farState);
                PlayClip(farClip);
            }
        }
        // The wait comes after the check, so a new watch checks at once. The interval is read anew
        // on each pass.
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(checkInterval);
    }
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::ProximityAnimator, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "ProximityAnimator")
{
    using Game::Map::ProximityAnimator;
    c.Method("ctor", &ProximityAnimator::ctor);
    c.Field("radius", &ProximityAnimator::radius);
    c.Field("checkInterval", &ProximityAnimator::checkInterval);
    c.Field("animator", &ProximityAnimator::animator);
    c.Field("nearState", &ProximityAnimator::nearState);
    c.Field("farState", &ProximityAnimator::farState);
    c.Field("nearClip", &ProximityAnimator::nearClip);
    c.Field("farClip", &ProximityAnimator::farClip);
    c.Field("target", &ProximityAnimator::target);
    c.Field("soundId", &ProximityAnimator::soundId);
    c.Field("IsNear", &ProximityAnimator::IsNear);
    c.Method("Start", &ProximityAnimator::Start);
    c.Method("OnEnable", &ProximityAnimator::OnEnable);
    c.Method("OnDisable", &ProximityAnimator::OnDisable);
    // OnEnable starts this routine by string, so this name and kWatchRoutine have to stay equal.
    c.Method("WatchDistance", &ProximityAnimator::WatchDistance);
    c.Method("get_IsNear", &ProximityAnimator::get_IsNear);
    c.Method("set_IsNear", &ProximityAnimator::set_IsNear);
}
