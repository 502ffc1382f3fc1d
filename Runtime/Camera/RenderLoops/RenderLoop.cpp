#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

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
#include "Runtime/Graphics/RenderScene/RenderNodePreparation.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Shaders/CameraMaterialQueries.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
constexpr uint32_t kRendererShadowsOnlyBits = 3u << 6;
constexpr int kKeywordStereoCubemapRender = 31;


// The material data and key word of one slot of a node.
struct NodeSlot
{
    const SharedMaterialData* material;
    int32_t customQueue;
    uint32_t keyWord;
};

NodeSlot GetNodeSlot(const RenderNode& node, int slot)
{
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
    void operator()(Camera& camera, int renderingPath, CullResults& results) override
    {
        if (RenderLoop* loop = camera.GetRenderLoop())
            DoRenderLoop(*loop, renderingPath, results, &camera.GetShadowMapCache());
    }
};

DefaultPerformRender s_DefaultPerformRender;

RenderLoop* CreateCameraRenderLoop(Camera& camera) { return NuvroNew<RenderLoop>(kMemRenderer, camera); }

void DestroyCameraRenderLoop(RenderLoop* loop) { NuvroDelete(loop, kMemRenderer); }

void PrepareCameraRenderLoop(Camera& camera, CullResults& results)
{
    if (RenderLoop* loop = camera.GetRenderLoop())
        CreateRenderLoopContext(camera, results.GetOrCreateSharedRenderData(), loop->ContextSlot());
}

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

void RenderLoopContext::Release()
{
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (sharedRenderData != nullptr)
        sharedRenderData->Release();
    NuvroDelete(this, kMemTempJobAlloc);
}

RenderLoop::~RenderLoop() { ReleaseRenderLoopContext(*this); }

RenderLoopContext* CreateRenderLoopContext(Camera& camera, SharedCameraRenderData& sharedRenderData, RenderLoopContext*& slot)
{
    if (slot != nullptr)
        slot->Release();
    RenderLoopContext* context = NuvroNew<RenderLoopContext>(kMemTempJobAlloc);
    context->camera = &camera;
    sharedRenderData.AddRef();
    context->sharedRenderData = &sharedRenderData;
    context->nodes = sharedRenderData.mainQueue.nodes.data();
    context->ownerSlot = &slot;
    slot = context;
    return context;
}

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
        : SortDistanceInputs(context.viewMatrix, context.transparencySortMode, context.sortAxis, context.cameraPosition)
    {
    }
    SortDistanceInputs(const Matrix4x4f& viewMatrix, int32_t mode, const Vector3f& axis, const Vector3f& position)
        : viewRow{viewMatrix.Get(2, 0), viewMatrix.Get(2, 1), viewMatrix.Get(2, 2), viewMatrix.Get(2, 3)}, sortMode(mode), sortAxis(axis),
          cameraPosition(position)
    {
    }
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
    switch (inputs.sortMode)
    {
    case kTransparencySortCustomAxis:
        distanceKey = -(Dot(position, inputs.sortAxis) + fudge);
        break;
    case kTransparencySortOrthographic:
        distanceKey = z - fudge;
        break;
    default:
    {
        const float squared = SqrMagnitude(position - inputs.cameraPosition);
        if (fudge == 0.0f)
            distanceKey = -squared;
        else
        {
            const float h = std::sqrt(squared) + fudge;
            distanceKey = -(h * h * (h < 0.0f ? -1.0f : 1.0f));
        }
        break;
    }
    }
    viewDepth = -z;
}
} // namespace

void ComputeSortDistance(const RenderLoopContext& context, const Vector3f& position, float fudge, float& distanceKey, float& viewDepth)
{
    SortDistance(SortDistanceInputs(context), position, fudge, distanceKey, viewDepth);
}

