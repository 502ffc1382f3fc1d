/*
 * Moves an animated body, starts its particles and ends the whole visual through the object pool.
 * While enabled it listens to the relay's sound event, and the string carried by each animation
 * event selects either a tweened move or a particle spawn. The spawned system is held in Particles
 * so that Finish can stop it and return it before the visual itself goes back. OnEnable and
 * OnDisable add and remove the same handler, so they have to stay paired.
 */
#include "Game/AbilityEffects/DamageOverTimeVisual.h"

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/AnimationModule/Animation.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;

void DamageOverTimeVisual::OnEnable()
{
    // A visual the pool hands out again starts with its body at home.
    ResetBody();
    if (NuvroEngine::Object::op_Implicit(Relay.Get()))
        Relay->add_SoundEvent(Game::Core::AnimatorHelper::SoundEventHandler(this, &DamageOverTimeVisual::OnAnimationEvent));
}

void DamageOverTimeVisual::OnDisable()
{
    if (NuvroEngine::Object::op_Implicit(Relay.Get()))
        Relay->remove_SoundEvent(Game::Core::AnimatorHelper::SoundEventHandler(this, &DamageOverTimeVisual::OnAnimationEvent));
    // Only the reference is dropped here, so the next use of this pooled visual can't act on
    // particles from an earlier one.
    Particles = nullptr;
}

float DamageOverTimeVisual::DrawSpread()
{
    // The steps below never turn a nonzero state into 0, so 0 means unseeded and seeding happens
    // once.
    if (MoveState == 0)
        SeedMoves(static_cast<uint32_t>(GetInstanceID()));
    // xorshift32: the same draws on every machine.
    MoveState ^= MoveState << 13;
    MoveState ^= MoveState >> 17;
    MoveState ^= MoveState << 5;
    // The top 24 bits as a fraction in [0, 1], exact in a float.
    const float unit = static_cast<float>(MoveState >> 8) / 16777215.0f;
    // With a state of 1 the three steps give 270369, the shift leaves 1056, and the draw comes out
    // near -0.7499.
    return -kSpread + unit * (2.0f * kSpread);
}

void DamageOverTimeVisual::OnAnimationEvent(Ref<NuvroEngine::AnimationEvent> animationEvent)
{
    if (animationEvent == nullptr)
        return;
    const std::string word = System::String::Utf8Of(animationEvent->stringParameter());
    if (word == kMoveEvent)
    {
        if (!NuvroEngine::Object::op_Implicit(Relay.Get()))
            return;
        const float x = DrawSpread();
        const float z = DrawSpread();
        // Measured from BasePoint, not from where the body is now, so repeated moves don't drift
        // away.
        const NuvroEngine::Vector3 target{BasePoint.x + x, BasePoint.y, BasePoint.z + z};
        // An int parameter of 30 gives a move of half a second.
        const float seconds = static_cast<float>(animationEvent->intParameter()) / kMoveFramesPerSecond;
        Tweening::LocalMove(Relay->transform(), target, seconds)->SetEase(Tween::Ease::kLinear);
    }
    else if (word == kParticleEvent)
    {
        const Ref<NuvroEngine::Transform>& anchor = NuvroEngine::Object::op_Implicit(AnchorB.Get()) ? AnchorB : AnchorA;
        if (!NuvroEngine::Object::op_Implicit(anchor.Get()))
            return;
        Particles = Game::Core::ObjectPool::Spawn<NuvroEngine::ParticleSystem>(System::String::New(kParticlePath), anchor->position(), true);
        // Finish switches emission off before release, so a system reused from the pool needs it
        // on again.
        if (Particles != nullptr)
            Particles->set_emissionEnabled(true);
    }
}

void DamageOverTimeVisual::ResetBody()
{
    // Home is the local origin; BasePoint only centres the moves.
    if (NuvroEngine::Object::op_Implicit(Relay.Get()))
        Relay->transform()->set_localPosition(NuvroEngine::Vector3{0.0f, 0.0f, 0.0f});
}

void DamageOverTimeVisual::Finish()
{
    if (NuvroEngine::Object::op_Implicit(Particles.Get()))
    {
        Particles->set_emissionEnabled(false);
        // The delay gives particles already in the air time to fade.
        Game::Core::ObjectPool::ReleaseAfter(Particles->gameObject(), Particles->duration());
    }
    Particles = nullptr;
    if (NuvroEngine::Object::op_Implicit(AnchorA.Get()))
        Game::Core::ObjectPool::Spawn(System::String::New(kFinishPath), AnchorA->position(), true);
    if (Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance())
    {
        Game::Core::SoundPlayRequest request;
        request.name = kFinishSound;
        sounds->Play(request);
    }
    // Comes last, because everything above still uses this object and its anchors.
    Game::Core::ObjectPool::Release(gameObject());
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::DamageOverTimeVisual, NuvroEngine::NovaBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "DamageOverTimeVisual")
{
    using Game::AbilityEffects::DamageOverTimeVisual;
    c.Field("Relay", &DamageOverTimeVisual::Relay);
    c.Field("AnchorA", &DamageOverTimeVisual::AnchorA);
    c.Field("AnchorB", &DamageOverTimeVisual::AnchorB);
    c.Field("BasePoint", &DamageOverTimeVisual::BasePoint);
    c.Field("Particles", &DamageOverTimeVisual::Particles);
    c.Method("OnEnable", &DamageOverTimeVisual::OnEnable);
    c.Method("OnDisable", &DamageOverTimeVisual::OnDisable);
    c.Method("OnAnimationEvent", &DamageOverTimeVisual::OnAnimationEvent);
    c.Method("ResetBody", &DamageOverTimeVisual::ResetBody);
    c.Method("Finish", &DamageOverTimeVisual::Finish);
}
