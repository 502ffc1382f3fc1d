#pragma once
// Test support: registers the engine classes an animator needs (clips, avatars, the
// controllers and the animator itself) in a test that builds animators without starting
// the animation module.

#include "Runtime/Animation/Animator/AnimatorComponent.h"
#include "Runtime/Animation/Assets/AnimatorController.h"
#include "Runtime/Animation/Assets/AnimatorOverrideController.h"
#include "Runtime/Animation/Assets/Avatar.h"
#include "Runtime/Animation/Assets/RuntimeAnimatorController.h"
#include "Runtime/Animation/Clip/AnimationClip.h"

inline void RegisterAnimatorTestClasses()
{
    RegisterAnimationClipClasses();
    RegisterAvatarClass();
    RegisterRuntimeAnimatorControllerClass();
    RegisterAnimatorControllerClass();
    RegisterAnimatorOverrideControllerClass();
    RegisterAnimatorClasses();
}
