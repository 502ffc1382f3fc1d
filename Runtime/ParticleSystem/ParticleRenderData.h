#pragma once
// What a particle renderer's submission leaves for its draw callbacks this frame: where
// its quads are in the batch's shared buffers, the fence of the jobs that write them and
// the vertex layout. A render node carries a copy.

#include <cstdint>

#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"

class ComputeBuffer;
class GfxBuffer;
class Mesh;

struct ParticleRenderData
{
    uint32_t vertexOffset = 0; // bytes
    uint32_t indexOffset = 0;  // bytes; quads: the shared quad index list
    uint32_t particleCount = 0;
    uint32_t meshCount = 0;
    // Mesh particles drawn expanded: what their ranges hold.
    uint32_t meshVertexTotal = 0;
    uint32_t meshIndexTotal = 0;
    uint8_t meshIndex32 = 0;
    VertexChannelsInfo channels;
    uint32_t vertexStride = 0;
    uint32_t trailVertexCount = 0;
    uint32_t trailVertexOffset = 0;
    uint8_t trailLighting = 0;
    GeometryJobFence geometryFence = kNoGeometryJobFence;
    GeometryJobFence trailFence = kNoGeometryJobFence;
    GfxBuffer* vertexBuffer = nullptr;
    GfxBuffer* indexBuffer = nullptr;
    GfxBuffer* trailVertexBuffer = nullptr;
    uint32_t spriteTexture = 0;
    uint32_t secondSpriteTexture = 0;
    // Mesh particles drawn instanced: the records' buffer, the job that fills it, and per
    // mesh (the renderer's cached meshes, in order) the instances it draws.
    uint8_t instanced = 0;
    uint8_t meshColors = 0;
    float uvShift[4] = {0.0f, 1.0f, 1.0f, 1.0f};
    ComputeBuffer* instanceBuffer = nullptr;
    GeometryJobFence instancedFence = kNoGeometryJobFence;
    Mesh* instanceMeshes[4] = {nullptr, nullptr, nullptr, nullptr};
    uint32_t instanceCounts[4] = {0, 0, 0, 0};
};

// The data block of a particle render node.
struct ParticleRenderNodeData
{
    ParticleRenderData data;
    int32_t renderMode = 0;
};
