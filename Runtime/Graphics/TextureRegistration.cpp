// The texture classes of this folder join the engine with the core module, together
// with the temporary render-texture pool, which lives from start-up until shut-down: its
// textures go with the other objects, the pool itself once every object is gone.

#include "Runtime/Graphics/SparseTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/CustomRenderTexture.h"
#include "Runtime/Graphics/LowerResBlitTexture.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureArrays.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Modules/ModuleRegistration.h"

void InstallTextureQualityFunctions();

namespace
{
// The pool start-up made; one a test installed stays the test's.
RenderBufferManager* s_EnginePool = nullptr;

void DestroyEnginePool()
{
    if (s_EnginePool == nullptr)
        return;
    if (GetRenderBufferManager() == s_EnginePool)
        SetRenderBufferManager(nullptr);
    delete s_EnginePool;
    s_EnginePool = nullptr;
}

// Its textures are objects: they go under the registry lock before the sweeps.
void DestroyPooledRenderBuffers()
{
    if (RenderBufferManager* pool = GetRenderBufferManager())
        pool->Cleanup();
}

void CreateEnginePool()
{
    SetEngineLifecycleStep(kCleanupPooledRenderBuffers, &DestroyPooledRenderBuffers);
    SetEngineLifecycleStep(kCleanupRenderBufferManager, &DestroyEnginePool);
    if (GetRenderBufferManager() != nullptr)
        return;
    s_EnginePool = new RenderBufferManager();
    SetRenderBufferManager(s_EnginePool);
}

void RegisterGraphicsTextureClasses(ModuleCallbackRegistry&)
{
    RegisterTextureClass();
    RegisterSparseTextureClass();
    RegisterTexture2DClass();
    RegisterCubemapClass();
    RegisterTextureArrayClasses();
    RegisterRenderTextureClass();
    RegisterCustomRenderTextureClass();
    RegisterLowerResBlitTextureClass();
    InstallTextureQualityFunctions();
    CreateEnginePool();
}

ModuleDeclaration s_GraphicsTextureModule("GraphicsTextures", &RegisterGraphicsTextureClasses);
}