namespace
{
// Everything the list walk decides by besides the nodes.
struct ListWalkInputs
{
    SortDistanceInputs sort;
    const Shader* replacementShader;
    int32_t replacementTag;
    CameraMaterialQueries* queries;
};

// Bit for bit, so that lists built from equal inputs are equal to the last bit.
bool SameListWalkInputs(const ListWalkInputs& a, const ListWalkInputs& b)
{
    const auto sameFloats = [](const float* x, const float* y, size_t count) { return std::memcmp(x, y, count * sizeof(float)) == 0; };
    return sameFloats(a.sort.viewRow, b.sort.viewRow, 4) && a.sort.sortMode == b.sort.sortMode && sameFloats(&a.sort.sortAxis.x, &b.sort.sortAxis.x, 3) &&
           sameFloats(&a.sort.cameraPosition.x, &b.sort.cameraPosition.x, 3) && a.replacementShader == b.replacementShader &&
           a.replacementTag == b.replacementTag && a.queries == b.queries;
}

// Where the walk's opaque entries go: appended to a list, or (in a node job) written in
// place from the job's first node on, as many as the job has nodes, the rest appended to
// a list of the job's own.
struct AppendOpaque
{
    dynamic_array<RenderObjectData>& list;
    RenderObjectData& Next() { return list.push_back(); }
};

struct InPlaceOpaque
{
    RenderObjectData* next;
    RenderObjectData* const limit;
    dynamic_array<RenderObjectData>& spill;
    RenderObjectData& Next() { return next < limit ? *next++ : spill.push_back(); }
};

// Adds the entries of nodes [first, end) to the two lists, in node order.
template<typename OpaqueSink>
void WalkNodes(const ListWalkInputs& walkInputs, const RenderNode* nodes, const dynamic_array<SortingGroupRootRecord>& sortingData, uint32_t first,
               uint32_t end, OpaqueSink& opaque, dynamic_array<RenderObjectData>& transparent)
{
    // A copy of its own: the entries' stores could otherwise alias the caller's inputs,
    // and the compiler would read them again for every node.
    const ListWalkInputs inputs = walkInputs;
    CameraMaterialQueries* queries = inputs.queries;
    const Shader* replacementShader = inputs.replacementShader;
    const SortingGroupRootRecord* groups = sortingData.data();
    const size_t groupCount = sortingData.size();
    for (uint32_t n = first; n < end; ++n)
    {
        const RenderNode& node = nodes[n];
        if ((node.data.flags & kRendererShadowsOnlyBits) == kRendererShadowsOnlyBits)
            continue;
        Vector3f position = node.worldAABB.m_Center;
        uint32_t sortingKey = node.data.sortKey;
        const uint32_t group = node.data.sortingGroup >> 12;
        if (group != kNoSortingGroup && group < groupCount)
        {
            position = groups[group].position;
            sortingKey = groups[group].sortingKey;
        }
        float distanceKey, viewDepth;
        SortDistance(inputs.sort, position, 0.0f, distanceKey, viewDepth);
        for (int32_t slot = 0; slot < node.materialCount; ++slot)
        {
            const NodeSlot entry = GetNodeSlot(node, slot);
            Shader* shader = queries != nullptr && entry.material != nullptr ? queries->GetShader(*entry.material) : nullptr;
            int subShader = -1;
            int queue = -1;
            if (replacementShader != nullptr)
            {
                subShader = queries != nullptr && entry.material != nullptr ? queries->FindReplacementSubShader(replacementShader, *entry.material, inputs.replacementTag) : -1;
                if (subShader < 0)
                    continue;
                shader = const_cast<Shader*>(replacementShader);
                queue = queries->GetSubShaderRenderQueue(replacementShader, subShader);
            }
            if (entry.customQueue >= 0)
                queue = entry.customQueue;
            else if (queue < 0)
                queue = queries != nullptr && shader != nullptr ? queries->GetShaderRenderQueue(shader) : kDefaultShaderRenderQueue;

            const bool instancing = queries != nullptr && entry.material != nullptr && queries->IsInstancingEnabled(*entry.material);
            const uint32_t batchingIndex = queries != nullptr && entry.material != nullptr ? queries->GetBatchingIndex(*entry.material) : 0;
            const uint16_t subMesh = uint16_t(node.data.SubMeshOfSlot(uint32_t(slot)));
            // Written where it goes instead of copied there from the stack.
            RenderObjectData& data = queue <= kOpaqueRenderQueueLast ? opaque.Next() : transparent.push_back();
            data.shader = shader;
            data.batchKey = (batchingIndex << 20) | (instancing ? 0u : ((entry.keyWord >> 1) & 0xFFFFFu));
            data.nodeIndex = n;
            data.renderQueue = int16_t(queue);
            data.subMeshIndex = subMesh;
            data.subShaderIndex = int16_t(subShader);
            data.rendererPriority = node.data.rendererPriority;
            data.materialSlot = uint16_t(slot << 1);
            data.distanceKey = distanceKey;
            data.viewDepth = viewDepth;
            data.instancingKey = instancing ? (uint32_t(node.staticBatchId & 0xFFFF) << 16) | subMesh : 0;
            data.sortingKey = sortingKey;
            data.sortingGroup = node.data.sortingGroup;
        }
    }
}

// Each node job walks the nodes it has just filled, while their lines are in its core's
// cache. Its opaque entries go straight into the list the loop will draw, one slot per
// node from the job's first node on; what does not fit, and its transparent entries, go
// into arrays of its own. The parts stand for the one walk only when the jobs' nodes
// stayed where the jobs put them, one job's after the other's from node 0; the nodes past
// the last job's (deferred, provider and projector nodes) are walked when the parts are
// joined. The first loop to join takes the list; any later one walks again.
class NodeJobLists final : public SnapshotNodeJobObserver
{
public:
    explicit NodeJobLists(const ListWalkInputs& inputs) : m_Inputs(inputs) {}

