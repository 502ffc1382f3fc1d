#pragma once
// What the render loop hands the graphics device for each object it draws: one render
// node per visible renderer per camera render, owned by the render node queue. The
// renderer fills the shared part (matrices, bounds, its data block, layer, materials,
// probes); the renderer kind fills its own part (mesh, draw callbacks, custom data). The
// device's batching reads the fields below.
//
// Materials: with one material `materials` is that material's SharedMaterialData and
// materialKeys[0] has bit 0 clear; with several it points to an array of
// RenderNodeMaterialSlot and bit 0 is set. Either way the node holds one counted
// reference per material, and one per entry of `materialEntries`; the queue's clean-up
// releases them, node by node or, for the nodes the preparation's jobs filled, per record.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Graphics/RenderScene/LightProbeContext.h"
#include "Runtime/Graphics/RenderScene/RendererData.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Memory/PageAllocator.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Utilities/dynamic_array.h"

struct SharedMeshData;
class GpuPropertyValues;
class BaseRenderer;

enum RenderNodeTransformFlags : uint32_t
{
    kRenderNodeNegativeScale = 1u << 1, // flips the winding
    kRenderNodeNoBatching = 1u << 2,    // never dynamically batched nor instanced
};

struct RenderNodeCustomProperties
{
    const GpuPropertyValues* sheet = nullptr;
    uint32_t layoutHash = 0; // of the sheet's names and layout only, not its values; 0 for none
    // Of the values the node draws with as well (names, layout and values): nodes whose
    // hashes differ draw with different values. 0 for none.
    uint32_t hash = 0;
};

struct RenderNodeQueue;
typedef void (*RenderNodeDraw)(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int subMesh);
typedef void (*RenderNodeBounds)(const RenderNodeQueue& queue, uint32_t nodeIndex, AABB& bounds);
typedef void (*RenderNodeCleanup)(RenderNodeQueue& queue, uint32_t nodeIndex);

inline constexpr uint32_t kRenderNodeMaterialArray = 1;

// One entry of a node's material array.
struct RenderNodeMaterialSlot
{
    SharedMaterialData* data;
    uint32_t key1; // the state key shifted left by one, bit 0 clear
    uint32_t key2;
};

// One per material slot of the renderer: the data to draw the slot with and the
// material's custom render queue (-1: the shader's).
struct RenderNodeMaterialEntry
{
    SharedMaterialData* data;
    int32_t customRenderQueue;
};

// What only some renderers fill, kept out of the node so that every node spans fewer
// lines: the probe selection, the probe lighting and the deferred shadow receiver bounds
// read it, the list walk, the sorts and the clean-up never do. A node points to one (in its
// queue's scratch pages) only when its renderer fills one; ExtrasOf gives the defaults
// for the others.
struct RenderNodeExtras
{
    // World bounds the renderer keeps apart from its geometry's; where they are set (the
    // node's hasCustomBounds) the deferred paths grow their shadow receiver bounds by them.
    AABB customBounds;
    // The box reflection probes are selected with: centre, then extents.
    float reflectionProbeData[6] = {0, 0, 0, 0, 0, 0};
    LightProbeSample lightProbeSample;
};
static_assert(std::is_trivially_copyable_v<RenderNodeExtras>, "extras live in scratch pages released wholesale");

// Laid out by use, in whole cache lines. A batched draw reads the first three lines: the
// world matrix, then what the device's batching and the draw callbacks read (mesh,
// callback, sheet, transform words, static batch), then the materials. The forward loop's
// own draw reads besides the data block (fourth line, lightmap and flags), lodFade (the
// last line) and, to test for dynamic batching, perMaterial, firstSubMesh and
// perMaterialCount. The render loop's list walk reads the third and fourth (bounds,
// materials, the data block), and the second only for a slot whose material draws
// instanced (the static batch id); the opaque sort's keys come from the fourth (the data
// block, the tie-break), and from the second for a statically batched node (the static
// batch id); the queue's clean-up reads the third only. Nodes are drawn in material order,
// far apart in the queue, so each line a draw needs is a miss of its own.
struct alignas(64) RenderNode
{
    Matrix4x4f localToWorld;

