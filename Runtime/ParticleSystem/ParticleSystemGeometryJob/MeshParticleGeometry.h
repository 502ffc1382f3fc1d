#pragma once
// Mesh particles drawn expanded: every particle, in draw order, writes a full copy of its
// mesh's vertices placed by its own transform, and the mesh's triangle indices shifted by
// the vertices written before it. A batch's index range for one system is 16-bit unless
// the system needs 32-bit indices (and the device has them); the vertex total stays below
// the index limit, and the first particle that would reach it ends the system's copies.
//
// A vertex is position, then normal, tangent and colour when listed; then with the
// built-in list the mesh's texture coordinates (channel 1 carries the frame blend and the
// frame number behind u, v), or with custom streams the particle's custom record.

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/ParticleSystemGeometryJob.h"

class ParticleSystemParticles;
class ParticleSystemRenderer;
struct ParticleStreamTable;

inline constexpr uint32_t kParticleMeshStream = 0xBC524E5Fu;
inline constexpr uint32_t kParticleMeshFlipStream = 0xEE4F2BC1u;

// The first `count` (1 to 3) outputs of a particle's random stream for a stream constant.
void ParticleRandomStream(uint32_t seed, uint32_t streamConstant, uint32_t* outputs, int count);
// The mesh a particle draws: its mesh stream's first output modulo the mesh count.
int GetParticleMeshIndex(const ParticleMeshBlock& block, const ParticleSystemParticles& particles, size_t index);

// Main thread: the usable meshes (references taken), their index lists, the index width
// and the vertex and index totals that fit below the device's index limit. False when the
// system needs 32-bit indices the device does not have. Logs when particles do not fit.
// A block already flagged instanced keeps the flag and gets only its meshes.
bool PrepareMeshParticleBuffers(const ParticleSystemRenderer& renderer, const ParticleSystemParticles& particles, ParticleMeshBlock& block);
void ReleaseParticleMeshReferences(ParticleMeshBlock& block);

// A particle's mesh transform (axes c0..c2 and translation c3) and its orientation alone.
struct MeshParticleTransform
{
    Vector3f c[4];
    Vector3f r[3];
};

// Copies n indices shifted by `offset` between 16- and 32-bit lists; whole triangles only,
// the destination advanced by n either way.
uint8_t* CopyMeshParticleIndices(uint8_t* destination, bool destination32, const uint8_t* source, bool source32, uint32_t count, uint32_t offset);

// Writes the vertices of one mesh for one particle and returns the cursor past them.
uint8_t* TransformMeshParticleVertices(const ParticleMeshRecord& mesh, size_t particle, const ParticleGeometryParameters& parameters, float frame,
                                       uint32_t color, const ParticleRendererSettings& settings, const MeshParticleTransform& transform,
                                       const ParticleSystemParticles& particles, uint32_t stride, const ParticleStreamTable& table, uint8_t* out);

// The whole system: expanded drawing writes vertices and indices; with the block's
// instanced flag one instance record per particle at `vertices` (no indices). Returns
// the bytes written.
size_t GenerateMeshParticleGeometry(const ParticleMeshBlock& block, const ParticleGeometryParameters& parameters, const ParticleSystemParticles& particles,
                                    const ParticleGeometryScratch& scratch, const ParticleRendererSettings& settings, uint8_t* vertices, uint8_t* indices);
