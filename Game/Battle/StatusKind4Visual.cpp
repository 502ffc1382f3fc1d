/*
 * Plays the end of a pooled visual and returns its object to the pool by two routes: the delayed
 * release that Pop requests, and the finish event that the animator helper passes to
 * OnAnimationEvent. The visual subscribes to the helper in OnEnable and unsubscribes in OnDisable,
 * with one flag recording whether a subscription is in place.
 */
#include "Game/Battle/StatusKind4Visual.h"

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Battle
{
using ScriptRuntime::Ref;

void StatusKind4Visual::Listen(bool listen)
{
    // The flag changes only along with a real add or remove, so repeated calls do not subscribe
    // twice, and without a live helper nothing is recorded.
    if (listen == m_Listening || !NuvroEngine::Object::op_Implicit(Events.Get()))
        return;
    m_Listening = listen;
    const Game::Core::AnimatorHelper::SoundEventHandler handler(this, &StatusKind4Visual::OnAnimationEvent);
    if (listen)
        Events->add_SoundEvent(handler);
    else
        Events->remove_SoundEvent(handler);
}

void StatusKind4Visual::OnEnable()
{
    Listen(true);
}

void StatusKind4Visual::OnDisable()
{
    Listen(false);
    if (NuvroEngine::Object::op_Implicit(Animator.Get()))
        Animator->transform()->set_localPosition(NuvroEngine::Vector3{0.0f, 0.0f, 0.0f});
}

void StatusKind4Visual::Pop()
{
    // Without a live anchor the effect appears at the visual's own position.
    const NuvroEngine::Vector3 at = NuvroEngine::Object::op_Implicit(Anchor.Get()) ? Anchor->position() : transform()->position();
    Game::Core::ObjectPool::Spawn(System::String::New(kPopEffectPath), at);
    if (Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance())
    {
        Game::Core::SoundPlayRequest request;
        request.name = kPopSound;
        player->Play(request);
    }
    // Starting at time 0 makes a reused visual play the state from its beginning.
    if (NuvroEngine::Object::op_Implicit(Animator.Get()))
        Animator->Play(System::String::New(kPopState), 0, 0.0f);
    Game::Core::ObjectPool::ReleaseAfter(gameObject(), kReleaseDelay);
}

void StatusKind4Visual::OnAnimationEvent(Ref<NuvroEngine::AnimationEvent> animationEvent)
{
    // Events without a string parameter are left alone, since the next test reads the string.
    if (animationEvent == nullptr || animationEvent->stringParameter() == nullptr)
        return;
    if (animationEvent->stringParameter()->ToUtf8() == kFinishEvent)
        Game::Core::ObjectPool::Release(gameObject());
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::StatusKind4Visual, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "StatusKind4Visual")
{
    using Game::Battle::StatusKind4Visual;
    c.Field("Animator", &StatusKind4Visual::Animator);
    c.Field("Events", &StatusKind4Visual::Events);
    c.Field("Anchor", &StatusKind4Visual::Anchor);
    c.Method("OnEnable", &StatusKind4Visual::OnEnable);
    c.Method("OnDisable", &StatusKind4Visual::OnDisable);
    c.Method("Pop", &StatusKind4Visual::Pop);
    c.Method("OnAnimationEvent", &StatusKind4Visual::OnAnimationEvent);
}