    SharedMeshData* mesh = nullptr;
    SharedMeshData* additionalStreams = nullptr; // mesh renderers only
    RenderNodeDraw draw = nullptr;
    // The per-renderer properties, or with per-material entries one per sub-mesh from
    // firstSubMesh on.
    RenderNodeCustomProperties customProperties;
    int32_t transformType = 0;
    uint32_t transformFlags = 0;
    int32_t rendererType = 1;                    // 1 mesh renderer; 12 and above other mesh-based types
    uint32_t staticBatchId = 0;
    uint32_t meshKey = 0;                        // equal for nodes drawing the same mesh
    bool staticBatched = false;
    // The node's mesh carries last frame's vertex positions (skinned meshes), so it moves
    // on its own even when its transform stays.
    bool hasLastPositionData = false;
    int16_t proxyVolumeIndex = -1;

    AABB worldAABB;
    int32_t materialCount = 0;
    uint32_t layer = 0;
    // SharedMaterialData*, or RenderNodeMaterialSlot[] with kRenderNodeMaterialArray.
    void* materials = nullptr;
    uint32_t materialKeys[2] = {0, 0};
    RenderNodeMaterialEntry* materialEntries = nullptr;
    RenderNodeCleanup cleanupCallback = nullptr;

    RendererData data;
    // The tie-break of the opaque, motion-vector and depth sorts between nodes whose keys
    // are equal.
    uint16_t reservedHalf = 0;
    bool hasCustomBounds = false; // the extras' customBounds are set
    uint8_t lodMask = 0;

    Matrix4x4f previousLocalToWorld;

    AABB localAABB;
    RenderNodeBounds boundsCallback = nullptr;
    void* customCallback = nullptr;
    BaseRenderer* renderer = nullptr;
    const RenderNodeCustomProperties* perMaterial = nullptr;
    const void* rendererData = nullptr;          // the renderer's own (sprites: SpriteRendererNodeData)
    RenderNodeExtras* extras = nullptr;          // null for none
    uint32_t reservedWords[2] = {0, 0};
    uint32_t reserved0 = 0;
    uint32_t reserved2 = 0;
    uint32_t renderingLayerMask = 0;
    float lodFade = 0.0f;
    // Mesh renderer nodes filled in bulk: bit 0 from the renderer's flag base, bit 1 not
    // statically batched; 0 for nodes filled one at a time.
    uint32_t meshNodeFlags = 0;
    uint32_t perMaterialCount = 0;
    uint32_t firstSubMesh = 0;
    int32_t instanceID = 0;
    // Keep it the last member: BaseRenderer's whole-node write fixes every member's
    // offset and stores the bytes after this one as zero padding.
    int16_t reflectionProbeIndices[2] = {-1, -1};
};
static_assert(sizeof(RenderNode) == 448, "a render node fills seven cache lines");
static_assert(offsetof(RenderNode, worldAABB) == 128 && offsetof(RenderNode, data) == 192 && offsetof(RenderNode, previousLocalToWorld) == 256,
              "a draw's fields fill the second line whole, the list walk's the third and fourth");
static_assert(std::is_trivially_copyable_v<RenderNode>, "render nodes are copied and moved as bytes");

inline constexpr RenderNodeExtras kNoRenderNodeExtras{};
inline const RenderNodeExtras& ExtrasOf(const RenderNode& node) { return node.extras != nullptr ? *node.extras : kNoRenderNodeExtras; }

// Makes nodes [first, end) empty: every member its default, the padding zero. With
// fetchAhead, the lines of the node that many ahead (below fetchEnd) are fetched while
// each is written, for a clear that goes on there soon.
void ClearRenderNodes(RenderNode* nodes, uint64_t first, uint64_t end, uint64_t fetchAhead = 0, uint64_t fetchEnd = 0);

