#include "Runtime/Graphics/RenderScene/BaseRenderer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeAnchorManager.h"
#include "Runtime/Graphics/RenderScene/LightProbeContext.h"
#include "Runtime/Graphics/RenderScene/RenderNodeMaterialCache.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/PageAllocator.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Shaders/MaterialAccess.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Scratch pieces of `count` elements; null (and an empty fill) when no page could be had.
template<typename T>
T* ReserveScratch(PagedScratchBuffer& scratch, int32_t count)
{
    return static_cast<T*>(scratch.Reserve(static_cast<uint32_t>(sizeof(T) * static_cast<size_t>(count))));
}

CurrentCameraDataFunction s_CurrentCameraData = nullptr;

// A node's reference on a record: through the thread's material cache while one serves
// the fill's scratch.
SharedMaterialData* AcquireNodeMaterial(SharedMaterialData* data, RenderNodeMaterialCache* cache)
{
    return cache != nullptr ? cache->Acquire(data) : AcquireSharedMaterialData(data);
}

uint32_t MaterialKey1(const SharedMaterialData* data) { return data != nullptr ? data->stateKey << 1 : 0; }
uint32_t MaterialKey2(const SharedMaterialData* data) { return data != nullptr ? data->shadowCasterKey : 0; }
} // namespace

void SetCurrentCameraDataFunction(CurrentCameraDataFunction function)
{
    s_CurrentCameraData = function;
}

void BaseRenderer::InvokeRendererTypeCallbacks()
{
    const uint32_t type = GetRendererType();
    RendererCallbackCameraData camera;
    if (type >= static_cast<uint32_t>(kRendererTypeCallbackCount) || s_CurrentCameraData == nullptr || !s_CurrentCameraData(camera))
        return;
    void* renderers[1] = {this};
    GetGlobalCallbacks().rendererTypeCallbacks[type].Invoke(renderers, 1, &camera);
}

BaseRenderer::BaseRenderer(uint32_t rendererType)
{
    m_RendererData.flags = (rendererType & kRendererTypeMask) | kBaseRendererInitialFlags;
}

void BaseRenderer::SetLightmapIndex(int32_t value, int which)
{
    uint16_t stored = kNoLightmapIndex;
    if (value > kLightmapIndexLimit)
        ErrorString(FormatString("Lightmap index must be less than %d", kLightmapIndexLimit).c_str());
    else if (value >= 0)
        stored = static_cast<uint16_t>(value);
    (which == 0 ? m_RendererData.lightmapIndex : m_RendererData.lightmapIndexDynamic) = stored;
}

void BaseRenderer::SetLightmapTilingOffset(const float scaleOffset[4], int which)
{
    float* target = which == 0 ? m_RendererData.lightmapTilingOffset : m_RendererData.lightmapTilingOffsetDynamic;
    std::memcpy(target, scaleOffset, 4 * sizeof(float));
}

uint32_t BaseRenderer::AddRunAsRenderNodes(RenderNode* nodes, RenderNodeFillEntry* entries, uint32_t count, const RenderNodePrepareContext& context,
                                           int32_t& lastReadyMaterial)
{
    return FillRun(
        nodes, entries, count, context, [&lastReadyMaterial](const BaseRenderer& renderer) { return AreMaterialsReady(renderer, &lastReadyMaterial); },
        [](BaseRenderer& renderer, RenderNode* runNodes, const RenderNodePrepareContext& prepare) { return AddAsRenderNodeIntoSlot(renderer, runNodes, prepare); });
}

void BaseRenderer::FillRenderNode(const BaseRenderer& renderer, RenderNode& node, float lodFade)
{
    FillRenderNode(renderer, node, lodFade, renderer.GetLayer());
}

