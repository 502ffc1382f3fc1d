#include "Runtime/Graphics/RenderScene/RenderNodePreparation.h"

#include <algorithm>
#include <vector>

#include "Runtime/Camera/ReflectionProbes/ReflectionProbeAnchorManager.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Graphics/RenderScene/BaseRenderer.h"
#include "Runtime/Graphics/RenderScene/LODFade.h"
#include "Runtime/Graphics/RenderScene/RenderNodeMaterialCache.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Utilities/FetchLines.h"

struct RenderNodePreparation
{
    RenderNodeQueue* queue = nullptr;
    uint32_t reservedCount = 0;
    RenderNodeVisibleList lists[kRenderNodeSourceCount];
    RenderNodeSourceInfo infos[kRenderNodeSourceCount];
    // The caller's LOD slots, copied so the jobs never read the caller's array.
    std::vector<RenderNodeLodData> lodSlots;
    int jobCount = 0;
    RenderNodeJobContext contexts[kMaxRenderNodeJobs];
    JobFence fence;
    // The entries of each job. The jobs of one block follow one another; the block's
    // nodes are theirs put one after another.
    JobRange ranges[kMaxRenderNodeJobs];
    int blockCount = 0;
    JobRange blocks[kMaxRenderNodeJobs];
    int blockJobEnd[kMaxRenderNodeJobs] = {};
    uint32_t flags = 0;
    void* typeContexts[kRenderNodeCallbackTypeCount] = {};
    const LightProbeContext* probes = nullptr;
};

namespace
{
struct RenderNodeCallbacks
{
    RenderNodeStep mainThreadStep;
    RenderNodeStep jobStep;
    RenderNodeCreateContext createContext;
    RenderNodeDestroyContext destroyContext;
};

RenderNodeCallbacks s_RenderNodeCallbacks[kRenderNodeCallbackTypeCount] = {};
RenderNodeProjectorSource* s_ProjectorSource = nullptr;

// The scene node a job's entry names, or null where the entry lies outside the nodes.
inline const SceneNode* SceneNodeOfEntry(const int32_t* indices, const SceneNode* nodes, uint32_t nodeCount, uint32_t position)
{
    if (indices == nullptr || nodes == nullptr)
        return nullptr;
    const int32_t index = indices[position];
    return index >= 0 && static_cast<uint32_t>(index) < nodeCount ? &nodes[index] : nullptr;
}

// A node's drawable renderer (null for none) and its type (UINT32_MAX for none).
struct NodeDrawable
{
    BaseRenderer* renderer;
    uint32_t type;
};

// A node made for a drawable renderer holds the renderer's type, which the renderer keeps
// for its life: the renderer is then not read, and the node's renderer is the drawable
// one itself. Nodes made without the type ask their renderer.
inline NodeDrawable DrawableOf(const SceneNode* node)
{
    if (node == nullptr || node->renderer == nullptr)
        return {nullptr, UINT32_MAX};
    if (node->rendererType != kSceneNodeTypeUnknown)
    {
        BaseRenderer* renderer = static_cast<BaseRenderer*>(node->renderer);
        DebugAssertMsg(node->renderer->GetBaseRenderer() == renderer && renderer->GetRendererType() == node->rendererType,
                       "a scene node's renderer type differs from its renderer's");
        return {renderer, node->rendererType};
    }
    BaseRenderer* renderer = node->renderer->GetBaseRenderer();
    return {renderer, renderer != nullptr ? renderer->GetRendererType() : UINT32_MAX};
}

// The type of the entry's renderer; types without a table entry take the defaults.
uint32_t TypeAt(const RenderNodeJobContext& context, uint32_t position)
{
    return DrawableOf(context.GetSceneNode(position)).type;
}

RenderNodeStep JobStepFor(uint32_t type)
{
    if (type >= static_cast<uint32_t>(kRenderNodeCallbackTypeCount) || s_RenderNodeCallbacks[type].mainThreadStep == nullptr ||
        s_RenderNodeCallbacks[type].jobStep == nullptr)
        return &RenderNodeDefaultJobStep;
    return s_RenderNodeCallbacks[type].jobStep;
}

RenderNodeStep MainThreadStepFor(uint32_t type)
{
    if (type >= static_cast<uint32_t>(kRenderNodeCallbackTypeCount) || s_RenderNodeCallbacks[type].mainThreadStep == nullptr)
        return &RenderNodeDefaultMainThreadStep;
    return s_RenderNodeCallbacks[type].mainThreadStep;
}

// The end of the run of entries that share the type at the read position.
uint32_t RunEnd(const RenderNodeJobContext& context)
{
    const uint32_t type = TypeAt(context, context.readPosition);
    uint32_t end = context.readPosition + 1;
    while (end < context.endPosition && TypeAt(context, end) == type)
        ++end;
    return end;
}

float LodFadeOf(const RenderNodeJobContext& context, const SceneNode& node)
{
    const uint32_t entry = node.flags & kSceneNodeLODGroupMask;
    const std::vector<RenderNodeLodData>& slots = context.preparation->lodSlots;
    if (entry == 0 || node.lodClear >= slots.size())
        return 0.0f;
    const RenderNodeLodData& lod = slots[node.lodClear];
    if (node.lodMask == 0 || entry >= lod.count || lod.activeLodMasks == nullptr || lod.fadeValues == nullptr)
        return 0.0f;
    return ComputeLODFade(node.lodMask, lod.activeLodMasks[entry], lod.fadeValues[entry]);
}

void PointAtList(RenderNodeJobContext& context, const RenderNodePreparation& preparation, uint32_t list)
{
    context.listIndex = list;
    context.indices = preparation.lists[list].indices;
    context.extra = preparation.lists[list].extra;
    context.info = &preparation.infos[list];
}

// What a cleared slot holds: every member its default, the padding zero
// (value-initialisation zeroes the bytes before the defaults are written).
const RenderNode kEmptyRenderNode = RenderNode();

} // namespace

