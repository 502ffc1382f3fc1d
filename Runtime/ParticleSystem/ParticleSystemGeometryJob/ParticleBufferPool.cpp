/*
 * Lends out vertex and index buffers that stay mapped between frames. Acquire claims a mapped,
 * large enough entry for the current frame; when it finds none it returns an empty result and may
 * raise the pool's desired size or entry count. OnFrameEnd then runs in two halves: side 0 moves
 * the main side to the other parity, and side 1 waits for the jobs, deletes retired buffers, grows
 * the pools to the desired values and remaps what was used. Growth therefore helps later frames,
 * not the request that asked for it.
 */
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/ParticleBufferPool.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/TransientBuffers.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"

namespace
{
struct PoolEntry
{
    GfxBuffer* buffer = nullptr;
    void* mapped = nullptr;
    // One flag per frame parity: Acquire sets the one at mainParity, and maintenance clears the
    // one at renderParity.
    bool inUse[2] = {false, false};
};

struct Pool
{
    std::vector<PoolEntry> entries;
    size_t desiredSize = 0;
    uint32_t desiredEntryCount = 1;
};

struct PoolState
{
    Pool pools[2]; // vertex, index
    // Buffers replaced by larger ones. They wait here until the next maintenance, or Shutdown,
    // deletes them.
    std::vector<GfxBuffer*> retired;
    // Acquire holds it shared while it searches; maintenance holds it exclusively while it
    // replaces and remaps entries.
    std::shared_mutex lock;
    GfxDevice* device = nullptr;
    int mainParity = 0;
    int renderParity = 0;
    bool shuttingDown = false;
    bool forceRecreate = false;
};

PoolState* g_Pools = nullptr;

// Needs g_Pools to be set. A kind other than kParticlePoolIndex selects the vertex pool.
Pool& PoolOf(int32_t kind)
{
    return g_Pools->pools[kind == kParticlePoolIndex ? 1 : 0];
}

GfxBuffer* CreatePoolBuffer(GfxDevice& device, int32_t kind, size_t size)
{
    GfxBufferDesc desc;
    desc.size = size;
    desc.target = kind == kParticlePoolIndex ? kGfxBufferTargetIndex : kGfxBufferTargetVertex;
    desc.usage = kGfxBufferUsageDynamic;
    GfxBuffer* buffer = device.CreateBuffer(desc);
    if (buffer != nullptr)
        device.InitializeBuffer(buffer, nullptr, 0);
    return buffer;
}

void RunFrameEnd()
{
    if (g_Pools == nullptr || g_Pools->device == nullptr)
        return;
    // Without a render thread of its own here, both sides run one after the other.
    ParticleBufferPool::OnFrameEnd(*g_Pools->device, 0);
    // Both parities start at 0 and each side flips its own once per frame, so this half handles
    // the flags set before side 0 flipped.
    ParticleBufferPool::OnFrameEnd(*g_Pools->device, 1);
}

void CreatePools(GfxDevice& device)
{
    g_Pools = new PoolState;
    g_Pools->device = &device;
    const int32_t kinds[2] = {kParticlePoolVertex, kParticlePoolIndex};
    for (int32_t kind : kinds)
    {
        Pool& pool = PoolOf(kind);
        pool.desiredSize = kind == kParticlePoolVertex ? 32768 : 8192;
        pool.desiredEntryCount = 1;
        PoolEntry entry;
        // The entry starts unmapped, so the Acquire that creates the pools still returns empty;
        // the first maintenance maps it.
        entry.buffer = CreatePoolBuffer(device, kind, pool.desiredSize);
        pool.entries.push_back(entry);
    }
    if (!GfxDeviceCleanupCallbacks().Contains(&ParticleBufferPool::Shutdown))
        GfxDeviceCleanupCallbacks().Register(&ParticleBufferPool::Shutdown);
}

// A pooled buffer stays mapped from one maintenance to the next; the device's geometry-job
// scheduler is told, so that it writes the jobs into this mapping instead of mapping the
// buffer a second time.
void MapEntry(GfxDevice& device, PoolEntry& entry)
{
    entry.mapped = device.BeginBufferWrite(entry.buffer, 0, entry.buffer->GetDesc().size);
    device.SetOwnerMappedBuffer(entry.buffer, entry.mapped);
}

void UnmapBuffer(GfxDevice& device, GfxBuffer* buffer)
{
    // The scheduler drops the pointer before the mapping ends, so it is not left with a stale
    // address.
    device.SetOwnerMappedBuffer(buffer, nullptr);
    device.EndBufferWrite(buffer, 0);
}

// The smallest power of 1.5 that holds `size` bytes.
size_t PowerOfOneAndAHalfFor(size_t size)
{
    // 0.4054651 is ln 1.5, so the quotient is the logarithm to base 1.5. For 40000 bytes it is
    // about 26.1, rounded up to 27, and 1.5^27 gives 56815.
    const double exponent = std::ceil(std::log(double(size)) / 0.4054651);
    return size_t(std::pow(1.5, exponent));
}
} // namespace

