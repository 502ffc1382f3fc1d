#pragma once
// The typed wrappers of the animation module's playable nodes. The controller's wrapper
// takes its handle once, through SetHandle, and refuses a second one.

#include "ScriptApi/CoreModule/PlayableWrappers.h"

namespace NuvroEngine::Animations
{
struct AnimationClipPlayable
{
    NUVRO_PLAYABLE_WRAPPER_MEMBERS(AnimationClipPlayable)
};
struct AnimationLayerMixerPlayable
{
    NUVRO_PLAYABLE_WRAPPER_MEMBERS(AnimationLayerMixerPlayable)
    NUVRO_PLAYABLE_WRAPPER_NULL(AnimationLayerMixerPlayable)
};
struct AnimationMixerPlayable
{
    NUVRO_PLAYABLE_WRAPPER_MEMBERS(AnimationMixerPlayable)
    NUVRO_PLAYABLE_WRAPPER_NULL(AnimationMixerPlayable)
};
struct AnimationMotionXToDeltaPlayable
{
    NUVRO_PLAYABLE_WRAPPER_MEMBERS(AnimationMotionXToDeltaPlayable)
    NUVRO_PLAYABLE_WRAPPER_NULL(AnimationMotionXToDeltaPlayable)
};
struct AnimationOffsetPlayable
{
    NUVRO_PLAYABLE_WRAPPER_MEMBERS(AnimationOffsetPlayable)
    NUVRO_PLAYABLE_WRAPPER_NULL(AnimationOffsetPlayable)
};
struct AnimationPosePlayable
{
    NUVRO_PLAYABLE_WRAPPER_MEMBERS(AnimationPosePlayable)
    NUVRO_PLAYABLE_WRAPPER_NULL(AnimationPosePlayable)
};
struct AnimationRemoveScalePlayable
{
    NUVRO_PLAYABLE_WRAPPER_MEMBERS(AnimationRemoveScalePlayable)
    NUVRO_PLAYABLE_WRAPPER_NULL(AnimationRemoveScalePlayable)
};

struct AnimatorControllerPlayable
{
    Playables::PlayableHandle m_Handle;

    // Starts from the null handle, then takes this one through SetHandle.
    static AnimatorControllerPlayable New(Playables::PlayableHandle handle);
    static AnimatorControllerPlayable Null();
    // Raises InvalidOperationException when the wrapper holds a valid handle already,
    // InvalidCastException for a valid handle of another kind; the old handle stays then.
    void SetHandle(Playables::PlayableHandle handle);
    Playables::PlayableHandle GetHandle() const { return m_Handle; }
    bool Equals(AnimatorControllerPlayable other) const { return m_Handle == other.m_Handle; }
};
} // namespace NuvroEngine::Animations

namespace NuvroEngine::Experimental::Animations
{
struct AnimationScriptPlayable
{
    NUVRO_PLAYABLE_WRAPPER_MEMBERS(AnimationScriptPlayable)
    NUVRO_PLAYABLE_WRAPPER_NULL(AnimationScriptPlayable)
};
} // namespace NuvroEngine::Experimental::Animations