// Copies of one empty node (cheaper than value-initialising each: zero bytes, then every
// member's default) are written as 16-byte pieces in an unrolled loop: left to copy the
// whole struct, a compiler may emit a string move, which costs about twice as much per
// node as the plain stores. While node i is written, the lines of node i + fetchAhead are
// fetched (below fetchEnd), so that a later clear there finds them in cache instead of
// waiting for each store's line.
void ClearRenderNodes(RenderNode* nodes, uint64_t first, uint64_t end, uint64_t fetchAhead, uint64_t fetchEnd)
{
    typedef uint32_t Piece __attribute__((vector_size(16), aligned(16), may_alias));
    static_assert(sizeof(RenderNode) % sizeof(Piece) == 0, "a render node is a whole number of pieces");
    constexpr size_t kPieces = sizeof(RenderNode) / sizeof(Piece);
    const Piece* source = reinterpret_cast<const Piece*>(&kEmptyRenderNode);
    for (uint64_t i = first; i < end; ++i)
    {
        if (i + fetchAhead < fetchEnd)
            FetchLinesOf<true>(&nodes[i + fetchAhead]);
        Piece* target = reinterpret_cast<Piece*>(&nodes[i]);
#if defined(__clang__)
#pragma clang loop unroll(full)
#elif defined(__GNUC__)
#pragma GCC unroll 64
#endif
        for (size_t k = 0; k < kPieces; ++k)
            target[k] = source[k];
    }
}

