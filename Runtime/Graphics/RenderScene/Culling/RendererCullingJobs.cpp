#include "Runtime/Graphics/RenderScene/Culling/RendererCullingJobs.h"

#include <algorithm>
#include <optional>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/OcclusionKitGlue.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
constexpr int kMaxRendererCullingBlocks = 16;

// One source's culling: its nodes, where its survivors go and the blocks it is cut into.
struct RendererCullingJobData
{
    const CullingParameters* parameters = nullptr;
    // The camera's occlusion buffer while occlusion culling may be used, else null.
    const void* occlusionBuffer = nullptr;
    // The results' flag: a failed occlusion query clears it before these jobs run.
    const bool* occlusionEnabled = nullptr;
    RendererCullList source;
    int32_t sourceIndex = 0;
    IndexList* output = nullptr;
    JobRange blocks[kMaxRendererCullingBlocks] = {};
    int32_t blockResults[kMaxRendererCullingBlocks] = {};
    int32_t blockCount = 0;

    bool UsesOcclusion() const { return occlusionBuffer != nullptr && *occlusionEnabled; }
    // The static source's visibility then comes from the occlusion query alone.
    bool TakesQueryResult() const { return sourceIndex == kStaticRendererList && UsesOcclusion(); }
};

// The dynamic source under occlusion culling: only occludees get the occlusion test; the
// others are set aside, kept, and the list is put back in ascending node order.
void OcclusionCullDynamicBlock(const RendererCullingJobData& data, IndexList& list)
{
    int32_t stackStorage[kMaxStackCullingEntries];
    int32_t* storage = list.count < kMaxStackCullingEntries
                           ? stackStorage
                           : static_cast<int32_t*>(NUVRO_MALLOC_ALIGNED(kMemTempJobAlloc, size_t(list.count) * sizeof(int32_t), 16));
    IndexList others(storage, 0);
    SplitDynamicOccludees(data.source.nodes, list, others);
    OcclusionCullIndexList(data.source.nodes, data.source.bounds, data.occlusionBuffer, false, list);
    std::copy(others.indices, others.indices + others.count, list.indices + list.count);
    list.count += others.count;
    std::sort(list.indices, list.indices + list.count);
    if (storage != stackStorage)
        NUVRO_FREE(kMemTempJobAlloc, storage);
}

void CullRendererBlock(void* userData, uint32_t blockIndex)
{
    RendererCullingJobData& data = *static_cast<RendererCullingJobData*>(userData);
    const JobRange& block = data.blocks[blockIndex];
    if (data.TakesQueryResult())
    {
        data.blockResults[blockIndex] = 0;
        return;
    }
    const CullingParameters& parameters = *data.parameters;
    const SceneNode* nodes = data.source.nodes;
    const AABB* bounds = data.source.bounds;
    IndexList list(data.output->indices + block.start, 0);

    PlaneBlock planes[(kMaxCullingPlanes + 3) / 4];
    const int planeCount = PrepareOptimizedPlanes(parameters.cullingPlanes, std::min(parameters.cullingPlaneCount, kMaxCullingPlanes), planes);
    const int32_t end = int32_t(block.start + block.count);
    for (int32_t index = int32_t(block.start); index < end; ++index)
        if (GetShadowCastingMode(nodes[index]) != kShadowCastingShadowsOnly && IntersectAABBPlaneBlocks(bounds[index], planes, planeCount))
            list.indices[list.count++] = index;

    // The scene, layer, layer distance and LOD tests in one pass: each only removes.
    CullIndexListByNodeAndLayerDistance(parameters, parameters.lodVisibility, nodes, bounds, list);
    if (data.UsesOcclusion())
    {
        if (data.sourceIndex == kDynamicRendererList)
            OcclusionCullDynamicBlock(data, list);
        else
            OcclusionCullIndexList(nodes, bounds, data.occlusionBuffer, false, list);
    }
    if (parameters.customCull != nullptr)
        parameters.customCull(nodes, bounds, list, parameters.customCullUserData);
    data.blockResults[blockIndex] = list.count;
}

// Blocks differ by at most one node, so none falls below the minimum the count allows.
void SplitIntoBlocks(RendererCullingJobData& data, int32_t blocks)
{
    const int32_t base = data.source.count / blocks;
    const int32_t extra = data.source.count % blocks;
    int64_t start = 0;
    for (int32_t b = 0; b < blocks; ++b)
    {
        const int64_t count = base + (b < extra ? 1 : 0);
        data.blocks[b] = JobRange{start, count, blocks};
        start += count;
    }
    data.blockCount = blocks;
}

