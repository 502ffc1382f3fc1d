#pragma once
// Geometry written by jobs: producers (dynamic batches, particles, lines, sprites,
// canvas batches, skinning) take a geometry-job fence, ask the device to map the target
// buffers and schedule their jobs; the device ends the jobs of a fence (waits, then
// unmaps or uploads) before the GPU reads what they wrote.
//
// The process-wide table keeps one entry per fence. It grows in blocks of 128 entries
// that never move, so growth takes the table's lock exclusively and every other access
// shares it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Concurrency/ReadWriteLock.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxBuffer;
class GfxDevice;
class VertexDeclaration;

inline constexpr GeometryJobFence kNoGeometryJobFence = 0xFFFFFFFFu;

// The start of the data of a job scheduled by GfxDevice::ScheduleGeometryJobs: the device
// stores the mapped pointers here before the job runs (null where nothing was mapped).
struct GeometryJobData
{
    void* vertices = nullptr;
    void* indices = nullptr;
};

// One job of GfxDevice::ScheduleGeometryJobs.
struct GeometryJobInstruction
{
    GeometryJobFence fence = kNoGeometryJobFence;
    GeometryJobData* data = nullptr;
    GfxBuffer* vertexBuffer = nullptr;
    uint32_t vertexOffset = 0;
    uint32_t vertexSize = 0;
    GfxBuffer* indexBuffer = nullptr;
    uint32_t indexOffset = 0;
    uint32_t indexSize = 0;
    // Jobs whose results the geometry job reads: it starts once they are done instead of
    // taking a worker to wait for them (empty: it may start at once).
    JobFence dependsOn;
};

// The start of the data of a compute-buffer job: the transfer memory the job fills.
struct ComputeBufferJobData
{
    void* transfer = nullptr;
};

// One job of ScheduleComputeBufferJobs: fill `size` bytes that are then written into
// `target` when the fence ends.
struct ComputeBufferJobInstruction
{
    GeometryJobFence fence = kNoGeometryJobFence;
    ComputeBufferJobData* data = nullptr;
    GfxBuffer* target = nullptr;
    uint32_t size = 0;
};

// One job of GfxDevice::ScheduleDynamicGeometryJobs; the device fills the two pointers
// (null for a zero count).
struct DynamicGeometryJobRecord
{
    void* vertices = nullptr;
    void* indices = nullptr;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    uint32_t vertexStride = 0;
    uint32_t indexStride = 0;
};

// Called with the fence of the scheduled dynamic-geometry jobs (for instance to keep it
// among the device's pending fences).
typedef void (*GeometryJobCombine)(const JobFence& fence, void* userData);

// The draw of GfxDevice::DrawBuffersAfterGeometryJobs: the buffers the jobs wrote, the
// element offsets at which their writes began, and the stream that takes the default
// channels (-1 for none).
struct GeometryJobDrawArgs
{
    GfxBuffer* indexBuffer = nullptr;
    uint32_t indexSize = 2;
    GfxBuffer* vertexBuffer = nullptr;
    uint32_t vertexStride = 0;
    uint32_t indexOffset = 0;  // in indices
    uint32_t vertexOffset = 0; // in vertices
    int defaultChannelStream = -1;
    VertexDeclaration* declaration = nullptr;
};

class GfxGeometryJobs
{
public:
    enum EntryKind : uint8_t
    {
        kMappedBuffers = 0,
        kComputeBuffer = 1,
    };
    struct Entry
    {
        EntryKind kind = kMappedBuffers;
        bool scheduled = false;
        JobFence jobs;
        GfxBuffer* vertexBuffer = nullptr;
        GfxBuffer* indexBuffer = nullptr;
        uint32_t vertexBytes = 0;
        uint32_t indexBytes = 0;
        GfxBuffer* computeTarget = nullptr;
        void* transfer = nullptr;
        uint32_t transferSize = 0;
    };
    static constexpr uint32_t kEntriesPerBlock = 128;

    static GfxGeometryJobs& Get();

    // A new fence. On the main thread a pending end-of-jobs CPU fence is waited for (on
    // the main device) and cleared first.
    GeometryJobFence CreateFence();
    uint32_t ExchangeFenceCount(uint32_t value) { return m_FenceCount.exchange(value); }
    uint32_t GetEndOfJobsCPUFence() const { return m_EndOfJobsCPUFence.load(std::memory_order_acquire); }
    void SetEndOfJobsCPUFence(uint32_t fence) { m_EndOfJobsCPUFence.store(fence, std::memory_order_release); }

    // Makes the table hold at least `count` entries.
    void Reserve(uint32_t count);
    uint32_t GetCapacity() const;
    // Runs `function` on the entry of `fence` under the shared lock; false for a fence
    // outside the table (and for the none fence).
    template<class Function>
    bool WithEntry(GeometryJobFence fence, Function&& function)
    {
        ReadWriteLock::ReadAutoLock lock(m_Lock);
        if (fence == kNoGeometryJobFence || fence / kEntriesPerBlock >= m_Blocks.size())
            return false;
        function(m_Blocks[fence / kEntriesPerBlock][fence % kEntriesPerBlock]);
        return true;
    }
    // Ends the jobs of one fence on `device`: nothing for an entry that is not
    // scheduled; otherwise waits for the jobs, then unmaps the buffers with the bytes
    // written (or writes the transfer memory into the compute buffer and frees it).
    void WaitFence(GfxDevice& device, GeometryJobFence fence);

    // Buffers their owner keeps mapped from frame to frame (a buffer pool), per device:
    // that device's dynamic-geometry scheduler writes jobs into the owner's mapping and
    // neither maps nor unmaps the buffer. A null mapping forgets the buffer.
    void SetOwnerMapped(const GfxDevice* device, const GfxBuffer* buffer, void* mapped);
    // The owner's mapping of buffer on device, null when it has none.
    void* GetOwnerMapped(const GfxDevice* device, const GfxBuffer* buffer) const;

    // Clears the table, the counter, the CPU fence and the owner mappings (tests and
    // device teardown).
    void Reset();

private:
    struct OwnerMapping
    {
        const GfxDevice* device;
        const GfxBuffer* buffer;
        void* mapped;
    };
    mutable ReadWriteLock m_OwnerMappedLock;
    std::vector<OwnerMapping> m_OwnerMapped;
    mutable ReadWriteLock m_Lock;
    std::vector<std::unique_ptr<Entry[]>> m_Blocks;
    std::atomic<uint32_t> m_FenceCount{0};
    std::atomic<uint32_t> m_EndOfJobsCPUFence{0};
};

// Schedules a job after the jobs of `fence` (when it has any) and after `dependsOn`
// (when not empty), and makes `fence` the new job's: jobs that share one geometry-job
// fence run one after another.
void ScheduleChainedJob(JobFence& fence, JobFunc function, void* data, const JobFence& dependsOn = JobFence());

// Schedules jobs that fill transfer memory for compute buffers; `fenceCallback` gets
// the fence of each scheduled job.
void ScheduleComputeBufferJobs(JobFunc function, void (*fenceCallback)(const JobFence& fence, void* userData), void* userData,
    const ComputeBufferJobInstruction* instructions, uint32_t count);
