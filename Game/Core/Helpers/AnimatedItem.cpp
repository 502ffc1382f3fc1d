#include "Game/Core/Helpers/AnimatedItem.h"

#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/AnimationModule/Animation.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Core
{
using ScriptRuntime::Ref;

void AnimatedItem::OnEnable()
{
    if (NuvroEngine::Object::op_Implicit(animatorHelper.Get()))
        animatorHelper->add_SoundEvent(AnimatorHelper::SoundEventHandler(this, &AnimatedItem::OnSoundEvent));
}

void AnimatedItem::OnDisable()
{
    if (animatorHelper.Get() != nullptr)
        animatorHelper->remove_SoundEvent(AnimatorHelper::SoundEventHandler(this, &AnimatedItem::OnSoundEvent));
}

void AnimatedItem::Appear()
{
    if (appearSound.Get() != nullptr && appearSound->Length() > 0)
        PlayOneShotEffect(appearSound->ToUtf8());
}

void AnimatedItem::OnSoundEvent(Ref<NuvroEngine::AnimationEvent> animationEvent)
{
    if (IsFinishEvent(animationEvent))
        Finish();
}

bool AnimatedItem::IsFinishEvent(const Ref<NuvroEngine::AnimationEvent>& animationEvent)
{
    if (animationEvent.Get() == nullptr)
        return false;
    Ref<System::String> text = animationEvent->stringParameter();
    return text.Get() != nullptr && text->ToUtf8() == kFinishEvent;
}
} // namespace Game::Core

NUVRO_SCRIPT_CLASS(Game::Core::AnimatedItem, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Core", "AnimatedItem")
{
    using Game::Core::AnimatedItem;
    c.Field("animator", &AnimatedItem::animator);
    c.Field("animatorHelper", &AnimatedItem::animatorHelper);
    c.Field("appearSound", &AnimatedItem::appearSound);
    c.Field("effectOrigin", &AnimatedItem::effectOrigin);
    c.Field("spin", &AnimatedItem::spin);
    c.Method("ctor", &AnimatedItem::ctor);
    c.Method("OnEnable", &AnimatedItem::OnEnable).Virtual();
    c.Method("OnDisable", &AnimatedItem::OnDisable).Virtual();
    c.Method("Appear", &AnimatedItem::Appear).Virtual();
    c.Method("OnSoundEvent", &AnimatedItem::OnSoundEvent);
}
