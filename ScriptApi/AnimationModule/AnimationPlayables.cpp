/*
 * Builds the animator controller's playable wrapper and registers the animation wrapper structs
 * with the script runtime. A handle goes from New into an empty wrapper through SetHandle, which
 * refuses it when a valid one is held and has its kind checked against the wrapper's script class
 * before storing it. The macro at the end gives each struct the same small script face: the handle
 * field and GetHandle.
 */
#include "ScriptApi/AnimationModule/AnimationPlayables.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace NuvroEngine::Animations
{
AnimatorControllerPlayable AnimatorControllerPlayable::New(Playables::PlayableHandle handle)
{
    // The wrapper has to start on the null handle, because SetHandle tests m_Handle before it
    // writes it.
    AnimatorControllerPlayable wrapper{Playables::PlayableHandle::Null()};
    wrapper.SetHandle(handle);
    return wrapper;
}

AnimatorControllerPlayable AnimatorControllerPlayable::Null()
{
    // Built on the first call and returned by value, so a caller that sets a handle on its copy
    // leaves the shared instance null.
    static const AnimatorControllerPlayable instance = New(Playables::PlayableHandle::Null());
    return instance;
}

void AnimatorControllerPlayable::SetHandle(Playables::PlayableHandle handle)
{
    if (m_Handle.IsValid())
        ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "Cannot call SetHandle on an AnimatorControllerPlayable that already holds a handle.");
    // The check runs before the assignment, so a raise leaves m_Handle untouched.
    m_Handle = Playables::CheckedPlayableHandle(handle, ScriptRuntime::ClassOf<AnimatorControllerPlayable>());
}
} // namespace NuvroEngine::Animations

// The script name comes from #Type, so renaming a C++ struct also renames it for scripts.
#define NUVRO_ANIMATION_PLAYABLE(Namespace, Type, scriptNamespace)                                                                 \
    NUVRO_SCRIPT_STRUCT(Namespace::Type, "NuvroEngine.AnimationModule.dll", scriptNamespace, #Type)                                 \
    {                                                                                                                               \
        c.Field("m_Handle", &Namespace::Type::m_Handle);                                                                            \
        c.Method("GetHandle", &Namespace::Type::GetHandle);                                                                         \
    }

NUVRO_ANIMATION_PLAYABLE(NuvroEngine::Animations, AnimationClipPlayable, "NuvroEngine.Animations")
NUVRO_ANIMATION_PLAYABLE(NuvroEngine::Animations, AnimationLayerMixerPlayable, "NuvroEngine.Animations")
NUVRO_ANIMATION_PLAYABLE(NuvroEngine::Animations, AnimationMixerPlayable, "NuvroEngine.Animations")
NUVRO_ANIMATION_PLAYABLE(NuvroEngine::Animations, AnimationMotionXToDeltaPlayable, "NuvroEngine.Animations")
NUVRO_ANIMATION_PLAYABLE(NuvroEngine::Animations, AnimationOffsetPlayable, "NuvroEngine.Animations")
NUVRO_ANIMATION_PLAYABLE(NuvroEngine::Animations, AnimationPosePlayable, "NuvroEngine.Animations")
NUVRO_ANIMATION_PLAYABLE(NuvroEngine::Animations, AnimationRemoveScalePlayable, "NuvroEngine.Animations")
NUVRO_ANIMATION_PLAYABLE(NuvroEngine::Animations, AnimatorControllerPlayable, "NuvroEngine.Animations")
NUVRO_ANIMATION_PLAYABLE(NuvroEngine::Experimental::Animations, AnimationScriptPlayable, "NuvroEngine.Experimental.Animations")
