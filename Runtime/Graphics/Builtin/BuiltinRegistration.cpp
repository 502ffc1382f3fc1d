// The built-ins join the engine: render-target clears reach the built-in clear shader,
// blits reach the built-in blit materials, custom render textures are drawn once a frame
// (and prepared once graphics are up), materials find their textures through the
// texture classes, the built-in textures are made once graphics are up (they upload at
// once) and are forgotten before the objects go at shut-down, with the cached blit
// materials; the render loops light with the attenuation ramp; new primitives draw with
// the default material.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Builtin/BuiltinClearShader.h"
#include "Runtime/Graphics/Builtin/BuiltinTextures.h"
#include "Runtime/Graphics/Builtin/CustomRenderTextureDrawing.h"
#include "Runtime/Graphics/Builtin/GraphicsBlitting.h"
#include "Runtime/Graphics/Lighting/SceneLighting.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureShaderSource.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/NuvroPropertySheet.h"

namespace
{
void CreateBuiltinTexturesWithGraphics()
{
    if (HasGfxDevice())
        CreateBuiltinTextures();
}

void PrepareCustomRenderTexturesWithGraphics()
{
    if (HasGfxDevice())
        GetEngineCustomRenderTextureManager().OnGraphicsInitialized();
}

// Material 0 of the primitive's renderer: the render pipeline's default for it, else the
// built-in default material.
void SetPrimitiveDefaultMaterial(GameObject& primitive)
{
    Renderer* renderer = primitive.QueryComponent<Renderer>();
    if (renderer == nullptr)
        return;
    Material* material = Material::GetRendererDefaultMaterial(renderer->GetInstanceID());
    renderer->SetMaterialCount(1);
    renderer->SetMaterialID(material != nullptr ? material->GetInstanceID() : 0, 0);
}

void RegisterGraphicsBuiltins(ModuleCallbackRegistry&)
{
    GetPrimitiveHooks().setMaterial = &SetPrimitiveDefaultMaterial;
    SetClearShaderAccess(&GetBuiltinClearShader());
    SetShaderTextureResolver(&ResolveTextureShaderSource);
    InstallGraphicsBlitFunctions();
    InstallCustomRenderTextureMaterialFunctions();
    SetCustomRenderTextureManager(&GetEngineCustomRenderTextureManager());
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateUpdateCustomRenderTextures, &UpdateCustomRenderTextures);
    GetSceneLightingFunctions().getAttenuationTexture = [] { return static_cast<Texture*>(GetAttenuationTexture()); };
    // A restarted engine registers its modules again; each callback stays listed once.
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.didInitialiseEngineGraphics.Unregister(&CreateBuiltinTexturesWithGraphics);
    callbacks.didInitialiseEngineGraphics.RegisterOnce(&CreateBuiltinTexturesWithGraphics);
    callbacks.didInitialiseEngineGraphics.Unregister(&PrepareCustomRenderTexturesWithGraphics);
    callbacks.didInitialiseEngineGraphics.RegisterOnce(&PrepareCustomRenderTexturesWithGraphics);
    callbacks.beforeCleanupObjects.Unregister(&ReleaseBuiltinTextures);
    callbacks.beforeCleanupObjects.RegisterOnce(&ReleaseBuiltinTextures);
    callbacks.beforeCleanupObjects.Unregister(&ForgetBuiltinBlitMaterials);
    callbacks.beforeCleanupObjects.RegisterOnce(&ForgetBuiltinBlitMaterials);
}

ModuleDeclaration s_GraphicsBuiltinsModule("GraphicsBuiltins", &RegisterGraphicsBuiltins);
} // namespace
