/*
 * Turns a camera's culled nodes into draw lists and runs the render loop's passes over them in a
 * fixed order. DoRenderLoop fills the camera's counted context, BuildRenderObjectLists splits the
 * material slots into opaque and transparent objects, and the installed RenderLoopPasses draw them
 * around the skybox, motion vectors and image effects. The context sits in a slot of the
 * RenderLoop and keeps the shared render data alive through its own reference. Cameras reach this
 * code through the hooks that InstallCameraRenderLoops sets and UninstallCameraRenderLoops clears.
 */
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"
#include "Runtime/Camera/RenderLoops/DepthAndReplacementPasses.h"
#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopPasses.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Shaders/CameraMaterialQueries.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
// Both bits must be set for a node to be left out of the lists: flags of 0x40 or 0x80 alone still
// pass, 0xC0 does not.
constexpr uint32_t kRendererShadowsOnlyBits = 3u << 6;
constexpr int kKeywordStereoCubemapRender = 31;


// The material data and key word of one slot of a node.
struct NodeSlot
{
    const SharedMaterialData* material;
    int32_t customQueue;
    uint32_t keyWord;
};

// Resolves the material, custom queue and key word of one slot. The caller must keep slot below
// the node's materialCount, since nothing is checked here.
NodeSlot GetNodeSlot(const RenderNode& node, int slot)
{
    // The node's materials pointer is untyped and this bit tells its layout: an array with one
    // entry per slot when set, or a single material shared by all slots when clear. Casting
    // without the test would read the wrong type.
    const bool perSlotKeys = (node.materialKeys[0] & kRenderNodeMaterialArray) != 0;
    NodeSlot out{nullptr, -1, node.materialKeys[0]};
    if (perSlotKeys)
    {
        const RenderNodeMaterialSlot& entry = static_cast<const RenderNodeMaterialSlot*>(node.materials)[slot];
        out.material = entry.data;
        out.keyWord = entry.key1;
    }
    else
        out.material = static_cast<const SharedMaterialData*>(node.materials);
    // Material entries take precedence over the materials pointer and are the only source of a
    // custom queue, which otherwise stays -1. The key word keeps the value found above.
    if (node.materialEntries != nullptr)
    {
        out.material = node.materialEntries[slot].data;
        out.customQueue = node.materialEntries[slot].customRenderQueue;
    }
    return out;
}

class DefaultPerformRender : public Camera::PerformRenderFunction
{
public:
    // A camera without a render loop draws nothing here.
    void operator()(Camera& camera, int renderingPath, CullResults& results) override
    {
        if (RenderLoop* loop = camera.GetRenderLoop())
            DoRenderLoop(*loop, renderingPath, results, &camera.GetShadowMapCache());
    }
};

// The camera code is given this object's address, so it needs static lifetime.
DefaultPerformRender s_DefaultPerformRender;

// Allocated under kMemRenderer, and DestroyCameraRenderLoop must free it under the same label.
RenderLoop* CreateCameraRenderLoop(Camera& camera) { return NuvroNew<RenderLoop>(kMemRenderer, camera); }

void DestroyCameraRenderLoop(RenderLoop* loop) { NuvroDelete(loop, kMemRenderer); }

// Puts a fresh context into the loop's slot, releasing any older one. DoRenderLoop uses the
// context it finds there and creates one itself only when the slot is empty.
void PrepareCameraRenderLoop(Camera& camera, CullResults& results)
{
    if (RenderLoop* loop = camera.GetRenderLoop())
        CreateRenderLoopContext(camera, results.GetOrCreateSharedRenderData(), loop->ContextSlot());
}

// Accepts a null loop, and a loop whose slot is already empty.
void ReleaseCameraRenderLoopContext(RenderLoop* loop)
{
    if (loop != nullptr)
        ReleaseRenderLoopContext(*loop);
}

void RenderCameraImageEffects(Camera& camera, bool opaqueOnly)
{
    if (RenderLoop* loop = camera.GetRenderLoop())
        RenderImageEffects(*loop, opaqueOnly);
}

