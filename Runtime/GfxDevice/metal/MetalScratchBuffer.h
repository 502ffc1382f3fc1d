#pragma once
// Per-frame memory the CPU writes and the GPU reads once, sub-allocated from large Metal
// buffers ("blocks"). A scratch buffer hands out aligned ranges of its current block,
// starts a new block when the current one is full or belongs to an earlier frame, and
// reuses a block once the GPU has completed the frame that last used it. It learns how
// many blocks a frame needs (averaged over 10-second windows) and frees surplus blocks
// every 60 frames.

#include <cstdint>
#include <deque>
#include <memory>

#include "Platform/Metal/MetalDevice.h"
#include "Runtime/Concurrency/Mutex.h"

struct MetalScratchBlock
{
    int32_t kind = 0;
    MTLBufferRef buffer;
    int32_t frameStamp = 0;  // the frame in which the block was last started
    uint32_t fill = 0;       // bytes handed out in that frame
    uint32_t length = 0;
    uint8_t* contents = nullptr;  // none for private storage
};

// Where an allocation lives; buffers keep one as their storage.
struct MetalAllocation
{
    MTLBufferRef buffer;
    MTLStorageMode storageMode = MTLStorageModeShared;
    uint8_t* contents = nullptr;  // the block's CPU address, none for private storage
    uint32_t offset = 0;
    uint32_t size = 0;
    int32_t frameStamp = 0;
};

// Blocks retired while the GPU may still read them, freed once it has passed their frame.
class MetalRetiredBlocks
{
public:
    void Push(std::unique_ptr<MetalScratchBlock> block) { m_Blocks.push_back(std::move(block)); }
    // Runs when forced or on every 10th frame: frees all blocks (forced) or those the GPU
    // is done with.
    void Trim(bool force);
    size_t Count() const { return m_Blocks.size(); }

private:
    std::deque<std::unique_ptr<MetalScratchBlock>> m_Blocks;
};

class MetalScratchBuffer
{
public:
    // Kinds: 0 general, 5 heap-backed (where the device has heaps), 4, 6 or 1 for the
    // scratch of one buffer (6: write-combined CPU cache). Retired current blocks go to
    // `retired` when given, else they are freed at once.
    MetalScratchBuffer(MTLDevice& device, int32_t kind, uint32_t minimumBlockSize, uint32_t maximumQueuedBlocks, uint32_t keepMinimum,
        MetalRetiredBlocks* retired = nullptr, bool deviceHasHeaps = false);
    virtual ~MetalScratchBuffer();
    MetalScratchBuffer(const MetalScratchBuffer&) = delete;
    MetalScratchBuffer& operator=(const MetalScratchBuffer&) = delete;

    // A range of `size` bytes aligned to `alignment` (0: none) in the current frame's block.
    // Returns its CPU address; null when the range cannot be placed or the block has
    // private storage (then only the result tells where the range is).
    void* Allocate(uint32_t size, MetalAllocation* result, uint32_t alignment);
    // The once-per-frame update: averages, the 60-frame surplus check, aliasing.
    void BeginFrame();
    // Queues a heap buffer to be made aliasable at the next frame start; false for buffers
    // that are not from a heap.
    bool MarkAliasable(const MetalAllocation& allocation);
    void SetHeapSize(uint32_t bytes) { m_HeapSize = bytes; }

    int32_t GetKind() const { return m_Kind; }
    size_t GetQueuedBlockCount() const { return m_Queue.size(); }
    uint32_t GetTargetQueuedBlocks() const { return m_TargetQueued; }
    uint32_t GetAverageBlocksPerFrame() const { return m_Average; }
    const MetalScratchBlock* GetCurrentBlock() const { return m_Current.get(); }
    const MTLHeapRef& GetHeap() const { return m_Heap; }

private:
    void StartNewBlock(uint32_t size);
    void GiveNewBuffer(MetalScratchBlock& block, uint32_t size);
    void Reset();

    MTLDevice& m_Device;
    MetalRetiredBlocks* m_Retired;
    bool m_DeviceHasHeaps;
    int32_t m_Kind;
    int32_t m_BufferCounter = -1;
    int32_t m_LastUpdateFrame = -1;
    uint32_t m_MinimumBlockSize;
    uint32_t m_MaximumQueued;
    std::atomic<uint32_t> m_KeepMinimum;
    uint32_t m_TargetQueued = 0;
    uint32_t m_WindowFrames = 0;
    uint32_t m_WindowBlocks = 0;
    uint32_t m_BlocksThisFrame = 0;
    uint32_t m_Average = 0;
    double m_WindowStart = 0.0;
    uint32_t m_MinimumFree;
    uint32_t m_CycleFrames = 0;
    std::unique_ptr<MetalScratchBlock> m_Current;
    std::deque<std::unique_ptr<MetalScratchBlock>> m_Queue;
    MTLHeapRef m_Heap;
    uint32_t m_HeapSize;
    std::deque<MTLBufferRef> m_Aliasable;
    Mutex m_Mutex;
};
