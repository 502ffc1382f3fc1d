/*
 * Connects cameras and renderers to the render pipeline asset named in the graphics settings.
 * Cameras arrive through the installed hooks, are copied into a list and handed to a managed
 * method together with a native context that lives for that one call. Renderers arrive through the
 * default material query, which calls a method on the asset's script object. The asset is looked
 * up anew each time, so a changed setting takes effect at the next call. One blit material is
 * shared by all contexts through an instance ID.
 */
#include "Runtime/Graphics/ScriptableRenderLoop/RenderPipeline.h"

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/ScriptObjectHandle.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/RenderScene/IntermediateRendererList.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Material/Material.h"

namespace
{
// Indexed by the pipeline's material kind, so the order of the names has to follow the order of
// the kinds.
const char* const kDefaultMaterialMethods[kPipelineDefaultMaterialKindCount] = {
    "GetDefaultMaterial",     "GetDefaultParticleMaterial",   "GetDefaultLineMaterial",           "GetDefaultTerrainMaterial",
    "GetDefaultUIMaterial",   "GetDefaultUIOverdrawMaterial", "GetDefaultUIETC1SupportedMaterial", "GetDefault2DMaterial",
};

// The blit material every render context shares; kept for the process once made.
int32_t s_SharedBlitMaterial = 0;
// Hidden, not saved and not unloaded with the scene's assets.
constexpr uint32_t kSharedBlitMaterialHideFlags = 61;

Object* ResolvePipelineAsset()
{
    GraphicsSettings* settings = GetGraphicsSettings();
    return settings != nullptr ? PPtr<Object>(settings->GetCustomRenderPipeline()).Get() : nullptr;
}
}  // namespace

// Null when no asset resolves or the script runtime is not up; the runtime is tested before a
// wrapper is asked for.
ScriptingObjectPtr GetRenderPipelineScriptObject()
{
    Object* asset = ResolvePipelineAsset();
    return asset != nullptr && ScriptRuntime::IsInitialized() ? Scripting::GetScriptingWrapper(asset) : nullptr;
}

bool IsScriptableRenderPipelineActive() { return ScriptRuntime::IsInitialized() && GetRenderPipelineScriptObject() != nullptr; }

// Each step that finds nothing gives null, so callers need only one test, whether the kind, the
// asset, the method or its result was missing.
Object* GetDefaultMaterialFromRenderPipeline(int kind)
{
    // The kind indexes the name table below, so -1 or the count itself must stop here.
    if (kind < 0 || kind >= kPipelineDefaultMaterialKindCount)
        return nullptr;
    if (ResolvePipelineAsset() == nullptr)
        return nullptr;
    ScriptingObjectPtr target = GetRenderPipelineScriptObject();
    if (target == nullptr)
        return nullptr;
    // Only an instance method without parameters matches, as the call below passes the target and
    // no arguments.
    ScriptingMethodPtr method = Scripting::FindMethodWithOptions(Scripting::GetObjectClass(target), kDefaultMaterialMethods[kind], 0,
                                                                 Scripting::kMethodSearchInstanceOnly | Scripting::kMethodSearchNoParameters);
    if (method == nullptr)
        return nullptr;
    ScriptMethodCall call(target, method);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = call.Invoke(&exception);
    // The script returns a managed wrapper; callers get the native object behind it.
    return result != nullptr ? static_cast<Object*>(Scripting::GetCachedPtr(result)) : nullptr;
}

int GetRendererDefaultMaterialKind(uint32_t rendererType)
{
    switch (rendererType)
    {
        case kRendererSprite:
        case kRendererTilemap:
        case kRendererSpriteMask:
        case kRendererSpriteShape: return kPipelineDefault2DMaterial;
        default: return kPipelineDefaultMaterial;
    }
}

// Gives an instance ID, with 0 for no material. An ID that resolves to no renderer counts as
// kRendererUnknown and so asks for the general default material, not the 2D one.
int32_t GetRendererDefaultMaterialFromRenderPipeline(int32_t rendererInstanceID)
{
    Renderer* renderer = PPtr<Renderer>(rendererInstanceID).Get();
    const int kind = GetRendererDefaultMaterialKind(renderer != nullptr ? renderer->GetRendererType() : kRendererUnknown);
    Object* material = GetDefaultMaterialFromRenderPipeline(kind);
    // The script method may hand back an object of another class, so the type is checked before
    // its ID is passed on as a material.
    return material != nullptr && material->IsDerivedFrom(Material::GetTypeStatic()) ? material->GetInstanceID() : 0;
}