// `count` counted references on one material record, released in one change.
struct RenderNodeRecordReferences
{
    SharedMaterialData* data;
    int32_t count;
};

// The nodes of one camera render. Per-node data (material arrays, custom data) comes from
// the pages of the queue's page allocator and is returned wholesale by Cleanup, which
// also releases every counted reference the nodes hold: those of nodes [0,
// recordCountedEnd) as the counts in recordReferences, one change per record without
// reading the nodes (they have no clean-up callback), and those of the nodes after them
// node by node.
struct RenderNodeQueue
{
    explicit RenderNodeQueue(MemLabelId label = kMemRenderer) : jobFences(label), recordReferences(label)
    {
        pageAllocator.Initialize("RenderNodeQueue", label);
        // The render loops read the nodes in draw order, scattered over the array.
        nodes.set_allocation_options(kAllocateOptionLargePages);
    }
    ~RenderNodeQueue() { Cleanup(false); }
    RenderNodeQueue(const RenderNodeQueue&) = delete;
    RenderNodeQueue& operator=(const RenderNodeQueue&) = delete;

    // Releases what the nodes hold, empties the array (keeping its storage when asked) and
    // returns every page.
    void Cleanup(bool keepMemory)
    {
        // Nodes one after another mostly hold the same records: the references of a run of
        // one record are released in one count change, after the run.
        SharedMaterialData* run = nullptr;
        int32_t runLength = 0;
        auto release = [&run, &runLength](SharedMaterialData* data, int32_t count = 1) {
            if (data == nullptr)
                return;
            if (data == run)
            {
                runLength += count;
                return;
            }
            if (run != nullptr)
                run->ReleaseRefs(runLength);
            run = data;
            runLength = count;
        };
        for (const RenderNodeRecordReferences& held : recordReferences)
            release(held.data, held.count);
        for (size_t i = recordCountedEnd; i < nodes.size(); ++i)
        {
            RenderNode& node = nodes[i];
            if (node.cleanupCallback != nullptr)
                node.cleanupCallback(*this, static_cast<uint32_t>(i));
            if ((node.materialKeys[0] & kRenderNodeMaterialArray) != 0)
            {
                RenderNodeMaterialSlot* slots = static_cast<RenderNodeMaterialSlot*>(node.materials);
                for (int32_t m = 0; slots != nullptr && m < node.materialCount; ++m)
                    release(slots[m].data);
            }
            else
                release(static_cast<SharedMaterialData*>(node.materials));
            for (int32_t m = 0; node.materialEntries != nullptr && m < node.materialCount; ++m)
                release(node.materialEntries[m].data);
        }
        if (run != nullptr)
            run->ReleaseRefs(runLength);
        recordReferences.clear();
        recordCountedEnd = 0;
        nodes.clear();
        if (!keepMemory)
            nodes.shrink_to_fit();
        pageAllocator.ReleaseAll();
        filledCount = 0;
        extraCount = 0;
    }
    void AddJobFence(const JobFence& fence) { jobFences.push_back(fence); }
    void SyncJobFences()
    {
        if (!jobFences.empty())
            SyncFences(jobFences.data(), static_cast<uint32_t>(jobFences.size()));
        jobFences.clear();
    }
    uint32_t GetNodeCount() const { return filledCount + extraCount; }

    // Plain records: the preparation's jobs initialise their own slots before they fill
    // them (see PrepareRenderNodeQueueBegin).
    dynamic_array<RenderNode> nodes;
    PageAllocator pageAllocator;
    uint32_t filledCount = 0;
    uint32_t extraCount = 0;
    dynamic_array<JobFence> jobFences;
    dynamic_array<RenderNodeRecordReferences> recordReferences;
    uint32_t recordCountedEnd = 0;
};

// The render loop's set of nodes being drawn, with the fences of jobs that read them.
struct RenderNodeSet
{
    const RenderNodeQueue* queue = nullptr;
    std::vector<JobFence> pendingFences;
};