void BaseRenderer::FillRenderNode(const BaseRenderer& renderer, RenderNode& node, float lodFade, uint32_t layer)
{
    node.meshKey = 0;
    node.reservedHalf = 0;
    node.reserved2 = 0;
    node.reservedWords[0] = 0;
    node.reservedWords[1] = 0;
    node.lodMask = 0;
    node.proxyVolumeIndex = -1;
    node.reflectionProbeIndices[0] = -1;

    node.localToWorld = renderer.m_WorldMatrix;
    node.previousLocalToWorld = renderer.m_PreviousWorldMatrix;
    node.hasLastPositionData = false;
    node.worldAABB = renderer.m_WorldAABB;
    node.localAABB = renderer.m_LocalAABB;
    node.transformType = renderer.m_TransformType;
    node.data = renderer.m_RendererData;
    // The device's batching reads these copies of the data block.
    node.rendererType = static_cast<int32_t>(renderer.GetRendererType());
    node.renderingLayerMask = renderer.m_RendererData.renderingLayerMask;
    node.firstSubMesh = renderer.m_RendererData.staticBatchFirstSubMesh;
    node.staticBatched = renderer.m_RendererData.staticBatchSubMeshCount != 0;

    node.reserved0 = 0;
    node.extras = nullptr;
    node.lodFade = lodFade;
    node.layer = layer;
    node.renderer = const_cast<BaseRenderer*>(&renderer);
}

