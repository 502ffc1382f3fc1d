/*
 * Builds particle vertex data on job workers from records that point straight at a system's live
 * particles and modules. A record is initialised, given a reference by the submission, and
 * consumed by a batch entry or by an instanced job; both lead to GenerateParticleGeometry, which
 * prepares scratch data and then picks the mesh or billboard writer. The two job functions release
 * their record whether generation returns or throws, so a record must carry its reference before
 * it is scheduled and must not be used afterwards.
 */
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/ParticleSystemGeometryJob.h"

#include <new>

#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/BillboardGeometry.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/MeshParticleGeometry.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/ParticleJobBlock.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

ParticleJobBatch* ParticleJobBatch::Create(uint32_t capacity)
{
    return CreateParticleJobBlock<ParticleJobBatch, ParticleSystemGeometryJob>(capacity);
}

void ParticleJobBatch::Destroy(ParticleJobBatch* batch)
{
    DestroyParticleJobBlock(batch);
}

void InitParticleGeometryJob(ParticleSystemGeometryJob& job, ParticleSystem* system)
{
    // A default mesh block has meshCount 0, so the record takes the billboard path unless the
    // submission fills in meshes later.
    job.mesh = ParticleMeshBlock();
    if (system == nullptr)
    {
        // Null particles make the reference call a no-op and generation return 0 bytes.
        job.particles = nullptr;
        job.modules = nullptr;
        return;
    }
    job.particles = &system->GetParticles();
    job.modules = &system->GetModules();
    job.label = system->GetMemoryLabel();
}

void AddParticleGeometryJobReference(ParticleSystemGeometryJob& job)
{
    if (job.particles != nullptr)
        job.particles->AddReference();
}

void ReleaseParticleGeometryJob(ParticleSystemGeometryJob& job)
{
    ReleaseParticleMeshReferences(job.mesh);
    ReleaseParticleJobData(job);
}

void FillQuadIndices(uint16_t* indices, uint32_t indexCount)
{
    // Whole quads only: an indexCount of 20 gives 3 quads, and the last 2 indices stay untouched.
    const uint32_t quads = indexCount / 6;
    for (uint32_t q = 0; q < quads; ++q)
    {
        // Quad 2 has base 8 and yields 8, 9, 10, 8, 10, 11. Quad 16383, with base 65532, is the
        // last whose four vertices a 16-bit index can reach.
        const uint16_t base = uint16_t(4 * q);
        uint16_t* out = indices + 6 * q;
        out[0] = base;
        out[1] = uint16_t(base + 1);
        out[2] = uint16_t(base + 2);
        out[3] = base;
        out[4] = uint16_t(base + 2);
        out[5] = uint16_t(base + 3);
    }
}

size_t GenerateParticleGeometry(ParticleSystemGeometryJob& job, uint8_t* vertices, uint8_t* indices)
{
    if (job.particles == nullptr || job.modules == nullptr)
        return 0;
    const ParticleSystemParticles& particles = *job.particles;
    const ParticleSystemModuleSet& modules = *job.modules;
    const UVModule& uv = modules.uv;
    const bool framesWanted = uv.IsSheetActive();
    ParticleGeometryScratch scratch;
    scratch.Allocate(particles.GetCount(), framesWanted, job.settings.sortMode != kParticleSortNone);
    size_t written = 0;
    try
    {
        // Must come before either writer, since both read the scratch data.
        PrepareParticlesForGeometry(modules, scratch, particles, job.parameters, job.settings);
        if (job.mesh.meshCount > 0)
            written = GenerateMeshParticleGeometry(job.mesh, job.parameters, particles, scratch, job.settings, vertices, indices);
        else
        {
            // The billboard writer gets no index pointer; quad indices come from a batch entry of
            // their own, through FillQuadIndices.
            const ParticleBillboardKind kind = SelectBillboardKind(job.settings, job.parameters, particles);
            written = GenerateBillboardGeometry(kind, BillboardNeedsGeneralForm(job.settings, particles), vertices, job.parameters, job.settings,
                                                &modules, particles, scratch);
        }
    }
    catch (...)
    {
        // Scratch memory is released by hand on both ways out, so a new early return after the
        // allocation needs its own Free.
        scratch.Free();
        throw;
    }
    scratch.Free();
    return written;
}

void ParticleGeometryJobEntry(void* userData, uint32_t index)
{
    ParticleJobBatch& batch = *static_cast<ParticleJobBatch*>(userData);
    const DynamicGeometryJobRecord& descriptor = batch.descriptors[index];
    ParticleSystemGeometryJob& record = batch.records[index];
    try
    {
        // Indices without vertices mark an entry that only fills the quad index list. With both
        // pointers null nothing is written, yet the record is still released.
        if (descriptor.indices != nullptr && descriptor.vertices == nullptr)
            FillQuadIndices(static_cast<uint16_t*>(descriptor.indices), descriptor.indexCount);
        else if (descriptor.vertices != nullptr)
            GenerateParticleGeometry(record, static_cast<uint8_t*>(descriptor.vertices), static_cast<uint8_t*>(descriptor.indices));
    }
    catch (...)
    {
        // Rethrowing skips the release at the end, so the reference is dropped once on either
        // path.
        ReleaseParticleGeometryJob(record);
        throw;
    }
    ReleaseParticleGeometryJob(record);
}

void ReleaseParticleJobBatch(void* userData) { ParticleJobBatch::Destroy(static_cast<ParticleJobBatch*>(userData)); }

ParticleInstancedJob* ParticleInstancedJob::Create()
{
    // Placement new into labelled memory means a plain delete would be wrong: Destroy runs the
    // destructor itself and frees with the same label.
    void* memory = AllocateLabeled(sizeof(ParticleInstancedJob), kMemTempJobAlloc, 16, __FILE__, __LINE__);
    return new (memory) ParticleInstancedJob();
}

void ParticleInstancedJob::Destroy(ParticleInstancedJob* record)
{
    if (record == nullptr)
        return;
    record->~ParticleInstancedJob();
    FreeLabeled(record, kMemTempJobAlloc);
}

void ParticleInstancedGeometryJob(void* data)
{
    ParticleInstancedJob* record = static_cast<ParticleInstancedJob*>(data);
    try
    {
        if (record->data.transfer != nullptr)
            GenerateParticleGeometry(record->job, static_cast<uint8_t*>(record->data.transfer), nullptr);
    }
    catch (...)
    {
        // The job lives inside the record, so its references must go before the record's memory
        // does.
        ReleaseParticleGeometryJob(record->job);
        ParticleInstancedJob::Destroy(record);
        throw;
    }
    ReleaseParticleGeometryJob(record->job);
    ParticleInstancedJob::Destroy(record);
}