namespace
{

// Whether none of nodes [first, end), just filled, has a clean-up callback.
bool NoneHasCleanupCallback(const RenderNode* nodes, uint32_t first, uint32_t end)
{
    // Without a branch per node: the callbacks' bits are gathered and tested once.
    uintptr_t callbacks = 0;
    for (uint32_t i = first; i < end; ++i)
        callbacks |= reinterpret_cast<uintptr_t>(nodes[i].cleanupCallback);
    return callbacks == 0;
}

// The counted references nodes [first, end) hold on material records: their materials
// and their entries.
[[maybe_unused]] int64_t CountMaterialReferences(const RenderNode* nodes, uint32_t first, uint32_t end)
{
    int64_t count = 0;
    for (uint32_t i = first; i < end; ++i)
    {
        const RenderNode& node = nodes[i];
        if ((node.materialKeys[0] & kRenderNodeMaterialArray) != 0)
        {
            const RenderNodeMaterialSlot* slots = static_cast<const RenderNodeMaterialSlot*>(node.materials);
            for (int32_t m = 0; slots != nullptr && m < node.materialCount; ++m)
                count += slots[m].data != nullptr ? 1 : 0;
        }
        else
            count += node.materials != nullptr ? 1 : 0;
        for (int32_t m = 0; node.materialEntries != nullptr && m < node.materialCount; ++m)
            count += node.materialEntries[m].data != nullptr ? 1 : 0;
    }
    return count;
}

// Slots are made empty a chunk at a time, just ahead of the entries that fill them, so
// that the fill writes into cache lines the clear has just brought in instead of a block
// cleared long before (and evicted since). An entry fills at most one node in a job, so
// the slots up to the chunk's last entry cover every node its steps can write. The fill
// step's slots are not made empty: its run fills write every byte of the nodes they fill,
// and the slots they leave are made empty afterwards, before another step or at the end.
constexpr uint32_t kRenderNodeClearChunk = 32;
// Most renderers the fill step hands to one call of a run fill. The gather fetches each
// run's renderers ahead of the fill: with 8 the fill starts while the fetches are still
// arriving, where 32 leave it behind 160 of them and 4 fetch too little ahead. Of 4, 8, 16
// and 32, 8 fills fastest over renderers at a fixed stride in memory, and as fast as 32
// over renderers scattered in memory.
constexpr uint32_t kRenderNodeRunFill = 8;

void RenderNodeJob(void* userData, uint32_t jobIndex)
{
    RenderNodePreparation& preparation = *static_cast<RenderNodePreparation*>(userData);
    RenderNodeJobContext& context = preparation.contexts[jobIndex];
    // The job's nodes take their material references through it; it counts them before
    // the job ends, and writes them by record into the job's ledger.
    RenderNodeMaterialCache materials(context.scratch, &context.recordReferences);
    const uint64_t blockStart = static_cast<uint64_t>(preparation.ranges[jobIndex].start);
    const uint64_t blockEnd = blockStart + static_cast<uint64_t>(preparation.ranges[jobIndex].count);
    uint64_t cleared = blockStart;
    uint64_t listBase = 0;
    for (uint32_t list = 0; list < kRenderNodeSourceCount && listBase < blockEnd; ++list)
    {
        const uint32_t count = preparation.lists[list].count;
        PointAtList(context, preparation, list);
        if (count != 0 && listBase + count > blockStart)
        {
            context.readPosition = static_cast<uint32_t>(blockStart > listBase ? blockStart - listBase : 0);
            const uint32_t listEnd = static_cast<uint32_t>(std::min<uint64_t>(count, blockEnd - listBase));
            while (context.readPosition < listEnd)
            {
                context.endPosition = std::min(listEnd, context.readPosition + kRenderNodeClearChunk);
                const uint64_t chunkEnd = listBase + context.endPosition;
                while (context.readPosition < context.endPosition)
                {
                    const uint32_t before = context.readPosition;
                    const RenderNodeStep step = JobStepFor(TypeAt(context, context.readPosition));
                    // The fill step's run fills write whole nodes; other steps fill slots
                    // made empty.
                    const bool writesWholeNodes = step == &RenderNodeFillJobStep;
                    if (!writesWholeNodes && cleared < chunkEnd)
                    {
                        ClearRenderNodes(context.nodes, cleared, chunkEnd, kRenderNodeClearChunk, blockEnd);
                        cleared = chunkEnd;
                    }
                    const uint32_t firstFilled = context.nextNodeIndex;
#if NUVRO_DEBUG_ASSERTIONS
                    const int64_t handedBefore = materials.GetHandedOutTotal();
#endif
                    step(context);
                    // The nodes' material references came from the job's cache; one clean-up
                    // callback among the job's nodes has the queue walk them all.
                    if (context.nodesCountedByRecord)
                    {
                        context.nodesCountedByRecord = NoneHasCleanupCallback(context.nodes, firstFilled, context.nextNodeIndex);
#if NUVRO_DEBUG_ASSERTIONS
                        DebugAssertMsg(!context.nodesCountedByRecord || CountMaterialReferences(context.nodes, firstFilled, context.nextNodeIndex) ==
                                                                            materials.GetHandedOutTotal() - handedBefore,
                                       "a render node job's node holds a material reference its material cache did not hand out");
#endif
                    }
                    // A run fill may leave what a refusing fill wrote in the slot after its
                    // last node: from there on, slots are made empty again when needed.
                    if (writesWholeNodes)
                        cleared = context.nextNodeIndex;
                    if (context.readPosition <= before)
                        context.readPosition = before + 1; // a step that made no progress skips the entry
                }
                DebugAssertMsg(context.nextNodeIndex <= chunkEnd, "a render node job step filled more nodes than it read entries");
            }
        }
        listBase += count;
    }
    ClearRenderNodes(context.nodes, cleared, blockEnd);
}

void RenderNodeJobsCombine(void* userData)
{
    RenderNodePreparation& preparation = *static_cast<RenderNodePreparation*>(userData);
    RenderNode* nodes = preparation.queue->nodes.data();
    uint32_t next[kMaxRenderNodeJobs];
    int job = 0;
    for (int block = 0; block < preparation.blockCount; ++block)
    {
        // The nodes of the block's later jobs move down behind the earlier ones' (nothing
        // moves while no entry was left out), as one job over the block would have
        // written them; the vacated slots are made empty again.
        uint64_t written = preparation.contexts[job].nextNodeIndex;
        for (++job; job < preparation.blockJobEnd[block]; ++job)
        {
            const uint64_t start = static_cast<uint64_t>(preparation.ranges[job].start);
            const uint64_t end = preparation.contexts[job].nextNodeIndex;
            if (written == start)
            {
                written = end;
                continue;
            }
            for (uint64_t k = start; k < end; ++k, ++written)
            {
                nodes[written] = nodes[k];
                nodes[k] = RenderNode();
            }
        }
        next[block] = static_cast<uint32_t>(written);
    }
    preparation.queue->filledCount = CombineRenderNodeBlocks(nodes, preparation.blocks, next, preparation.blockCount);
}

// The blocks' entries are cut into jobs: blocks are few when workers are few, and the
// thread that ends up waiting for the last block's job waits for less the smaller the
// jobs are. Each block runs as up to kMaxRenderNodeJobs / blocks jobs of at least
// kMinRenderNodesPerJob entries.
int ConfigureRenderNodeJobs(RenderNodePreparation& preparation, bool splitBlocks)
{
    const int perBlock = splitBlocks ? std::max(1, kMaxRenderNodeJobs / std::max(preparation.blockCount, 1)) : 1;
    int jobs = 0;
    for (int block = 0; block < preparation.blockCount; ++block)
    {
        const JobRange& range = preparation.blocks[block];
        const int pieces = static_cast<int>(std::clamp<int64_t>(range.count / kMinRenderNodesPerJob, 1, perBlock));
        const int added = ConfigureBlockRanges(&preparation.ranges[jobs], static_cast<int>(range.count), pieces);
        for (int n = jobs; n < jobs + added; ++n)
            preparation.ranges[n].start += range.start;
        jobs += added;
        preparation.blockJobEnd[block] = jobs;
    }
    for (int n = 0; n < jobs; ++n)
        preparation.ranges[n].total = jobs;
    return jobs;
}
} // namespace

