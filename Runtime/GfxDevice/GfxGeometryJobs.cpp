// The process-wide geometry-job table.

#include "Runtime/GfxDevice/GfxGeometryJobs.h"

#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Memory/MemoryManager.h"

// With neither fence set the job may start at once, with one it waits for that one, and with both
// they are merged first because ScheduleJobDepends is given a single fence. The fence is read and
// later replaced without a lock, so calls for the same fence must not overlap.
void ScheduleChainedJob(JobFence& fence, JobFunc function, void* data, const JobFence& dependsOn)
{
    JobFence after = fence;
    if (after.IsEmpty())
        after = dependsOn;
    else if (!dependsOn.IsEmpty())
    {
        const JobFence both[2] = {fence, dependsOn};
        CombineFences(after, nullptr, both, 2);
    }
    JobFence next;
    if (after.IsEmpty())
        ScheduleJob(next, function, data);
    else
        ScheduleJobDepends(next, function, data, after);
    fence = next;
}

GfxGeometryJobs& GfxGeometryJobs::Get()
{
    static GfxGeometryJobs table;
    return table;
}

GeometryJobFence GfxGeometryJobs::CreateFence()
{
    if (CurrentThreadIsMainThread())
    {
        // The exchange takes the CPU fence and clears it in one step, so a later call finds 0 and
        // does not wait again. Without a device it is dropped unwaited.
        const uint32_t endOfJobs = m_EndOfJobsCPUFence.exchange(0, std::memory_order_acq_rel);
        if (endOfJobs != 0 && HasGfxDevice())
            GetGfxDevice().WaitOnCPUFence(endOfJobs);
    }
    return m_FenceCount.fetch_add(1, std::memory_order_acq_rel);
}

void GfxGeometryJobs::Reserve(uint32_t count)
{
    // Rounds up to whole blocks: 128 entries need (128 + 127) / 128 = 1 block, 129 need 2.
    // Widening to size_t first keeps a count near the 32-bit limit from wrapping.
    const size_t blocksNeeded = (size_t(count) + kEntriesPerBlock - 1) / kEntriesPerBlock;
    {
        ReadWriteLock::ReadAutoLock lock(m_Lock);
        if (m_Blocks.size() >= blocksNeeded)
            return;
    }
    ReadWriteLock::WriteAutoLock lock(m_Lock);
    // Another thread may have grown the table between the two locks, so the size is tested again.
    while (m_Blocks.size() < blocksNeeded)
        m_Blocks.push_back(std::make_unique<Entry[]>(kEntriesPerBlock));
}

uint32_t GfxGeometryJobs::GetCapacity() const
{
    ReadWriteLock::ReadAutoLock lock(m_Lock);
    return uint32_t(m_Blocks.size() * kEntriesPerBlock);
}

void GfxGeometryJobs::WaitFence(GfxDevice& device, GeometryJobFence fence)
{
    Entry ended;
    WithEntry(fence, [&](Entry& entry) {
        if (!entry.scheduled)
            return;
        // Takes the contents and clears the entry before waiting, so a second wait on this fence
        // finds nothing scheduled. Sync and the device calls then run without the lock, and long
        // jobs do not hold up Reserve.
        ended = entry;
        entry = Entry();
    });
    if (!ended.scheduled)
        return;
    // The jobs write into the mapped or transfer memory, so it may be unmapped, uploaded or freed
    // only after this.
    ended.jobs.Sync();
    if (ended.kind == kComputeBuffer)
    {
        if (ended.computeTarget != nullptr && ended.transfer != nullptr)
            device.SetComputeBufferData(ended.computeTarget, ended.transfer, ended.transferSize, 0);
        if (ended.transfer != nullptr)
            NUVRO_FREE(kMemTempJobAlloc, ended.transfer);
        return;
    }
    if (ended.vertexBuffer != nullptr)
        device.EndGeometryJobBufferWrite(ended.vertexBuffer, ended.vertexBytes);
    if (ended.indexBuffer != nullptr)
        device.EndGeometryJobBufferWrite(ended.indexBuffer, ended.indexBytes);
}