// Packs the replacement shader and its tag into one selection for the shared depth pass, which
// works on the shared data and needs no loop context.
void RenderCameraDepthPass(SharedCameraRenderData& shared, const Shader* replacement, int32_t tag, const ShaderPassContext& keywords)
{
    RenderDepthPass(shared, ReplacementSelection{replacement, tag}, false, keywords);
}

// A deferred path's own depth textures stand in for the camera's.
Texture* CameraOrDeferredDepthTexture(const RenderLoopContext& context)
{
    return context.deferredDepthTexture != nullptr ? context.deferredDepthTexture : context.camera->GetDepthTexture();
}

Texture* CameraOrDeferredDepthNormalsTexture(const RenderLoopContext& context)
{
    return context.deferredDepthNormalsTexture != nullptr ? context.deferredDepthNormalsTexture : context.camera->GetDepthNormalsTexture();
}
} // namespace

// Drops one reference. Only the caller that sees the count go from 1 to 0 goes on to free the
// context, so other holders may release from different threads. After the call a holder must not
// touch the context again.
void RenderLoopContext::Release()
{
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // The shared data is released through a member, so this has to come before the context is
    // deleted.
    if (sharedRenderData != nullptr)
        sharedRenderData->Release();
    NuvroDelete(this, kMemTempJobAlloc);
}

RenderLoop::~RenderLoop() { ReleaseRenderLoopContext(*this); }

// Replaces the context in slot with a new one for the camera. The caller must hold its own
// reference on sharedRenderData during the call, because releasing the old context can drop a
// reference on the same data before the new one is taken.
RenderLoopContext* CreateRenderLoopContext(Camera& camera, SharedCameraRenderData& sharedRenderData, RenderLoopContext*& slot)
{
    if (slot != nullptr)
        slot->Release();
    RenderLoopContext* context = NuvroNew<RenderLoopContext>(kMemTempJobAlloc);
    context->camera = &camera;
    sharedRenderData.AddRef();
    context->sharedRenderData = &sharedRenderData;
    // Points straight into the queue's array, so the nodes must be in place by now. Resizing the
    // array afterwards would leave this pointer stale.
    context->nodes = sharedRenderData.mainQueue.nodes.data();
    context->ownerSlot = &slot;
    slot = context;
    return context;
}

// Gives up the loop's reference and empties the slot. The slot is taken by reference so that the
// null reaches the loop itself, which makes a second call harmless, for example from the
// destructor.
void ReleaseRenderLoopContext(RenderLoop& loop)
{
    RenderLoopContext*& slot = loop.ContextSlot();
    if (slot != nullptr)
        slot->Release();
    slot = nullptr;
}

namespace
{
// What the sort distance reads of the context, copied once per walk: the walk's stores
// into the lists could otherwise alias the context, and the compiler would read these
// again for every node.
struct SortDistanceInputs
{
    explicit SortDistanceInputs(const RenderLoopContext& context)
        : viewRow{context.viewMatrix.Get(2, 0), context.viewMatrix.Get(2, 1), context.viewMatrix.Get(2, 2), context.viewMatrix.Get(2, 3)},
          sortMode(context.transparencySortMode), sortAxis(context.sortAxis), cameraPosition(context.cameraPosition)
    {
    }
    // Row 2 of the view matrix is all that is needed for view-space z, the one view coordinate
    // used here.
    float viewRow[4];
    int32_t sortMode;
    Vector3f sortAxis;
    Vector3f cameraPosition;
};

// Inlined into the list walk, where the fudge is a constant zero and the square root
// folds away.
[[gnu::always_inline]] inline void SortDistance(const SortDistanceInputs& inputs, const Vector3f& position, float fudge, float& distanceKey, float& viewDepth)
{
    const float z = inputs.viewRow[0] * position.x + inputs.viewRow[1] * position.y + inputs.viewRow[2] * position.z + inputs.viewRow[3];
    // In every mode a larger key means nearer, and a positive fudge pushes the object farther
    // away. On a custom axis, a dot product of 3 with a fudge of 1 gives -4.
    switch (inputs.sortMode)
    {
    case kTransparencySortCustomAxis:
        distanceKey = -(Dot(position, inputs.sortAxis) + fudge);
        break;
    case kTransparencySortOrthographic:
        // View space looks down negative z, so an object 5 units ahead has z = -5. A fudge of 1
        // turns that into -6.
        distanceKey = z - fudge;
        break;
    default:
    {
        // Squared distances order objects just as distances do, so without a fudge no square root
        // is needed: 5 units away gives -25.
        const float squared = SqrMagnitude(position - inputs.cameraPosition);
        if (fudge == 0.0f)
            distanceKey = -squared;
        else
        {
            // The fudge is in distance units, so it must be added to the root and not to the
            // square. Distance 5 with fudge 2 gives -49. The sign factor keeps the order when the
            // sum is negative: distance 5 with fudge -6 gives h = -1 and a key of +1, nearer than
            // an object at distance 0.
            const float h = std::sqrt(squared) + fudge;
            distanceKey = -(h * h * (h < 0.0f ? -1.0f : 1.0f));
        }
        break;
    }
    }
    // Negated so that depth is positive in front of the camera, whatever the sort mode.
    viewDepth = -z;
}
} // namespace