uint32_t CombineRenderNodeBlocks(RenderNode* nodes, const JobRange* ranges, const uint32_t* nextNodeIndex, int blockCount)
{
    uint64_t written[kMaxRenderNodeJobs];
    const int blocks = std::min(blockCount, kMaxRenderNodeJobs);
    for (int n = 0; n < blocks; ++n)
        written[n] = nextNodeIndex[n] - static_cast<uint64_t>(ranges[n].start);
    for (int n = 0; n + 1 < blocks; ++n)
    {
        const uint64_t start = static_cast<uint64_t>(ranges[n].start);
        const uint64_t nextStart = static_cast<uint64_t>(ranges[n + 1].start);
        while (start + written[n] < nextStart)
        {
            int donor = blocks - 1;
            while (donor > n && written[donor] == 0)
                --donor;
            if (donor == n)
                break;
            --written[donor];
            RenderNode& moved = nodes[static_cast<uint64_t>(ranges[donor].start) + written[donor]];
            nodes[start + written[n]] = moved;
            // The vacated slot may be filled again on the main thread; it must not keep
            // references the moved node now owns.
            moved = RenderNode();
            ++written[n];
        }
    }
    for (int n = blocks - 1; n >= 0; --n)
        if (written[n] != 0)
            return static_cast<uint32_t>(static_cast<uint64_t>(ranges[n].start) + written[n]);
    return 0;
}

