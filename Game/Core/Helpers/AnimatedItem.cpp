/*
 * Runs a pooled item from intro to finish. While enabled, the item listens to its animator
 * helper's sound events, and the one carrying the finish text calls Finish. PlayIntro starts the
 * animation that can raise that event, or finishes at once when the state is missing. Finish
 * releases the item to the pool, spawns the pop effect in its place and plays the pop sound.
 */
#include "Game/Core/Helpers/AnimatedItem.h"

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/AnimationModule/Animation.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Core
{
using ScriptRuntime::Ref;

void AnimatedItem::OnEnable()
{
    if (animatorHelper.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // Paired with OnDisable, so a pooled item that is enabled again holds one subscription, not
    // one more per use.
    animatorHelper->add_SoundEvent(AnimatorHelper::SoundEventHandler(this, &AnimatedItem::OnSoundEvent));
}

void AnimatedItem::OnDisable()
{
    if (animatorHelper.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    animatorHelper->remove_SoundEvent(AnimatorHelper::SoundEventHandler(this, &AnimatedItem::OnSoundEvent));
}

void AnimatedItem::Appear()
{
    // Both an unset and an empty sound name mean no sound.
    if (appearSound.Get() != nullptr && appearSound->Length() > 0)
        PlayOneShotEffect(appearSound->ToUtf8());
}

void AnimatedItem::PlayIntro()
{
    Ref<System::String> intro = System::String::New(kIntroState);
    // Without the state no intro would run to raise the finish event, and the item would never be
    // released.
    if (!AnimatorHelper::HasState(animator, 0, intro))
    {
        Finish();
        return;
    }
    animator->Play(intro);
}

void AnimatedItem::OnSoundEvent(Ref<NuvroEngine::AnimationEvent> animationEvent)
{
    if (IsFinishEvent(animationEvent))
        Finish();
}

void AnimatedItem::Finish()
{
    ObjectPool::Release(gameObject(), false);
    // The item's own transform is still read after the release, so releasing must not destroy it.
    // An unset effectOrigin falls back to the item's position.
    const NuvroEngine::Vector3 position = NuvroEngine::Object::op_Implicit(effectOrigin.Get()) ? effectOrigin->position() : transform()->position();
    Ref<NuvroEngine::GameObject> effect = ObjectPool::Spawn(System::String::New(kPopEffectPath), position, true);
    if (effect == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    PlayOneShotEffect(kPopSound);
    // Without spin the effect keeps the rotation it was spawned with.
    if (!spin)
        return;
    // Drawn into separate locals because C++ leaves the evaluation order of arguments open; this
    // way x, y and z always take the random numbers in that order.
    const int32_t x = NuvroEngine::Random::Range(-180, 180);
    const int32_t y = NuvroEngine::Random::Range(-180, 180);
    const int32_t z = NuvroEngine::Random::Range(-180, 180);
    effect->transform()->set_localRotation(NuvroEngine::Quaternion::Euler(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)));
}

bool AnimatedItem::IsFinishEvent(const Ref<NuvroEngine::AnimationEvent>& animationEvent)
{
    if (animationEvent.Get() == nullptr)
        return false;
    Ref<System::String> text = animationEvent->stringParameter();
    // Other sound events, including those with no text, pass through without effect. The match has
    // to be exact.
    return text.Get() != nullptr && text->ToUtf8() == kFinishEvent;
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::AnimatedItem, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "AnimatedItem")
{
    using Game::Core::AnimatedItem;
    c.Field("animator", &AnimatedItem::animator);
    c.Field("animatorHelper", &AnimatedItem::animatorHelper);
    c.Field("appearSound", &AnimatedItem::appearSound);
    c.Field("linkedObject", &AnimatedItem::linkedObject);
    c.Field("effectOrigin", &AnimatedItem::effectOrigin);
    c.Field("spin", &AnimatedItem::spin);
    c.Method("ctor", &AnimatedItem::ctor);
    c.Method("OnEnable", &AnimatedItem::OnEnable).Virtual();
    c.Method("OnDisable", &AnimatedItem::OnDisable).Virtual();
    c.Method("Appear", &AnimatedItem::Appear).Virtual();
    c.Method("PlayIntro", &AnimatedItem::PlayIntro).Virtual();
    c.Method("OnSoundEvent", &AnimatedItem::OnSoundEvent);
    c.Method("Finish", &AnimatedItem::Finish);
}
