#pragma once
// Scriptable render pipelines: an asset makes a pipeline, which renders the cameras in
// place of the engine's built-in loop. The manager keeps the current asset and pipeline;
// without an asset the built-in path runs and none of this is used.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"

namespace NuvroEngine
{
class Camera;
}

namespace NuvroEngine::Experimental::Rendering
{
using ScriptRuntime::Ref;
class RenderPipelineAsset;

// The base of script render pipelines.
class ScriptableRenderPipelineBase : public ScriptRuntime::Object
{
public:
    using CameraListHandler = ScriptRuntime::Delegate<void(Ref<ScriptRuntime::Array<Ref<Camera>>>)>;
    using CameraHandler = ScriptRuntime::Delegate<void(Ref<Camera>)>;

    // Renders the cameras through the engine's render context (its address).
    virtual void Render(intptr_t renderContext, Ref<ScriptRuntime::Array<Ref<Camera>>> cameras);
    virtual void Dispose() { m_Disposed = true; }
    bool disposed() const { return m_Disposed; }
    void set_disposed(bool value) { m_Disposed = value; }

    // Subscriptions may come from any thread.
    static void add_beginFrameRendering(const CameraListHandler& handler);
    static void remove_beginFrameRendering(const CameraListHandler& handler);
    static void add_beginCameraRendering(const CameraHandler& handler);
    static void remove_beginCameraRendering(const CameraHandler& handler);

    bool m_Disposed;

protected:
    // Raises ObjectDisposedException once the pipeline is disposed.
    void CheckNotDisposed();
};

// What a pipeline asset does for the manager: make a pipeline, and destroy the ones it
// made when it stops being current.
class RenderPipelineAsset : public ScriptRuntime::Object
{
public:
    virtual Ref<ScriptableRenderPipelineBase> CreatePipeline() { return nullptr; }
    virtual void DestroyCreatedInstances() {}
};

class RenderPipelineManager : public ScriptRuntime::Object
{
public:
    static Ref<RenderPipelineAsset> currentAsset();
    static Ref<ScriptableRenderPipelineBase> currentPipeline();
    static void set_currentPipeline(ScriptableRenderPipelineBase* pipeline);

    // Called by the engine by name. Nothing happens without a current asset.
    static void CleanupRenderPipeline();
    // Called by the engine by name with the asset of the graphics settings.
    static void DoRenderLoop_Internal(Ref<ScriptRuntime::Object> pipe, Ref<ScriptRuntime::Array<Ref<Camera>>> cameras, intptr_t loopPtr);
    static void PrepareRenderPipeline(RenderPipelineAsset* asset);
};
} // namespace NuvroEngine::Experimental::Rendering
