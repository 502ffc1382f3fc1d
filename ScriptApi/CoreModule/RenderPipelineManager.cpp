/*
 * Runs script render pipelines for the engine. Each render-loop call compares the asset it is
 * given with the stored one, tears the old one down when they differ, asks the asset for a
 * pipeline when no usable one is stored, and then renders with it. The asset and the pipeline are
 * kept through strong handles, which share one record per runtime generation with the pipelines'
 * events. The class registrations at the end expose the cleanup and render entry points under
 * fixed names.
 */
#include "ScriptApi/CoreModule/RenderPipelineManager.h"

#include <mutex>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/SupportedRenderingFeatures.h"

namespace NuvroEngine::Experimental::Rendering
{
namespace
{
// The manager's statics and the pipelines' events, one record per start of the script
// runtime; an earlier start's record is retired untouched (its objects died with it).
struct PipelineStatics
{
    // RuntimeGeneration() at the time the record was made; a different value makes PipelineState()
    // start a new record.
    uint64_t generation = 0;
    // Both are strong handles with 0 for nothing held, written through HoldIn and read through
    // HeldBy.
    uint32_t currentAsset = 0;
    uint32_t currentPipeline = 0;
    ScriptRuntime::Event<Ref<ScriptRuntime::Array<Ref<Camera>>>> beginFrameRendering;
    ScriptRuntime::Event<Ref<Camera>> beginCameraRendering;
    // Keeps the previous record reachable; nothing here deletes it or frees its handles.
    PipelineStatics* retired = nullptr;
};

// Recursive because the subscription methods hold it while PipelineState() locks it again on the
// same thread.
std::recursive_mutex s_PipelineStaticsLock;
PipelineStatics* s_PipelineStatics = nullptr;

// The returned reference outlives the lock, which works because records are never deleted. A
// caller that changes an event has to take the lock itself.
PipelineStatics& PipelineState()
{
    std::lock_guard<std::recursive_mutex> lock(s_PipelineStaticsLock);
    const uint64_t generation = ScriptRuntime::RuntimeGeneration();
    if (s_PipelineStatics == nullptr || s_PipelineStatics->generation != generation)
    {
        PipelineStatics* fresh = new PipelineStatics();
        fresh->generation = generation;
        fresh->retired = s_PipelineStatics;
        s_PipelineStatics = fresh;
    }
    return *s_PipelineStatics;
}

// The new handle is taken before the old one is freed, so storing the same object again never
// leaves it without a strong handle. A null object stores 0 and releases what was held.
void HoldIn(uint32_t& handle, ScriptRuntime::Object* object)
{
    const uint32_t previous = handle;
    handle = object != nullptr ? ScriptRuntime::NewStrongHandle(object) : 0;
    if (previous != 0)
        ScriptRuntime::FreeHandle(previous);
}

// The cast is unchecked, so T has to match the type that was stored in that handle.
template<typename T>
Ref<T> HeldBy(uint32_t handle)
{
    return handle != 0 ? Ref<T>(static_cast<T*>(ScriptRuntime::GetHandleTarget(handle))) : Ref<T>();
}
} // namespace

// The base draws nothing. An override calls it first to get the disposed check.
void ScriptableRenderPipelineBase::Render(intptr_t, Ref<ScriptRuntime::Array<Ref<Camera>>>)
{
    CheckNotDisposed();
}

void ScriptableRenderPipelineBase::CheckNotDisposed()
{
    if (!m_Disposed)
        return;
    // Taken from the object's runtime class, so the message names the derived pipeline and not
    // this base.
    const std::string name = ScriptRuntime::GetObjectClass(this)->FullName();
    ScriptRuntime::RaiseCorlibException("System", "ObjectDisposedException", "The render pipeline " + name + " was disposed and cannot render.");
}

void ScriptableRenderPipelineBase::add_beginFrameRendering(const CameraListHandler& handler)
{
    // Held across both the lookup and the change, so that two threads cannot alter the handler
    // list at once.
    std::lock_guard<std::recursive_mutex> lock(s_PipelineStaticsLock);
    PipelineState().beginFrameRendering.Add(handler);
}

void ScriptableRenderPipelineBase::remove_beginFrameRendering(const CameraListHandler& handler)
{
    std::lock_guard<std::recursive_mutex> lock(s_PipelineStaticsLock);
    PipelineState().beginFrameRendering.Remove(handler);
}

void ScriptableRenderPipelineBase::add_beginCameraRendering(const CameraHandler& handler)
{
    std::lock_guard<std::recursive_mutex> lock(s_PipelineStaticsLock);
    PipelineState().beginCameraRendering.Add(handler);
}

void ScriptableRenderPipelineBase::remove_beginCameraRendering(const CameraHandler& handler)
{
    std::lock_guard<std::recursive_mutex> lock(s_PipelineStaticsLock);
    PipelineState().beginCameraRendering.Remove(handler);
}

Ref<RenderPipelineAsset> RenderPipelineManager::currentAsset() { return HeldBy<RenderPipelineAsset>(PipelineState().currentAsset); }
Ref<ScriptableRenderPipelineBase> RenderPipelineManager::currentPipeline() { return HeldBy<ScriptableRenderPipelineBase>(PipelineState().currentPipeline); }
void RenderPipelineManager::set_currentPipeline(ScriptableRenderPipelineBase* pipeline) { HoldIn(PipelineState().currentPipeline, pipeline); }

void RenderPipelineManager::CleanupRenderPipeline()
{
    Ref<RenderPipelineAsset> asset = currentAsset();
    if (asset.Get() == nullptr)
        return;
    // Runs while the asset is still current; its handle and the pipeline's are released only
    // afterwards.
    asset->DestroyCreatedInstances();
    HoldIn(PipelineState().currentAsset, nullptr);
    set_currentPipeline(nullptr);
    // A fresh object puts the default features back in place of whatever was active under the
    // pipeline.
    SupportedRenderingFeatures::set_active(ScriptRuntime::New<SupportedRenderingFeatures>().Get());
}

void RenderPipelineManager::PrepareRenderPipeline(RenderPipelineAsset* asset)
{
    // On a change of asset the cleanup drops the pipeline too, so the new asset does not inherit
    // it. A null asset ends here with nothing current.
    if (asset != currentAsset().Get())
    {
        if (currentAsset().Get() != nullptr)
            CleanupRenderPipeline();
        HoldIn(PipelineState().currentAsset, asset);
    }
    if (asset == nullptr)
        return;
    Ref<ScriptableRenderPipelineBase> pipeline = currentPipeline();
    // A disposed pipeline is replaced while its asset stays current, without a call to
    // DestroyCreatedInstances().
    if (pipeline.Get() != nullptr && !pipeline->disposed())
        return;
    // The base asset returns null here. That stores no pipeline, and the next render call asks
    // again.
    Ref<ScriptableRenderPipelineBase> created = asset->CreatePipeline();
    set_currentPipeline(created.Get());
}

void RenderPipelineManager::DoRenderLoop_Internal(Ref<ScriptRuntime::Object> pipe, Ref<ScriptRuntime::Array<Ref<Camera>>> cameras, intptr_t loopPtr)
{
    // Has to come before the static_cast below, which checks nothing. A null asset is let through,
    // since that is how the current pipeline gets torn down.
    if (pipe.Get() != nullptr && !ScriptRuntime::IsSubclassOf(ScriptRuntime::GetObjectClass(pipe.Get()), ScriptRuntime::ClassOf<RenderPipelineAsset>()))
        ScriptRuntime::RaiseCorlibException("System", "InvalidCastException", "The render pipeline asset is not a pipeline asset.");
    PrepareRenderPipeline(static_cast<RenderPipelineAsset*>(pipe.Get()));
    Ref<ScriptableRenderPipelineBase> pipeline = currentPipeline();
    if (pipeline.Get() != nullptr)
        pipeline->Render(loopPtr, cameras);
}
} // namespace NuvroEngine::Experimental::Rendering

using NuvroEngine::Experimental::Rendering::RenderPipelineAsset;
using NuvroEngine::Experimental::Rendering::RenderPipelineManager;
using NuvroEngine::Experimental::Rendering::ScriptableRenderPipelineBase;

NUVRO_SCRIPT_CLASS(ScriptableRenderPipelineBase, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.Rendering", "ScriptableRenderPipelineBase")
{
    c.Field("m_Disposed", &ScriptableRenderPipelineBase::m_Disposed);
}
NUVRO_SCRIPT_CLASS(RenderPipelineAsset, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.Rendering", "RenderPipelineAsset") {}
NUVRO_SCRIPT_CLASS(RenderPipelineManager, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.Rendering", "RenderPipelineManager")
{
    c.Method("CleanupRenderPipeline", &RenderPipelineManager::CleanupRenderPipeline);
    c.Method("DoRenderLoop_Internal", &RenderPipelineManager::DoRenderLoop_Internal);
}