namespace
{
// The whole-node write stores the node as its 28 sixteen-byte pieces, each built in a
// register from the renderer's fields and the members' defaults: member by member it
// takes about 48 stores (a store per pointer, word and flag left at its default), and
// the fill step is bound by its stores. Every member's offset is fixed below, so that a
// change to the layout fails to build here instead of writing a member into the wrong
// bytes; a member whose default changes is caught by the tests that compare this write
// over patterned bytes with FillRenderNode into an empty node.
typedef uint32_t NodePiece __attribute__((vector_size(16), aligned(16), may_alias));
static_assert(alignof(RenderNode) >= alignof(NodePiece) && sizeof(RenderNode) == 28 * sizeof(NodePiece));
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the pieces put narrow members into the low bytes of their words");

static_assert(offsetof(RenderNode, localToWorld) == 0 && offsetof(RenderNode, mesh) == 64 && offsetof(RenderNode, additionalStreams) == 72 &&
              offsetof(RenderNode, draw) == 80 && offsetof(RenderNode, customProperties) == 88 && sizeof(RenderNodeCustomProperties) == 16 &&
              offsetof(RenderNode, transformType) == 104 && offsetof(RenderNode, transformFlags) == 108 && offsetof(RenderNode, rendererType) == 112 &&
              offsetof(RenderNode, staticBatchId) == 116 && offsetof(RenderNode, meshKey) == 120 && offsetof(RenderNode, staticBatched) == 124 &&
              offsetof(RenderNode, hasLastPositionData) == 125 && offsetof(RenderNode, proxyVolumeIndex) == 126);
static_assert(offsetof(RenderNode, worldAABB) == 128 && sizeof(AABB) == 24 && offsetof(AABB, m_Extent) == 12 &&
              offsetof(RenderNode, materialCount) == 152 && offsetof(RenderNode, layer) == 156 && offsetof(RenderNode, materials) == 160 &&
              offsetof(RenderNode, materialKeys) == 168 && offsetof(RenderNode, materialEntries) == 176 && offsetof(RenderNode, cleanupCallback) == 184);
static_assert(offsetof(RenderNode, data) == 192 && sizeof(RendererData) == 60 && offsetof(RenderNode, reservedHalf) == 252 &&
              offsetof(RenderNode, hasCustomBounds) == 254 && offsetof(RenderNode, lodMask) == 255 &&
              offsetof(RendererData, staticBatchFirstSubMesh) == 0 && offsetof(RendererData, staticBatchSubMeshCount) == 2 &&
              offsetof(RendererData, flags) == 48 && offsetof(RendererData, renderingLayerMask) == 52);
static_assert(offsetof(RenderNode, previousLocalToWorld) == 256 && offsetof(RenderNode, localAABB) == 320 && offsetof(RenderNode, boundsCallback) == 344 &&
              offsetof(RenderNode, customCallback) == 352 && offsetof(RenderNode, renderer) == 360 && offsetof(RenderNode, perMaterial) == 368 &&
              offsetof(RenderNode, rendererData) == 376);
static_assert(offsetof(RenderNode, extras) == 384 && offsetof(RenderNode, reservedWords) == 392 && offsetof(RenderNode, reserved0) == 400 &&
              offsetof(RenderNode, reserved2) == 404 && offsetof(RenderNode, renderingLayerMask) == 408 && offsetof(RenderNode, lodFade) == 412 &&
              offsetof(RenderNode, meshNodeFlags) == 416 && offsetof(RenderNode, perMaterialCount) == 420 && offsetof(RenderNode, firstSubMesh) == 424 &&
              offsetof(RenderNode, instanceID) == 428 && offsetof(RenderNode, reflectionProbeIndices) == 432 && sizeof(RenderNode) == 448);

inline NodePiece LoadPiece(const void* source)
{
    NodePiece piece;
    std::memcpy(&piece, source, sizeof piece);
    return piece;
}

// Eight bytes from `source` in the low half, zero in the high half.
inline NodePiece LoadHalfPiece(const void* source)
{
    uint64_t low;
    std::memcpy(&low, source, sizeof low);
    return NodePiece{static_cast<uint32_t>(low), static_cast<uint32_t>(low >> 32), 0, 0};
}

inline uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline NodePiece PointerPiece(const void* low, const void* high)
{
    const uint64_t a = reinterpret_cast<uintptr_t>(low), b = reinterpret_cast<uintptr_t>(high);
    return NodePiece{static_cast<uint32_t>(a), static_cast<uint32_t>(a >> 32), static_cast<uint32_t>(b), static_cast<uint32_t>(b >> 32)};
}

// The whole-node write over a slot not made empty, with the node's material entries given
// (null and 0 for none), so that the line holding them is not stored to twice: every
// member the renderer's value or its default, the padding zero, as FillRenderNode gives
// over an empty node. The previous world matrix is the one part of the renderer without a
// public read.
inline void WriteWholeRenderNode(const BaseRenderer& renderer, const Matrix4x4f& previousWorld, RenderNode& node, float lodFade, uint32_t layer,
                                 RenderNodeMaterialEntry* entries, int32_t entryCount)
{
    const RendererData& data = renderer.GetRendererData();
    const unsigned char* block = reinterpret_cast<const unsigned char*>(&data);
    const AABB& world = renderer.GetWorldAABB();
    const AABB& local = renderer.GetLocalAABB();
    // staticBatched from the sub-mesh count, hasLastPositionData false, proxyVolumeIndex -1.
    const uint32_t flagWord = (data.staticBatchSubMeshCount != 0 ? 1u : 0u) | 0xFFFF0000u;
    const NodePiece zero = {0, 0, 0, 0};
    // Stored straight into the node, one after another: an array of the pieces would be
    // built on the stack and copied.
    NodePiece* target = reinterpret_cast<NodePiece*>(&node);
    target[0] = LoadPiece(&renderer.GetWorldMatrix().m_Data[0]);
    target[1] = LoadPiece(&renderer.GetWorldMatrix().m_Data[4]);
    target[2] = LoadPiece(&renderer.GetWorldMatrix().m_Data[8]);
    target[3] = LoadPiece(&renderer.GetWorldMatrix().m_Data[12]);
    target[4] = zero; // mesh, additionalStreams
    target[5] = zero; // draw, the custom properties' sheet
    target[6] = NodePiece{0, 0, static_cast<uint32_t>(renderer.GetTransformType()), 0};
    target[7] = NodePiece{data.GetRendererType(), 0, 0, flagWord};
    target[8] = LoadPiece(&world);
    target[9] = NodePiece{Bits(world.m_Extent.y), Bits(world.m_Extent.z), static_cast<uint32_t>(entryCount), layer};
    target[10] = zero; // materials, materialKeys
    target[11] = PointerPiece(entries, nullptr);
    target[12] = LoadPiece(block);
    target[13] = LoadPiece(block + 16);
    target[14] = LoadPiece(block + 32);
    // The block's last 12 bytes, then reservedHalf, hasCustomBounds and lodMask zero.
    const NodePiece blockEnd = LoadPiece(block + 44);
    target[15] = NodePiece{blockEnd[1], blockEnd[2], blockEnd[3], 0};
    target[16] = LoadPiece(&previousWorld.m_Data[0]);
    target[17] = LoadPiece(&previousWorld.m_Data[4]);
    target[18] = LoadPiece(&previousWorld.m_Data[8]);
    target[19] = LoadPiece(&previousWorld.m_Data[12]);
    target[20] = LoadPiece(&local);
    target[21] = LoadHalfPiece(&local.m_Extent.y); // and boundsCallback null
    target[22] = PointerPiece(nullptr, &renderer); // customCallback, renderer
    target[23] = zero;                             // perMaterial, rendererData
    target[24] = zero;                             // extras, reservedWords
    target[25] = NodePiece{0, 0, data.renderingLayerMask, Bits(lodFade)};
    target[26] = NodePiece{0, 0, data.staticBatchFirstSubMesh, 0};
    // reflectionProbeIndices -1 and -1, then the padding.
    target[27] = NodePiece{0xFFFFFFFFu, 0, 0, 0};
}
} // namespace

