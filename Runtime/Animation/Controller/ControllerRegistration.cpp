// The former field names that stored controllers and avatars may still use join the
// tolerant reader's table when the engine registers its modules.

#include "Runtime/Animation/Controller/ControllerConstantTransfer.h"
#include "Runtime/Animation/Evaluation/AvatarConstantTransfer.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
void RegisterAnimationDataModule(ModuleCallbackRegistry&)
{
    kolvex::animation::RegisterControllerFieldRenames();
    kolvex::RegisterAvatarFieldRenames();
}

ModuleDeclaration s_AnimationDataModule("AnimationData", &RegisterAnimationDataModule);
} // namespace
