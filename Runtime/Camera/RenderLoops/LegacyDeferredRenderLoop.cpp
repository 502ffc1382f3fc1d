// The legacy light pre-pass: the objects with a pre-pass subshader write their normals
// and specular into one buffer (PREPASSBASE passes) and mark their pixels in the stencil;
// every light is accumulated into a light buffer from it (the deferred lights' routine
// with the legacy material); then the objects are drawn again with their PREPASSFINAL
// passes, which read the light buffer. Objects without a pre-pass subshader go back to
// the render loop to be drawn forward.
//
// Camera events: 4/5 around the normals pass, 6/7 around the lights, 8/9 around the final
// pass.

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"
#include "Runtime/Camera/RenderLoops/DepthAndReplacementPasses.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Builtin/BuiltinTextures.h"
#include "Runtime/Graphics/Lighting/LightmapShaderState.h"
#include "Runtime/Graphics/Lighting/SceneLighting.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureShaderSource.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Shaders/CameraMaterialQueries.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
// LDR cameras light with pass 0 and HDR cameras with pass 1, so the material needs both.
constexpr int kLegacyMinimumPasses = 2;
constexpr int kNormalsBufferType = 7;
constexpr int kBasePassDepthType = 6;
constexpr DepthBufferFormat kBasePassDepthBuffer = 2;
constexpr int32_t kLegacyOddNegativeScale = 4;
constexpr uint8_t kLegacyCompareAlways = 8;
constexpr uint8_t kLegacyStencilReplace = 2;
// Kept between runs and handed to DeferredMaterial::Prepare each time; 0 means that there is none
// yet.
int32_t s_LegacyDeferredMaterial = 0;

// Nodes keep their materials in one of three layouts: a table of entries, an array of slots, or a
// single material. The slot matters only for the first two; a single material is returned whatever
// slot is asked for. The result can be null, and callers then skip the object.
const SharedMaterialData* LegacyMaterialAtSlot(const RenderNode& node, int slot)
{
    if (node.materialEntries != nullptr && slot < node.materialCount)
        return node.materialEntries[slot].data;
    // The flag in the first key tells how to read the untyped `materials` pointer: as an array of
    // slots when set, as the material's own data when not. Casting it the other way would read
    // unrelated memory.
    if ((node.materialKeys[0] & kRenderNodeMaterialArray) != 0)
        return slot < node.materialCount && node.materials != nullptr ? static_cast<const RenderNodeMaterialSlot*>(node.materials)[slot].data : nullptr;
    return static_cast<const SharedMaterialData*>(node.materials);
}

// The record's subshader, or the shader's pre-pass one; -1 for none.
int PrePassSubShader(CameraMaterialQueries& queries, const RenderObjectData& object)
{
    // An index already stored in the record wins and saves the query.
    if (object.subShaderIndex >= 0)
        return object.subShaderIndex;
    return object.shader != nullptr ? queries.GetLightingSubShader(object.shader, kSubShaderLegacyDeferred) : -1;
}

