#include "Modules/UI/CanvasJobBatchBuilder.h"

#include <algorithm>

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasBatchGeneration.h"
#include "Modules/UI/CanvasBoundsLanes.h"
#include "Modules/UI/CanvasDepthSort.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Shaders/ShaderColorSpace.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace UI
{
namespace
{
constexpr int kMaxCollectBlocks = 16;
constexpr uint32_t kEntriesPerCollectBlock = 1024;
// Entries are large records of which the collection reads a few lines each: those lines
// are fetched this many entries ahead.
constexpr uint32_t kPrefetchEntryLinesAhead = 12;
// The scheduling walk reads an entry's drawn sub-mesh count and first material from its
// draw record, and only for an entry drawing several sub-meshes its other materials from
// the entry (not fetched ahead: that an entry draws several is known only once its record
// is read).
constexpr uint32_t kPrefetchMaterialsAhead = 16;

// Forced inline, as a call that only prefetches counts as free of effects and would be
// dropped whole.
[[gnu::always_inline]] inline void PrefetchCollectedLines(const CanvasRenderEntry& entry)
{
    // What the collection reads of an entry's first sub-mesh ends with its vertex count,
    // within the entry's first three lines; an element filled whole reads one line more.
    const char* const start = reinterpret_cast<const char*>(&entry);
    __builtin_prefetch(start, 0, 3);
    __builtin_prefetch(start + 64, 0, 3);
    __builtin_prefetch(&entry.subMeshes[0].vertexCount, 0, 3);
    __builtin_prefetch(&entry.texelSize, 0, 3);
}

// Both lines of a draw record, which is all a geometry item kept from an entry reads.
[[gnu::always_inline]] inline void PrefetchRecordLines(const CanvasDrawRecord& record)
{
    __builtin_prefetch(&record.meshData, 0, 3);
    __builtin_prefetch(&record.canvasBounds, 0, 3);
}
} // namespace

struct CanvasCollectBlock
{
    JobRange range{};
    // The block's first element slot: each entry has as many slots as it may fill.
    size_t firstSlot = 0;
    int32_t validCount = 0;
    // Without wrapping, to tell whether all vertices fit one draw item; the buffer
    // cursors take its low 32 bits, which wrap as a 32-bit sum would.
    uint64_t vertexSum = 0;
    uint32_t indexSum = 0;
    MinMaxAABB bounds;
    // Every element of the block shares the block's first one's batch key; while they
    // do, each one's geometry item is filled beside it (at its slot) for a canvas that
    // turns out to make one draw item.
    bool sharesFirstKey = true;
    // The block's elements after its first were kept as geometry items only (see
    // CollectElementsJob): they are filled whole only if the canvas needs them.
    bool itemsOnly = false;
};

// A run of geometry items written by one job, and the vertices and indices the items
// before it take.
struct CanvasGeometryRange
{
    int32_t first = 0;
    int32_t count = 0;
    uint32_t vertexCursor = 0;
    uint32_t indexCursor = 0;
};

// The device stores the mapped pointers at the start of a geometry job's data.
struct CanvasGeometryJobRecord
{
    GeometryJobData mapped;
    CanvasBatchJobState* shared = nullptr;
    JobFence batchJobFence;
    uint32_t vertexCapacity = 0;
    uint32_t indexCapacity = 0;
    int32_t channelFlags = 0;
};

// Everything the jobs of one schedule share. It stays with its canvas between builds, so
// its arrays keep their capacity; a schedule waits for both fences of the previous one
// before it touches any of it.
struct CanvasBatchJobState
{
    const CanvasRenderEntry* entries = nullptr;
    // One per entry: the caller's, or made by the schedule (in ownRecords).
    const CanvasDrawRecord* records = nullptr;
    dynamic_array<CanvasDrawRecord> ownRecords{kMemCanvas};
    uint32_t entryCount = 0;
    CanvasBatchSettings settings;
    // The caller's vertex total fits one draw item, so a one-key canvas most likely makes
    // one: its collection may keep the elements after each block's first as geometry
    // items only.
    bool mayKeepItemsOnly = false;
    // Per entry, bit k: the material of sub-mesh slot k is loaded (looked up on the
    // main thread, which owns the object registry).
    dynamic_array<uint8_t> materialLoaded{kMemCanvas};
    CanvasDrawPropertyNames names;
    bool linearColorSpace = false;
    CanvasBatchData* batchData = nullptr;

    CanvasCollectBlock blocks[kMaxCollectBlocks];
    int blockCount = 0;
    // Element slots; only the first validCount hold elements once they are combined (only
    // the first of them where the canvas makes one draw item).
    // Elements and geometry items point at the entries' mesh data without references of
    // their own: the canvas leaves its entries, and so their references, alone until
    // both fences are waited for.
    dynamic_array<CanvasBatchElement> elements{kMemCanvas};
    // Positions into elements in draw order.
    dynamic_array<int32_t> order{kMemCanvas};
    CanvasDepthSorter sorter;
    // One per element slot: filled by the collection while the elements share one key
    // (but for the items it keeps as record indices in recordOf), else written whole for
    // every element as the batches are built.
    dynamic_array<CanvasGeometryItem> geometry{kMemCanvas};
    // One per element slot beside geometry, filled with it by the collection: the record
    // index of an item kept as its draw record's (whose slot in geometry is left alone),
    // else kStoredGeometryItem. Read only where the canvas makes one draw item.
    dynamic_array<uint32_t> recordOf{kMemCanvas};
    int32_t validCount = 0;
    uint32_t vertexTotal = 0;
    uint32_t indexTotal = 0;
    MinMaxAABB bounds;
    // Every element shares the first one's batch key: the sort then need not look.
    bool shareOneKey = false;
    // Besides, all their vertices fit one draw item: the collection's geometry items are
    // the ones merging would make, and there is one batch of one draw item.
    bool oneDrawItem = false;
    // The elements' bounds grown in order, as merging grows them.
    MinMaxAABB mergedBounds;
    CanvasGeometryJobRecord record;
    // The runs the geometry is written in by several jobs (more than one only where a
    // job system shares them out), placed as the batches are built.
    CanvasGeometryRange geometryRanges[kMaxCollectBlocks];
    int geometryRangeCount = 0;
};

namespace
{
uint8_t MaterialLoadedBit(const CanvasBatchJobState& shared, uint32_t e, uint32_t k)
{
    return static_cast<uint8_t>((shared.materialLoaded[e] >> k) & 1u);
}

uint32_t CollectedSlots(int32_t drawnSubMeshCount)
{
    return std::min<uint32_t>(static_cast<uint32_t>(std::max(drawnSubMeshCount, 1)), kCanvasElementsPerEntry);
}

// Fills whole the first count elements of a block that kept them as geometry items only,
// walking its entries again: which sub-meshes make valid elements depends on nothing the
// walk changes, so the same elements land in the same slots.
void FillItemsOnlyElements(CanvasBatchJobState& shared, const CanvasCollectBlock& block, int32_t count)
{
    CanvasBatchElement* region = shared.elements.data() + block.firstSlot;
    int32_t filled = 0;
    for (uint32_t e = static_cast<uint32_t>(block.range.start); filled < count; ++e)
    {
        DebugAssert(e < static_cast<uint32_t>(block.range.start + block.range.count));
        const CanvasRenderEntry& entry = shared.entries[e];
        const uint32_t slots = CollectedSlots(entry.drawnSubMeshCount);
        for (uint32_t k = 0; k < slots && filled < count; ++k)
        {
            CanvasBatchElement& element = region[filled];
            FillCanvasElement(element, entry, k, shared.settings.screenSpace, MaterialLoadedBit(shared, e, k));
            if (element.valid == 0)
                continue;
            element.elementIndex = static_cast<int32_t>(block.firstSlot) + filled;
            ++filled;
        }
    }
}

// What a block's collection has summed so far, handed to and back from a record run.
struct CanvasCollectSums
{
    int32_t count = 0;
    uint64_t vertexSum = 0;
    uint32_t indexSum = 0;
};

// Each element kept, whole or as an item only, counts in the sums; empty bounds add nothing.
[[gnu::always_inline]] inline void AddToCollectSums(uint64_t& vertexSum, uint32_t& indexSum, CanvasBoundsLanes& bounds, uint32_t vertexCount,
                                                    uint32_t indexCount, const MinMaxAABB& canvasBounds)
{
    vertexSum += vertexCount;
    indexSum += indexCount;
    if (canvasBounds.m_Min.x <= canvasBounds.m_Max.x)
        bounds.AddCorners(canvasBounds);
}

enum class CanvasRecordTake : uint8_t
{
    kNotDrawn,
    kKeptAsItem,
    kRefused,
};

// The record path for entry e's first sub-mesh beside a first element that does not clip:
// one that is not drawn is passed over; one that shares the first element's key while the
// vertices so far fit one draw item is kept as its record's index and summed; any other is
// refused, and the block's elements are then filled whole. Inlined into both of the
// collection's loops, so each keeps its values where it holds them.
[[gnu::always_inline]] inline CanvasRecordTake TakeRecordAsItem(const CanvasBatchElement& firstKey, const CanvasDrawRecord& record, uint32_t e,
                                                                bool screenSpace, uint8_t materialLoaded, uint32_t* recordOf, int32_t& count,
                                                                uint64_t& vertexSum, uint32_t& indexSum, CanvasBoundsLanes& bounds)
{
    // A nested canvas makes a valid element, which never shares a key.
    if (record.nestedCanvas == 0 && !IsDrawableCanvasRecord(record, screenSpace, materialLoaded))
        return CanvasRecordTake::kNotDrawn;
    if (!SharesBatchKeyOfRecord(firstKey, record) || vertexSum > kMaxCanvasDrawItemVertices)
        return CanvasRecordTake::kRefused;
    recordOf[count] = e;
    ++count;
    AddToCollectSums(vertexSum, indexSum, bounds, record.vertexCount, record.indexCount, record.canvasBounds);
    return CanvasRecordTake::kKeptAsItem;
}

// The collection's record path (below) for the entries from e on that draw one sub-mesh
// each, kept as their records' indices beside a first element that does not clip, up to
// the first entry it does not take whole (one of several sub-meshes, or whose first does
// not share the key or fit the draw item), whose position it returns: the collection's
// loop holds too much to keep what these few need in registers, so they are summed here
// in a loop of their own (not inlined into it).
[[gnu::noinline]] uint32_t CollectRecordRun(const CanvasBatchJobState& shared, const CanvasBatchElement& firstKey, uint32_t e, uint32_t end,
                                            uint32_t* recordOf, CanvasCollectSums& sumsOut, CanvasBoundsLanes& boundsOut)
{
    DebugAssert(firstKey.rectClipping == 0);
    const CanvasDrawRecord* const records = shared.records;
    const uint8_t* const materialLoaded = shared.materialLoaded.data();
    const bool screenSpace = shared.settings.screenSpace;
    CanvasCollectSums sums = sumsOut;
    CanvasBoundsLanes bounds = boundsOut;
    for (; e < end; ++e)
    {
        if (e + kPrefetchEntryLinesAhead < end)
            PrefetchRecordLines(records[e + kPrefetchEntryLinesAhead]);
        const CanvasDrawRecord& record = records[e];
        if (record.drawnSubMeshCount > 1)
            break;
        if (TakeRecordAsItem(firstKey, record, e, screenSpace, static_cast<uint8_t>(materialLoaded[e] & 1u), recordOf, sums.count, sums.vertexSum,
                             sums.indexSum, bounds) == CanvasRecordTake::kRefused)
            break;
    }
    sumsOut = sums;
    boundsOut = bounds;
    return e;
}

void CollectElementsJob(void* userData, uint32_t blockIndex)
{
    CanvasBatchJobState& shared = *static_cast<CanvasBatchJobState*>(userData);
    CanvasCollectBlock& block = shared.blocks[blockIndex];
    const uint32_t first = static_cast<uint32_t>(block.range.start);
    CanvasBatchElement* region = shared.elements.data() + block.firstSlot;
    int32_t count = 0;
    // The sums and bounds are kept here and stored once: stores to the block could touch
    // the elements being written, so the compiler would keep them in memory.
    uint64_t vertexSum = 0;
    uint32_t indexSum = 0;
    CanvasBoundsLanes bounds{MinMaxAABB()};
    CanvasGeometryItem* const items = shared.geometry.data() + block.firstSlot;
    uint32_t* const recordOf = shared.recordOf.data() + block.firstSlot;
    const bool linearColorSpace = shared.linearColorSpace;
    const bool screenSpace = shared.settings.screenSpace;
    // Found here, where each element is at hand, rather than in one more pass over all
    // of them before the sort.
    bool sharesFirstKey = true;
    // The block's first element, which stays in its slot.
    const CanvasBatchElement* firstKey = nullptr;
    // While every element shares the first one's key and their vertices fit one draw
    // item, the ones after the first are kept as geometry items only, made straight from
    // their entries: a canvas of one draw item needs no more of them. Once that stops,
    // the elements so far are filled whole after all and every later one is too.
    bool itemsOnly = shared.mayKeepItemsOnly;
    const uint32_t end = first + static_cast<uint32_t>(block.range.count);
    const CanvasDrawRecord* const records = shared.records;
    for (uint32_t e = first; e < end; ++e)
    {
        // Runs of entries that the record path below takes whole are summed on their own;
        // the loop goes on at the first entry after them.
        if (itemsOnly && count > 0 && firstKey->rectClipping == 0)
        {
            CanvasCollectSums sums{count, vertexSum, indexSum};
            e = CollectRecordRun(shared, *firstKey, e, end, recordOf, sums, bounds);
            count = sums.count;
            vertexSum = sums.vertexSum;
            indexSum = sums.indexSum;
            if (e == end)
                break;
        }
        // Kept as items beside a first element that does not clip, the entries' first
        // sub-meshes are read from their records.
        const bool readsRecords = itemsOnly && (firstKey == nullptr || firstKey->rectClipping == 0);
        if (e + kPrefetchEntryLinesAhead < end && readsRecords)
            PrefetchRecordLines(records[e + kPrefetchEntryLinesAhead]);
        else if (e + kPrefetchEntryLinesAhead < end)
            PrefetchCollectedLines(shared.entries[e + kPrefetchEntryLinesAhead]);
        const CanvasRenderEntry& entry = shared.entries[e];
        const CanvasDrawRecord& record = records[e];
        const uint32_t slots = CollectedSlots(record.drawnSubMeshCount);
        for (uint32_t k = 0; k < slots; ++k)
        {
            const uint8_t materialLoaded = MaterialLoadedBit(shared, e, k);
            if (itemsOnly && count > 0 && k == 0 && firstKey->rectClipping == 0)
            {
                // The same as below for the first sub-mesh, from the record alone.
                if (TakeRecordAsItem(*firstKey, record, e, screenSpace, materialLoaded, recordOf, count, vertexSum, indexSum, bounds) !=
                    CanvasRecordTake::kRefused)
                    continue;
                FillItemsOnlyElements(shared, block, count);
                itemsOnly = false;
            }
            else if (itemsOnly && count > 0)
            {
                // A nested canvas makes a valid element, which never shares a key.
                if (entry.nestedCanvas == 0 && !IsDrawableCanvasSubMesh(entry, k, screenSpace, materialLoaded))
                    continue;
                if (SharesBatchKeyOfEntry(*firstKey, entry, k) && vertexSum <= kMaxCanvasDrawItemVertices)
                {
                    FillCanvasGeometryItem(items[count], entry, k, linearColorSpace, 0);
                    recordOf[count] = kStoredGeometryItem;
                    ++count;
                    AddToCollectSums(vertexSum, indexSum, bounds, entry.subMeshes[k].vertexCount, entry.subMeshes[k].indexCount, entry.canvasBounds);
                    continue;
                }
                FillItemsOnlyElements(shared, block, count);
                itemsOnly = false;
            }
            CanvasBatchElement& element = region[count];
            FillCanvasElement(element, entry, k, screenSpace, materialLoaded);
            if (element.valid == 0)
                continue;
            if (count == 0)
                firstKey = &element;
            if (sharesFirstKey)
            {
                sharesFirstKey = SharesBatchKeyOfEntry(*firstKey, entry, k);
                DebugAssert(sharesFirstKey == SharesBatchKey(*firstKey, element));
            }
            // Past one draw item's vertices the canvas is merged, which writes its items.
            const bool itemFilled = sharesFirstKey && vertexSum <= kMaxCanvasDrawItemVertices;
            if (itemFilled)
                FillCanvasGeometryItem(items[count], element, linearColorSpace, 0);
            recordOf[count] = kStoredGeometryItem;
            itemsOnly = itemsOnly && itemFilled;
            // Its place once the blocks are combined, when the blocks before fill all
            // their slots; the combination renumbers the elements of a block it moves.
            element.elementIndex = static_cast<int32_t>(block.firstSlot) + count;
            ++count;
            AddToCollectSums(vertexSum, indexSum, bounds, element.subMesh.vertexCount, element.subMesh.indexCount, element.canvasBounds);
        }
    }
    block.validCount = count;
    block.vertexSum = vertexSum;
    block.indexSum = indexSum;
    block.bounds = bounds.Get();
    block.sharesFirstKey = sharesFirstKey;
    block.itemsOnly = itemsOnly && count > 1;
}

void CombineElementsJob(void* userData)
{
    CanvasBatchJobState& shared = *static_cast<CanvasBatchJobState*>(userData);
    // Each block's elements share its first one's key; they all share one key when every
    // block's first shares the first block's (before any block is moved).
    const CanvasBatchElement* first = nullptr;
    bool shareOneKey = true;
    uint64_t wideVertexTotal = 0;
    for (int b = 0; b < shared.blockCount && shareOneKey; ++b)
    {
        const CanvasCollectBlock& block = shared.blocks[b];
        if (block.validCount == 0)
            continue;
        wideVertexTotal += block.vertexSum;
        const CanvasBatchElement& blockFirst = shared.elements[block.firstSlot];
        shareOneKey = block.sharesFirstKey && (first == nullptr || SharesBatchKey(*first, blockFirst));
        if (first == nullptr)
            first = &blockFirst;
    }
    shared.shareOneKey = shareOneKey;
    // The block sums tell before anything moves whether the collection's geometry items
    // are kept (where all share one key, the walk above has summed every block); merging
    // writes them all anew otherwise, so they are moved only if kept, and it needs every
    // element whole.
    const bool oneDrawItem = shareOneKey && first != nullptr && wideVertexTotal <= kMaxCanvasDrawItemVertices;
    int32_t total = 0;
    CanvasBoundsLanes merged(shared.batchData->bounds);
    for (int b = 0; b < shared.blockCount; ++b)
    {
        const CanvasCollectBlock& block = shared.blocks[b];
        if (!oneDrawItem && block.itemsOnly)
            FillItemsOnlyElements(shared, block, block.validCount);
        // A block whose elements already follow the ones before it stays where it is.
        // One draw item needs only the first element, besides the items.
        const size_t from = block.firstSlot;
        const int32_t elementsMoved = oneDrawItem ? std::min(block.validCount, std::max(1 - total, 0)) : block.validCount;
        if (from != size_t(total))
        {
            for (int32_t n = 0; n < elementsMoved; ++n)
            {
                CanvasBatchElement& element = shared.elements[size_t(total + n)];
                element = shared.elements[from + size_t(n)];
                element.elementIndex = total + n;
            }
            for (int32_t n = 0; n < block.validCount && oneDrawItem; ++n)
            {
                const uint32_t r = shared.recordOf[from + size_t(n)];
                shared.recordOf[size_t(total + n)] = r;
                if (r == kStoredGeometryItem)
                    shared.geometry[size_t(total + n)] = shared.geometry[from + size_t(n)];
            }
        }
        total += block.validCount;
        merged.AddFolded(block.bounds);
        const uint32_t vertexSum = static_cast<uint32_t>(block.vertexSum);
        shared.vertexTotal += vertexSum;
        shared.indexTotal += block.indexSum;
        if (vertexSum != 0 && block.bounds.m_Min.x <= block.bounds.m_Max.x)
        {
            shared.bounds.Encapsulate(block.bounds.m_Min);
            shared.bounds.Encapsulate(block.bounds.m_Max);
        }
    }
    shared.validCount = total;
    shared.oneDrawItem = oneDrawItem;
    shared.mergedBounds = merged.Get();
}

// A canvas of one draw item: its elements are drawn as they lie, whatever their depths,
// and the collection has filled their geometry items. The geometry is written in runs
// that follow the collection blocks, whose sums give where each starts.
void BuildOneDrawItem(CanvasBatchJobState& shared)
{
    shared.geometry.resize_uninitialized(size_t(shared.validCount));
    GenerateOneDrawItemBatch(shared.elements[0], shared.vertexTotal, shared.indexTotal, shared.mergedBounds, shared.names, *shared.batchData);
    const bool shareOut = JobSystemExists() && shared.blockCount > 1;
    shared.geometryRangeCount = shareOut ? shared.blockCount : 1;
    CanvasGeometryRange range;
    for (int b = 0; b < shared.blockCount && shareOut; ++b)
    {
        const CanvasCollectBlock& block = shared.blocks[b];
        range.count = block.validCount;
        shared.geometryRanges[b] = range;
        range.first += block.validCount;
        range.vertexCursor += static_cast<uint32_t>(block.vertexSum);
        range.indexCursor += block.indexSum;
    }
}

// Depths and draw order, then batches and draw items; one job, as the second needs all
// of the first.
void SortAndBuildBatchesJob(void* userData)
{
    CanvasBatchJobState& shared = *static_cast<CanvasBatchJobState*>(userData);
    if (shared.oneDrawItem)
    {
        BuildOneDrawItem(shared);
        return;
    }
    const int32_t boundsSize = CanvasBoundsBucketSize(shared.bounds, shared.validCount, shared.settings.normalizedBucketSize);
    const int32_t bucketSize = std::max(shared.settings.rectBucketSize, boundsSize);
    shared.sorter.Sort(shared.elements.data(), shared.validCount, bucketSize, shared.order, nullptr, shared.shareOneKey);
    const int32_t itemCount = static_cast<int32_t>(shared.order.size());
    shared.geometry.resize(shared.order.size());
    // As many runs as the collection would make of this many entries; merging finds where
    // each starts writing, so that every byte lands where a single pass would put it.
    JobRange runs[kMaxCollectBlocks];
    const int wanted = JobSystemExists() ? CanvasCollectBlockCount(uint32_t(itemCount), GetJobQueueConcurrentWorkerCount()) : 1;
    const int runCount = wanted > 1 ? ConfigureBlockRanges(runs, itemCount, wanted) : 1;
    CanvasGeometryCursor cursors[kMaxCollectBlocks];
    for (int r = 0; r < runCount && wanted > 1; ++r)
        cursors[r].item = static_cast<int32_t>(runs[r].start);
    // Elements that share one key are drawn in their own order: no need to look it up.
    GenerateCanvasBatches(shared.elements.data(), shared.shareOneKey ? nullptr : shared.order.data(), itemCount, shared.names, shared.linearColorSpace,
                          *shared.batchData, shared.geometry.data(), cursors, wanted > 1 ? runCount : 0, shared.shareOneKey);
    shared.geometryRangeCount = runCount;
    for (int r = 0; r < runCount && wanted > 1; ++r)
        shared.geometryRanges[r] =
            CanvasGeometryRange{static_cast<int32_t>(runs[r].start), static_cast<int32_t>(runs[r].count), cursors[r].vertexCursor, cursors[r].indexCursor};
}

void CombineAndBuildBatchesJob(void* userData)
{
    CombineElementsJob(userData);
    SortAndBuildBatchesJob(userData);
}

// The items the collection kept as their records' indices; merging writes every item
// whole, so they are read as such only where the canvas makes one draw item.
CanvasRecordItems RecordItemsOf(const CanvasBatchJobState& shared)
{
    return CanvasRecordItems{shared.recordOf.data(), shared.records, shared.entries};
}

void WriteGeometryRangeJob(void* userData, uint32_t rangeIndex)
{
    CanvasBatchJobState* shared = static_cast<CanvasBatchJobState*>(userData);
    const CanvasGeometryJobRecord& record = shared->record;
    const CanvasGeometryRange& range = shared->geometryRanges[rangeIndex];
    const CanvasRecordItems recordItems = RecordItemsOf(*shared);
    WriteCanvasGeometryRange(shared->geometry.data(), range.first, range.count, range.vertexCursor, range.indexCursor,
                             static_cast<uint8_t*>(record.mapped.vertices), record.vertexCapacity, static_cast<uint16_t*>(record.mapped.indices),
                             record.indexCapacity, record.channelFlags, shared->linearColorSpace, shared->oneDrawItem ? &recordItems : nullptr);
}

// Writes the canvas's geometry into the mapped buffers, split into runs for the workers
// when shareOut allows it and there are enough items.
void WriteGeometry(CanvasGeometryJobRecord* record, bool shareOut)
{
    CanvasBatchJobState* shared = record->shared;
    const int rangeCount = shareOut ? shared->geometryRangeCount : 1;
    if (record->mapped.vertices != nullptr && record->mapped.indices != nullptr && rangeCount > 1)
    {
        JobFence written;
        ScheduleJobForEach(written, &WriteGeometryRangeJob, shared, static_cast<uint32_t>(rangeCount), nullptr);
        written.Sync();
    }
    else if (record->mapped.vertices != nullptr && record->mapped.indices != nullptr)
    {
        const CanvasRecordItems recordItems = RecordItemsOf(*shared);
        WriteCanvasGeometry(shared->geometry.data(), static_cast<int32_t>(shared->geometry.size()), static_cast<uint8_t*>(record->mapped.vertices),
                            record->vertexCapacity, static_cast<uint16_t*>(record->mapped.indices), record->indexCapacity, record->channelFlags,
                            shared->linearColorSpace, shared->oneDrawItem ? &recordItems : nullptr);
    }
}

void WriteGeometryJob(void* jobData)
{
    CanvasGeometryJobRecord* record = static_cast<CanvasGeometryJobRecord*>(jobData);
    record->batchJobFence.Wait();
    WriteGeometry(record, JobSystemExists());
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
        else
        {
            // Without a device nothing ends the fence, but its job still reads the job
            // state that the canvas keeps and may free after this. The jobs are waited
            // for after the table's lock is let go: a job that grows the table (or one
            // this thread runs while it waits) needs that lock.
            JobFence jobs;
            GfxGeometryJobs::Get().WithEntry(data.geometryJobFence, [&jobs](GfxGeometryJobs::Entry& entry) { jobs = entry.jobs; });
            if (!jobs.IsEmpty())
                jobs.Sync();
        }
        data.geometryJobFence = kNoGeometryJobFence;
    }
}

void CanvasJobBatchBuilder::ScheduleBatchJobs(Canvas& canvas, const CanvasRenderEntry* entries, const CanvasDrawRecord* records, uint32_t entryCount,
                                              uint32_t totalVertexCount, uint32_t totalIndexCount, const CanvasBatchSettings& settings, float)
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

    if (data.jobState == nullptr)
        data.jobState = NuvroNew<CanvasBatchJobState>(kMemCanvas);
    CanvasBatchJobState* shared = data.jobState;
    shared->entries = entries;
    shared->entryCount = entryCount;
    shared->settings = settings;
    shared->mayKeepItemsOnly = totalVertexCount <= kMaxCanvasDrawItemVertices;
    shared->names = CanvasDrawPropertyNames::Intern();
    shared->linearColorSpace = IsShaderColorSpaceLinear();
    shared->batchData = &data;
    shared->validCount = 0;
    shared->vertexTotal = 0;
    shared->indexTotal = 0;
    shared->bounds = MinMaxAABB();
    shared->materialLoaded.resize_uninitialized(entryCount);
    JobRange ranges[kMaxCollectBlocks];
    const int blocks = CanvasCollectBlockCount(entryCount, GetJobQueueConcurrentWorkerCount());
    shared->blockCount = ConfigureBlockRanges(ranges, static_cast<int>(entryCount), blocks);
    for (int b = 0; b < shared->blockCount; ++b)
        shared->blocks[b] = CanvasCollectBlock();
    size_t slotTotal = 0;
    // Neighbouring entries mostly share their material: its look-up is kept.
    int32_t lastMaterial = 0;
    bool lastMaterialLoaded = false;
    bool haveLastMaterial = false;
    auto isLoaded = [&](int32_t material) {
        if (!haveLastMaterial || material != lastMaterial)
        {
            lastMaterial = material;
            lastMaterialLoaded = Object::IDToPointer(material) != nullptr;
            haveLastMaterial = true;
        }
        return lastMaterialLoaded;
    };
    uint8_t* const loaded = shared->materialLoaded.data();
    // A caller without records of its own (a tool or a test) has them made here.
    if (records == nullptr)
    {
        shared->ownRecords.resize_uninitialized(entryCount);
        for (uint32_t e = 0; e < entryCount; ++e)
            shared->ownRecords[e] = MakeCanvasDrawRecord(entries[e]);
        records = shared->ownRecords.data();
    }
    shared->records = records;
    // The blocks cover the entries in order, from the first to the last.
    for (int b = 0; b < shared->blockCount; ++b)
    {
        shared->blocks[b].range = ranges[b];
        shared->blocks[b].firstSlot = slotTotal;
        const uint32_t blockEnd = static_cast<uint32_t>(ranges[b].start + ranges[b].count);
        DebugAssert(ranges[b].start == (b == 0 ? 0 : ranges[b - 1].start + ranges[b - 1].count));
        for (uint32_t e = static_cast<uint32_t>(ranges[b].start); e < blockEnd; ++e)
        {
            // The slot count and the first material lie on the record's first line, every
            // material ID on the entry's.
            if (e + kPrefetchMaterialsAhead < entryCount)
                __builtin_prefetch(&records[e + kPrefetchMaterialsAhead].drawnSubMeshCount, 0, 3);
            const CanvasRenderEntry& entry = entries[e];
            const CanvasDrawRecord& record = records[e];
            const int32_t drawn = record.drawnSubMeshCount;
            slotTotal += CollectedSlots(drawn);
            if (drawn == 1)
            {
                // One sub-mesh, as most entries draw, needs no mask loop.
                loaded[e] = isLoaded(record.materialID) ? 1 : 0;
                continue;
            }
            const uint32_t slots = std::min<uint32_t>(static_cast<uint32_t>(std::max(drawn, 0)), kCanvasElementsPerEntry);
            uint8_t mask = 0;
            for (uint32_t k = 0; k < slots; ++k)
                if (isLoaded(entry.materialIDs[k]))
                    mask |= static_cast<uint8_t>(1u << k);
            loaded[e] = mask;
        }
    }
    DebugAssert(shared->blockCount == 0 || uint32_t(ranges[shared->blockCount - 1].start + ranges[shared->blockCount - 1].count) == entryCount);
    // Every slot the collection reads back it has filled first, so the (large) slots
    // are not constructed here.
    shared->elements.resize_uninitialized(slotTotal);
    shared->geometry.resize_uninitialized(slotTotal);
    shared->recordOf.resize_uninitialized(slotTotal);

    CanvasGeometryJobRecord* record = &shared->record;
    *record = CanvasGeometryJobRecord();
    record->shared = shared;
    record->vertexCapacity = totalVertexCount;
    record->indexCapacity = totalIndexCount;
    record->channelFlags = settings.channelFlags;
    GfxBuffer* vertexBuffer = data.bufferPair != nullptr ? data.bufferPair->vertexBuffer : nullptr;
    GfxBuffer* indexBuffer = data.bufferPair != nullptr ? data.bufferPair->indexBuffer : nullptr;
    const uint32_t vertexBytes = stride * totalVertexCount;
    const uint32_t indexBytes = 2 * totalIndexCount;
    GfxDevice& device = GetGfxDevice();

    // Without a job system (tools, some tests) the same steps run here, in order; so do
    // they for a canvas whose entries make one collection block: it has no work to share
    // out, so handing it to a worker would only add the hand-offs and the waits.
    if (!JobSystemExists() || shared->blockCount == 1)
    {
        for (int b = 0; b < shared->blockCount; ++b)
            CollectElementsJob(shared, static_cast<uint32_t>(b));
        CombineElementsJob(shared);
        SortAndBuildBatchesJob(shared);
        record->mapped.vertices = vertexBuffer != nullptr ? device.BeginBufferWrite(vertexBuffer, 0, vertexBytes) : nullptr;
        record->mapped.indices = indexBuffer != nullptr ? device.BeginBufferWrite(indexBuffer, 0, indexBytes) : nullptr;
        const bool vertices = record->mapped.vertices != nullptr;
        const bool indices = record->mapped.indices != nullptr;
        WriteGeometry(record, false);
        if (vertices)
            device.EndBufferWrite(vertexBuffer, vertexBytes);
        if (indices)
            device.EndBufferWrite(indexBuffer, indexBytes);
        return;
    }

    // The blocks are combined and the batches built by whichever job collects last, not
    // by a job of their own: that would be one more hand-off to wait for.
    ScheduleJobForEach(data.batchJobFence, &CollectElementsJob, shared, static_cast<uint32_t>(shared->blockCount), &CombineAndBuildBatchesJob);
    record->batchJobFence = data.batchJobFence;
    data.geometryJobFence = GfxGeometryJobs::Get().CreateFence();
    GeometryJobInstruction instruction;
    instruction.fence = data.geometryJobFence;
    instruction.data = &record->mapped;
    instruction.vertexBuffer = vertexBuffer;
    instruction.vertexSize = vertexBuffer != nullptr ? vertexBytes : 0;
    instruction.indexBuffer = indexBuffer;
    instruction.indexSize = indexBuffer != nullptr ? indexBytes : 0;
    // The geometry job starts once the batches are built instead of holding a worker
    // while it waits for them.
    instruction.dependsOn = data.batchJobFence;
    device.ScheduleGeometryJobs(&WriteGeometryJob, &instruction, 1);
}

