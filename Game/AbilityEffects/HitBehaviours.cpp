/*
 * Plays an ability's animation and turns its events into the hit. Run starts the state and mostly
 * ends at once; the effect comes later, when the animation sends an event whose text is split into
 * a name and an argument. The immediate behaviour is the exception and resolves inside Run, while
 * the charge behaviour plays its state and handles no event. The bonus drop does not call Resolve:
 * it spawns its drop and applies the extras itself.
 */
#include "Game/AbilityEffects/HitBehaviours.h"

#include <cmath>

#include "Game/Battle/BattleManager.h"
#include "Game/Battle/DropSpawner.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;
using NuvroEngine::Vector3;

ScriptRuntime::IEnumerator HitBehaviour::Run()
{
    PlayOnUser(AbilityState(kDefaultState), true);
    // The co_return makes this a coroutine, so the state is played when the run is first stepped,
    // not when Run is called.
    co_return;
}

void HitBehaviour::OnAnimationEvent(EventRef animationEvent)
{
    const EventWords words = SplitEvent(animationEvent);
    // The whole name must match, so "MinorHit" is ignored although it ends in "Hit". An unknown
    // argument, as in "Hit:Other", still resolves but does not shake.
    if (words.name != HitEvent)
        return;
    Resolve();
    if (words.argument == ShakeWord)
        ShakeView(UserSideView, animationEvent->floatParameter());
}

ScriptRuntime::IEnumerator InstantBehaviour::Run()
{
    const Ref<System::String>& state = Definition->AnimationState();
    if (state == nullptr || state->Length() == 0)
    {
        // The damage falls in the first step; the yield then holds the run open for one more
        // frame.
        Resolve();
        co_yield nullptr;
        co_return;
    }
    // The false keeps the state off the side view. There is no yield on this path, so playing and
    // resolving both happen in the first step.
    PlayOnUser(state, false);
    Resolve();
}

ScriptRuntime::IEnumerator ChargeStateBehaviour::Run()
{
    const Ref<System::String>& state = Definition->AnimationState();
    const std::string base = System::String::Utf8Of(state);
    // A state "Strike" plays "Strike_Charge".
    PlayOnUser(System::String::New(base + kChargeSuffix), true);
    co_return;
}

ScriptRuntime::IEnumerator PartEffectBehaviour::Run()
{
    return PlayStateOrResolveLater();
}

void PartEffectBehaviour::OnAnimationEvent(EventRef animationEvent)
{
    if (WholeEvent(animationEvent) == HitEvent)
        Resolve();
}

void PartEffectBehaviour::OnThirdAnimationEvent(EventRef animationEvent)
{
    const EventWords words = SplitEvent(animationEvent);
    // Without a child path the event is dropped whole, with its sound and shake.
    if (words.name != kPartEffectWord || !words.hasArgument)
        return;
    // A part that is not found costs the effect alone; the sound and the shake below still follow.
    if (Ref<NuvroEngine::Transform> part = ThirdAnimatorChild(User, words.argument))
        Game::Core::ObjectPool::Spawn(System::String::New(kEffectPath), part->position(), true);
    if (Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance())
    {
        Game::Core::SoundPlayRequest request;
        request.name = kSound;
        request.group = Game::Core::SoundGroup::EffectsGroup;
        player->Play(request);
    }
    ShakeView(UserSideView, kShakeStrength);
}

ScriptRuntime::IEnumerator BonusDropBehaviour::Run()
{
    PlayOnUser(AbilityState(kDefaultState), true);
    co_return;
}

void BonusDropBehaviour::OnAnimationEvent(EventRef animationEvent)
{
    if (SplitEvent(animationEvent).name != HitEvent)
        return;
    Ref<NuvroEngine::Transform> anchor;
    const Ref<System::String>& child = Definition->StatusObjectA();
    if (child != nullptr && child->Length() > 0 && User->m_Animator != nullptr)
        anchor = User->m_Animator->transform()->Find(child);
    // Falls back to the figure's own drop anchor when no child is named, there is no animator or
    // the child is not found. If that is missing too, the hit ends without drop or extras.
    if (anchor == nullptr)
        anchor = User->m_DropAnchor;
    if (anchor == nullptr)
        return;
    Vector3 at = ToOverlay(anchor->position());
    const float facing = User->transform()->localScale().z;
    const Vector3 offset = Definition->EffectOffset();
    // Only the sign of the depth scale counts: an offset of 2 stays 2 for a scale of 1.5, becomes
    // -2 for -1.5 and 0 for 0. It is added after ToOverlay, so it is measured in overlay
    // coordinates.
    at.x += offset.x * (facing > 0.0f ? 1.0f : (facing < 0.0f ? -1.0f : 0.0f));
    at.y += offset.y;
    Ref<Game::Battle::BattleManager> battle = Game::Battle::BattleManager::Instance();
    // Without a battle manager the drop counts as the second side's.
    const bool firstSide = battle != nullptr && battle->FirstFigure().Get() == User.Get();
    Game::Battle::DropSpawner::Instance()->SpawnBonus(firstSide, at.x, at.y, at.z);
    if (ExtrasAtHit())
        ApplyExtras();
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::HitBehaviour, Game::AbilityEffects::AbilityBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "HitBehaviour")
{
    c.Method("OnAnimationEvent", &Game::AbilityEffects::HitBehaviour::OnAnimationEvent).Virtual();
}

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::InstantBehaviour, Game::AbilityEffects::AbilityBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects", "InstantBehaviour")
{
}

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::ChargeStateBehaviour, Game::AbilityEffects::AbilityBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects",
                   "ChargeStateBehaviour")
{
}

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::PartEffectBehaviour, Game::AbilityEffects::AbilityBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects",
                   "PartEffectBehaviour")
{
    c.Method("OnAnimationEvent", &Game::AbilityEffects::PartEffectBehaviour::OnAnimationEvent).Virtual();
    c.Method("OnThirdAnimationEvent", &Game::AbilityEffects::PartEffectBehaviour::OnThirdAnimationEvent).Virtual();
}

// The event handler is registered as virtual under its own name, as for the other behaviours here
// that override it.
NUVRO_SCRIPT_CLASS(Game::AbilityEffects::BonusDropBehaviour, Game::AbilityEffects::AbilityBehaviour, "Game.AbilityEffects.dll", "Game.AbilityEffects",
                   "BonusDropBehaviour")
{
    c.Method("OnAnimationEvent", &Game::AbilityEffects::BonusDropBehaviour::OnAnimationEvent).Virtual();
}