void BaseRenderer::FillWholeRenderNode(const BaseRenderer& renderer, RenderNode& node, float lodFade, uint32_t layer)
{
    WriteWholeRenderNode(renderer, renderer.m_PreviousWorldMatrix, node, lodFade, layer, nullptr, 0);
}

void BaseRenderer::FillRenderNodeMaterials(SharedMaterialData* const* materials, int32_t count, PagedScratchBuffer& scratch, RenderNode& node)
{
    if (count > 1)
    {
        RenderNodeMaterialSlot* slots = ReserveScratch<RenderNodeMaterialSlot>(scratch, count);
        node.materials = slots;
        node.materialKeys[0] = kRenderNodeMaterialArray;
        node.materialKeys[1] = 0;
        if (slots == nullptr)
        {
            // Cleanup reads the array by the material count.
            node.materialKeys[0] = 0;
            return;
        }
        RenderNodeMaterialCache* cache = RenderNodeMaterialCache::GetCurrent(scratch);
        for (int32_t i = 0; i < count; ++i)
        {
            SharedMaterialData* data = AcquireNodeMaterial(materials[i], cache);
            slots[i] = RenderNodeMaterialSlot{data, MaterialKey1(data), MaterialKey2(data)};
        }
        return;
    }
    SharedMaterialData* data = count == 1 ? AcquireNodeMaterial(materials[0], RenderNodeMaterialCache::GetCurrent(scratch)) : nullptr;
    node.materials = data;
    node.materialKeys[0] = MaterialKey1(data);
    node.materialKeys[1] = MaterialKey2(data);
}

