#pragma once
// A tappable animated prop: its animator, the animator's event receiver whose sound events
// play the prop's sound while it is enabled, and the sound name (none by default). A tap
// plays the animator's action state, or the prop's fallback reaction when the animator has
// no such state.

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Core
{
class TappableProp : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kActionState = "PropAction";

    void ctor() { soundName = System::String::New(""); }
    void OnEnable();
    void OnDisable();
    void OnSoundEvent(ScriptRuntime::Ref<NuvroEngine::AnimationEvent> animationEvent);
    // Plays the sound name when it is not empty.
    virtual void PlaySound();
    void OnTap();
    virtual void FallbackReaction() {}

    ScriptRuntime::Ref<NuvroEngine::Animator> animator;
    ScriptRuntime::Ref<AnimatorHelper> animatorHelper;
    ScriptRuntime::Ref<System::String> soundName;
};
} // namespace Game::Core
