#pragma once
// Which shared meshes a run of render nodes may combine: a mesh small enough for a
// dynamically batched draw, and the draw ranges of the sub-meshes of a static batch.

#include <cstddef>
#include <cstdint>
#include <vector>

struct SharedMeshData;
struct SharedMeshSubMesh;

// Whether a mesh may be transformed into a dynamic batch: indices and CPU vertices, at
// most 300 vertices and 900 attributes (vertices x channels of the mask), the standard
// packed layout, and no flags of the mesh or the sub-mesh.
bool CanDynamicBatchMesh(const SharedMeshData& mesh, uint32_t channelMask, uint32_t vertexCount, uint32_t subMeshFlags);

struct StaticBatchRange
{
    int32_t topology = 0;
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
};

// One range per sub-mesh of a static batch, a sub-mesh that starts where the previous
// range's indices end (same topology, triangles or quads) merged into it. Quads without
// tessellation stages, and strips with them, use their triangle index range.
std::vector<StaticBatchRange> BuildStaticBatchRanges(const SharedMeshSubMesh* const* subMeshes, size_t count, bool hasTessellation);