// Draws the passes of one light mode of every object the pass takes; with `stencil` each
// object's stencil reference is bound after its pass.
void DrawPrePassObjects(DeferredRenderLoop& loop, int lightMode, DeviceStencilState* stencil, ShaderPassContext& passContext)
{
    CameraMaterialQueries* queries = GetCameraMaterialQueries();
    GfxDevice& device = GetGfxDevice();
    const SharedCameraRenderData& shared = *loop.context->sharedRenderData;
    const RenderNodeQueue& queue = shared.mainQueue;
    const uint32_t nodeCount = queue.GetNodeCount();
    RenderNodeBatcher batcher(device, passContext, queue, false, true, false);
    LightmapSTState lightmapST;
    LODFadeState lodFade;
    lightmapST.Reset(batcher);
    lodFade.Reset(batcher);
    const LightmapShaderStateFunctions& lightmapState = GetLightmapShaderStateFunctions();
    // Without the material queries no pass can be looked up, so no object is drawn, but the flush
    // and the keyword resets below still run.
    for (size_t i = 0; i < loop.order.size() && queries != nullptr; ++i)
    {
        // The forward marks are indexed by position in the sorted order, not by object index; a
        // nonzero mark leaves the object to forward drawing.
        if (loop.split.forward[i] != 0)
            continue;
        const RenderObjectData& object = loop.objects[loop.order[i]];
        if (object.nodeIndex >= nodeCount)
            continue;
        const RenderNode& node = queue.nodes[object.nodeIndex];
        const int subShader = PrePassSubShader(*queries, object);
        // The slot number sits above the lowest bit of materialSlot: a value of 5 gives slot 2.
        const SharedMaterialData* material = LegacyMaterialAtSlot(node, object.materialSlot >> 1);
        if (subShader < 0 || material == nullptr)
            continue;
        lightmapST.Set(node);
        lodFade.Set(node.lodFade);
        // The reference depends on the node's layer, light probe usage and lightmap, not on the
        // pass, so it is worked out once per object.
        const uint32_t reference = GBufferStencilReference(loop.split.layers, node.layer, node.data.GetLightProbeUsage(), node.data.lightmapIndex);
        const int passCount = queries->GetSubShaderPassCount(object.shader, subShader);
        for (int p = 0; p < passCount; ++p)
        {
            ShaderPassDescription pass;
            // One subshader holds the passes of both light modes, so each call picks out its own:
            // the first call over the objects draws the normals, the second the final colours. A
            // material can also switch a light mode off for itself.
            if (!queries->GetPassDescription(object.shader, subShader, p, pass) || pass.lightMode != lightMode || queries->IsPassDisabled(*material, lightMode))
                continue;
            // Nodes already in the batch must be drawn with the state they were added under, so
            // the flush comes before the keywords, transform parameters and pass change.
            batcher.Flush();
            // The keyword is set either way, because it would otherwise carry over from the
            // previous node.
            if (node.lodFade > 0.0f)
                passContext.keywords.Enable(kKeywordLODFadeCrossfade);
            else
                passContext.keywords.Disable(kKeywordLODFadeCrossfade);
            SetWorldTransformParamsW(device.GetBuiltinParams(), (node.transformType & kLegacyOddNegativeScale) != 0);
            if (lightMode == kLightModePrePassFinal && lightmapState.setupLightmapKeywords != nullptr)
                lightmapState.setupLightmapKeywords(node, passContext);
            batcher.ApplyShaderPass(*material, object.shader, subShader, p, false, GetRenderNodeInstancingRequest(node));
            // Set after the pass is applied and before the node is added, so that it is in force
            // when the batch is drawn. The device's own reference bits are merged in so that the
            // object's value does not drop them.
            if (stencil != nullptr)
                device.SetStencilState(stencil, int(reference | device.GetStencilRefBits()));
            batcher.Add(object.nodeIndex, object.subMeshIndex);
        }
    }
    batcher.Flush();
    // Both instancing keywords are turned off whatever the last batch used, so that later draws
    // with this pass context do not pick up an instanced variant.
    passContext.keywords.Disable(kKeywordInstancingOn);
    passContext.keywords.Disable(kKeywordProceduralInstancingOn);
}

// PrepareGBufferObjects uses this as its test for which objects can take part. Without the
// material queries the answer is no for every shader.
bool HasPrePassSubShader(const Shader* shader)
{
    CameraMaterialQueries* queries = GetCameraMaterialQueries();
    return queries != nullptr && queries->GetLightingSubShader(shader, kSubShaderLegacyDeferred) >= 0;
}

