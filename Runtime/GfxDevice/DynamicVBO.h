#pragma once
// The device's dynamic vertex buffer: per-frame chunks of vertices and indices that
// are written by the CPU and drawn once. The graphics device creates it on first use
// through the factory installed by the mesh code (SetDynamicVBOFactory).

#include <cstddef>
#include <cstdint>

class GfxBuffer;
class GfxDevice;
class VertexDeclaration;

// Scratch memory that backs a pooled chunk between frames.
class DynamicVBOScratchMemory
{
public:
    virtual ~DynamicVBOScratchMemory() = default;
    virtual void Reset() = 0;
};

// One pooled chunk: its buffer and optional scratch memory.
struct DynamicVBOChunk
{
    GfxBuffer* buffer = nullptr;
    DynamicVBOScratchMemory* scratch = nullptr;
    size_t size = 0;
};

class DynamicVBO
{
public:
    virtual ~DynamicVBO() = default;
    // Reserves a chunk; false when none can be had. Pointers stay valid until ReleaseChunk.
    virtual bool GetChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexCount, int32_t topology, void** outVertices, void** outIndices) = 0;
    virtual void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) = 0;
    // Chunk draws are instanced when the device's draw instance count is not 0.
    virtual void DrawChunk() = 0;
    // Draws the chunk with the device's declaration of the vertices written into it (the
    // immediate-mode vertex, a dynamic batch's layout); a buffer that keeps its own
    // declaration draws as DrawChunk does.
    virtual void DrawChunkWithDeclaration(VertexDeclaration* declaration)
    {
        (void)declaration;
        DrawChunk();
    }
    // Returns the frame's chunks to their pools.
    virtual void RecycleFrameChunks() {}
    // Releases every pooled chunk and the memory behind them.
    virtual void FreePooledMemory() {}
};

typedef DynamicVBO* (*DynamicVBOFactory)(GfxDevice& device);
void SetDynamicVBOFactory(DynamicVBOFactory factory);
DynamicVBOFactory GetDynamicVBOFactory();
