// Grab passes join the engine with their module: applied passes grab through this folder.

#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Shaders/GrabPass/GrabPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
void ApplyGrabPass(int32_t textureName, ShaderPassContext& context, GrabPassMap* grabs)
{
    if (grabs != nullptr)
        GrabPass::ApplyFromMap(textureName, context, *grabs);
    else
        GrabPass::Apply(textureName, context);
}

void RegisterGrabPasses(ModuleCallbackRegistry&)
{
    SetGrabPassApplyFunction(&ApplyGrabPass);
}

ModuleDeclaration s_GrabPassModule("GrabPass", &RegisterGrabPasses);
} // namespace
