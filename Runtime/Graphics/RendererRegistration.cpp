// The renderer classes of this folder join the engine with the core module, with the
// graphics steps after a scene load and the device flush that starts the shut-down.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/BillboardAsset.h"
#include "Runtime/Graphics/BillboardRenderer.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/LODGroup.h"
#include "Runtime/Graphics/LineRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/TrailRenderer.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
// An age below zero fits no pooled entry: every free one goes, those in use stay.
void ReleaseUnusedRenderBuffers()
{
    if (RenderBufferManager* pool = GetRenderBufferManager())
        pool->GarbageCollect(-1);
}

void InvalidateDeviceStateAfterSceneLoad()
{
    if (HasGfxDevice())
        GetGfxDevice().InvalidateState();
}

// Nothing is destroyed while the device still has graphics jobs or GPU work that may
// read it.
void FlushGraphicsDeviceBeforeCleanup()
{
    if (!HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    device.WaitOnPendingJobFences();
    device.Finish();
}

void RegisterGraphicsRendererClasses(ModuleCallbackRegistry&)
{
    RegisterRendererClass();
    RegisterLineRendererClass();
    RegisterTrailRendererClass();
    RegisterBillboardAssetClass();
    RegisterBillboardRendererClass();
    RegisterLODGroupClass();
    SetEngineLifecycleStep(kCleanupFlushGraphicsDevice, &FlushGraphicsDeviceBeforeCleanup);
    SetPostSceneLoadStep(kPostSceneLoadReleaseRenderBuffers, &ReleaseUnusedRenderBuffers);
    SetPostSceneLoadStep(kPostSceneLoadInvalidateGraphicsState, &InvalidateDeviceStateAfterSceneLoad);
}

ModuleDeclaration s_GraphicsRendererModule("GraphicsRenderers", &RegisterGraphicsRendererClasses);
}