void GfxGeometryJobs::SetOwnerMapped(const GfxDevice* device, const GfxBuffer* buffer, void* mapped)
{
    ReadWriteLock::WriteAutoLock lock(m_OwnerMappedLock);
    for (size_t i = 0; i < m_OwnerMapped.size(); ++i)
    {
        if (m_OwnerMapped[i].device != device || m_OwnerMapped[i].buffer != buffer)
            continue;
        if (mapped != nullptr)
            m_OwnerMapped[i].mapped = mapped;
        else
        {
            // The order of the mappings does not matter, so the last one fills the gap.
            m_OwnerMapped[i] = m_OwnerMapped.back();
            m_OwnerMapped.pop_back();
        }
        return;
    }
    if (mapped != nullptr)
        m_OwnerMapped.push_back(OwnerMapping{device, buffer, mapped});
}

void* GfxGeometryJobs::GetOwnerMapped(const GfxDevice* device, const GfxBuffer* buffer) const
{
    ReadWriteLock::ReadAutoLock lock(m_OwnerMappedLock);
    for (const OwnerMapping& mapping : m_OwnerMapped)
        if (mapping.device == device && mapping.buffer == buffer)
            return mapping.mapped;
    return nullptr;
}

void GfxGeometryJobs::Reset()
{
    {
        ReadWriteLock::WriteAutoLock ownerLock(m_OwnerMappedLock);
        m_OwnerMapped.clear();
    }
    ReadWriteLock::WriteAutoLock lock(m_Lock);
    // Drops the entries without syncing their jobs or freeing transfer memory, so scheduled fences
    // have to be ended before.
    m_Blocks.clear();
    m_FenceCount.store(0);
    m_EndOfJobsCPUFence.store(0);
}

void ScheduleComputeBufferJobs(JobFunc function, void (*fenceCallback)(const JobFence& fence, void* userData), void* userData,
    const ComputeBufferJobInstruction* instructions, uint32_t count)
{
    GfxGeometryJobs& table = GfxGeometryJobs::Get();
    uint32_t entriesNeeded = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (instructions[i].fence != kNoGeometryJobFence && instructions[i].fence + 1 > entriesNeeded)
            entriesNeeded = instructions[i].fence + 1;
    // WithEntry does not grow the table and holds the lock that growth needs, so room for the
    // highest fence is made first: fences 3 and 200 need 201 entries, which takes 2 blocks.
    table.Reserve(entriesNeeded);
    for (uint32_t i = 0; i < count; ++i)
    {
        const ComputeBufferJobInstruction& instruction = instructions[i];
        JobFence scheduled;
        table.WithEntry(instruction.fence, [&](GfxGeometryJobs::Entry& entry) {
            entry.kind = GfxGeometryJobs::kComputeBuffer;
            entry.scheduled = true;
            void* transfer = nullptr;
            if (instruction.target != nullptr && instruction.size != 0)
            {
                transfer = NUVRO_MALLOC_ALIGNED(kMemTempJobAlloc, instruction.size, 16);
                entry.computeTarget = instruction.target;
                entry.transfer = transfer;
                entry.transferSize = instruction.size;
            }
            // Stored before scheduling, since the job may start at once and read it.
            if (instruction.data != nullptr)
                instruction.data->transfer = transfer;
            // Jobs of one fence run one after another; the entry keeps the last fence.
            ScheduleChainedJob(entry.jobs, function, instruction.data);
            scheduled = entry.jobs;
        });
        // The local fence stays empty when the instruction's fence is outside the table; no job
        // was scheduled then and the callback is skipped. The callback runs after the table's
        // shared lock is released.
        if (fenceCallback != nullptr && !scheduled.IsEmpty())
            fenceCallback(scheduled, userData);
    }
}