// Computes the same keys as the list walk for a single position, with a fudge of the caller's
// choice. It copies the inputs on each call, so the walk copies them once and uses SortDistance
// directly.
void ComputeSortDistance(const RenderLoopContext& context, const Vector3f& position, float fudge, float& distanceKey, float& viewDepth)
{
    SortDistance(SortDistanceInputs(context), position, fudge, distanceKey, viewDepth);
}

// Rebuilds both lists, adding one object for each material slot of the visible nodes. The view
// matrix, camera position, sort mode and sort axis must already be in the context. Without shared
// data the lists end up empty. The lists are not sorted here, they only receive their keys.
void BuildRenderObjectLists(RenderLoopContext& context, const Shader* replacementShader, int32_t replacementTag)
{
    context.opaque.clear();
    context.transparent.clear();
    if (context.sharedRenderData == nullptr)
        return;
    CameraMaterialQueries* queries = GetCameraMaterialQueries();
    const RenderNodeQueue& queue = context.sharedRenderData->mainQueue;
    const dynamic_array<SortingGroupRootRecord>& sortingData = context.sharedRenderData->sortingData;
    const uint32_t nodeCount = queue.GetNodeCount();
    // Most slots are opaque: one growth for the whole walk.
    context.opaque.reserve(nodeCount);
    const SortDistanceInputs sortInputs(context);
    const RenderNode* nodes = queue.nodes.data();
    const SortingGroupRootRecord* groups = sortingData.data();
    const size_t groupCount = sortingData.size();
    for (uint32_t n = 0; n < nodeCount; ++n)
    {
        const RenderNode& node = nodes[n];
        if ((node.data.flags & kRendererShadowsOnlyBits) == kRendererShadowsOnlyBits)
            continue;
        Vector3f position = node.worldAABB.m_Center;
        uint32_t sortingKey = node.data.sortKey;
        // The bits above the low 12 are the index of the sorting group: 0x3005 gives group 3.
        // Members of a group take the position and sorting key of its root, so they get the same
        // distance and sort together. An index outside the table leaves the node with its own
        // values.
        const uint32_t group = node.data.sortingGroup >> 12;
        if (group != kNoSortingGroup && group < groupCount)
        {
            position = groups[group].position;
            sortingKey = groups[group].sortingKey;
        }
        float distanceKey, viewDepth;
        // Computed once per node, so all its material slots share one distance.
        SortDistance(sortInputs, position, 0.0f, distanceKey, viewDepth);
        for (int32_t slot = 0; slot < node.materialCount; ++slot)
        {
            const NodeSlot entry = GetNodeSlot(node, slot);
            Shader* shader = queries != nullptr && entry.material != nullptr ? queries->GetShader(*entry.material) : nullptr;
            int subShader = -1;
            // From here to the end of the slot loop this name means the render queue number and
            // hides the node queue declared above.
            int queue = -1;
            if (replacementShader != nullptr)
            {
                // With a replacement shader, a slot is kept only when the replacement has a
                // subshader that matches its material for the tag. Other slots are not drawn at
                // all.
                subShader = queries != nullptr && entry.material != nullptr ? queries->FindReplacementSubShader(replacementShader, *entry.material, replacementTag) : -1;
                if (subShader < 0)
                    continue;
                shader = const_cast<Shader*>(replacementShader);
                // A subshader index of 0 or more can only have come from queries, so the pointer
                // is not null here.
                queue = queries->GetSubShaderRenderQueue(replacementShader, subShader);
            }
            // The custom queue of the material entry wins, then the replacement subshader's queue,
            // then the shader's. The default queue is used when there is no shader or no queries
            // to ask.
            if (entry.customQueue >= 0)
                queue = entry.customQueue;
            else if (queue < 0)
                queue = queries != nullptr && shader != nullptr ? queries->GetShaderRenderQueue(shader) : kDefaultShaderRenderQueue;

            const bool instancing = queries != nullptr && entry.material != nullptr && queries->IsInstancingEnabled(*entry.material);
            const uint32_t batchingIndex = queries != nullptr && entry.material != nullptr ? queries->GetBatchingIndex(*entry.material) : 0;
            const uint16_t subMesh = uint16_t(node.data.SubMeshOfSlot(uint32_t(slot)));
            // Written where it goes instead of copied there from the stack.
            RenderObjectData& data = (queue <= kOpaqueRenderQueueLast ? context.opaque : context.transparent).push_back();
            data.shader = shader;
            // The batching index fills the top 12 bits and 20 bits of the key word, without its
            // lowest bit, fill the rest: index 3 with key word 0xA gives 0x300005. Instanced
            // objects leave the key word out, so differing key words do not separate them.
            data.batchKey = (batchingIndex << 20) | (instancing ? 0u : ((entry.keyWord >> 1) & 0xFFFFFu));
            data.nodeIndex = n;
            data.renderQueue = int16_t(queue);
            data.subMeshIndex = subMesh;
            data.subShaderIndex = int16_t(subShader);
            data.rendererPriority = node.data.rendererPriority;
            // Stored shifted by one, so slot 3 is kept as 6. Readers have to shift it back to get
            // the slot.
            data.materialSlot = uint16_t(slot << 1);
            data.distanceKey = distanceKey;
            data.viewDepth = viewDepth;
            // Static batch ID in the upper half and submesh in the lower: batch 2, submesh 1 gives
            // 0x00020001. Objects without instancing get 0.
            data.instancingKey = instancing ? (uint32_t(node.staticBatchId & 0xFFFF) << 16) | subMesh : 0;
            data.sortingKey = sortingKey;
            data.sortingGroup = node.data.sortingGroup;
        }
    }
}

