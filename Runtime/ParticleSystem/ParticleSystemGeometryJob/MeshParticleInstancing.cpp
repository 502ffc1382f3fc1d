/*
 * Fills the mesh block of a particle geometry job for instanced drawing.
 * PrepareInstancedMeshParticles is the entry point: it counts instances per mesh, derives the
 * record size from the stream list, asks the renderer for a buffer with that record size, then
 * stores stride, colour flag and sheet shift in the block. The layout has to come before the
 * buffer request, because the request depends on it.
 */
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/MeshParticleInstancing.h"

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/MeshParticleGeometry.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/ParticleGeometryParameters.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/UVModule.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/ParticleSystem/ParticleVertexStreams.h"
#include "Runtime/Utilities/Word.h"

ParticleInstanceLayout ComputeParticleInstanceLayout(const uint8_t* streams)
{
    ParticleInstanceLayout layout;
    for (int i = 0; i < kParticleStreamCount && streams[i] != kParticleStreamEnd; ++i)
    {
        const uint32_t id = streams[i];
        if (id > kParticleStreamEnd)
        {
            ErrorString(FormatString("Unexpected Particle System vertex stream (%d)", int(id)).c_str());
            continue;
        }
        // A 3x4 transform of 4-byte floats takes 3 * 4 * 4 = 48 bytes. A list of Position, Color
        // and one 16-byte custom stream gives recordBytes 68 and customBytes 16.
        if (id == kParticleStreamPosition)
            layout.recordBytes += 48;
        else if (id == kParticleStreamColor)
            layout.recordBytes += 4;
        else if (id == kParticleStreamNormal || id == kParticleStreamTangent || (id >= kParticleStreamUV && id <= kParticleStreamUV4))
            continue; // the mesh carries these
        else
        {
            const uint32_t bytes = GetParticleStreamBytes(id);
            layout.recordBytes += bytes;
            layout.customBytes += bytes;
        }
    }
    return layout;
}

void CountParticleMeshInstances(ParticleMeshBlock& block, const ParticleSystemParticles& particles)
{
    // Cleared before the early return, so a block without meshes keeps no stale counts and the
    // increments below start from zero.
    for (ParticleMeshRecord& mesh : block.meshes)
        mesh.instanceCount = 0;
    if (block.meshCount <= 0)
        return;
    const size_t count = particles.GetCount();
    if (block.meshCount == 1)
    {
        block.meshes[0].instanceCount = static_cast<uint32_t>(count);
        return;
    }
    // The returned index is used directly as a subscript, so it must lie inside block.meshes.
    for (size_t i = 0; i < count; ++i)
        ++block.meshes[GetParticleMeshIndex(block, particles, i)].instanceCount;
}

Vector4f ParticleInstanceUVShift(bool sheetEnabled, uint32_t flags, uint32_t texCoordCount)
{
    if (!sheetEnabled || (flags & kParticleSheetActive) == 0)
        return Vector4f(0.0f, 1.0f, 1.0f, 1.0f);
    // The flags keep at least one tile per axis; a zero read as one never divides by 0.
    const uint32_t tilesX = flags & kParticleTilesXMask;
    const uint32_t tilesY = (flags >> kParticleTilesYShift) & kParticleTilesYMask;
    const float x = tilesX != 0 ? float(tilesX) : 1.0f;
    const float y = tilesY != 0 ? float(tilesY) : 1.0f;
    // A 4 by 2 sheet that animates channel 0 gives (1, 4, 0.25, 0.5); with no texture coordinate
    // stream the first value drops to 0.
    const bool animatesChannel0 = (flags & (1u << kParticleUVChannelShift)) != 0 && texCoordCount != 0;
    return Vector4f(animatesChannel0 ? 1.0f : 0.0f, x, 1.0f / x, 1.0f / y);
}

void PrepareInstancedMeshParticles(ParticleSystemRenderer& renderer, const ParticleSystemParticles& particles, const UVModule& uv,
                                   ParticleSystemGeometryJob& job)
{
    ParticleMeshBlock& block = job.mesh;
    CountParticleMeshInstances(block, particles);
    const ParticleInstanceLayout layout = ComputeParticleInstanceLayout(job.settings.vertexStreams);
    job.settings.customStride = uint16_t(layout.customBytes);
    const ComputeBuffer* buffer = renderer.EnsureInstanceBuffer(particles.GetCount(), layout.recordBytes);
    // The buffer's own stride takes precedence; the computed size serves when no buffer came back.
    block.instanceStride = buffer != nullptr ? uint32_t(buffer->GetStride()) : layout.recordBytes;
    const Mesh* first = renderer.GetCachedMesh(0);
    // The first mesh decides for the whole block; without one the flag is 0.
    block.meshColors = first != nullptr && (first->GetAvailableChannels() & (1u << kShaderChannelColor)) != 0 ? 1 : 0;
    const Vector4f shift = ParticleInstanceUVShift(uv.enabled, job.parameters.flags, renderer.GetVertexLayout().texCoordStreams);
    block.uvShift[0] = shift.x;
    block.uvShift[1] = shift.y;
    block.uvShift[2] = shift.z;
    block.uvShift[3] = shift.w;
}
