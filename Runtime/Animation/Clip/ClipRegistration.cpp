// The motion and animation clip classes, with their messages, join the engine as one
// module.

#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
void RegisterAnimationClipModule(ModuleCallbackRegistry&)
{
    RegisterAnimationClipClasses();
}

ModuleDeclaration s_AnimationClipModule("AnimationClips", &RegisterAnimationClipModule);
} // namespace