void LoadCameraMatrices(Camera& camera, bool useJitteredProjection)
{
    (void)useJitteredProjection;
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(camera.GetProjectionMatrix());
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
}

// Runs the camera's image effects between a pair of render events, one pair for the opaque stage
// and another for the end of the frame. The events fire even when no passes are installed.
void RenderImageEffects(RenderLoop& loop, bool opaqueOnly)
{
    Camera& camera = loop.GetCamera();
    ShaderPassContext& passContext = GetCameraPassContext();
    // The keyword is switched off while the events and effects run, and switched on again at the
    // end only if it was on before.
    const bool cubemapStereo = passContext.keywords.IsEnabled(kKeywordStereoCubemapRender);
    passContext.keywords.Disable(kKeywordStereoCubemapRender);
    camera.InvokeRenderEvent(opaqueOnly ? 12 : 18, passContext);
    if (RenderLoopPasses* passes = GetRenderLoopPasses())
    {
        passes->RenderImageEffects(camera, opaqueOnly);
        // Effects can leave other targets bound, so the camera's target and state are set up again
        // before the closing event.
        camera.SetupRender(passContext, camera.ExtractRenderState(), kRenderFlagSetupTarget);
    }
    camera.InvokeRenderEvent(opaqueOnly ? 13 : 19, passContext);
    if (cubemapStereo)
        passContext.keywords.Enable(kKeywordStereoCubemapRender);
}