bool CanvasJobBatchBuilder::HasPendingBatchJob(const Canvas& canvas) const
{
    // The geometry fence is only let go of once waited for: until then its job may run.
    const CanvasBatchData& data = const_cast<Canvas&>(canvas).GetBatchData();
    if (data.geometryJobFence != kNoGeometryJobFence)
        return true;
    return !data.batchJobFence.IsEmpty() && JobSystemExists() && !IsFenceDone(data.batchJobFence);
}

void CanvasJobBatchBuilder::WaitForBatchJob(Canvas& canvas)
{
    WaitForCanvasBatchJobs(canvas.GetBatchData());
}

void CanvasJobBatchBuilder::ReleaseBatchData(Canvas& canvas)
{
    CanvasBatchData& data = canvas.GetBatchData();
    WaitForCanvasBatchJobs(data);
    ReleaseDrawItemSheets(data);
    if (data.bufferPair != nullptr)
        data.bufferPair->Release();
    data.bufferPair = nullptr;
    if (data.jobState != nullptr)
        NuvroDelete(data.jobState, kMemCanvas);
    data.jobState = nullptr;
}

CanvasJobBatchBuilder& GetCanvasJobBatchBuilder()
{
    static CanvasJobBatchBuilder builder;
    return builder;
}
} // namespace UI