int ConfigureRenderNodeBlocks(JobRange* blocks, int entries)
{
    return ConfigureBlockRanges(blocks, entries, CalculateJobCountForWorkers(entries, kMinRenderNodesPerJob, static_cast<int>(GetJobQueueConcurrentWorkerCount())));
}

int GetRenderNodeJobCount(const RenderNodePreparation* preparation)
{
    return preparation != nullptr ? preparation->jobCount : 0;
}

const SceneNode* RenderNodeJobContext::GetSceneNode(uint32_t position) const
{
    return info != nullptr ? SceneNodeOfEntry(indices, info->nodes, info->count, position) : nullptr;
}

void RegisterRenderNodeCallbacks(uint32_t type, RenderNodeStep mainThreadStep, RenderNodeStep jobStep, RenderNodeCreateContext createContext,
                                 RenderNodeDestroyContext destroyContext)
{
    if (type >= static_cast<uint32_t>(kRenderNodeCallbackTypeCount))
        return;
    s_RenderNodeCallbacks[type] = RenderNodeCallbacks{mainThreadStep, jobStep, createContext, destroyContext};
}

void* GetRenderNodeTypeContext(const RenderNodeJobContext& context, uint32_t type)
{
    if (context.preparation == nullptr || type >= static_cast<uint32_t>(kRenderNodeCallbackTypeCount))
        return nullptr;
    return context.preparation->typeContexts[type];
}

void DeferRenderNodeToMainThread(RenderNodeJobContext& context)
{
    context.deferred.push_back(RenderNodeDeferredEntry{context.listIndex, context.readPosition});
}

uint32_t GetRenderNodeRunEnd(const RenderNodeJobContext& context)
{
    return RunEnd(context);
}

RenderNodePrepareContext MakeRenderNodePrepareContext(RenderNodeJobContext& context, const SceneNode& node, bool mainThread)
{
    RenderNodePrepareContext prepare;
    prepare.lodFade = context.preparation != nullptr ? LodFadeOf(context, node) : 0.0f;
    prepare.nodeIndex = context.nextNodeIndex;
    prepare.scratch = &context.scratch;
    prepare.extrasScratch = &context.extrasScratch;
    prepare.lightProbes = context.preparation != nullptr ? context.preparation->probes : nullptr;
    prepare.mainThread = mainThread;
    return prepare;
}

void SetRenderNodeProjectorSource(RenderNodeProjectorSource* source)
{
    s_ProjectorSource = source;
}

void RenderNodeDefaultJobStep(RenderNodeJobContext& context)
{
    const uint32_t end = RunEnd(context);
    for (; context.readPosition < end; ++context.readPosition)
    {
        const SceneNode* node = context.GetSceneNode(context.readPosition);
        if (node != nullptr && (node->flags & kSceneNodePendingRemoval) == 0)
            DeferRenderNodeToMainThread(context);
    }
}

