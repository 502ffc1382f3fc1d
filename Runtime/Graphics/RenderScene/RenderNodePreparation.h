#pragma once
// Building a camera's render nodes. The visible entries of the first five renderer
// sources are cut into blocks of at least 128 entries (at most 16), and with a job system
// the blocks into jobs of about 128 entries or more (at most 16 jobs in all); each job fills
// nodes from its first entry's slot for the renderer kinds that can be filled off the
// main thread and defers the others. A completion step puts each block's nodes one after
// another, then closes the gaps left between blocks, taking nodes from the end of the
// last blocks: the nodes and their order depend on the blocks only, not on the jobs. The
// main thread then fills the deferred entries (in job order, then the order they were
// deferred), the custom node providers' nodes and the projector nodes.
//
// In a job, a node's material references are taken through BaseRenderer's material fills,
// which the job's material cache hands them out from; a kind that holds anything else in
// its nodes sets a clean-up callback. When no node the jobs filled has one, the queue
// takes the caches' counts and releases the jobs' nodes by record, without reading them.
//
// Renderer kinds plug in through a table of four callbacks per type number (the low bits
// of the renderer's type word). An empty main-thread slot selects the default steps: the
// default job step defers every entry, the default main-thread step calls the renderer's
// AddAsRenderNode.

#include <cstddef>
#include <cstdint>

#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/RenderScene/RendererScene.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Memory/PageAllocator.h"
#include "Runtime/Utilities/dynamic_array.h"

class LightProbeContext;

inline constexpr int kRenderNodeSourceCount = 5;
inline constexpr int kMaxRenderNodeJobs = 16;
inline constexpr int kRenderNodeCallbackTypeCount = 16;
inline constexpr int kMinRenderNodesPerJob = 128;

enum RenderNodePrepareFlags : uint32_t
{
    kRenderNodeAddProjectors = 1,
    kRenderNodeProvidersGetLightProbes = 2,
};

// Indices into a source's scene nodes.
struct RenderNodeVisibleList
{
    const int32_t* indices = nullptr;
    uint32_t count = 0;
    uint32_t extra = 0;
};

struct RenderNodeSourceInfo
{
    const AABB* bounds = nullptr;
    const SceneNode* nodes = nullptr;
    uint32_t count = 0;
};

// One LOD manager's state for the camera, by the LOD group index a scene node carries
// (flags bits 0-27).
struct RenderNodeLodData
{
    const uint8_t* activeLodMasks = nullptr;
    const float* fadeValues = nullptr;
    uint32_t count = 0;
};

// The camera's LOD entries, one per LOD manager slot, chosen by a scene node's LOD data
// index: slot 0 holds the scene's LOD groups, later slots other managers' (terrain trees).
// A single entry converts to one slot.
struct RenderNodeLodSlots
{
    const RenderNodeLodData* entries = nullptr;
    uint32_t count = 0;

    RenderNodeLodSlots() = default;
    RenderNodeLodSlots(const RenderNodeLodData* slotEntries, uint32_t slotCount) : entries(slotEntries), count(slotCount) {}
    RenderNodeLodSlots(const RenderNodeLodData& single) : entries(&single), count(1) {}
};

struct RenderNodeDeferredEntry
{
    uint32_t listIndex;
    uint32_t position;
};

struct RenderNodePreparation;

struct RenderNodeJobContext
{
    RenderNode* nodes = nullptr;
    uint32_t nextNodeIndex = 0;
    uint32_t listIndex = 0;
    uint32_t readPosition = 0;
    PagedScratchBuffer scratch;
    // The extras of the job's nodes, in node order; it takes pages only for a job whose
    // renderers fill extras.
    PagedScratchBuffer extrasScratch;
    const int32_t* indices = nullptr;
    uint32_t endPosition = 0;
    uint32_t extra = 0;
    const RenderNodeSourceInfo* info = nullptr;
    dynamic_array<RenderNodeDeferredEntry> deferred{kMemTempJobAlloc};
    RenderNodePreparation* preparation = nullptr;
    // The references the job's material cache handed to the job's nodes, by record, and
    // whether no node the job filled has a clean-up callback.
    dynamic_array<RenderNodeRecordReferences> recordReferences{kMemTempJobAlloc};
    bool nodesCountedByRecord = true;

    // The scene node at the read position; null when the index is outside the source.
    const SceneNode* GetSceneNode(uint32_t position) const;
};

typedef void* (*RenderNodeCreateContext)();
typedef void (*RenderNodeDestroyContext)(void* context);
typedef void (*RenderNodeStep)(RenderNodeJobContext& context);

// Fills (or, with null steps, empties) the entry of a type number below 16.
void RegisterRenderNodeCallbacks(uint32_t type, RenderNodeStep mainThreadStep, RenderNodeStep jobStep, RenderNodeCreateContext createContext,
                                 RenderNodeDestroyContext destroyContext);
