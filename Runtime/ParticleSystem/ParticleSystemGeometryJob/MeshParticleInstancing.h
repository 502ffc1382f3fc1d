#pragma once
// Mesh particles drawn with procedural instancing: each particle is one instance of its
// mesh, described by one record in the renderer's instancing buffer. A record is a 3x4
// transform when the list holds Position, a packed colour when it holds Color, then the
// bytes of every other listed stream (the custom part); normals, tangents and mesh UVs
// come from the mesh itself.

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Vector4.h"

class ParticleSystemParticles;
class ParticleSystemRenderer;
class UVModule;
struct ParticleMeshBlock;
struct ParticleSystemGeometryJob;

struct ParticleInstanceLayout
{
    uint32_t recordBytes = 0;
    uint32_t customBytes = 0;
};

// The record of an effective stream list (at most 45 ids, ending at 45); an id above 45
// logs "Unexpected Particle System vertex stream (%d)" and is skipped.
ParticleInstanceLayout ComputeParticleInstanceLayout(const uint8_t* streams);
// The instances each mesh of the block draws: all particles on one mesh, else each on the
// mesh its stream picks.
void CountParticleMeshInstances(ParticleMeshBlock& block, const ParticleSystemParticles& particles);
// The shader's texture-sheet shift: (UV channel 0 animated, tilesX, 1 / tilesX, 1 / tilesY)
// while the sheet is enabled and active, else (0, 1, 1, 1).
Vector4f ParticleInstanceUVShift(bool sheetEnabled, uint32_t flags, uint32_t texCoordCount);
// Main thread, after the block got its meshes: the instance counts, the record layout
// (its custom part becomes the job's custom stride), the renderer's instancing buffer,
// the mesh-colours flag and the texture-sheet shift.
void PrepareInstancedMeshParticles(ParticleSystemRenderer& renderer, const ParticleSystemParticles& particles, const UVModule& uv,
                                   ParticleSystemGeometryJob& job);
// Elements of an instancing buffer for a particle count: whole steps of 32.
inline size_t ParticleInstanceBufferElements(size_t particleCount) { return (particleCount + 31) / 32 * 32; }
