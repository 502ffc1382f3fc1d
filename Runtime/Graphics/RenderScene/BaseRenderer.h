#pragma once
// BaseRenderer: what culling and the render loops need from any renderer, component or
// intermediate: its transform info (world and previous world matrix, world and local
// bounds, transform type) and its renderer data block. Each frame the render node queue
// asks every visible renderer to fill one RenderNode; the static operations below write
// the parts of a node that all renderer kinds share.

#include <cstdint>

#include "Runtime/Graphics/RenderScene/ObjectReflectionProbes.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/RenderScene/RendererData.h"
#include "Runtime/Graphics/RenderScene/RendererScene.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"

class PagedScratchBuffer;
class LightProbeContext;
class SharedMaterialData;

// Handed to AddAsRenderNode: the LOD fade value, the index of the node to fill, the job's
// scratch buffer, the scene's light probes (null for none), whether the fill runs on the
// main thread (a job fills materials without building them) and the job's buffer for the
// nodes' extras (null: they go to scratch).
struct RenderNodePrepareContext
{
    float lodFade = 0.0f;
    uint32_t nodeIndex = 0;
    PagedScratchBuffer* scratch = nullptr;
    const LightProbeContext* lightProbes = nullptr;
    bool mainThread = true;
    // The extras lie apart from the material entries in scratch, so that the list walk,
    // which reads the entries and never the extras, finds neighbouring nodes' entries on
    // as few lines as without them.
    PagedScratchBuffer* extrasScratch = nullptr;

    PagedScratchBuffer* ExtrasScratch() const { return extrasScratch != nullptr ? extrasScratch : scratch; }
};

// One renderer of a run that a render node job fills with one call, its LOD fade, and
// whether the fill left it to the main thread (its materials not all ready).
struct RenderNodeFillEntry
{
    BaseRenderer* renderer;
    float lodFade;
    bool deferred;
};

// The flags a renderer starts with: casts shadows, receives shadows, motion vectors 1,
// dynamic occludee, no reflection or light probes.
inline constexpr uint32_t kBaseRendererInitialFlags = 0x40540;
inline constexpr int32_t kLightmapIndexLimit = 65535;

// What the per-type renderer callbacks learn of the camera now rendering.
struct RendererCallbackCameraData
{
    Matrix4x4f worldToCamera;
    Matrix4x4f projection;
    Vector3f position;
    Plane clipPlanes[6];
    bool orthographic = false;
    float nearClip = 0.0f;
    // Rendering into a shadow map rather than for the camera's image.
    bool shadowPass = false;
};
// Fills the data of the camera now rendering; false when no camera renders. Installed
// by the camera code.
typedef bool (*CurrentCameraDataFunction)(RendererCallbackCameraData& data);
void SetCurrentCameraDataFunction(CurrentCameraDataFunction function);

class BaseRenderer : public SceneRenderer
{
public:
    explicit BaseRenderer(uint32_t rendererType);
    ~BaseRenderer() override = default;