// Adds the listed objects to the camera's depth and depth-normals textures, each only if the
// texture exists and the camera's depth mode asks for it. Both parts change the bound target and
// so end by setting the camera up again.
void RenderDepthTexturesForList(RenderLoopContext& context, Texture* depthTexture, Texture* depthNormalsTexture, dynamic_array<RenderObjectData>& objects,
                                bool depthTextureWasCopied, bool skipDepth, bool leftovers)
{
    RenderLoopPasses* passes = GetRenderLoopPasses();
    if (objects.empty() || passes == nullptr || (depthTexture == nullptr && depthNormalsTexture == nullptr))
        return;
    Camera& camera = *context.camera;
    ShaderPassContext& passContext = GetCameraPassContext();
    const uint32_t setupFlags = leftovers ? kRenderFlagSetupTarget : kRenderFlagSetupTarget | 0x20;
    const CameraRenderHooks& hooks = GetCameraRenderHooks();
    if (!skipDepth && depthTexture != nullptr && GetGraphicsCaps().hasDepthTextures && (camera.GetDepthTextureMode() & kDepthTextureDepth) != 0)
    {
        // A deferred path's copy carries the depth it was taken from; any other depth
        // texture is drawn against the camera target's depth.
        RenderTexture* texture = depthTexture->Is<RenderTexture>() ? static_cast<RenderTexture*>(depthTexture) : nullptr;
        if (texture != nullptr && !depthTextureWasCopied)
        {
            // The texture is created before its color surface is fetched, so that the bind below
            // gets the surface of a created texture.
            texture->CreateIfNeeded();
            RenderSurfaceBase* color = texture->GetColorSurface();
            BindDeferredTargets(1, &color, GetDeferredTargetSurfaces(camera).depth, texture, 0);
        }
        else if (hooks.activateRenderTexture != nullptr)
            hooks.activateRenderTexture(depthTexture, GetGfxDevice());
        passes->RenderDepthPass(context, objects);
        camera.SetupRender(passContext, camera.ExtractRenderState(), setupFlags);
    }
    if (depthNormalsTexture != nullptr && (camera.GetDepthTextureMode() & kDepthTextureDepthNormals) != 0)
    {
        // The deferred paths' combined texture has no depth of its own: the objects are
        // tested against the camera target's.
        RenderTexture* combined = depthNormalsTexture->Is<RenderTexture>() ? static_cast<RenderTexture*>(depthNormalsTexture) : nullptr;
        // A combined texture with its own depth buffer takes the other branch and is activated as
        // an ordinary target.
        if (combined != nullptr && combined->GetDepthFormat() == 0)
        {
            RenderSurfaceBase* color = combined->GetColorSurface();
            BindDeferredTargets(1, &color, GetDeferredTargetSurfaces(camera).depth, combined, 0);
        }
        else if (hooks.activateRenderTexture != nullptr)
            hooks.activateRenderTexture(depthNormalsTexture, GetGfxDevice());
        passes->RenderDepthNormalsPass(context, objects);
        camera.SetupRender(passContext, camera.ExtractRenderState(), setupFlags);
    }
}

// Draws the objects a deferred path handed back with the forward opaque loop, then adds them to
// the depth-normals texture. The depth texture part is switched off by the skipDepth argument.
void RenderForwardLeftovers(int renderingPath, RenderLoopContext& context, CullResults& results, dynamic_array<RenderObjectData>& leftovers,
                            Texture* depthTexture, Texture* depthNormalsTexture)
{
    (void)renderingPath;
    (void)results;
    RenderLoopPasses* passes = GetRenderLoopPasses();
    if (leftovers.empty() || passes == nullptr)
        return;
    passes->DoForwardShaderRenderLoop(context, leftovers, kForwardLoopOpaque, kForwardLoopAfterDeferred);
    RenderDepthTexturesForList(context, depthTexture, depthNormalsTexture, leftovers, false, true, true);
}