    void OnNodeJobsStarting(uint32_t reservedNodeCount) override { m_Opaque.resize_uninitialized(reservedNodeCount); }

    void OnNodeJobFilled(int job, const RenderNode* nodes, uint32_t first, uint32_t end) override
    {
        DebugAssert(job >= 0 && job < kMaxRenderNodeJobs);
        if (job < 0 || job >= kMaxRenderNodeJobs || sortingData == nullptr || end > m_Opaque.size())
            return;
        Part& part = m_Parts[job];
        part.first = first;
        part.end = end;
        RenderObjectData* const at = m_Opaque.data() + first;
        InPlaceOpaque opaque{at, m_Opaque.data() + end, part.spill};
        WalkNodes(m_Inputs, nodes, *sortingData, first, end, opaque, part.transparent);
        part.inPlace = uint32_t(opaque.next - at);
        part.walked = true;
    }

    // Fills the lists as the one walk over the queue would, and true, when the parts were
    // built from these inputs and still cover the nodes they walked.
    bool Join(const ListWalkInputs& inputs, const RenderNodeQueue& queue, const dynamic_array<SortingGroupRootRecord>& groups,
              dynamic_array<RenderObjectData>& opaque, dynamic_array<RenderObjectData>& transparent)
    {
        if (m_Taken || !SameListWalkInputs(inputs, m_Inputs) || &groups != sortingData)
            return false;
        const uint32_t nodeCount = queue.GetNodeCount();
        uint32_t covered = 0;
        size_t opaqueCount = 0;
        size_t transparentCount = 0;
        // Whether the opaque entries lie one after another from slot 0 already: every part
        // but the last gave each of its nodes one, and none spilled.
        bool inPlace = true;
        int parts = 0;
        for (; parts < kMaxRenderNodeJobs && m_Parts[parts].walked; ++parts)
        {
            const Part& part = m_Parts[parts];
            if (part.first != covered)
                return false;
            inPlace = inPlace && opaqueCount == part.first && part.spill.empty();
            covered = part.end;
            opaqueCount += part.inPlace + part.spill.size();
            transparentCount += part.transparent.size();
        }
        if (covered > nodeCount)
            return false;
        m_Taken = true;
        if (inPlace)
        {
            m_Opaque.resize_uninitialized(opaqueCount, false);
            opaque = std::move(m_Opaque);
        }
        else
        {
            opaque.reserve(opaqueCount + (nodeCount - covered));
            for (int n = 0; n < parts; ++n)
            {
                Append(opaque, m_Opaque.data() + m_Parts[n].first, m_Parts[n].inPlace);
                Append(opaque, m_Parts[n].spill.data(), m_Parts[n].spill.size());
            }
        }
        transparent.reserve(transparentCount);
        for (int n = 0; n < parts; ++n)
            Append(transparent, m_Parts[n].transparent.data(), m_Parts[n].transparent.size());
        AppendOpaque rest{opaque};
        WalkNodes(inputs, queue.nodes.data(), groups, covered, nodeCount, rest, transparent);
        return true;
    }

private:
    static void Append(dynamic_array<RenderObjectData>& list, const RenderObjectData* entries, size_t count)
    {
        if (count == 0)
            return;
        const size_t at = list.size();
        list.resize_uninitialized(at + count, false);
        std::memcpy(list.data() + at, entries, count * sizeof(RenderObjectData));
    }