void RenderNodeFillJobStep(RenderNodeJobContext& context)
{
    // The run ends at the first entry of another type, found while filling: each entry's
    // renderer is looked up once.
    const uint32_t type = TypeAt(context, context.readPosition);
    // Renderers in a run mostly share their materials: a material found ready is not asked
    // about again for the rest of the run.
    int32_t lastReadyMaterial = 0;
    // The entries, the source's nodes and the fill's parameters stay the same for the run;
    // the renderers' fills cannot reach the job context.
    const int32_t* indices = context.indices;
    const SceneNode* sceneNodes = context.info != nullptr ? context.info->nodes : nullptr;
    const uint32_t sceneNodeCount = sceneNodes != nullptr ? context.info->count : 0;
    RenderNode* nodes = context.nodes;
    const uint32_t end = context.endPosition;
    RenderNodePrepareContext prepare;
    prepare.scratch = &context.scratch;
    prepare.extrasScratch = &context.extrasScratch;
    prepare.lightProbes = context.preparation->probes;
    prepare.mainThread = false;
    uint32_t position = context.readPosition;
    uint32_t next = context.nextNodeIndex;
    // The entries are gathered and handed to one call on the first one's renderer, which
    // asks about their materials in entry order and fills the ready ones: the nodes come
    // out in entry order, and the others are deferred in entry order, as one entry at a
    // time would give.
    RenderNodeFillEntry run[kRenderNodeRunFill];
    uint32_t runPositions[kRenderNodeRunFill];
    uint32_t runCount = 0;
    auto fillRun = [&]() {
        prepare.nodeIndex = next;
        next = run[0].renderer->AddRunAsRenderNodes(nodes, run, runCount, prepare, lastReadyMaterial);
        for (uint32_t i = 0; i < runCount; ++i)
            if (run[i].deferred)
            {
                context.readPosition = runPositions[i];
                DeferRenderNodeToMainThread(context);
            }
        runCount = 0;
    };
    for (; position < end; ++position)
    {
        const SceneNode* node = SceneNodeOfEntry(indices, sceneNodes, sceneNodeCount, position);
        const NodeDrawable drawable = DrawableOf(node);
        if (drawable.type != type)
            break;
        BaseRenderer* renderer = drawable.renderer;
        if (renderer == nullptr || (node->flags & kSceneNodePendingRemoval) != 0)
            continue;
        // The run fill reads each renderer's transform and data block: their lines are
        // fetched while the run is gathered (a typed scene node gave the type, so none was
        // read yet; an untyped one had the renderer read for its type), so that the fill
        // finds them in cache instead of waiting for one renderer after another. Renderers
        // at a fixed stride in memory fill about 5 % faster without the fetches (the
        // processor foresees those reads), renderers scattered in memory a sixth slower.
        FetchLinesOf<false>(renderer);
        runPositions[runCount] = position;
        run[runCount++] = RenderNodeFillEntry{renderer, (node->flags & kSceneNodeLODGroupMask) != 0 ? LodFadeOf(context, *node) : 0.0f, false};
        if (runCount == kRenderNodeRunFill)
            fillRun();
    }
    if (runCount != 0)
        fillRun();
    context.readPosition = position;
    context.nextNodeIndex = next;
}

RenderNode* GrowRenderNodesForEntry(RenderNodeJobContext& context, uint32_t count)
{
    RenderNodeQueue& queue = *context.preparation->queue;
    if (count > 1)
        queue.nodes.resize(queue.nodes.size() + count - 1);
    context.nodes = queue.nodes.data();
    return context.nodes;
}

void RenderNodeDefaultMainThreadStep(RenderNodeJobContext& context)
{
    const uint32_t end = RunEnd(context);
    for (; context.readPosition < end; ++context.readPosition)
    {
        const SceneNode* node = context.GetSceneNode(context.readPosition);
        BaseRenderer* renderer = node != nullptr && node->renderer != nullptr ? node->renderer->GetBaseRenderer() : nullptr;
        if (renderer == nullptr)
            continue;
        const int32_t filled = renderer->AddAsRenderNode(context.nodes, MakeRenderNodePrepareContext(context, *node, true));
        if (filled != -1)
            context.nextNodeIndex = static_cast<uint32_t>(filled) + 1;
    }
}

