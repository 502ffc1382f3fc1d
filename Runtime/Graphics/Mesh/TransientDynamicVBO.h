#pragma once
// The device's dynamic vertex buffer over the transient slices of the drawing thread:
// a chunk is one vertex slice and one index slice of that thread's chunk buffers, mapped
// through the device while the caller writes. Quads are accepted everywhere: on a device
// without native quads the chunk's quads become triangles when it is released (implicit
// quads through one index list that every piece of at most 16384 vertices reuses,
// explicit quad indices in draws of at most 4096 quads each).
//
// Used by one thread at a time, the one that executes the device's commands.

#include <cstdint>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/Graphics/TransientBuffers.h"
#include "Runtime/Utilities/dynamic_array.h"

class TransientDynamicVBO : public DynamicVBO
{
public:
    // The most vertices one draw of converted implicit quads addresses, and the most quad
    // corners one draw of converted explicit quads takes.
    static constexpr uint32_t kMaxQuadVertices = 16384;

    // `nativeQuads`: the device draws quads itself.
    TransientDynamicVBO(GfxDevice& device, bool nativeQuads);
    ~TransientDynamicVBO() override = default;

    bool GetChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexCount, int32_t topology, void** outVertices, void** outIndices) override
    {
        return GetChunk(vertexStride, vertexCount, 2, indexCount, topology, outVertices, outIndices);
    }
    // With an index stride of its own; emulated quads take 16-bit indices only.
    bool GetChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexStride, uint32_t indexCount, int32_t topology, void** outVertices,
                  void** outIndices);
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk() override { DrawChunkWithDeclaration(nullptr); }
    void DrawChunkWithDeclaration(VertexDeclaration* declaration) override;
    // The frame's standalone transient buffers go back to the pool.
    void RecycleFrameChunks() override;
    // Every thread's chunk buffers and the pooled transient buffers are destroyed.
    void FreePooledMemory() override;

    int32_t GetTopology() const { return m_Topology; }
    uint32_t GetIndexCount() const { return m_IndexCount; }

    // Installs the factory that gives every device one of these.
    static void InstallFactory();

private:
    void ConvertQuads();
    bool HasEmulatedQuads() const { return m_Topology == 2 && !m_NativeQuads; }

    TransientBufferDesc m_VertexChunk;
    TransientBufferDesc m_IndexChunk;
    uint32_t m_VertexStride = 0;
    uint32_t m_IndexStride = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_IndexCount = 0;
    uint64_t m_IndexBytesMapped = 0;
    int32_t m_Topology = -1;
    bool m_HasIndices = false;
    bool m_ConvertedQuads = false;
    bool m_NativeQuads;
    GfxDevice& m_Device;
    dynamic_array<uint16_t> m_QuadIndices;
};
