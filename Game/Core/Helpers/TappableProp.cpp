/*
 * Connects a prop's animation events to its sound and its taps to an animation. The subscription
 * lasts from OnEnable to OnDisable; in between, each sound event goes through OnSoundEvent to
 * PlaySound. PlaySound and FallbackReaction are virtual, so a derived prop can change the sound or
 * the reaction without touching the event wiring.
 */
#include "Game/Core/Helpers/TappableProp.h"

#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Core
{
void TappableProp::OnEnable()
{
    if (animatorHelper == nullptr)
        return;
    const AnimatorHelper::SoundEventHandler handler(this, &TappableProp::OnSoundEvent);
    // Removing first keeps a single subscription even if this handler is already on the event;
    // otherwise one event would play the sound twice.
    animatorHelper->remove_SoundEvent(handler);
    animatorHelper->add_SoundEvent(handler);
}

void TappableProp::OnDisable()
{
    // A newly built handler is enough for the removal, as it names the same target and method as
    // the one added.
    if (animatorHelper != nullptr)
        animatorHelper->remove_SoundEvent(AnimatorHelper::SoundEventHandler(this, &TappableProp::OnSoundEvent));
}

void TappableProp::OnSoundEvent(ScriptRuntime::Ref<NuvroEngine::AnimationEvent>)
{
    PlaySound();
}

void TappableProp::PlaySound()
{
    const std::string name = System::String::Utf8Of(soundName);
    if (name.empty())
        return;
    SoundPlayRequest request;
    request.name = name;
    request.volume = 1.0f;
    // Without a sound player the request is dropped silently.
    if (ISoundPlayer* player = ISoundPlayer::Instance(); player != nullptr)
        player->Play(request);
}

void TappableProp::OnTap()
{
    const int32_t action = NuvroEngine::Animator::StringToHash(System::String::New(kActionState));
    // The state is looked up on layer 0 by the hash of its name. A prop without an animator takes
    // the fallback as well.
    if (animator != nullptr && animator->HasState(0, action))
        animator->Play(action);
    else
        FallbackReaction();
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::TappableProp, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "TappableProp")
{
    using Game::Core::TappableProp;
    c.Field("animator", &TappableProp::animator);
    c.Field("animatorHelper", &TappableProp::animatorHelper);
    c.Field("soundName", &TappableProp::soundName);
    c.Method("ctor", &TappableProp::ctor);
    c.Method("OnEnable", &TappableProp::OnEnable);
    c.Method("OnDisable", &TappableProp::OnDisable);
    c.Method("OnSoundEvent", &TappableProp::OnSoundEvent);
    c.Method("PlaySound", &TappableProp::PlaySound).Virtual();
    c.Method("OnTap", &TappableProp::OnTap);
    c.Method("FallbackReaction", &TappableProp::FallbackReaction).Virtual();
}
