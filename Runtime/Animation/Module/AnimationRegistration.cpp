// The animation module joins the engine: its clip, controller, override controller, avatar, mask, animator,
// legacy animation and constraint classes with their messages, and its start-up and shut-down with the engine's modules.

#include "Runtime/Animation/Animator/AnimatorComponent.h"
#include "Runtime/Animation/Assets/AnimatorController.h"
#include "Runtime/Animation/Assets/AnimatorOverrideController.h"
#include "Runtime/Animation/Assets/Avatar.h"
#include "Runtime/Animation/Assets/AvatarMask.h"
#include "Runtime/Animation/Assets/RuntimeAnimatorController.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Constraints/Constraints.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Module/KolvexAnimation.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
ModuleDescriptor s_AnimationModuleDescriptor = {"Animation", false};

void RegisterAnimationModule(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_AnimationModuleDescriptor);
    registry.moduleInitialize.Register(&kolvex::InitializeAnimationModule);
    registry.moduleCleanup.Register(&kolvex::CleanupAnimationModule);
    RegisterAnimationClipClasses();
    RegisterRuntimeAnimatorControllerClass();
    RegisterAnimatorControllerClass();
    RegisterAnimatorOverrideControllerClass();
    RegisterAvatarClass();
    RegisterAvatarMaskClass();
    RegisterAnimatorClasses();
    legacy::RegisterLegacyAnimationClasses();
    RegisterConstraintClasses();
}

ModuleDeclaration s_AnimationDeclaration("Animation", &RegisterAnimationModule);
} // namespace