namespace
{
// Gives the node room for one entry per material slot in scratch memory. Null when there
// is none or the scratch is exhausted; the node then lists none.
RenderNodeMaterialEntry* ReserveMaterialEntries(int32_t count, PagedScratchBuffer& scratch, RenderNode& node)
{
    RenderNodeMaterialEntry* entries = count >= 1 ? ReserveScratch<RenderNodeMaterialEntry>(scratch, count) : nullptr;
    // Each field written once: the node's line is not stored to twice per renderer.
    node.materialCount = entries != nullptr ? count : 0;
    node.materialEntries = entries;
    return entries;
}

// The job fill of entries [first, count) of reserved entries, looking up what the cache
// does not list. materialID(i) gives slot i's material.
template<typename MaterialIDOf>
void FillMaterialEntriesNoBuildFrom(int32_t first, int32_t count, const MaterialIDOf& materialID, RenderNodeMaterialCache* cache,
                                    RenderNodeMaterialEntry* entries)
{
    MaterialAccess* access = GetMaterialAccess();
    for (int32_t i = first; i < count; ++i)
    {
        const int32_t id = materialID(static_cast<uint32_t>(i));
        int32_t queue = -1;
        SharedMaterialData* data = nullptr;
        if (cache != nullptr && cache->Take(id, data, queue))
        {
            entries[i] = RenderNodeMaterialEntry{data, queue};
            continue;
        }
        bool loaded = false;
        data = access != nullptr ? access->TryAcquireSharedData(id, queue, loaded) : nullptr;
        if (!loaded)
        {
            data = access != nullptr ? access->AcquireDefaultSharedData() : nullptr;
            queue = -1;
        }
        if (cache != nullptr)
            cache->List(id, data, queue);
        entries[i] = RenderNodeMaterialEntry{data, queue};
    }
}

[[gnu::noinline]] void FillMaterialIDEntriesNoBuildFrom(int32_t first, int32_t count, const int32_t* materialIDs, RenderNodeMaterialCache* cache,
                                                        RenderNodeMaterialEntry* entries)
{
    FillMaterialEntriesNoBuildFrom(first, count, [materialIDs](uint32_t slot) { return materialIDs[slot]; }, cache, entries);
}

// The job fill of one entry per ID given, reserved in scratch: null (none filled) when the
// count is 0 or the scratch is exhausted. Entries the cache lists are taken here, without
// the frame the lookups need; the first it does not list and those after it are filled out
// of line.
inline RenderNodeMaterialEntry* ReserveAndFillMaterialIDEntriesNoBuild(const int32_t* materialIDs, int32_t count, PagedScratchBuffer& scratch)
{
    RenderNodeMaterialEntry* entries = count >= 1 ? ReserveScratch<RenderNodeMaterialEntry>(scratch, count) : nullptr;
    if (entries == nullptr)
        return nullptr;
    RenderNodeMaterialCache* cache = RenderNodeMaterialCache::GetCurrent(scratch);
    int32_t slot = 0;
    if (cache != nullptr)
        for (; slot < count && cache->Take(materialIDs[slot], entries[slot].data, entries[slot].customRenderQueue); ++slot)
        {
        }
    if (slot < count)
        FillMaterialIDEntriesNoBuildFrom(slot, count, materialIDs, cache, entries);
    return entries;
}

// The same through the renderer interface; `count` receives the number filled.
RenderNodeMaterialEntry* ReserveAndFillMaterialEntriesNoBuild(const BaseRenderer& renderer, PagedScratchBuffer& scratch, int32_t& count)
{
    count = static_cast<int32_t>(renderer.GetMaterialCount());
    RenderNodeMaterialEntry* entries = count >= 1 ? ReserveScratch<RenderNodeMaterialEntry>(scratch, count) : nullptr;
    if (entries == nullptr)
    {
        count = 0;
        return nullptr;
    }
    FillMaterialEntriesNoBuildFrom(0, count, [&renderer](uint32_t slot) { return renderer.GetMaterialID(slot); }, RenderNodeMaterialCache::GetCurrent(scratch),
                                   entries);
    return entries;
}
} // namespace

void BaseRenderer::FillRenderNodeMaterialEntries(const BaseRenderer& renderer, PagedScratchBuffer& scratch, RenderNode& node)
{
    RenderNodeMaterialEntry* entries = ReserveMaterialEntries(static_cast<int32_t>(renderer.GetMaterialCount()), scratch, node);
    if (entries == nullptr)
        return;
    MaterialAccess* access = GetMaterialAccess();
    for (int32_t i = 0; i < node.materialCount; ++i)
    {
        int32_t queue = -1;
        SharedMaterialData* data = access != nullptr ? access->AcquireSharedData(renderer.GetMaterialID(static_cast<uint32_t>(i)), queue) : nullptr;
        if (data == nullptr)
        {
            data = access != nullptr ? access->AcquireDefaultSharedData() : nullptr;
            queue = -1;
        }
        entries[i] = RenderNodeMaterialEntry{data, queue};
    }
}

