#pragma once
// The one block a batch of particle geometry jobs lives in: the batch's header, then its
// geometry job descriptors, then its job records, each part aligned to 16 bytes, made and
// freed under the job allocation label; and a job record's hold on its system's particles.
// The particle batch and the trail batch share them.

#include <cstddef>
#include <cstdint>
#include <new>

#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/Memory/MemoryManager.h"

namespace particle_job_block_detail
{
inline size_t AlignTo16(size_t bytes) { return (bytes + 15u) & ~size_t(15u); }
} // namespace particle_job_block_detail

// Batch has the members descriptors, records (of Record) and capacity.
template<typename Batch, typename Record>
Batch* CreateParticleJobBlock(uint32_t capacity)
{
    using particle_job_block_detail::AlignTo16;
    const size_t header = AlignTo16(sizeof(Batch));
    const size_t descriptors = AlignTo16(sizeof(DynamicGeometryJobRecord) * capacity);
    const size_t records = sizeof(Record) * capacity;
    uint8_t* memory = static_cast<uint8_t*>(AllocateLabeled(header + descriptors + records, kMemTempJobAlloc, 16, __FILE__, __LINE__));
    Batch* batch = new (memory) Batch();
    batch->descriptors = reinterpret_cast<DynamicGeometryJobRecord*>(memory + header);
    batch->records = reinterpret_cast<Record*>(memory + header + descriptors);
    batch->capacity = capacity;
    for (uint32_t i = 0; i < capacity; ++i)
    {
        new (&batch->descriptors[i]) DynamicGeometryJobRecord();
        new (&batch->records[i]) Record();
    }
    return batch;
}

template<typename Batch>
void DestroyParticleJobBlock(Batch* batch)
{
    if (batch != nullptr)
        FreeLabeled(batch, kMemTempJobAlloc);
}

// Lets go of the record's hold on its system's particles. The particles free themselves with
// the last reference, and the modules go with them.
template<typename Job>
void ReleaseParticleJobData(Job& job)
{
    if (job.particles == nullptr)
        return;
    auto* particles = job.particles;
    job.particles = nullptr;
    if (particles->Release() && job.modules != nullptr)
        NuvroDelete(job.modules, job.label);
    job.modules = nullptr;
}
