#pragma once
// The game's shared animated item: an object with an animator and an animator helper that
// plays an appear sound when it appears and finishes when its helper reports the finish
// text. Variants override the appear step and add their own handlers.

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace NuvroEngine
{
class Transform;
}

namespace Game::Core
{
class AnimatedItem : public NuvroEngine::NovaBehaviour
{
public:
    // The string parameter of the animation event on which an item finishes.
    static constexpr const char* kFinishEvent = "ItemFinished";

    void ctor() { appearSound = System::String::New(""); }

    // Listens to its helper's sound events while enabled.
    virtual void OnEnable();
    virtual void OnDisable();
    // Plays the appear sound on the effects group when it has one.
    virtual void Appear();
    void OnSoundEvent(ScriptRuntime::Ref<NuvroEngine::AnimationEvent> animationEvent);
    // What an item does once its helper reports the finish text; the base does nothing
    // yet.
    virtual void Finish() {}

    static bool IsFinishEvent(const ScriptRuntime::Ref<NuvroEngine::AnimationEvent>& animationEvent);

    ScriptRuntime::Ref<NuvroEngine::Animator> animator;
    ScriptRuntime::Ref<AnimatorHelper> animatorHelper;
    ScriptRuntime::Ref<System::String> appearSound;
    ScriptRuntime::Ref<NuvroEngine::Transform> effectOrigin;
    bool spin;
};
} // namespace Game::Core