// A device that cannot sample its depth buffer (OpenGL ES 2.0) reads the lights' depth
// from a texture the objects' PREPASSBASE passes draw once more: a camera-sized
// temporary with a depth buffer of its own, cleared first. Every object whose shader has
// a pre-pass subshader is drawn, one node at a time.
RenderTexture* RenderDeferredBasePassDepth(DeferredRenderLoop& loop, ShaderPassContext& passContext)
{
    Camera& camera = *loop.context->camera;
    GfxDevice& device = GetGfxDevice();
    RenderTexture* texture = loop.GetTemporary(kBasePassDepthType, 0, 1, camera.GetUsesDynamicResolution() ? uint32_t(kTempBufferDynamicScale) : 0u, -1, -1,
                                               kBasePassDepthBuffer);
    // The caller then binds the camera's own depth texture instead.
    if (texture == nullptr)
        return nullptr;
    texture->SetName("Deferred BasePassDepth");
    texture->SetFilterMode(0);
    texture->CreateIfNeeded();
    RenderTexture::SetActive(texture);
    device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    device.SetViewMatrix(loop.context->viewMatrix);
    CameraMaterialQueries* queries = GetCameraMaterialQueries();
    const RenderNodeQueue& queue = loop.context->sharedRenderData->mainQueue;
    const uint32_t nodeCount = queue.GetNodeCount();
    RenderNodeBatcher batcher(device, passContext, queue, false, true, false);
    LODFadeState lodFade;
    lodFade.Reset(batcher);
    for (size_t i = 0; i < loop.order.size() && queries != nullptr; ++i)
    {
        const RenderObjectData& object = loop.objects[loop.order[i]];
        if (object.nodeIndex >= nodeCount || object.shader == nullptr)
            continue;
        // Unlike in DrawPrePassObjects, neither the forward marks nor the record's stored
        // subshader index is looked at, so an object left to forward drawing still adds its depth
        // if its shader has a pre-pass subshader.
        const int subShader = queries->GetLightingSubShader(object.shader, kSubShaderLegacyDeferred);
        const RenderNode& node = queue.nodes[object.nodeIndex];
        const SharedMaterialData* material = LegacyMaterialAtSlot(node, object.materialSlot >> 1);
        if (subShader < 0 || material == nullptr)
            continue;
        lodFade.Set(node.lodFade);
        SetWorldTransformParamsW(device.GetBuiltinParams(), (node.transformType & kLegacyOddNegativeScale) != 0);
        const int passCount = queries->GetSubShaderPassCount(object.shader, subShader);
        for (int p = 0; p < passCount; ++p)
        {
            ShaderPassDescription pass;
            if (queries->GetPassDescription(object.shader, subShader, p, pass) && pass.lightMode == kLightModePrePassBase)
                batcher.RenderSingle(*material, object.shader, subShader, p, object.nodeIndex, object.subMeshIndex);
        }
    }
    batcher.Flush();
    return texture;
}
} // namespace

// Drops only the stored value and destroys nothing; the next run prepares its material as if for
// the first time.
void ForgetLegacyDeferredMaterial()
{
    s_LegacyDeferredMaterial = 0;
}