RenderNodePreparation* PrepareRenderNodeQueueBegin(RenderNodeQueue& queue, const RenderNodeVisibleList lists[kRenderNodeSourceCount],
                                                   const RenderNodeSourceInfo infos[kRenderNodeSourceCount], RenderNodeLodSlots lod,
                                                   uint32_t extraNodeCount, uint32_t flags, const LightProbeContext* probes,
                                                   const JobFence* dependency)
{
    // The node jobs read the anchors' cached positions: bring them up to date first.
    if (ReflectionProbeAnchorManager* anchors = ReflectionProbeAnchorManager::Get())
        anchors->Update();

    uint64_t visible = 0;
    for (int i = 0; i < kRenderNodeSourceCount; ++i)
        visible += lists[i].count;
    if (visible == 0 && extraNodeCount == 0)
        return nullptr;

    RenderNodePreparation* preparation = new RenderNodePreparation();
    for (int type = 0; type < kRenderNodeCallbackTypeCount; ++type)
        if (s_RenderNodeCallbacks[type].createContext != nullptr)
            preparation->typeContexts[type] = s_RenderNodeCallbacks[type].createContext();
    preparation->flags = flags;
    preparation->queue = &queue;
    for (int i = 0; i < kRenderNodeSourceCount; ++i)
    {
        preparation->lists[i] = lists[i];
        preparation->infos[i] = infos[i];
    }
    if (lod.entries != nullptr)
        preparation->lodSlots.assign(lod.entries, lod.entries + lod.count);
    preparation->probes = probes;

    uint64_t reserve = visible + extraNodeCount;
    if ((flags & kRenderNodeAddProjectors) != 0 && s_ProjectorSource != nullptr)
        reserve += s_ProjectorSource->GetProjectorCount();
    // The slots of the jobs' blocks are made empty by each job just before it fills them
    // (on its own thread, while they are still in its cache); the slots past the visible
    // entries (extra nodes, projectors) are made empty here.
    DebugAssertMsg(queue.recordReferences.empty() && queue.recordCountedEnd == 0, "a render node queue is prepared again before its clean-up");
    queue.nodes.clear();
    queue.nodes.resize_uninitialized(reserve);
    ClearRenderNodes(queue.nodes.data(), visible, reserve);
    queue.filledCount = 0;
    queue.extraCount = 0;

    // On one processor a worker only takes the core from this thread, which waits for the
    // jobs at once: the blocks then run here as they do without a job system.
    const bool inPlace = ScheduledWorkRunsInPlace();
    if (visible > 0)
    {
        preparation->blockCount = ConfigureRenderNodeBlocks(preparation->blocks, static_cast<int>(visible));
        preparation->jobCount = ConfigureRenderNodeJobs(*preparation, !inPlace);
    }
    const int contexts = std::max(preparation->jobCount, 1);
    for (int n = 0; n < contexts; ++n)
    {
        RenderNodeJobContext& context = preparation->contexts[n];
        context.nodes = queue.nodes.data();
        context.nextNodeIndex = preparation->jobCount != 0 ? static_cast<uint32_t>(preparation->ranges[n].start) : 0;
        context.readPosition = 0;
        // Its first page comes with it.
        context.scratch.Initialize(queue.pageAllocator);
        context.extrasScratch.InitializeWithoutPage(queue.pageAllocator);
        context.preparation = preparation;
    }
    preparation->reservedCount = static_cast<uint32_t>(reserve);
    if (visible == 0)
        return preparation;

    if (inPlace)
    {
        // The blocks run here, in order, once what they depend on is done.
        if (dependency != nullptr && !dependency->IsEmpty())
            SyncFences(dependency, 1);
        for (int n = 0; n < preparation->jobCount; ++n)
            RenderNodeJob(preparation, static_cast<uint32_t>(n));
        RenderNodeJobsCombine(preparation);
        return preparation;
    }
    const JobFence after = dependency != nullptr ? *dependency : JobFence();
    ScheduleJobForEachDepends(preparation->fence, &RenderNodeJob, preparation, static_cast<uint32_t>(preparation->jobCount), &RenderNodeJobsCombine, after);
    return preparation;
}