    // Fills nodes[context.nodeIndex]; the index filled, or -1 for no node.
    virtual int32_t AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context) = 0;
    // In a job: fills the nodes of a run of renderers of this one's type (this one first)
    // as AddAsRenderNode would one after another, the first at context.nodeIndex, each
    // entry with its own LOD fade. An entry whose materials are not all ready (asked in
    // entry order, as AreMaterialsReady with lastReadyMaterial) fills nothing and is marked
    // deferred. Returns the index after the last node filled (context.nodeIndex when none
    // was). The slots are not made empty beforehand: each node filled is written whole, as
    // an empty slot filled by AddAsRenderNode would be. The default empties each slot and
    // asks and fills through this interface per entry; a kind overrides it to fill the run
    // without. One type number is made by one class only, so an override may take every
    // entry to be of its own class.
    virtual uint32_t AddRunAsRenderNodes(RenderNode* nodes, RenderNodeFillEntry* entries, uint32_t count, const RenderNodePrepareContext& context,
                                         int32_t& lastReadyMaterial);
    uint32_t GetLayer() const override = 0;
    virtual uint32_t GetMaterialCount() const = 0;
    virtual int32_t GetMaterialID(uint32_t index) const = 0;
    BaseRenderer* GetBaseRenderer() final { return this; }
    // While a camera renders: calls every callback registered for this renderer's type
    // with this one renderer and the camera's data. Nothing without a current camera.
    void InvokeRendererTypeCallbacks();
    void RefreshSceneState() override {}
    void SetSceneHandle(int32_t) override {}

    uint32_t GetSortingGroupID() const { return m_RendererData.sortingGroup >> 12; }
    void SetSortingGroupID(uint32_t id) { m_RendererData.sortingGroup = (m_RendererData.sortingGroup & 0xFFFu) | ((id & 0xFFFFFu) << 12); }
    uint32_t GetSortingGroupOrder() const { return m_RendererData.sortingGroup & 0xFFFu; }
    void SetSortingGroupOrder(uint32_t order) { m_RendererData.sortingGroup = (m_RendererData.sortingGroup & ~0xFFFu) | (order & 0xFFFu); }
    // The sort key in the low half, the sorting group word in the high half.
    uint64_t GetSortingData() const { return (static_cast<uint64_t>(m_RendererData.sortingGroup) << 32) | m_RendererData.sortKey; }
    void SetSortingData(uint64_t value)
    {
        m_RendererData.sortKey = static_cast<uint32_t>(value);
        m_RendererData.sortingGroup = static_cast<uint32_t>(value >> 32);
    }

    // which 0 = static lightmap, 1 = real-time. -1 means none (0xFFFF); a value above
    // 65535 is refused with an error and stored as none.
    void SetLightmapIndex(int32_t value, int which);
    uint16_t GetLightmapIndex(int which) const { return which == 0 ? m_RendererData.lightmapIndex : m_RendererData.lightmapIndexDynamic; }
    void SetLightmapTilingOffset(const float scaleOffset[4], int which);

    const RendererData& GetRendererData() const { return m_RendererData; }
    uint32_t GetRendererType() const { return m_RendererData.flags & kRendererTypeMask; }
    uint32_t GetShadowCastingMode() const { return (m_RendererData.flags >> 6) & 3; }
    const Matrix4x4f& GetWorldMatrix() const { return m_WorldMatrix; }
    const AABB& GetWorldAABB() const { return m_WorldAABB; }
    const AABB& GetLocalAABB() const { return m_LocalAABB; }
    int32_t GetTransformType() const { return m_TransformType; }

    // Writes the transform info, the data block, the layer and the renderer; clears the
    // reserved words and the LOD mask, proxy volume and first reflection probe -1.
    static void FillRenderNode(const BaseRenderer& renderer, RenderNode& node, float lodFade);
    // The same with the layer given, for fills that know it without asking the renderer.
    static void FillRenderNode(const BaseRenderer& renderer, RenderNode& node, float lodFade, uint32_t layer);
    // The same over a slot that was not made empty, as the run fills have them: every
    // member is written once, the shared part as above and every other member its
    // default, and the padding zero, so the node equals an empty one so filled.
    static void FillWholeRenderNode(const BaseRenderer& renderer, RenderNode& node, float lodFade, uint32_t layer);
    // One counted reference per material: a single material goes straight into the node,
    // several into an array from the scratch buffer.
    static void FillRenderNodeMaterials(SharedMaterialData* const* materials, int32_t count, PagedScratchBuffer& scratch, RenderNode& node);
    // Main thread: one entry per material slot, loading and rebuilding materials; a
    // missing material draws with the default material's data and queue -1.
    static void FillRenderNodeMaterialEntries(const BaseRenderer& renderer, PagedScratchBuffer& scratch, RenderNode& node);
    // Render jobs: whether every slot's material is loaded with ready data, and the fill
    // that builds nothing. With lastReady, a material whose ID it holds counts as ready
    // without asking again, and each material found ready leaves its ID there (0: none):
    // renderers filled one after another mostly share their materials.
    static bool AreMaterialsReady(const BaseRenderer& renderer, int32_t* lastReady = nullptr);
    // The same for the renderer's material IDs given (count of them, one per slot); inline,
    // since a run fill mostly finds every ID remembered and asks nothing.
    static bool AreMaterialsReady(const int32_t* materialIDs, uint32_t count, int32_t* lastReady)
    {
        return AreMaterialsReadyOf(count, [materialIDs](uint32_t slot) { return materialIDs[slot]; }, lastReady);
    }
    static void FillRenderNodeMaterialEntriesNoBuild(const BaseRenderer& renderer, PagedScratchBuffer& scratch, RenderNode& node);
    // The same for the renderer's material IDs given (count of them, one per slot).
    static void FillRenderNodeMaterialEntriesNoBuild(const int32_t* materialIDs, uint32_t count, PagedScratchBuffer& scratch, RenderNode& node);
    // Render jobs: FillWholeRenderNode and then FillRenderNodeMaterialEntriesNoBuild in one,
    // with the same node and entries as a result. The entries are filled first, so that the
    // node is written once, its materials line included.
    static void FillWholeRenderNodeNoBuild(const BaseRenderer& renderer, RenderNode& node, float lodFade, uint32_t layer, PagedScratchBuffer& scratch);
    // The same for the renderer's material IDs given (count of them, one per slot).
    static void FillWholeRenderNodeNoBuild(const BaseRenderer& renderer, RenderNode& node, float lodFade, uint32_t layer, const int32_t* materialIDs,
                                           uint32_t count, PagedScratchBuffer& scratch);
    // A kind's fill of the node's shared part and material entries into the context's slot:
    // with wholeNode over a slot not made empty, and on a job without building materials.
    static void FillRenderNodeAndMaterialEntries(const BaseRenderer& renderer, RenderNode& node, const RenderNodePrepareContext& context, bool wholeNode);
    // Probe data by the node's light probe usage; *cachedTetrahedron is where the search
    // starts and receives where it ended, for the next frame. A tracked probe anchor
    // decides the bounds (and, when it carries a cube probe, the probe) the node selects
    // reflection probes with, and the position light probes are sampled at.
    // The probe box and light probe sample go to the node's extras: the record it has, or a
    // new one reserved in scratch (the prepare context's ExtrasScratch) and written whole.
    static void FillRenderNodeProbes(int32_t anchorInstanceID, int32_t* cachedTetrahedron, int16_t proxyVolumeIndex, const LightProbeContext* probes,
                                     PagedScratchBuffer* scratch, RenderNode& node);
    // For kinds that take no probes: usage bits cleared, proxy volume and first
    // reflection probe -1.
    static void ClearRenderNodeProbes(RenderNode& node);