// The steps build on each other: sort and split the objects, draw normals, get a depth texture the
// lights can read, make the light buffer, draw the final passes. `leftovers` is emptied even on an
// early return and otherwise receives the objects still to be drawn forward. Depth and
// depth-normals textures for later use are handed on through the context.
void DoLegacyDeferredRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, dynamic_array<RenderObjectData>& leftovers)
{
    leftovers.clear();
    // A missing node list is accepted when there are no objects. An empty list still runs the
    // whole loop, so the clears, camera events and depth textures happen without any object.
    if (context.camera == nullptr || context.sharedRenderData == nullptr || (context.nodes == nullptr && !objects.empty()))
        return;
    Camera& camera = *context.camera;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& passContext = GetCameraPassContext();

    // Nothing returns early after this point. The loop and its temporaries are released only at
    // the very end, so a return added in between would have to do both.
    DeferredRenderLoop* loop = NuvroNew<DeferredRenderLoop>(kMemTempJobAlloc);
    loop->context = &context;
    loop->objects.assign(objects.begin(), objects.end());
    const int sortMode = camera.GetOpaqueSortMode();
    // Mode 1 always sorts by distance. Mode 0 does so unless the GPU removes hidden surfaces
    // itself, where drawing near objects first saves little. Any other value leaves distance out.
    const bool sortByDistance = sortMode == 1 || (sortMode == 0 && !GetGraphicsCaps().hasHiddenSurfaceRemovalGPU);
    SortDeferredObjects(loop->objects, context.nodes, sortByDistance, loop->order, true);

    // Every object with a pre-pass subshader takes part; the stencil bits go to the
    // layers some light leaves out, whichever objects use them.
    const ActiveLights& lights = context.sharedRenderData->lights;
    dynamic_array<uint32_t> cullingMasks(kMemTempJobAlloc);
    for (const ActiveLight& light : lights.lights)
        cullingMasks.push_back(light.cullingMask);
    GBufferSplitSettings split;
    split.hasDeferredSubShader = &HasPrePassSubShader;
    split.excludedLayers = LayersExcludedByLights(cullingMasks.data(), cullingMasks.size());
    split.shadowDistance = context.shadowDistance;
    // The camera looks down its negative z axis, so the negated third axis points where it looks
    // and depth grows along it.
    split.viewDepthAxis = -camera.GetCameraToWorldMatrix().GetAxis(2);
    split.customBoundsOnlyForLeftovers = true;
    // The split writes into the caller's list through this pointer, so it has to be set before the
    // objects are prepared.
    loop->split.leftovers = &leftovers;
    PrepareGBufferObjects(loop->objects, loop->order, context.nodes, split, loop->split);
    // The normals pass reads these layer bits for each object's stencil reference, so they are
    // built before anything is drawn.
    loop->split.layers.Build(split.excludedLayers);

    loop->target = GetDeferredTargetSurfaces(camera);
    loop->depth = loop->target.depth;
    loop->hdr = camera.GetHDRActive();
    if (void (*setupAmbient)(GfxDevice&) = GetSceneLightingFunctions().setupAmbient)
        setupAmbient(device);
    // Stays off until the lights are done and is set to 1 again after them; the normals pass binds
    // a stencil state of its own.
    passContext.stencilEnabled = 0;

    // The normals and specular of every object, marked in the stencil.
    GfxStencilState stencil;
    stencil.stencilEnable = true;
    stencil.writeMask = uint8_t(kGBufferStencilWriteMask);
    // The comparison always passes and the pass operation replaces, so pixels that survive the
    // depth test take the object's reference. Bits outside the write mask keep their value.
    stencil.stencilFuncFront = stencil.stencilFuncBack = kLegacyCompareAlways;
    stencil.stencilPassOpFront = stencil.stencilPassOpBack = kLegacyStencilReplace;
    DeviceStencilState* stencilState = device.CreateStencilState(stencil);
    // A camera that clears nothing may have depth and stencil worth keeping in its target, so only
    // the normals buffer's colour is cleared for it. Otherwise depth and stencil are cleared here
    // too, as this pass is the first to fill them.
    const bool keepsContents = camera.GetClearFlags() == kCameraClearNothing;
    RenderTexture* normals = loop->GetTemporary(kNormalsBufferType, 0, 1, camera.GetUsesDynamicResolution() ? uint32_t(kTempBufferDynamicScale) : 0u);
    if (normals != nullptr)
    {
        normals->SetName("Deferred NormalsSpec");
        normals->SetFilterMode(0);
        normals->CreateIfNeeded();
        loop->gbuffers[2] = normals;
        RenderSurfaceBase* color = normals->GetColorSurface();
        BindDeferredTargets(1, &color, loop->depth, normals, keepsContents ? 4u : 12u);
        device.Clear(keepsContents ? kGfxClearColor : kGfxClearAll, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    }
    device.SetObjectFlipWinding(false);
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    camera.InvokeRenderEvent(4, passContext);
    DrawPrePassObjects(*loop, kLightModePrePassBase, stencilState, passContext);
    camera.InvokeRenderEvent(5, passContext);
    InflateReceiverBounds(loop->split);
    // Comes before the depth copy below, so that the copy also holds the depth of the objects
    // drawn forward later.
    RenderDeferredLeftoversDepth(*loop, leftovers);
    if (normals != nullptr)
    {
        const TextureShaderSource source(*normals);
        // Two names for the same buffer, so a shader finds it under either one.
        passContext.properties.SetTexture(TexturePropertyName(GetPropertyNameID("_CameraNormalsTexture")), &source);
        passContext.properties.SetTexture(TexturePropertyName(GetPropertyNameID("_LastCameraNormalsTexture")), &source);
    }
    RenderTexture* copiedDepth = nullptr;
    if (device.GetRenderer() == kGfxRendererOpenGLES20)
        copiedDepth = RenderDeferredBasePassDepth(*loop, passContext);
    else
        CreateDeferredDepthTexture(device, 2, copiedDepth);
    // A copy the loop took from the pool itself (no camera stack) goes back when the loop
    // ends, so only the stack's copy is handed on.
    if (copiedDepth != nullptr && std::find(loop->pooled.begin(), loop->pooled.end(), copiedDepth) == loop->pooled.end())
    {
        context.deferredDepthTexture = copiedDepth;
        context.deferredDepthTextureWasCopied = true;
    }
    BindDeferredDepthTexture(copiedDepth != nullptr ? static_cast<Texture*>(copiedDepth) : camera.GetDepthTexture(), loop->depth, passContext);

    // The light buffer, from the legacy material when the settings name one.
    DeferredMaterial legacy;
    // Stays null when the material cannot be prepared. The final pass then reads a builtin
    // texture, black for HDR and white for LDR, matching the neutral clear values 0 and 1.
    RenderTexture* lightBuffer = nullptr;
    if (legacy.Prepare(kBuiltinShaderLegacyDeferred, kLegacyMinimumPasses, s_LegacyDeferredMaterial))
        lightBuffer = RenderLegacyLightBuffer(*loop, legacy);
    legacy.Release();
    passContext.stencilEnabled = 1;
    // The object marks have served their purpose once the lights are drawn, so the stencil can be
    // emptied for a camera that asks for it.
    if (camera.GetClearStencilAfterLighting())
        device.Clear(kGfxClearStencil, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);

    // The final pass over the camera's target.
    device.SetObjectFlipWinding(false);
    // The colour goes back to the camera's target while the depth buffer is the one the normals
    // pass filled. The camera's clear follows the binding because it acts on whatever is bound.
    BindDeferredTargets(1, &loop->target.color, loop->depth, loop->target.texture, 0);
    camera.Clear(true);
    const TexturePropertyName lightBufferName(GetPropertyNameID("_LightBuffer"));
    Texture* lightTexture = lightBuffer != nullptr ? static_cast<Texture*>(lightBuffer)
                                                   : static_cast<Texture*>(loop->hdr ? GetBuiltinBlackTexture() : GetBuiltinWhiteTexture());
    if (lightTexture != nullptr)
    {
        const TextureShaderSource source(*lightTexture);
        passContext.properties.SetTextureWithScaleOffset(lightBufferName, &source, Vector2f(1, 1), Vector2f(0, 0));
    }
    camera.InvokeRenderEvent(8, passContext);
    if (void (*setDecode)(ShaderPassContext&) = GetLightmapShaderStateFunctions().setLightmapDecodeProperties)
        setDecode(passContext);
    // The split has not changed since the normals pass, so the same objects are considered again.
    // No stencil state is passed, as the marks were only for the lights.
    DrawPrePassObjects(*loop, kLightModePrePassFinal, nullptr, passContext);
    camera.InvokeRenderEvent(9, passContext);
    if ((camera.GetDepthTextureMode() & kDepthTextureDepthNormals) != 0)
    {
        context.deferredDepthNormalsTexture = CombineDepthNormals();
        // Puts the camera's target back, whichever target the combining step left bound.
        BindDeferredTargets(1, &loop->target.color, loop->depth, loop->target.texture, 0);
    }

    // Later drawing starts from the camera's own view matrix and unflipped winding, whatever the
    // steps above left set.
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    device.SetObjectFlipWinding(false);
    // The temporaries go first, because the loop holds the list of them. The depth copy handed on
    // through the context is not in that list and so outlives the loop.
    loop->ReleaseTemporaries();
    loop->Release();
}
