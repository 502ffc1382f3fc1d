// Grab passes join the engine with their module: applied passes grab through this folder.

#include "Runtime/Graphics/RenderTargetCamera.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Shaders/FastPropertyName.h"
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

GrabPassMap* CreateGrabPassSet() { return new GrabPassMap(); }

void DestroyGrabPassSet(GrabPassMap* set) { delete set; }

// A named texture is grabbed once per run; the default one again at every grab pass.
bool PrepareGrabPassOfSet(GrabPassMap& set, int32_t textureName)
{
    CurrentCameraInfo camera;
    ShaderPassContext* global = GetGlobalShaderPassContext();
    if (global == nullptr || !GetCurrentCameraInfo(camera))
        return false;
    return GrabPass::Prepare(set, textureName, camera, *global) && textureName != FastPropertyName::kNone;
}

void RegisterGrabPasses(ModuleCallbackRegistry&)
{
    SetGrabPassApplyFunction(&ApplyGrabPass);
    GrabPassSetFunctions functions;
    functions.create = &CreateGrabPassSet;
    functions.prepare = &PrepareGrabPassOfSet;
    functions.destroy = &DestroyGrabPassSet;
    SetGrabPassSetFunctions(functions);
}

ModuleDeclaration s_GrabPassModule("GrabPass", &RegisterGrabPasses);
} // namespace