    // Each on lines of its own: the jobs write theirs at once.
    struct alignas(64) Part
    {
        uint32_t first = 0;
        uint32_t end = 0;
        uint32_t inPlace = 0;
        bool walked = false;
        dynamic_array<RenderObjectData> spill{kMemTempJobAlloc};
        dynamic_array<RenderObjectData> transparent{kMemTempJobAlloc};
    };
    const ListWalkInputs m_Inputs;
    dynamic_array<RenderObjectData> m_Opaque{kMemTempJobAlloc};
    bool m_Taken = false;
    Part m_Parts[kMaxRenderNodeJobs];
};

// The sort mode and axis the camera's transparent objects are sorted by.
void CameraTransparencySort(Camera& camera, int32_t& sortMode, Vector3f& sortAxis)
{
    sortMode = camera.GetTransparencySortMode();
    sortAxis = camera.GetTransparencySortAxis();
    if (camera.GetTransparencySortFromSettings())
        if (const GraphicsSettings* settings = GetGraphicsSettings())
        {
            sortMode = settings->GetTransparencySortMode();
            sortAxis = settings->GetTransparencySortAxis();
        }
    if (sortMode == kTransparencySortDefault)
        sortMode = camera.GetOrthographic() ? kTransparencySortOrthographic : kTransparencySortPerspective;
}

// The inputs the render loop will walk with, as far as the camera knows them before the
// snapshot: the loop compares them again when it builds its lists.
void PrepareCameraSnapshotLists(Camera& camera, CullResults& results)
{
    if (camera.GetRenderLoop() == nullptr)
        return;
    int32_t sortMode;
    Vector3f sortAxis;
    CameraTransparencySort(camera, sortMode, sortAxis);
    const SortDistanceInputs sort(camera.GetWorldToCameraMatrix(), sortMode, sortAxis, camera.GetPosition());
    results.pendingNodeJobObserver =
        std::make_unique<NodeJobLists>(ListWalkInputs{sort, results.replacementShader, results.replacementTag, GetCameraMaterialQueries()});
}
} // namespace

void BuildRenderObjectLists(RenderLoopContext& context, const Shader* replacementShader, int32_t replacementTag)
{
    context.opaque.clear();
    context.transparent.clear();
    if (context.sharedRenderData == nullptr)
        return;
    const SharedCameraRenderData& shared = *context.sharedRenderData;
    const RenderNodeQueue& queue = shared.mainQueue;
    const ListWalkInputs inputs{SortDistanceInputs(context), replacementShader, replacementTag, GetCameraMaterialQueries()};
    // Only this file makes the snapshot's node job observer.
    if (NodeJobLists* parts = static_cast<NodeJobLists*>(context.sharedRenderData->nodeJobObserver.get()))
        if (parts->Join(inputs, queue, shared.sortingData, context.opaque, context.transparent))
            return;
    // Most slots are opaque: one growth for the whole walk.
    context.opaque.reserve(queue.GetNodeCount());
    AppendOpaque opaque{context.opaque};
    WalkNodes(inputs, queue.nodes.data(), shared.sortingData, 0, queue.GetNodeCount(), opaque, context.transparent);
}

void LoadCameraMatrices(Camera& camera, bool useJitteredProjection)
{
    (void)useJitteredProjection;
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(camera.GetProjectionMatrix());
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
}

void RenderImageEffects(RenderLoop& loop, bool opaqueOnly)
{
    Camera& camera = loop.GetCamera();
    ShaderPassContext& passContext = GetCameraPassContext();
    const bool cubemapStereo = passContext.keywords.IsEnabled(kKeywordStereoCubemapRender);
    passContext.keywords.Disable(kKeywordStereoCubemapRender);
    camera.InvokeRenderEvent(opaqueOnly ? 12 : 18, passContext);
    if (RenderLoopPasses* passes = GetRenderLoopPasses())
    {
        passes->RenderImageEffects(camera, opaqueOnly);
        camera.SetupRender(passContext, camera.ExtractRenderState(), kRenderFlagSetupTarget);
    }
    camera.InvokeRenderEvent(opaqueOnly ? 13 : 19, passContext);
    if (cubemapStereo)
        passContext.keywords.Enable(kKeywordStereoCubemapRender);
}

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