// Makes the shared blit material when its ID resolves to nothing. If the shader is not found the
// ID stays as it was, so the next context tries again.
ScriptableRenderContext::ScriptableRenderContext()
{
    if (GetBlitMaterial() != nullptr)
        return;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/BlitCopyWithDepth") : nullptr;
    if (shader == nullptr)
    {
        ErrorString("Unable to use Blit. Shader is not yet initialized!");
        return;
    }
    // Keeping the ID instead of a pointer lets GetBlitMaterial return null once the material is
    // gone, and a later context then makes a new one.
    s_SharedBlitMaterial = Material::CreateMaterial(shader, kSharedBlitMaterialHideFlags)->GetInstanceID();
}

Material* ScriptableRenderContext::GetBlitMaterial() { return PPtr<Material>(s_SharedBlitMaterial).Get(); }

ScriptableRenderContext::~ScriptableRenderContext()
{
    // Balances the AddRef of KeepCommandBuffer. A buffer kept twice is in the list twice and is
    // released twice.
    for (RenderingCommandBuffer* buffer : m_CommandBuffers)
        buffer->Release();
}

void ScriptableRenderContext::KeepCommandBuffer(RenderingCommandBuffer& buffer)
{
    buffer.AddRef();
    m_CommandBuffers.push_back(&buffer);
}

void ClearCameraIntermediateRenderers(const std::vector<Camera*>& cameras)
{
    CameraIntermediateRenderers& lists = GetCameraIntermediateRenderers();
    for (Camera* camera : cameras)
        if (camera != nullptr)
            lists.Clear(camera->GetInstanceID());
}

// Runs the managed render loop for the cameras, then clears their intermediate renderers. The
// callback is stored in the context first, so it is in place when the script runs.
void DoRenderLoop(ScriptableRenderContext& context, const std::vector<Camera*>& cameras, ScriptableRenderCallback callback, void* userData)
{
    if (ScriptRuntime::IsInitialized())
    {
        context.SetRenderCallback(callback, userData);
        ScriptingMethodPtr method = Scripting::FindMethod("NuvroEngine.CoreModule.dll", "NuvroEngine.Experimental.Rendering", "RenderPipelineManager",
                                                          "DoRenderLoop_Internal");
        ScriptingClassPtr cameraClass = Scripting::FindClass("NuvroEngine.CoreModule.dll", "NuvroEngine", "Camera");
        if (method != nullptr && cameraClass != nullptr)
        {
            ScriptingArrayPtr array = Scripting::NewArray(cameraClass, int(sizeof(void*)), int(cameras.size()));
            for (size_t i = 0; i < cameras.size(); ++i)
                Scripting::SetArrayElementPointer(array, int(i), Scripting::GetScriptingWrapper(cameras[i]));
            // The method is called without a target object; the pipeline, the camera array and the
            // context go in as arguments, in that order.
            ScriptMethodCall call(method);
            call.AddObject(GetRenderPipelineScriptObject());
            call.AddArray(array);
            // The script side receives the bare address of the context, which is valid only as
            // long as the caller's object lives.
            call.AddIntPtr(reinterpret_cast<intptr_t>(&context));
            ScriptingExceptionPtr exception = nullptr;
            call.Invoke(&exception);
        }
    }
    // Stands outside the runtime test, so the lists are also emptied when no script could be
    // called and do not carry over to a later render.
    ClearCameraIntermediateRenderers(cameras);
}

void RenderCamerasWithRenderPipeline(Camera* const* cameras, int count, ScriptableRenderCallback callback, void* userData)
{
    // A count of zero or less, such as -1, gives an empty list instead of a reversed range.
    const std::vector<Camera*> list(cameras, cameras + (count > 0 ? count : 0));
    // Local to this call: its destructor releases the kept command buffers after the render loop
    // has returned.
    ScriptableRenderContext context;
    DoRenderLoop(context, list, callback, userData);
}

// From here on the camera code can ask whether a pipeline is active and hand its cameras over
// through these two function pointers.
void InstallCustomRenderPipelineHooks()
{
    CameraRenderHooks& hooks = GetCameraRenderHooks();
    hooks.isCustomRenderPipelineActive = &IsScriptableRenderPipelineActive;
    hooks.renderWithCustomRenderPipeline = &RenderCamerasWithRenderPipeline;
}
