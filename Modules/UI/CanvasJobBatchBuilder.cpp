#include "Modules/UI/CanvasJobBatchBuilder.h"

#include <algorithm>

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasBatchGeneration.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Shaders/ShaderColorSpace.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace UI
{
namespace
{
constexpr int kMaxCollectBlocks = 16;
constexpr uint32_t kEntriesPerCollectBlock = 1024;

struct CollectBlock
{
    JobRange range{};
    // The block's first element slot: each entry has as many slots as it may fill.
    size_t firstSlot = 0;
    int32_t validCount = 0;
    uint32_t vertexSum = 0;
    uint32_t indexSum = 0;
    MinMaxAABB bounds;
};

// Everything one schedule's jobs share; the geometry job frees it.
struct CanvasBatchJobShared
{
    const CanvasRenderEntry* entries = nullptr;
    uint32_t entryCount = 0;
    CanvasBatchSettings settings;
    // Per entry, bit k: the material of sub-mesh slot k is loaded (looked up on the
    // main thread, which owns the object registry).
    dynamic_array<uint8_t> materialLoaded{kMemCanvas};
    CanvasDrawPropertyNames names;
    bool linearColorSpace = false;
    CanvasBatchData* batchData = nullptr;

    CollectBlock blocks[kMaxCollectBlocks];
    int blockCount = 0;
    dynamic_array<CanvasBatchElement> elements{kMemCanvas};
    dynamic_array<CanvasBatchElement> sorted{kMemCanvas};
    dynamic_array<CanvasGeometryItem> geometry{kMemCanvas};
    int32_t validCount = 0;
    uint32_t vertexTotal = 0;
    uint32_t indexTotal = 0;
    MinMaxAABB bounds;
};

// The device stores the mapped pointers at the start of a geometry job's data.
struct CanvasGeometryJobRecord
{
    GeometryJobData mapped;
    CanvasBatchJobShared* shared = nullptr;
    JobFence batchJobFence;
    uint32_t vertexCapacity = 0;
    uint32_t indexCapacity = 0;
    int32_t channelFlags = 0;
};

void CollectElementsJob(void* userData, uint32_t blockIndex)
{
    CanvasBatchJobShared& shared = *static_cast<CanvasBatchJobShared*>(userData);
    CollectBlock& block = shared.blocks[blockIndex];
    const uint32_t first = static_cast<uint32_t>(block.range.start);
    CanvasBatchElement* region = shared.elements.data() + block.firstSlot;
    int32_t count = 0;
    for (uint32_t e = first; e < first + static_cast<uint32_t>(block.range.count); ++e)
    {
        const CanvasRenderEntry& entry = shared.entries[e];
        const uint32_t slots = std::min<uint32_t>(static_cast<uint32_t>(std::max(entry.drawnSubMeshCount, 1)), kCanvasElementsPerEntry);
        for (uint32_t k = 0; k < slots; ++k)
        {
            CanvasBatchElement& element = region[count];
            FillCanvasElement(element, entry, k, shared.settings.screenSpace, static_cast<uint8_t>((shared.materialLoaded[e] >> k) & 1u));
            if (element.valid == 0)
                continue;
            ++count;
            block.vertexSum += element.subMesh.vertexCount;
            block.indexSum += element.subMesh.indexCount;
            if (element.canvasBounds.m_Min.x <= element.canvasBounds.m_Max.x)
            {
                block.bounds.Encapsulate(element.canvasBounds.m_Min);
                block.bounds.Encapsulate(element.canvasBounds.m_Max);
            }
        }
    }
    block.validCount = count;
}

void CombineElementsJob(void* userData)
{
    CanvasBatchJobShared& shared = *static_cast<CanvasBatchJobShared*>(userData);
    int32_t total = 0;
    for (int b = 0; b < shared.blockCount; ++b)
    {
        const CollectBlock& block = shared.blocks[b];
        // A block whose elements already follow the ones before it stays where it is.
        const size_t from = block.firstSlot;
        if (from != size_t(total))
            for (int32_t n = 0; n < block.validCount; ++n)
                shared.elements[size_t(total + n)] = shared.elements[from + size_t(n)];
        total += block.validCount;
        shared.vertexTotal += block.vertexSum;
        shared.indexTotal += block.indexSum;
        if (block.vertexSum != 0 && block.bounds.m_Min.x <= block.bounds.m_Max.x)
        {
            shared.bounds.Encapsulate(block.bounds.m_Min);
            shared.bounds.Encapsulate(block.bounds.m_Max);
        }
    }
    shared.validCount = total;
    for (int32_t n = 0; n < total; ++n)
        shared.elements[size_t(n)].elementIndex = n;
}

void SortElementsJob(void* userData)
{
    CanvasBatchJobShared& shared = *static_cast<CanvasBatchJobShared*>(userData);
    const int32_t boundsSize = CanvasBoundsBucketSize(shared.bounds, shared.validCount, shared.settings.normalizedBucketSize);
    const int32_t bucketSize = std::max(shared.settings.rectBucketSize, boundsSize);
    SortCanvasElements(shared.elements.data(), shared.validCount, bucketSize, shared.sorted);
    shared.elements.clear_dealloc();
}

void BuildBatchesJob(void* userData)
{
    CanvasBatchJobShared& shared = *static_cast<CanvasBatchJobShared*>(userData);
    shared.geometry.resize(shared.sorted.size());
    GenerateCanvasBatches(shared.sorted.data(), static_cast<int32_t>(shared.sorted.size()), shared.names, shared.linearColorSpace, *shared.batchData,
                          shared.geometry.data());
    shared.sorted.clear_dealloc();
}

void WriteGeometryJob(void* jobData)
{
    CanvasGeometryJobRecord* record = static_cast<CanvasGeometryJobRecord*>(jobData);
    record->batchJobFence.Wait();
    CanvasBatchJobShared* shared = record->shared;
    if (record->mapped.vertices != nullptr && record->mapped.indices != nullptr)
        WriteCanvasGeometry(shared->geometry.data(), static_cast<int32_t>(shared->geometry.size()), static_cast<uint8_t*>(record->mapped.vertices),
                            record->vertexCapacity, static_cast<uint16_t*>(record->mapped.indices), record->indexCapacity, record->channelFlags,
                            shared->linearColorSpace);
    ReleaseCanvasGeometryItems(shared->geometry.data(), static_cast<int32_t>(shared->geometry.size()));
    NuvroDelete(shared, kMemCanvas);
    NuvroDelete(record, kMemCanvas);
}

GfxBuffer* CreateCanvasBuffer(GfxDevice& device, uint32_t target, size_t bytes, uint32_t stride)
{
    GfxBufferDesc desc;
    desc.size = std::max<size_t>(bytes, 1);
    desc.target = target;
    desc.usage = kGfxBufferUsageDynamic;
    desc.stride = stride;
    GfxBuffer* buffer = device.CreateBuffer(desc);
    if (buffer != nullptr)
        device.InitializeBuffer(buffer, nullptr, 0);
    return buffer;
}

// Keeps the canvas's buffers while only it holds them and they are large enough;
// otherwise lets go of them and makes new ones for non-zero counts.
void PrepareBufferPair(CanvasBatchData& data, uint32_t vertexTotal, uint32_t indexTotal, uint32_t stride)
{
    const uint64_t vertexBytes = uint64_t(stride) * vertexTotal;
    const uint64_t indexBytes = uint64_t(2) * indexTotal;
    CanvasBufferPair* pair = data.bufferPair;
    if (pair != nullptr && pair->refCount.load(std::memory_order_acquire) == 1 && pair->vertexBuffer != nullptr && pair->indexBuffer != nullptr &&
        pair->vertexBuffer->GetBufferSize() >= vertexBytes && pair->indexBuffer->GetBufferSize() >= indexBytes)
        return;
    if (pair != nullptr)
        pair->Release();
    data.bufferPair = nullptr;
    if (vertexTotal == 0 && indexTotal == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    pair = NuvroNew<CanvasBufferPair>(kMemCanvas);
    pair->vertexBuffer = CreateCanvasBuffer(device, kGfxBufferTargetVertex, size_t(vertexBytes), stride);
    pair->indexBuffer = CreateCanvasBuffer(device, kGfxBufferTargetIndex, size_t(indexBytes), 2);
    data.bufferPair = pair;
}

void ReleaseDrawItemSheets(CanvasBatchData& data)
{
    for (CanvasDrawItem& item : data.drawItems)
    {
        if (item.properties != nullptr)
            item.properties->Release();
        item.properties = nullptr;
    }
}
} // namespace

void CanvasBufferPair::Release()
{
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    if (GfxDevice* device = GetUncheckedGfxDevice())
    {
        if (vertexBuffer != nullptr)
            device->DeleteBuffer(vertexBuffer);
        if (indexBuffer != nullptr)
            device->DeleteBuffer(indexBuffer);
    }
    NuvroDelete(this, kMemCanvas);
}

int CanvasCollectBlockCount(uint32_t entryCount, uint32_t workerCount)
{
    if (entryCount == 0)
        return 0;
    if (workerCount == 0)
        return 1;
    const uint64_t byWorkers = uint64_t(workerCount) * 2 + 2;
    const uint64_t byEntries = (uint64_t(entryCount) + kEntriesPerCollectBlock - 1) / kEntriesPerCollectBlock;
    return static_cast<int>(std::min<uint64_t>({byWorkers, byEntries, uint64_t(kMaxCollectBlocks)}));
}

void WaitForCanvasBatchJobs(CanvasBatchData& data)
{
    if (!data.batchJobFence.IsEmpty())
        data.batchJobFence.Sync();
    if (data.geometryJobFence != kNoGeometryJobFence)
    {
        if (GfxDevice* device = GetUncheckedGfxDevice())
            device->WaitOnGeometryJobFence(data.geometryJobFence);
        data.geometryJobFence = kNoGeometryJobFence;
    }
}

void CanvasJobBatchBuilder::ScheduleBatchJobs(Canvas& canvas, const CanvasRenderEntry* entries, uint32_t entryCount, uint32_t totalVertexCount,
                                              uint32_t totalIndexCount, const CanvasBatchSettings& settings, float)
{
    CanvasBatchData& data = canvas.GetBatchData();
    WaitForCanvasBatchJobs(data);
    data.batches.clear();
    data.drawItemsInUse = 0;
    data.bounds = MinMaxAABB();
    const uint32_t stride = CanvasVertexStride(settings.channelFlags);
    data.vertexChannelMask = CanvasVertexChannelMask(settings.channelFlags);
    data.vertexStride = stride;
    if (!HasGfxDevice())
        return;
    PrepareBufferPair(data, totalVertexCount, totalIndexCount, stride);
    if (entryCount == 0 || totalVertexCount == 0 || totalIndexCount == 0)
        return;

    CanvasBatchJobShared* shared = NuvroNew<CanvasBatchJobShared>(kMemCanvas);
    shared->entries = entries;
    shared->entryCount = entryCount;
    shared->settings = settings;
    shared->names = CanvasDrawPropertyNames::Intern();
    shared->linearColorSpace = IsShaderColorSpaceLinear();
    shared->batchData = &data;
    shared->materialLoaded.resize_initialized(entryCount, 0);
    JobRange ranges[kMaxCollectBlocks];
    const int blocks = CanvasCollectBlockCount(entryCount, GetJobQueueThreadCount());
    shared->blockCount = ConfigureBlockRanges(ranges, static_cast<int>(entryCount), blocks);
    int nextBlock = 0;
    size_t slotTotal = 0;
    for (uint32_t e = 0; e < entryCount; ++e)
    {
        const CanvasRenderEntry& entry = entries[e];
        if (nextBlock < shared->blockCount && ranges[nextBlock].start == static_cast<int>(e))
        {
            shared->blocks[nextBlock].range = ranges[nextBlock];
            shared->blocks[nextBlock].firstSlot = slotTotal;
            ++nextBlock;
        }
        const uint32_t slots = std::min<uint32_t>(static_cast<uint32_t>(std::max(entry.drawnSubMeshCount, 0)), kCanvasElementsPerEntry);
        // The collection fills at most this many slots of the entry (one even when it
        // draws nothing).
        slotTotal += std::max<uint32_t>(slots, 1u);
        uint8_t mask = 0;
        for (uint32_t k = 0; k < slots; ++k)
            if (Object::IDToPointer(entry.materialIDs[k]) != nullptr)
                mask |= static_cast<uint8_t>(1u << k);
        shared->materialLoaded[e] = mask;
    }
    // Every slot the collection reads back it has filled first, so the (large) slots
    // are not constructed here.
    shared->elements.resize_uninitialized(slotTotal);

    CanvasGeometryJobRecord* record = NuvroNew<CanvasGeometryJobRecord>(kMemCanvas);
    record->shared = shared;
    record->vertexCapacity = totalVertexCount;
    record->indexCapacity = totalIndexCount;
    record->channelFlags = settings.channelFlags;
    GfxBuffer* vertexBuffer = data.bufferPair != nullptr ? data.bufferPair->vertexBuffer : nullptr;
    GfxBuffer* indexBuffer = data.bufferPair != nullptr ? data.bufferPair->indexBuffer : nullptr;
    const uint32_t vertexBytes = stride * totalVertexCount;
    const uint32_t indexBytes = 2 * totalIndexCount;
    GfxDevice& device = GetGfxDevice();

    if (!JobSystemExists())
    {
        // Without a job system (tools, some tests) the same steps run here, in order.
        for (int b = 0; b < shared->blockCount; ++b)
            CollectElementsJob(shared, static_cast<uint32_t>(b));
        CombineElementsJob(shared);
        SortElementsJob(shared);
        BuildBatchesJob(shared);
        record->mapped.vertices = vertexBuffer != nullptr ? device.BeginBufferWrite(vertexBuffer, 0, vertexBytes) : nullptr;
        record->mapped.indices = indexBuffer != nullptr ? device.BeginBufferWrite(indexBuffer, 0, indexBytes) : nullptr;
        const bool vertices = record->mapped.vertices != nullptr;
        const bool indices = record->mapped.indices != nullptr;
        WriteGeometryJob(record);
        if (vertices)
            device.EndBufferWrite(vertexBuffer, vertexBytes);
        if (indices)
            device.EndBufferWrite(indexBuffer, indexBytes);
        return;
    }

    JobFence collected;
    ScheduleJobForEach(collected, &CollectElementsJob, shared, static_cast<uint32_t>(shared->blockCount), &CombineElementsJob);
    JobFence sortedFence;
    ScheduleJobDepends(sortedFence, &SortElementsJob, shared, collected);
    ScheduleJobDepends(data.batchJobFence, &BuildBatchesJob, shared, sortedFence);
    record->batchJobFence = data.batchJobFence;
    data.geometryJobFence = GfxGeometryJobs::Get().CreateFence();
    GeometryJobInstruction instruction;
    instruction.fence = data.geometryJobFence;
    instruction.data = &record->mapped;
    instruction.vertexBuffer = vertexBuffer;
    instruction.vertexSize = vertexBuffer != nullptr ? vertexBytes : 0;
    instruction.indexBuffer = indexBuffer;
    instruction.indexSize = indexBuffer != nullptr ? indexBytes : 0;
    device.ScheduleGeometryJobs(&WriteGeometryJob, &instruction, 1);
}

bool CanvasJobBatchBuilder::HasPendingBatchJob(const Canvas& canvas) const
{
    const JobFence& fence = const_cast<Canvas&>(canvas).GetBatchData().batchJobFence;
    return !fence.IsEmpty() && JobSystemExists() && !IsFenceDone(fence);
}

void CanvasJobBatchBuilder::WaitForBatchJob(Canvas& canvas)
{
    JobFence& fence = canvas.GetBatchData().batchJobFence;
    if (!fence.IsEmpty())
        fence.Sync();
}

void CanvasJobBatchBuilder::ReleaseBatchData(Canvas& canvas)
{
    CanvasBatchData& data = canvas.GetBatchData();
    WaitForCanvasBatchJobs(data);
    ReleaseDrawItemSheets(data);
    if (data.bufferPair != nullptr)
        data.bufferPair->Release();
    data.bufferPair = nullptr;
}

CanvasJobBatchBuilder& GetCanvasJobBatchBuilder()
{
    static CanvasJobBatchBuilder builder;
    return builder;
}
} // namespace UI