namespace ParticleBufferPool
{
bool DeviceAllowsPooling(const GfxDevice& device)
{
    return GetGfxThreadingMode() == kGfxThreadingModeThreaded && !DeviceUsesScratchBuffers(device);
}

ParticlePooledBuffer Acquire(GfxDevice& device, int32_t kind, size_t size)
{
    // Registered even when pooling turns out to be disallowed; RunFrameEnd returns at once while
    // no pools exist.
    if (!GetFrameCompletedHooks().Contains(&RunFrameEnd))
        GetFrameCompletedHooks().Register(&RunFrameEnd);
    if (!DeviceAllowsPooling(device))
        return {};
    if (g_Pools == nullptr)
        CreatePools(device);
    std::shared_lock<std::shared_mutex> reader(g_Pools->lock);
    Pool& pool = PoolOf(kind);
    const int parity = g_Pools->mainParity;
    bool anyFree = false;
    for (PoolEntry& entry : pool.entries)
    {
        if (entry.inUse[parity])
            continue;
        anyFree = true;
        if (entry.mapped != nullptr && entry.buffer != nullptr && entry.buffer->GetDesc().size >= size)
        {
            entry.inUse[parity] = true;
            return {entry.buffer, kind, entry.mapped};
        }
    }
    // Grows only when every entry is already claimed, not when a free one is too small or
    // unmapped. With one entry taken, three more requests in the frame raise the count from 1 to
    // 4.
    if (!anyFree)
        ++pool.desiredEntryCount;
    // Entry 0 speaks for the pool, since replacements and additions are all created at
    // desiredSize. The max keeps a smaller later request from lowering the target.
    if (!pool.entries.empty() && pool.entries[0].buffer != nullptr && pool.entries[0].buffer->GetDesc().size < size)
        pool.desiredSize = std::max(pool.desiredSize, PowerOfOneAndAHalfFor(size));
    return {};
}

void OnFrameEnd(GfxDevice& device, int side)
{
    if (g_Pools == nullptr)
        return;
    PoolState& state = *g_Pools;
    if (side == 0)
    {
        state.mainParity ^= 1;
        return;
    }
    const int parity = state.renderParity;
    // Jobs write straight into the mappings, so they must finish before a buffer is deleted or
    // unmapped.
    device.WaitOnPendingJobFences();
    for (GfxBuffer* buffer : state.retired)
        device.DeleteBuffer(buffer);
    state.retired.clear();

    std::unique_lock<std::shared_mutex> writer(state.lock);
    const int32_t kinds[2] = {kParticlePoolVertex, kParticlePoolIndex};
    for (int32_t kind : kinds)
    {
        Pool& pool = PoolOf(kind);
        const bool tooSmall = !pool.entries.empty() && (pool.entries[0].buffer == nullptr || pool.entries[0].buffer->GetDesc().size < pool.desiredSize);
        if (tooSmall || state.forceRecreate)
        {
            for (PoolEntry& entry : pool.entries)
            {
                if (entry.buffer != nullptr)
                {
                    if (entry.mapped != nullptr && !entry.inUse[parity])
                        UnmapBuffer(device, entry.buffer);
                    device.SetOwnerMappedBuffer(entry.buffer, nullptr);
                    state.retired.push_back(entry.buffer);
                }
                entry.buffer = CreatePoolBuffer(device, kind, pool.desiredSize);
                // A null mapping makes the loop further down map the new buffer and clear its
                // flag.
                entry.mapped = nullptr;
            }
        }
        while (pool.entries.size() < pool.desiredEntryCount)
        {
            PoolEntry entry;
            entry.buffer = CreatePoolBuffer(device, kind, pool.desiredSize);
            pool.entries.push_back(entry);
        }
    }
    state.forceRecreate = false;
    for (int32_t kind : kinds)
    {
        for (PoolEntry& entry : PoolOf(kind).entries)
        {
            if (state.shuttingDown)
            {
                if (entry.mapped != nullptr && !entry.inUse[parity] && entry.buffer != nullptr)
                    UnmapBuffer(device, entry.buffer);
                if (!entry.inUse[parity])
                    entry.mapped = nullptr;
            }
            else if ((entry.inUse[parity] || entry.mapped == nullptr) && entry.buffer != nullptr)
            {
                // An entry used this frame ends its mapping and gets a fresh one; idle mapped
                // entries do not enter this branch and keep theirs.
                if (entry.mapped != nullptr)
                    UnmapBuffer(device, entry.buffer);
                MapEntry(device, entry);
                entry.inUse[parity] = false;
            }
        }
    }
    state.renderParity ^= 1;
    state.shuttingDown = false;
}

void Shutdown()
{
    if (g_Pools == nullptr)
        return;
    GfxDevice& device = *g_Pools->device;
    {
        // The inner scope releases the lock before OnFrameEnd takes it again; std::shared_mutex is
        // not recursive.
        std::unique_lock<std::shared_mutex> writer(g_Pools->lock);
        g_Pools->shuttingDown = true;
    }
    OnFrameEnd(device, 0);
    OnFrameEnd(device, 1);
    // The maintenance just run may itself have retired buffers, and no later one will delete them.
    for (GfxBuffer* buffer : g_Pools->retired)
        device.DeleteBuffer(buffer);
    for (Pool& pool : g_Pools->pools)
        for (PoolEntry& entry : pool.entries)
        {
            if (entry.buffer == nullptr)
                continue;
            if (entry.mapped != nullptr)
                UnmapBuffer(device, entry.buffer);
            device.SetOwnerMappedBuffer(entry.buffer, nullptr);
            device.DeleteBuffer(entry.buffer);
        }
    delete g_Pools;
    // With the pointer null the getters report 0 and a later Acquire can build new pools.
    g_Pools = nullptr;
    GfxDeviceCleanupCallbacks().Unregister(&ParticleBufferPool::Shutdown);
}

size_t GetDesiredSize(int32_t kind)
{
    return g_Pools == nullptr ? 0 : PoolOf(kind).desiredSize;
}

uint32_t GetDesiredEntryCount(int32_t kind)
{
    return g_Pools == nullptr ? 0 : PoolOf(kind).desiredEntryCount;
}

uint32_t GetEntryCount(int32_t kind)
{
    return g_Pools == nullptr ? 0 : uint32_t(PoolOf(kind).entries.size());
}

size_t GetEntrySize(int32_t kind, uint32_t entry)
{
    if (g_Pools == nullptr || entry >= PoolOf(kind).entries.size() || PoolOf(kind).entries[entry].buffer == nullptr)
        return 0;
    return PoolOf(kind).entries[entry].buffer->GetDesc().size;
}
} // namespace ParticleBufferPool