// Renders one camera from its cull results. The order matters: the context is filled first, then
// the lists are built from it, then opaque objects, skybox, motion vectors, halos, opaque effects
// and transparent objects follow. Without installed passes, the lists are still built and the
// skybox and render events still run.
void DoRenderLoop(RenderLoop& loop, int renderingPath, CullResults& results, ShadowMapCache* shadowMapCache)
{
    Camera& camera = loop.GetCamera();
    RenderLoopContext*& slot = loop.ContextSlot();
    RenderLoopContext* context = slot;
    // The slot is empty when no prepare step ran for this camera. The new context is stored in the
    // slot, so the loop owns it.
    if (context == nullptr)
        context = CreateRenderLoopContext(camera, results.GetOrCreateSharedRenderData(), slot);
    context->cullingMatrix = results.parameters.cullingMatrix;
    context->shadowMapCache = shadowMapCache;
    context->cullResults = &results;
    GfxDevice& device = GetGfxDevice();
    // Remembered so that the device leaves the loop with the wireframe state it came in with.
    const bool wireframe = device.GetWireframe();

    context->viewMatrix = camera.GetWorldToCameraMatrix();
    if (camera.GetStereoEnabled())
    {
        // The camera's own matrices serve as the default for stereo culling and are replaced only
        // when a VR device supplies its pair.
        context->stereoCullingView = context->viewMatrix;
        context->stereoCullingProjection = camera.GetProjectionMatrix();
        float stereoValue = 0.0f;
        // Filled as locals, so a failed call cannot leave half-written matrices in the context.
        Matrix4x4f view, projection;
        if (IVRDevice* vr = GetIVRDevice(); vr != nullptr && vr->GetCullingMatrices(camera, view, projection, stereoValue))
        {
            context->stereoCullingView = view;
            context->stereoCullingProjection = projection;
        }
    }
    context->cameraPosition = camera.GetPosition();
    context->pixelViewport = camera.GetPixelRect();
    context->cameraType = camera.GetCameraType();
    int sortMode = camera.GetTransparencySortMode();
    Vector3f sortAxis = camera.GetTransparencySortAxis();
    // The project-wide sort settings override the camera's only when the camera asks for them and
    // the settings exist.
    if (camera.GetTransparencySortFromSettings())
        if (const GraphicsSettings* settings = GetGraphicsSettings())
        {
            sortMode = settings->GetTransparencySortMode();
            sortAxis = settings->GetTransparencySortAxis();
        }
    // The default mode is resolved here from the camera's projection, so the distance code never
    // has to handle it.
    if (sortMode == kTransparencySortDefault)
        sortMode = camera.GetOrthographic() ? kTransparencySortOrthographic : kTransparencySortPerspective;
    context->transparencySortMode = sortMode;
    context->sortAxis = sortAxis;
    context->replacement = results.replacementShader != nullptr ? 1 : 0;
    context->shadowDistance = results.shadowCullData != nullptr ? results.shadowCullData->shadowDistance : 0.0f;

    // Has to come after the matrix, position and sort fields above, which the distance keys are
    // computed from.
    BuildRenderObjectLists(*context, results.replacementShader, results.replacementTag);

    RenderLoopPasses* passes = GetRenderLoopPasses();
    // The context may be reused from an earlier render, so the deferred results are cleared first.
    // A forward path leaves them null, and the depth lookups then fall back to the camera's
    // textures.
    context->deferredDepthTexture = nullptr;
    context->deferredDepthNormalsTexture = nullptr;
    context->deferredDepthTextureWasCopied = false;
    if (passes != nullptr)
    {
        if (renderingPath == kRenderPathDeferred || renderingPath == kRenderPathLegacyDeferred)
        {
            // Opaque objects that the deferred path cannot shade are collected here and live only
            // until the forward loop has drawn them.
            dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
            if (renderingPath == kRenderPathDeferred)
                passes->DoDeferredRenderLoop(*context, context->opaque, leftovers);
            else
                passes->DoLegacyDeferredRenderLoop(*context, context->opaque, leftovers);
            // The textures are looked up after the deferred loop because that loop may have put
            // its own into the context.
            RenderForwardLeftovers(renderingPath, *context, results, leftovers, CameraOrDeferredDepthTexture(*context),
                                   CameraOrDeferredDepthNormalsTexture(*context));
        }
        else
            passes->DoForwardShaderRenderLoop(*context, context->opaque, kForwardLoopOpaque, 0);
    }

    // Drawn after the opaque objects and before the transparent ones, which blend over it.
    camera.RenderSkybox();
    if (passes != nullptr)
    {
        passes->RenderCameraMotionVectors(*context, results);
        // Halos are left out when the camera renders with a replacement shader.
        if (results.replacementShader == nullptr)
            passes->RenderHalos(camera);
    }
    RenderImageEffects(loop, true);
    // Loads the camera's view and projection again, so the transparent objects do not depend on
    // matrices left by the passes and effects before them.
    LoadCameraMatrices(camera, camera.GetUseJitteredProjectionForTransparent());
    if (passes != nullptr)
        passes->DoForwardShaderRenderLoop(*context, context->transparent, kForwardLoopTransparent, 0);
    // Transparent objects enter the depth textures only now, so the passes and opaque effects
    // above saw depth without them.
    RenderDepthTexturesForList(*context, CameraOrDeferredDepthTexture(*context), CameraOrDeferredDepthNormalsTexture(*context), context->transparent,
                               context->deferredDepthTextureWasCopied, false, false);
    LoadCameraMatrices(camera, true);
    device.SetWireframe(wireframe);
    // The results belong to the caller while the context can outlive this call, so the pointer
    // must not stay behind.
    context->cullResults = nullptr;
}