bool PrepareRenderNodeQueueEnd(RenderNodePreparation* preparation, CustomRenderNodeProvider* const* providers, size_t providerCount)
{
    if (preparation == nullptr)
        return false;
    if (!preparation->fence.IsEmpty())
        SyncFences(&preparation->fence, 1);
    RenderNodeQueue& queue = *preparation->queue;

    // The jobs' nodes are [0, filledCount) now, moved only among themselves; the nodes
    // filled from here on release their own references.
    bool byRecord = preparation->jobCount > 0;
    for (int n = 0; n < preparation->jobCount; ++n)
        byRecord = byRecord && preparation->contexts[n].nodesCountedByRecord;
    if (byRecord)
    {
        for (int n = 0; n < preparation->jobCount; ++n)
            for (const RenderNodeRecordReferences& held : preparation->contexts[n].recordReferences)
                queue.recordReferences.push_back(held);
    }
    queue.recordCountedEnd = byRecord ? queue.filledCount : 0;

    uint32_t next = queue.filledCount;
    for (int n = 0; n < preparation->jobCount; ++n)
    {
        RenderNodeJobContext& context = preparation->contexts[n];
        for (const RenderNodeDeferredEntry& entry : context.deferred)
        {
            PointAtList(context, *preparation, entry.listIndex);
            context.readPosition = entry.position;
            context.endPosition = entry.position + 1;
            context.nextNodeIndex = next;
            // An earlier step may have grown the array.
            context.nodes = queue.nodes.data();
            MainThreadStepFor(TypeAt(context, entry.position))(context);
            next = context.nextNodeIndex;
        }
    }
    queue.filledCount = next;

    PagedScratchBuffer& firstScratch = preparation->contexts[0].scratch;
    // Providers add nodes of the scene's own LOD groups.
    const RenderNodeLodData providerLod = preparation->lodSlots.empty() ? RenderNodeLodData() : preparation->lodSlots[0];
    const LightProbeContext* providerProbes = (preparation->flags & kRenderNodeProvidersGetLightProbes) != 0 ? preparation->probes : nullptr;
    for (size_t i = 0; i < providerCount; ++i)
        if (providers[i] != nullptr)
            queue.filledCount = providers[i]->AddRenderNodes(queue, queue.filledCount, providerLod, providerProbes, firstScratch);

    if ((preparation->flags & kRenderNodeAddProjectors) != 0 && s_ProjectorSource != nullptr)
    {
        uint32_t extra = 0;
        const uint32_t projectors = s_ProjectorSource->GetProjectorCount();
        for (uint32_t p = 0; p < projectors; ++p)
            extra += s_ProjectorSource->FillProjectorRenderNodes(p, queue.filledCount + extra, queue, firstScratch);
        queue.extraCount = extra;
    }
    // The slots past the end were never filled; dropping them leaves their defaults, which
    // hold nothing to release.
    queue.nodes.resize(static_cast<size_t>(queue.filledCount) + queue.extraCount);

    for (int type = 0; type < kRenderNodeCallbackTypeCount; ++type)
        if (s_RenderNodeCallbacks[type].destroyContext != nullptr)
            s_RenderNodeCallbacks[type].destroyContext(preparation->typeContexts[type]);
    const bool changed = queue.GetNodeCount() != preparation->reservedCount;
    delete preparation;
    return changed;
}

bool PrepareRenderNodeQueue(RenderNodeQueue& queue, const RenderNodeVisibleList lists[kRenderNodeSourceCount],
                            const RenderNodeSourceInfo infos[kRenderNodeSourceCount], RenderNodeLodSlots lod, uint32_t flags,
                            const LightProbeContext* probes, CustomRenderNodeProvider* const* providers, size_t providerCount)
{
    uint32_t extra = 0;
    for (size_t i = 0; i < providerCount; ++i)
        if (providers[i] != nullptr)
            extra += providers[i]->GetNodeCount();
    return PrepareRenderNodeQueueEnd(PrepareRenderNodeQueueBegin(queue, lists, infos, lod, extra, flags, probes), providers, providerCount);
}
