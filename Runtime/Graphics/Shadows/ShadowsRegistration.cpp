// The shadow system joins the engine once graphics are up: the render loops then get real
// shadow maps, and the shadow maps they cache go back to the temporary texture pool when
// a camera's frame ends. It leaves with the objects at shut-down.

#include "Runtime/Camera/ShadowMapCache.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Shadows/EngineShadowRendering.h"
#include "Runtime/Graphics/Shadows/ScreenSpaceShadows.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
void ReleaseCachedShadowMap(Texture* texture) { GetEngineShadowRendering().ReleaseTemporaryTexture(texture); }

void InstallShadowsAfterGraphics()
{
    SetShadowRendering(&GetEngineShadowRendering());
    ShadowMapCache::SetReleaseTextureFunction(&ReleaseCachedShadowMap);
}

void UninstallShadowsAfterObjects()
{
    if (GetShadowRendering() == &GetEngineShadowRendering())
        SetShadowRendering(nullptr);
    ShadowMapCache::SetReleaseTextureFunction(nullptr);
    ResetScreenSpaceShadowMaterial();
}

void RegisterShadowsModule(ModuleCallbackRegistry&)
{
    GetGlobalCallbacks().didInitialiseEngineGraphics.RegisterOnce(&InstallShadowsAfterGraphics);
    GetGlobalCallbacks().afterCleanupObjects.RegisterOnce(&UninstallShadowsAfterObjects);
}

ModuleDeclaration s_ShadowsModule("Shadows", &RegisterShadowsModule);
} // namespace