bool BaseRenderer::IsSlotMaterialReady(int32_t id)
{
    MaterialAccess* access = GetMaterialAccess();
    bool loaded = false;
    const bool ready = access != nullptr && access->IsSharedDataReady(id, loaded);
    return !((id != 0 && !loaded) || (loaded && !ready));
}

bool BaseRenderer::AreMaterialsReady(const BaseRenderer& renderer, int32_t* lastReady)
{
    return AreMaterialsReadyOf(renderer.GetMaterialCount(), [&renderer](uint32_t slot) { return renderer.GetMaterialID(slot); }, lastReady);
}

void BaseRenderer::FillRenderNodeMaterialEntriesNoBuild(const BaseRenderer& renderer, PagedScratchBuffer& scratch, RenderNode& node)
{
    int32_t count = 0;
    RenderNodeMaterialEntry* entries = ReserveAndFillMaterialEntriesNoBuild(renderer, scratch, count);
    node.materialCount = count;
    node.materialEntries = entries;
}

void BaseRenderer::FillRenderNodeMaterialEntriesNoBuild(const int32_t* materialIDs, uint32_t count, PagedScratchBuffer& scratch, RenderNode& node)
{
    RenderNodeMaterialEntry* entries = ReserveAndFillMaterialIDEntriesNoBuild(materialIDs, static_cast<int32_t>(count), scratch);
    node.materialCount = entries != nullptr ? static_cast<int32_t>(count) : 0;
    node.materialEntries = entries;
}

void BaseRenderer::FillWholeRenderNodeNoBuild(const BaseRenderer& renderer, RenderNode& node, float lodFade, uint32_t layer, PagedScratchBuffer& scratch)
{
    int32_t count = 0;
    RenderNodeMaterialEntry* entries = ReserveAndFillMaterialEntriesNoBuild(renderer, scratch, count);
    WriteWholeRenderNode(renderer, renderer.m_PreviousWorldMatrix, node, lodFade, layer, entries, count);
}

void BaseRenderer::FillRenderNodeAndMaterialEntries(const BaseRenderer& renderer, RenderNode& node, const RenderNodePrepareContext& context, bool wholeNode)
{
    if (wholeNode && !context.mainThread)
        return FillWholeRenderNodeNoBuild(renderer, node, context.lodFade, renderer.GetLayer(), *context.scratch);
    if (wholeNode)
        FillWholeRenderNode(renderer, node, context.lodFade, renderer.GetLayer());
    else
        FillRenderNode(renderer, node, context.lodFade);
    if (context.mainThread)
        FillRenderNodeMaterialEntries(renderer, *context.scratch, node);
    else
        FillRenderNodeMaterialEntriesNoBuild(renderer, *context.scratch, node);
}

namespace
{
// The node and entries of FillWholeRenderNodeNoBuild with the IDs given, out of line: every
// case but the one its inline part takes.
[[gnu::noinline]] void FillWholeRenderNodeWithIDEntries(const BaseRenderer& renderer, const Matrix4x4f& previousWorld, RenderNode& node, float lodFade,
                                                        uint32_t layer, const int32_t* materialIDs, uint32_t count, PagedScratchBuffer& scratch)
{
    RenderNodeMaterialEntry* entries = ReserveAndFillMaterialIDEntriesNoBuild(materialIDs, static_cast<int32_t>(count), scratch);
    WriteWholeRenderNode(renderer, previousWorld, node, lodFade, layer, entries, entries != nullptr ? static_cast<int32_t>(count) : 0);
}

// The same over one entry already reserved, which the job's cache does not list.
[[gnu::noinline]] void FillWholeRenderNodeWithReservedEntry(const BaseRenderer& renderer, const Matrix4x4f& previousWorld, RenderNode& node, float lodFade,
                                                            uint32_t layer, const int32_t* materialIDs, RenderNodeMaterialEntry* entry,
                                                            RenderNodeMaterialCache* cache)
{
    FillMaterialIDEntriesNoBuildFrom(0, 1, materialIDs, cache, entry);
    WriteWholeRenderNode(renderer, previousWorld, node, lodFade, layer, entry, 1);
}
} // namespace