void CombineRendererBlocks(void* userData)
{
    RendererCullingJobData* data = static_cast<RendererCullingJobData*>(userData);
    IndexList& output = *data->output;
    if (data->TakesQueryResult())
    {
        // The query's objects that name no node of the source are passed over.
        int32_t kept = 0;
        for (int32_t i = 0; i < output.count; ++i)
            if (output.indices[i] >= 0 && output.indices[i] < data->source.count)
                output.indices[kept++] = output.indices[i];
        output.count = kept;
        CullCameraIndexList(*data->parameters, data->source.nodes, data->source.bounds, output);
    }
    else
    {
        int32_t count = 0;
        for (int32_t b = 0; b < data->blockCount; ++b)
        {
            const int32_t* first = output.indices + data->blocks[b].start;
            if (first != output.indices + count)
                std::copy(first, first + data->blockResults[b], output.indices + count);
            count += data->blockResults[b];
        }
        output.count = count;
    }
    NuvroDelete(data, kMemTempJobAlloc);
}
} // namespace

int32_t CountUsedCullingSources(const RendererCullList sources[kRendererListCount])
{
    int32_t used = 0;
    for (int i = 0; i < kRendererListCount; ++i)
        used += sources[i].count != 0 ? 1 : 0;
    return used;
}

int32_t GetRendererCullingBlockCount(int32_t nodes, int32_t workers)
{
    if (nodes <= 0)
        return 0;
    if (workers <= 0)
        return 1;
    const int32_t byNodes = std::max(nodes / kMinNodesPerRendererCullingBlock, 1);
    return std::min({byNodes, 2 * workers + 2, kMaxRendererCullingBlocks});
}

void ScheduleRendererCulling(JobFence& cullingFence, const JobFence& dependsOn, CullResults& results)
{
    cullingFence.Clear();
    IUmbra* umbra = GetUmbraModule();
    // The occlusion query may still run and switch occlusion culling off when it fails:
    // here only its visibility decides, the jobs read the flag once the query is done.
    const bool occlusion = results.occlusionVisibility != nullptr && umbra != nullptr;
    const void* buffer = occlusion ? umbra->GetOcclusionBuffer(results.occlusionVisibility) : nullptr;
    const bool jobs = JobSystemExists();
    const int32_t workers = int32_t(GetJobQueueConcurrentWorkerCount());

    std::optional<JobBatchDispatcher> batch;
    if (jobs)
        batch.emplace();
    JobBatchDispatcher* dispatcher = batch ? &*batch : nullptr;
    JobFence fences[kRendererListCount];
    uint32_t fenceCount = 0;
    for (int i = 0; i < kRendererListCount; ++i)
    {
        const RendererCullList& source = results.parameters.renderers[i];
        CullIndexList& visible = results.visible[i];
        if (source.count == 0 || visible.list.indices == nullptr)
        {
            if (!(i == kStaticRendererList && occlusion))
                visible.list.count = 0;
            continue;
        }
        RendererCullingJobData* data = NuvroNew<RendererCullingJobData>(kMemTempJobAlloc);
        data->parameters = &results.parameters;
        data->occlusionBuffer = buffer;
        data->occlusionEnabled = &results.useOcclusionCulling;
        data->source = source;
        // Never more nodes than the list holds (the static list is sized by the
        // occlusion data's object count).
        data->source.count = std::min(source.count, visible.capacity);
        data->sourceIndex = i;
        data->output = &visible.list;
        if (!(i == kStaticRendererList && occlusion))
            visible.list.count = 0;
        const int32_t blocks = (i == kStaticRendererList && occlusion) ? 1 : GetRendererCullingBlockCount(data->source.count, workers);
        SplitIntoBlocks(*data, std::max(blocks, 1));
        if (dispatcher == nullptr)
        {
            for (int32_t b = 0; b < data->blockCount; ++b)
                CullRendererBlock(data, uint32_t(b));
            CombineRendererBlocks(data);
            continue;
        }
        dispatcher->ScheduleJobForEach(fences[fenceCount++], &CullRendererBlock, data, uint32_t(data->blockCount), &CombineRendererBlocks, dependsOn);
    }
    if (dispatcher != nullptr)
    {
        CombineFences(cullingFence, dispatcher, fences, fenceCount);
        dispatcher->Flush();
    }
}