protected:
    // Whether a slot's material lets a job fill: none (0), or one loaded with ready data.
    // Out of line, so that the walks over the slots, which mostly find the remembered
    // material, keep a small frame.
    [[gnu::noinline]] static bool IsSlotMaterialReady(int32_t id);
    // AddAsRenderNode into nodes[context.nodeIndex], made empty first.
    static int32_t AddAsRenderNodeIntoSlot(BaseRenderer& renderer, RenderNode* nodes, const RenderNodePrepareContext& context)
    {
        ClearRenderNodes(nodes, context.nodeIndex, context.nodeIndex + 1);
        return renderer.AddAsRenderNode(nodes, context);
    }
    // AreMaterialsReady over `count` slots, materialID(i) giving slot i's material.
    template<typename MaterialIDOf>
    static bool AreMaterialsReadyOf(uint32_t count, const MaterialIDOf& materialID, int32_t* lastReady)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            const int32_t id = materialID(i);
            if (lastReady != nullptr && id != 0 && id == *lastReady)
                continue;
            if (!IsSlotMaterialReady(id))
                return false;
            if (lastReady != nullptr && id != 0)
                *lastReady = id;
        }
        return true;
    }
    // The walk of AddRunAsRenderNodes: ready(renderer) answers the entry's material check
    // (given lastReadyMaterial), and only when it says ready, fill(renderer, nodes, context)
    // fills that same entry's renderer as AddAsRenderNode does into an empty slot, writing
    // the node whole (AddAsRenderNodeIntoSlot does so for any kind).
    template<typename Ready, typename Fill>
    static uint32_t FillRun(RenderNode* nodes, RenderNodeFillEntry* entries, uint32_t count, const RenderNodePrepareContext& context, const Ready& ready,
                            const Fill& fill)
    {
        RenderNodePrepareContext prepare = context;
        for (uint32_t i = 0; i < count; ++i)
        {
            BaseRenderer& renderer = *entries[i].renderer;
            entries[i].deferred = !ready(renderer);
            if (entries[i].deferred)
                continue;
            prepare.lodFade = entries[i].lodFade;
            const int32_t filled = fill(renderer, nodes, prepare);
            if (filled != -1)
                prepare.nodeIndex = static_cast<uint32_t>(filled) + 1;
        }
        return prepare.nodeIndex;
    }
    // AddRunAsRenderNodes for a kind whose FillNode(nodes, context, wholeNode) fills as its
    // AddAsRenderNode does, with wholeNode over a slot not made empty: the default material
    // check per entry, then that fill on the entry taken as a Kind. The kind names
    // BaseRenderer a friend if FillNode is private.
    template<class Kind>
    static uint32_t FillRunWhole(RenderNode* nodes, RenderNodeFillEntry* entries, uint32_t count, const RenderNodePrepareContext& context,
                                 int32_t& lastReadyMaterial)
    {
        return FillRun(
            nodes, entries, count, context, [&lastReadyMaterial](const BaseRenderer& renderer) { return AreMaterialsReady(renderer, &lastReadyMaterial); },
            [](BaseRenderer& renderer, RenderNode* runNodes, const RenderNodePrepareContext& prepare) {
                DebugAssertMsg(dynamic_cast<Kind*>(&renderer) != nullptr, "a run fill's entry is not of the filling class");
                return static_cast<Kind&>(renderer).FillNode(runNodes, prepare, true);
            });
    }

    Matrix4x4f m_WorldMatrix = Matrix4x4f(Matrix4x4f::IdentityTag());
    Matrix4x4f m_PreviousWorldMatrix = Matrix4x4f(Matrix4x4f::IdentityTag());
    AABB m_WorldAABB;
    AABB m_LocalAABB;
    int32_t m_TransformType = 0;
    RendererData m_RendererData;
};

// The lighting mode of a filled node, 0..5, which the render loops choose lighting data
// by: a real-time lightmap gives 0; light probe usage 4 gives 5; with probes and a LOD
// mask of at least 2 (when allowed) 3 with a static lightmap, else 4; otherwise 0 with a
// static lightmap, 4 with probes, 1 without.
int GetNodeLightingMode(const LightProbeContext* probes, const RenderNode& node, bool allowProbesForLod);

// The reflection probes a filled node is drawn with: for a node that uses reflection
// probes, the blend of the probes the camera listed for node `nodePosition` (none
// without lists: the default reflection); otherwise the scene's default reflection.
void GetNodeReflectionProbeData(const ReflectionProbeCullingData& sceneProbes, const dynamic_array<VisibleReflectionProbe>& visibleProbes,
                                const ObjectReflectionProbeLists* lists, const RenderNode& node, uint32_t nodePosition, ReflectionProbeBlendInfo& out);
