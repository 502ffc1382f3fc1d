#pragma once
// The scripted render pipeline: when the graphics settings name a pipeline asset, its
// script object answers the default materials the engine uses in place of the built-in
// ones, and cameras hand their rendering to the script method
// "NuvroEngine.Experimental.Rendering.RenderPipelineManager.DoRenderLoop_Internal" with a
// native ScriptableRenderContext that lives for one camera render.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/ScriptingTypes.h"

class Camera;
class Material;
class Object;
class RenderingCommandBuffer;

// The default-material kinds and the pipeline asset's method that answers each.
enum RenderPipelineDefaultMaterial : int32_t
{
    kPipelineDefaultMaterial = 0,
    kPipelineDefaultParticleMaterial = 1,
    kPipelineDefaultLineMaterial = 2,
    kPipelineDefaultTerrainMaterial = 3,
    kPipelineDefaultUIMaterial = 4,
    kPipelineDefaultUIOverdrawMaterial = 5,
    kPipelineDefaultUIETC1SupportedMaterial = 6,
    kPipelineDefault2DMaterial = 7,
    kPipelineDefaultMaterialKindCount = 8,
};

// The native object behind the pipeline's answer (a material), or null: no pipeline
// asset, no such method, a null answer, or a kind outside the table (without touching
// the script runtime).
Object* GetDefaultMaterialFromRenderPipeline(int kind);
// The default-material kind a renderer of this type asks the pipeline for: the 2D kind
// for sprites, sprite masks, sprite shapes and tilemaps, the default material otherwise.
int GetRendererDefaultMaterialKind(uint32_t rendererType);
// The pipeline's default material for the renderer's kind as an instance ID, 0 for none
// (the material code then uses the built-in default); installed by this module.
int32_t GetRendererDefaultMaterialFromRenderPipeline(int32_t rendererInstanceID);
// The managed wrapper of the pipeline asset, or null.
ScriptingObjectPtr GetRenderPipelineScriptObject();
// The script runtime is up, the asset resolves and it has a script object.
bool IsScriptableRenderPipelineActive();

typedef void (*ScriptableRenderCallback)(void* userData);

// One camera render's context. Command buffers executed through it stay referenced
// until it goes.
class ScriptableRenderContext
{
public:
    // The first context makes the blit material all contexts share, from the shader
    // "Hidden/BlitCopyWithDepth"; while that shader is missing each new context logs
    // "Unable to use Blit. Shader is not yet initialized!" and goes without it.
    ScriptableRenderContext();
    ~ScriptableRenderContext();
    ScriptableRenderContext(const ScriptableRenderContext&) = delete;
    ScriptableRenderContext& operator=(const ScriptableRenderContext&) = delete;

    void SetRenderCallback(ScriptableRenderCallback callback, void* userData)
    {
        m_Callback = callback;
        m_UserData = userData;
    }
    ScriptableRenderCallback GetRenderCallback() const { return m_Callback; }
    void* GetRenderUserData() const { return m_UserData; }
    // Takes a reference on the buffer until the context is destroyed.
    void KeepCommandBuffer(RenderingCommandBuffer& buffer);
    // The shared blit material, null while its shader is missing.
    static Material* GetBlitMaterial();
    size_t GetCommandBufferCount() const { return m_CommandBuffers.size(); }

private:
    ScriptableRenderCallback m_Callback = nullptr;
    void* m_UserData = nullptr;
    std::vector<RenderingCommandBuffer*> m_CommandBuffers;
};

// Hands the cameras to the pipeline's script render loop when the script runtime is up;
// in every case drops the intermediate renderers queued for those cameras afterwards.
void DoRenderLoop(ScriptableRenderContext& context, const std::vector<Camera*>& cameras, ScriptableRenderCallback callback, void* userData);
void ClearCameraIntermediateRenderers(const std::vector<Camera*>& cameras);
// Makes a render context for the call and hands the cameras to the pipeline with the
// callback; cameras rendering outside the render manager's walk reach it through the
// camera render hooks, which InstallCustomRenderPipelineHooks fills.
void RenderCamerasWithRenderPipeline(Camera* const* cameras, int count, ScriptableRenderCallback callback, void* userData);
void InstallCustomRenderPipelineHooks();