// Connects this loop to the camera code: the default perform function, the camera hooks and the
// render manager's camera function. The manager is optional, and if it is missing its function is
// not set, so it should exist before this call.
void InstallCameraRenderLoops()
{
    Camera::SetDefaultPerformRenderFunction(&s_DefaultPerformRender);
    CameraRenderHooks& hooks = GetCameraRenderHooks();
    hooks.createRenderLoop = &CreateCameraRenderLoop;
    hooks.destroyRenderLoop = &DestroyCameraRenderLoop;
    hooks.prepareRenderLoop = &PrepareCameraRenderLoop;
    hooks.releaseRenderLoopContext = &ReleaseCameraRenderLoopContext;
    hooks.renderImageEffects = &RenderCameraImageEffects;
    hooks.renderDepthPass = &RenderCameraDepthPass;
    hooks.renderReplacementPass = &RenderReplacementPass;
    if (RenderManager* manager = GetRenderManager())
        manager->SetRenderCameraFunction(&CullAndRenderCamera, nullptr);
}

// Clears what InstallCameraRenderLoops set, so that cameras no longer call into this code, and
// then forgets the cached materials. A new install is needed before cameras can use these loops
// again.
void UninstallCameraRenderLoops()
{
    Camera::SetDefaultPerformRenderFunction(nullptr);
    CameraRenderHooks& hooks = GetCameraRenderHooks();
    hooks.createRenderLoop = nullptr;
    hooks.destroyRenderLoop = nullptr;
    hooks.prepareRenderLoop = nullptr;
    hooks.releaseRenderLoopContext = nullptr;
    hooks.renderImageEffects = nullptr;
    hooks.renderDepthPass = nullptr;
    hooks.renderReplacementPass = nullptr;
    if (RenderManager* manager = GetRenderManager())
        manager->SetRenderCameraFunction(nullptr, nullptr);
    // The built-in materials the loops made are objects of this engine run.
    ForgetDeferredMaterials();
    ForgetLegacyDeferredMaterial();
    ForgetCombineDepthNormalsMaterial();
    ForgetMotionVectorMaterial();
}
