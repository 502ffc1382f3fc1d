#pragma once
// Trail geometry. A system whose trail module is on gets one vertex range in the frame's
// trail batch; a job fills it with camera-facing strips: per-particle trails through each
// particle's recorded points (head first, oldest last), or ribbons through the particles
// themselves, oldest first. Every trail repeats its first and its last vertex, so all
// trails of one system form a single triangle strip joined by degenerate triangles.
//
// Vertex layouts (the line builder's):
//   plain (24 bytes): position float3, colour RGBA8, u, v
//   lit   (52 bytes): position float3, normal float3, tangent float4, colour RGBA8, u, v
// A trail of k points writes 2k + 2 vertices; a ribbon of fewer than two points writes the
// same number of filler vertices at the output origin, so the range is always filled.

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Memory/MemoryLabels.h"

struct DynamicGeometryJobRecord;
struct ParticleGeometryParameters;
struct ParticleSystemModuleSet;
class ParticleSystem;
class ParticleSystemParticles;
class ParticleSystemRenderer;
class TrailModule;

inline constexpr uint32_t kTrailVertexStride = 24;
inline constexpr uint32_t kTrailLitVertexStride = 52;

struct ParticleSystemTrailJob
{
    MemLabelId label = kMemParticles;
    ParticleSystemParticles* particles = nullptr;
    ParticleSystemModuleSet* modules = nullptr;
    // Takes trail points into the space where strips are widened (camera-facing x, y).
    Matrix4x4f lineSpace = Matrix4x4f(Matrix4x4f::IdentityTag());
    // Takes widened vertices back to the draw's space; its columns give the lit basis.
    Matrix4x4f output = Matrix4x4f(Matrix4x4f::IdentityTag());
    Matrix4x4f localToWorld = Matrix4x4f(Matrix4x4f::IdentityTag());
    Vector3f systemScale = Vector3f(1.0f, 1.0f, 1.0f);
    float widthScale = 1.0f;
    float shadowBias = 0.0f;
    bool meshMode = false;
    // Per-particle trails recorded in world space of a system simulating locally.
    bool toWorld = false;
};

// A trail batch: a two-pointer header (descriptors, records) and both arrays, one
// "TempJobAlloc" block.
struct ParticleTrailBatch
{
    DynamicGeometryJobRecord* descriptors;
    ParticleSystemTrailJob* records;
    uint32_t capacity;

    static ParticleTrailBatch* Create(uint32_t capacity);
    static void Destroy(ParticleTrailBatch* batch);
};

// What one particle gives its trail's points.
struct TrailParticleAttributes
{
    float widthRandom = 0.0f;
    float colorRandom = 0.0f;
    float width = 1.0f;
    uint32_t color = 0xFFFFFFFFu;
};

inline uint32_t GetTrailVertexStride(bool lit) { return lit ? kTrailLitVertexStride : kTrailVertexStride; }

// The vertices the writer fills for the particles' trails: per-particle trails 2h + 4 for
// a particle with h recorded points; ribbons 2 per particle plus 2 (4 attached) per
// ribbon, doubled when ribbons split at sub-emitter groups (an upper bound then).
uint32_t CountTrailVertices(const TrailModule& trail, const ParticleSystemParticles& particles);

// The job's particles, modules and matrices for one pass; no reference is taken.
void FillParticleTrailJob(ParticleSystemTrailJob& job, ParticleSystem* system, const ParticleSystemRenderer* renderer,
                          const ParticleGeometryParameters& parameters, bool shadowCasterPass);
void PrepareTrailParticle(TrailParticleAttributes& attributes, const ParticleSystemParticles& particles, size_t index, const ParticleSystemTrailJob& job,
                          float uniformScale);
// Fills vertexCount vertices of the trail stride; the bytes written, never more than
// the range holds.
size_t GenerateParticleTrailGeometry(const ParticleSystemTrailJob& job, uint8_t* vertices, uint32_t vertexCount);
// Drops the job's reference on its particles; the last one destroys the particles and
// the modules.
void ReleaseParticleTrailJob(ParticleSystemTrailJob& job);

// The scheduler's callbacks; userData is the ParticleTrailBatch.
void ParticleTrailJobEntry(void* userData, uint32_t index);
void ReleaseParticleTrailJobBatch(void* userData);
