#pragma once
// The mesh module's shared mesh data as the graphics device reads it for batching: the
// vertex layout, the CPU copies of vertices and 16-bit indices, and the sub-meshes. The
// record is reference-counted with atomic counts because the main thread and the render
// thread release it; whoever drops the last reference destroys it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/VertexDeclaration.h"

enum MeshTopology : int32_t
{
    kMeshTopologyTriangles = 0,
    kMeshTopologyTriangleStrip = 1,
    kMeshTopologyQuads = 2,
    kMeshTopologyLines = 3,
    kMeshTopologyLineStrip = 4,
    kMeshTopologyPoints = 5,
};

struct SharedMeshSubMesh
{
    uint32_t triangleFirstByte = 0;   // the sub-mesh as triangles (quads and strips converted)
    uint32_t triangleIndexCount = 0;
    uint32_t firstByte = 0;           // of its first index in the index data
    uint32_t indexCount = 0;
    int32_t topology = kMeshTopologyTriangles;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t flags = 0;               // must be zero for dynamic batching
};

struct SharedMeshData
{
    VertexChannelsInfo layout{};
    uint32_t channelMask = 0;
    uint32_t vertexCount = 0;
    const uint8_t* vertexData = nullptr;
    const uint16_t* indexData = nullptr;
    size_t indexBytes = 0;
    bool standardLayout = false;      // see IsStandardPackedVertexLayout
    uint32_t batchingWord = 0;        // must be zero for dynamic batching
    std::vector<SharedMeshSubMesh> subMeshes;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops a reference; deletes the record at zero and then returns true.
    bool Release()
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return false;
        delete this;
        return true;
    }
    int RefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

private:
    std::atomic<int> m_RefCount{1};
};
