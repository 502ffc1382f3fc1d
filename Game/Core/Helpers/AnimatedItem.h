#pragma once
// The game's shared animated item: a pooled object with an animator and an animator helper
// that plays its intro and then pops when its helper reports the pop text (or at once
// when the animator has no intro state): it hands itself back to the object pool and
// leaves a pooled effect and a sound at its place, the effect turned at random when asked.
// Variants override the appear step and add their own handlers to the same events.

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
    static constexpr const char* kIntroState = "Intro";
    // The string parameter of the animation event on which an item pops.
    static constexpr const char* kFinishEvent = "ItemFinished";
    static constexpr const char* kPopEffectPath = "Effects/ItemPop";
    static constexpr const char* kPopSound = "Sounds/ItemPop";

    void ctor() { appearSound = System::String::New(""); }

    // Listens to its helper's sound events while enabled; without a helper both end with
    // the null-reference error.
    virtual void OnEnable();
    virtual void OnDisable();
    // Plays the appear sound on the effects group when it has one.
    virtual void Appear();
    // Plays the intro state, or pops at once when the animator has none on layer 0.
    virtual void PlayIntro();
    void OnSoundEvent(ScriptRuntime::Ref<NuvroEngine::AnimationEvent> animationEvent);
    // The pop: back to the pool (in its next pass), the pooled effect at the effect origin
    // (or the item's own place), the pop sound, then the effect's random turn.
    void Finish();

    static bool IsFinishEvent(const ScriptRuntime::Ref<NuvroEngine::AnimationEvent>& animationEvent);

    ScriptRuntime::Ref<NuvroEngine::Animator> animator;
    ScriptRuntime::Ref<AnimatorHelper> animatorHelper;
    ScriptRuntime::Ref<System::String> appearSound;
    // Kept for the variants; the base never reads it.
    ScriptRuntime::Ref<ScriptRuntime::Object> linkedObject;
    ScriptRuntime::Ref<NuvroEngine::Transform> effectOrigin;
    bool spin;
};
} // namespace Game::Core