void DoRenderLoop(RenderLoop& loop, int renderingPath, CullResults& results, ShadowMapCache* shadowMapCache)
{
    Camera& camera = loop.GetCamera();
    RenderLoopContext*& slot = loop.ContextSlot();
    RenderLoopContext* context = slot;
    if (context == nullptr)
        context = CreateRenderLoopContext(camera, results.GetOrCreateSharedRenderData(), slot);
    context->cullingMatrix = results.parameters.cullingMatrix;
    context->shadowMapCache = shadowMapCache;
    context->cullResults = &results;
    GfxDevice& device = GetGfxDevice();
    const bool wireframe = device.GetWireframe();

    context->viewMatrix = camera.GetWorldToCameraMatrix();
    if (camera.GetStereoEnabled())
    {
        context->stereoCullingView = context->viewMatrix;
        context->stereoCullingProjection = camera.GetProjectionMatrix();
        float stereoValue = 0.0f;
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
    CameraTransparencySort(camera, context->transparencySortMode, context->sortAxis);
    context->replacement = results.replacementShader != nullptr ? 1 : 0;
    context->shadowDistance = results.shadowCullData != nullptr ? results.shadowCullData->shadowDistance : 0.0f;

    BuildRenderObjectLists(*context, results.replacementShader, results.replacementTag);

    RenderLoopPasses* passes = GetRenderLoopPasses();
    context->deferredDepthTexture = nullptr;
    context->deferredDepthNormalsTexture = nullptr;
    context->deferredDepthTextureWasCopied = false;
    if (passes != nullptr)
    {
        if (renderingPath == kRenderPathDeferred || renderingPath == kRenderPathLegacyDeferred)
        {
            dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
            if (renderingPath == kRenderPathDeferred)
                passes->DoDeferredRenderLoop(*context, context->opaque, leftovers);
            else
                passes->DoLegacyDeferredRenderLoop(*context, context->opaque, leftovers);
            RenderForwardLeftovers(renderingPath, *context, results, leftovers, CameraOrDeferredDepthTexture(*context),
                                   CameraOrDeferredDepthNormalsTexture(*context));
        }
        else
            passes->DoForwardShaderRenderLoop(*context, context->opaque, kForwardLoopOpaque, 0);
    }

    camera.RenderSkybox();
    if (passes != nullptr)
    {
        passes->RenderCameraMotionVectors(*context, results);
        if (results.replacementShader == nullptr)
            passes->RenderHalos(camera);
    }
    RenderImageEffects(loop, true);
    LoadCameraMatrices(camera, camera.GetUseJitteredProjectionForTransparent());
    if (passes != nullptr)
        passes->DoForwardShaderRenderLoop(*context, context->transparent, kForwardLoopTransparent, 0);
    RenderDepthTexturesForList(*context, CameraOrDeferredDepthTexture(*context), CameraOrDeferredDepthNormalsTexture(*context), context->transparent,
                               context->deferredDepthTextureWasCopied, false, false);
    LoadCameraMatrices(camera, true);
    device.SetWireframe(wireframe);
    context->cullResults = nullptr;
}

void InstallCameraRenderLoops()
{
    Camera::SetDefaultPerformRenderFunction(&s_DefaultPerformRender);
    CameraRenderHooks& hooks = GetCameraRenderHooks();
    hooks.createRenderLoop = &CreateCameraRenderLoop;
    hooks.destroyRenderLoop = &DestroyCameraRenderLoop;
    hooks.prepareSnapshotLists = &PrepareCameraSnapshotLists;
    hooks.prepareRenderLoop = &PrepareCameraRenderLoop;
    hooks.releaseRenderLoopContext = &ReleaseCameraRenderLoopContext;
    hooks.renderImageEffects = &RenderCameraImageEffects;
    hooks.renderDepthPass = &RenderCameraDepthPass;
    hooks.renderReplacementPass = &RenderReplacementPass;
    if (RenderManager* manager = GetRenderManager())
        manager->SetRenderCameraFunction(&CullAndRenderCamera, nullptr);
}

void UninstallCameraRenderLoops()
{
    Camera::SetDefaultPerformRenderFunction(nullptr);
    CameraRenderHooks& hooks = GetCameraRenderHooks();
    hooks.createRenderLoop = nullptr;
    hooks.destroyRenderLoop = nullptr;
    hooks.prepareSnapshotLists = nullptr;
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