void BaseRenderer::FillWholeRenderNodeNoBuild(const BaseRenderer& renderer, RenderNode& node, float lodFade, uint32_t layer, const int32_t* materialIDs,
                                              uint32_t count, PagedScratchBuffer& scratch)
{
    // The usual case without a call, so that it needs no frame of saved registers: one slot
    // whose material the job's cache lists, with room on the scratch page.
    RenderNodeMaterialCache* cache = count == 1 ? RenderNodeMaterialCache::GetCurrent(scratch) : nullptr;
    RenderNodeMaterialEntry* entry =
        cache != nullptr ? static_cast<RenderNodeMaterialEntry*>(scratch.ReserveOnCurrentPage(sizeof(RenderNodeMaterialEntry))) : nullptr;
    if (entry == nullptr)
        return FillWholeRenderNodeWithIDEntries(renderer, renderer.m_PreviousWorldMatrix, node, lodFade, layer, materialIDs, count, scratch);
    if (!cache->Take(materialIDs[0], entry->data, entry->customRenderQueue))
        return FillWholeRenderNodeWithReservedEntry(renderer, renderer.m_PreviousWorldMatrix, node, lodFade, layer, materialIDs, entry, cache);
    WriteWholeRenderNode(renderer, renderer.m_PreviousWorldMatrix, node, lodFade, layer, entry, 1);
}

void BaseRenderer::FillRenderNodeProbes(int32_t anchorInstanceID, int32_t* cachedTetrahedron, int16_t proxyVolumeIndex, const LightProbeContext* probes,
                                        PagedScratchBuffer* scratch, RenderNode& node)
{
    Object* anchorObject = anchorInstanceID != 0 ? Object::IDToPointer(anchorInstanceID) : nullptr;
    Transform* anchor = anchorObject != nullptr && anchorObject->Is<Transform>() ? static_cast<Transform*>(anchorObject) : nullptr;
    const ReflectionProbeAnchorManager* anchors = anchor != nullptr ? ReflectionProbeAnchorManager::Get() : nullptr;
    // Only a tracked anchor has a cached position; jobs never walk its hierarchy.
    const ReflectionProbeAnchorManager::Anchor* tracked = anchors != nullptr ? anchors->FindAnchor(anchor->GetInstanceID()) : nullptr;

    // The bounds the camera's probe selection uses and the probe the anchor assigns; an
    // untracked node selects by its own box and has no assigned probe.
    AABB probeBounds = node.worldAABB;
    int16_t assigned[2] = {-1, -1};
    if (tracked != nullptr)
    {
        // Computed apart, so that an untracked node's box stays in registers.
        AABB anchoredBounds = node.worldAABB;
        int32_t probeIndex = -1, probeImportance = -1;
        anchors->ComputeReflectionBounds(anchor, node.worldAABB, anchoredBounds, probeIndex, probeImportance);
        probeBounds = anchoredBounds;
        // Indices beyond 16 bits cannot be stored: the node then has no assigned probe.
        if (probeIndex >= -1 && probeIndex <= INT16_MAX)
        {
            assigned[0] = int16_t(probeIndex);
            assigned[1] = int16_t(std::clamp<int32_t>(probeImportance, INT16_MIN, INT16_MAX));
        }
    }
    node.reflectionProbeIndices[0] = assigned[0];
    node.reflectionProbeIndices[1] = assigned[1];
    node.proxyVolumeIndex = proxyVolumeIndex;

    // The light probe sample by the usage; a usage that takes none leaves a record the node
    // already has as it was, and a new record gets the default sample.
    LightProbeSample sample;
    bool sampled = true;
    switch (node.data.GetLightProbeUsage())
    {
    case 2:
        if (proxyVolumeIndex == -1)
            node.data.SetLightProbeUsage(1);
        [[fallthrough]];
    case 1:
    case 4:
    {
        const Vector3f position = tracked != nullptr ? tracked->position : (anchor != nullptr ? anchor->GetPosition() : node.worldAABB.m_Center);
        if (probes != nullptr)
            probes->FindSample(position, cachedTetrahedron != nullptr ? *cachedTetrahedron : -1, sample);
        if (cachedTetrahedron != nullptr)
            *cachedTetrahedron = sample.tetrahedronIndex;
        break;
    }
    case 3:
        sample.tetrahedronIndex = cachedTetrahedron != nullptr ? *cachedTetrahedron : -1;
        break;
    default:
        sampled = false;
        break;
    }

    if (RenderNodeExtras* extras = node.extras; extras != nullptr)
    {
        const float box[6] = {probeBounds.m_Center.x, probeBounds.m_Center.y, probeBounds.m_Center.z,
                              probeBounds.m_Extent.x, probeBounds.m_Extent.y, probeBounds.m_Extent.z};
        std::memcpy(extras->reflectionProbeData, box, sizeof box);
        if (sampled)
            extras->lightProbeSample = sample;
        return;
    }
    // A new record is written whole, with the default custom bounds. Without room for it the
    // node keeps none, and its readers take the defaults of a node without one; the sample
    // was still found for the cached start.
    void* room = scratch != nullptr ? scratch->Reserve(sizeof(RenderNodeExtras)) : nullptr;
    if (room != nullptr)
        node.extras = new (room) RenderNodeExtras{AABB(),
                                                  {probeBounds.m_Center.x, probeBounds.m_Center.y, probeBounds.m_Center.z, probeBounds.m_Extent.x,
                                                   probeBounds.m_Extent.y, probeBounds.m_Extent.z},
                                                  sample};
}

