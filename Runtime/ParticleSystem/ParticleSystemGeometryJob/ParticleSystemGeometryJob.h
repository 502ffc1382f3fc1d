#pragma once
// The job side of particle drawing. Submission hands the device one batch of entries
// (one geometry descriptor and one job record per entry); the device maps the batch's
// vertex and index memory, fills each descriptor's pointers and calls GeometryJobEntry
// once per entry on the job workers, then ReleaseJobBatch once.
//
// Batch block: a two-pointer header (descriptors, records), the descriptor array and the
// record array, 16-byte aligned, one "TempJobAlloc" allocation.
//
// A record holds one counted reference on its system's particle arrays; the module set
// lives as long as the particles. Whoever drops the last reference (the system or the
// last job) destroys both.

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/ParticleGeometryParameters.h"

struct DynamicGeometryJobRecord;
struct SharedMeshData;
class ParticleSystem;

// One mesh a mesh-particle job draws: its index list (the renderer's triangle-list copy of
// a strip mesh, else the mesh's own) and a counted reference on its data.
struct ParticleMeshRecord
{
    uint32_t sourceIndex32 = 0; // 1: the index list holds 32-bit indices
    uint32_t indexCount = 0;
    const uint8_t* indexData = nullptr;
    uint32_t instanceCount = 0;
    SharedMeshData* mesh = nullptr;
    uint32_t vertexCount = 0;
};

// The meshes of a mesh-particle job and what its ranges hold.
struct ParticleMeshBlock
{
    int32_t meshCount = 0;
    ParticleMeshRecord meshes[4];
    uint32_t vertexTotal = 0;
    uint32_t indexTotal = 0;
    uint32_t index32 = 0; // 1: the batch's index range for this system holds 32-bit indices
    Vector3f boundsMin = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f boundsMax = Vector3f(0.0f, 0.0f, 0.0f);
    // Instanced drawing: one record of instanceStride bytes per particle, grouped by mesh.
    uint32_t instanceStride = 0;
    uint8_t instanced = 0;
    uint8_t meshColors = 0; // the first mesh has vertex colours for the shader to combine
    float uvShift[4] = {0.0f, 1.0f, 1.0f, 1.0f};
};

struct ParticleSystemGeometryJob
{
    MemLabelId label = kMemParticles;
    ParticleGeometryParameters parameters;
    ParticleMeshBlock mesh;
    ParticleRendererSettings settings;
    ParticleSystemParticles* particles = nullptr;
    ParticleSystemModuleSet* modules = nullptr;
};

// The job of one system drawn instanced: the device points `data.transfer` at memory it
// uploads into the renderer's instancing buffer when the job's fence ends. "TempJobAlloc",
// 16-byte aligned; the job frees it.
struct ParticleInstancedJob
{
    ComputeBufferJobData data;
    ParticleSystemGeometryJob job;

    static ParticleInstancedJob* Create();
    static void Destroy(ParticleInstancedJob* record);
};

struct ParticleJobBatch
{
    DynamicGeometryJobRecord* descriptors;
    ParticleSystemGeometryJob* records;
    uint32_t capacity;

    // One block for the header and both arrays.
    static ParticleJobBatch* Create(uint32_t capacity);
    static void Destroy(ParticleJobBatch* batch);
};

// The record points at the system's particles and modules; no reference is taken (the
// submission takes one for every record it schedules). Without a system the particle
// pointer is null.
void InitParticleGeometryJob(ParticleSystemGeometryJob& job, ParticleSystem* system);
// Takes one more reference on the record's particles.
void AddParticleGeometryJobReference(ParticleSystemGeometryJob& job);
// Drops the record's mesh references and its reference on the particles; the last one
// destroys the particles and the modules.
void ReleaseParticleGeometryJob(ParticleSystemGeometryJob& job);

// Six 16-bit indices 4q, 4q + 1, 4q + 2, 4q, 4q + 2, 4q + 3 for every whole quad of
// indexCount / 6.
void FillQuadIndices(uint16_t* indices, uint32_t indexCount);
// Sorts and prepares one system, then writes its quads; the bytes written.
size_t GenerateParticleGeometry(ParticleSystemGeometryJob& job, uint8_t* vertices, uint8_t* indices);

// The scheduler's callbacks; userData is the ParticleJobBatch.
void ParticleGeometryJobEntry(void* userData, uint32_t index);
void ReleaseParticleJobBatch(void* userData);
// The instanced job: its records into the transfer memory, then the release; `record` is
// the ParticleInstancedJob.
void ParticleInstancedGeometryJob(void* record);