// The context the type's create slot made for the running preparation, or null.
void* GetRenderNodeTypeContext(const RenderNodeJobContext& context, uint32_t type);
// Inside a job step: the entry at the read position is filled on the main thread.
void DeferRenderNodeToMainThread(RenderNodeJobContext& context);
// Inside a main-thread step: the entry at the read position fills `count` nodes where one
// was reserved for it, so the queue's node array grows by the difference. Returns the
// node array, which moves when it grows (context.nodes follows it).
RenderNode* GrowRenderNodesForEntry(RenderNodeJobContext& context, uint32_t count);
// The end of the run of entries from the read position whose renderers share its type:
// a step fills that run and stops.
uint32_t GetRenderNodeRunEnd(const RenderNodeJobContext& context);
// What AddAsRenderNode is handed for the scene node: its LOD fade, the next node index,
// the job's scratch and the preparation's light probes.
struct RenderNodePrepareContext MakeRenderNodePrepareContext(RenderNodeJobContext& context, const SceneNode& node, bool mainThread);

// The standard steps, for kinds to register. The fill step is for kinds whose
// AddAsRenderNode may run in a job: entries whose materials are not all ready are
// deferred; entries pending removal are skipped.
void RenderNodeDefaultMainThreadStep(RenderNodeJobContext& context);
void RenderNodeDefaultJobStep(RenderNodeJobContext& context);
void RenderNodeFillJobStep(RenderNodeJobContext& context);

// A system that adds nodes of its own after the renderers' (terrain, for example).
class CustomRenderNodeProvider
{
public:
    virtual ~CustomRenderNodeProvider() = default;
    // Upper bound of the nodes it will add.
    virtual uint32_t GetNodeCount() const = 0;
    // Fills nodes from `start`; returns the new filled count.
    virtual uint32_t AddRenderNodes(RenderNodeQueue& queue, uint32_t start, const RenderNodeLodData& lod, const LightProbeContext* probes,
                                    PagedScratchBuffer& scratch) = 0;
};

// The projectors of the render manager, for kRenderNodeAddProjectors.
class RenderNodeProjectorSource
{
public:
    virtual ~RenderNodeProjectorSource() = default;
    virtual uint32_t GetProjectorCount() const = 0;
    // Fills nodes of projector i from `start`; returns how many.
    virtual uint32_t FillProjectorRenderNodes(uint32_t projector, uint32_t start, RenderNodeQueue& queue, PagedScratchBuffer& scratch) = 0;
};
void SetRenderNodeProjectorSource(RenderNodeProjectorSource* source);

// The completion step of the jobs: block n covered nodes [ranges[n].start, ...) and
// wrote up to nextNodeIndex[n]. Closes the gaps between blocks by moving the last nodes
// of the highest blocks that still have some; returns the filled count.
uint32_t CombineRenderNodeBlocks(RenderNode* nodes, const JobRange* ranges, const uint32_t* nextNodeIndex, int blockCount);
// Cuts `entries` visible entries into the blocks whose nodes the completion step keeps in
// order; returns their count. Blocks follow the workers that can run beside the scheduling
// thread (GetJobQueueConcurrentWorkerCount), as the cull's blocks do: workers past that
// only take turns on the processors, and a split by them would cut the same processors'
// work otherwise than with fewer workers (10,000 entries on two processors: 6 blocks run
// as 12 jobs at two workers, 4 blocks as 16 jobs at one).
int ConfigureRenderNodeBlocks(JobRange* blocks, int entries);
// The number of jobs the preparation runs (0 without visible entries).
int GetRenderNodeJobCount(const RenderNodePreparation* preparation);

// First brings the probe anchors' cached positions up to date. Null when there is nothing
// to do (no visible entries and no extra nodes). Sizes the queue's nodes to the upper
// bound and starts the jobs (after `dependency` when given).
RenderNodePreparation* PrepareRenderNodeQueueBegin(RenderNodeQueue& queue, const RenderNodeVisibleList lists[kRenderNodeSourceCount],
                                                   const RenderNodeSourceInfo infos[kRenderNodeSourceCount], RenderNodeLodSlots lod,
                                                   uint32_t extraNodeCount, uint32_t flags, const LightProbeContext* probes,
                                                   const JobFence* dependency = nullptr);
// Waits for the jobs, runs the main-thread steps and frees the preparation. False for
// null; otherwise whether the final node count differs from the count reserved.
bool PrepareRenderNodeQueueEnd(RenderNodePreparation* preparation, CustomRenderNodeProvider* const* providers, size_t providerCount);
// Begin with the providers' counts as the extra nodes, then End.
bool PrepareRenderNodeQueue(RenderNodeQueue& queue, const RenderNodeVisibleList lists[kRenderNodeSourceCount],
                            const RenderNodeSourceInfo infos[kRenderNodeSourceCount], RenderNodeLodSlots lod, uint32_t flags,
                            const LightProbeContext* probes, CustomRenderNodeProvider* const* providers, size_t providerCount);