void BaseRenderer::ClearRenderNodeProbes(RenderNode& node)
{
    node.data.flags &= ~kRendererProbeBits;
    node.proxyVolumeIndex = -1;
    node.reflectionProbeIndices[0] = -1;
}

int GetNodeLightingMode(const LightProbeContext* probes, const RenderNode& node, bool allowProbesForLod)
{
    const uint32_t usage = node.data.GetLightProbeUsage();
    bool hasProbes = false;
    if (probes != nullptr && (usage == 1 || usage == 2))
        hasProbes = probes->HasTetrahedra();
    else if (probes != nullptr && usage == 3)
        hasProbes = probes->HasProbes();
    const bool staticLightmap = node.data.lightmapIndex < 0xFFFE;
    if (node.data.lightmapIndexDynamic < 0xFFFE)
        return 0;
    if (usage == 4)
        return 5;
    if (hasProbes && allowProbesForLod && node.lodMask >= 2)
        return staticLightmap ? 3 : 4;
    if (staticLightmap)
        return 0;
    return hasProbes ? 4 : 1;
}

void GetNodeReflectionProbeData(const ReflectionProbeCullingData& sceneProbes, const dynamic_array<VisibleReflectionProbe>& visibleProbes,
                                const ObjectReflectionProbeLists* lists, const RenderNode& node, uint32_t nodePosition, ReflectionProbeBlendInfo& out)
{
    if (lists != nullptr)
    {
        GetObjectReflectionProbeData(sceneProbes, visibleProbes, *lists, node, nodePosition, out);
        return;
    }
    if (node.data.GetReflectionProbeUsage() == 0)
        out = MakeDefaultReflectionBlendInfo(sceneProbes.defaultBlock);
    else
        CalculateProbeBlend(sceneProbes, visibleProbes.data(), visibleProbes.size(), node, nullptr, 0, out);
}
