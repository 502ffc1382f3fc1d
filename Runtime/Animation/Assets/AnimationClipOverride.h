#pragma once
// One pair of an override controller: the clip of the base controller and the clip that
// plays in its place.

#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/BaseClasses/PPtr.h"

struct AnimationClipOverride
{
    PPtr<AnimationClip> m_OriginalClip;
    PPtr<AnimationClip> m_OverrideClip;

    PPtr<AnimationClip> GetOverrideClip() const { return m_OverrideClip; }
    // The override when it names a live clip, else the original.
    PPtr<AnimationClip> GetEffectiveClip() const { return m_OverrideClip.Get() != nullptr ? m_OverrideClip : m_OriginalClip; }
};
