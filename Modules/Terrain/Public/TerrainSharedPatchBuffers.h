#pragma once
// The grid every instanced terrain patch is drawn from, shared by a terrain's cameras: a
// vertex buffer of the 289 grid vertices, each (column, row) as two floats in vertex
// order, its layout, and one 16-bit index buffer per stitch mask. Each part is made on
// first use; Release gives the buffers back to the device.

#include <cstdint>

class GfxBuffer;
class MeshVertexFormat;

inline constexpr uint32_t kPatchGridVertexStride = 8;

class TerrainSharedPatchBuffers
{
public:
    TerrainSharedPatchBuffers() = default;
    ~TerrainSharedPatchBuffers() { Release(); }
    TerrainSharedPatchBuffers(const TerrainSharedPatchBuffers&) = delete;
    TerrainSharedPatchBuffers& operator=(const TerrainSharedPatchBuffers&) = delete;

    MeshVertexFormat* GetVertexFormat();
    GfxBuffer* GetVertexBuffer();
    // The stream value drawn with the vertex buffer: its stride.
    uint32_t GetStreamValue() const { return kPatchGridVertexStride; }
    GfxBuffer* GetIndexBuffer(uint32_t mask);
    void Release();
    bool HasBuffers() const;

private:
    MeshVertexFormat* m_VertexFormat = nullptr;
    GfxBuffer* m_VertexBuffer = nullptr;
    GfxBuffer* m_IndexBuffers[16] = {};
};
