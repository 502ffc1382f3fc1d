#pragma once
// The records of GPU fences. A command buffer marks a point in the GPU's work with a
// fence; the pool hands out the records, keeps the ones not yet seen as passed on a
// pending stack, polls the device once a frame, counts each pass on the record and
// recycles a record when its last user releases it. The main thread acquires and polls;
// releases come from any thread (the render thread, cleared command buffers), so every
// list is a lock-free stack and every count atomic.

#include <atomic>
#include <cstdint>

#include "Runtime/Concurrency/AtomicContainers.h"

class GfxDevice;

struct alignas(16) GpuFenceNode
{
    AtomicNode link;            // for the pool's stacks
    void* fenceHandle = nullptr; // the device's fence object; null while the record is free
    std::atomic<int32_t> referenceCount{0};
    std::atomic<int32_t> passCounter{1};
};

class GpuFencePool
{
public:
    static constexpr int kInitialRecordCount = 32;

    // The process-wide pool, made with the device and freed with it.
    static void Create();
    static void Destroy();
    // Null before Create and after Destroy.
    static GpuFencePool* Get();

    GpuFencePool();
    ~GpuFencePool();
    GpuFencePool(const GpuFencePool&) = delete;
    GpuFencePool& operator=(const GpuFencePool&) = delete;

    // A record with one more reference, pushed on the current pending stack; the pending
    // list holds that reference until a poll sees the fence passed.
    GpuFenceNode* Acquire();
    // Drops a reference; the last one releases the device's fence and frees the record.
    void Release(GpuFenceNode* fence);
    // Asks the device about every pending record: a passed fence counts one more pass and
    // loses the pending list's reference; the others wait for the next poll. Records
    // acquired during the poll are looked at in the same poll.
    void Poll();
    // Records ever allocated (for tests and statistics).
    int32_t GetAllocatedCount() const { return m_Allocated.load(std::memory_order_relaxed); }

private:
    GpuFenceNode* AllocateRecord();

    AtomicStack* m_Free;
    AtomicStack* m_Pending[2];
    std::atomic<int> m_CurrentPending{0};
    std::atomic<int32_t> m_Allocated{0};
};
