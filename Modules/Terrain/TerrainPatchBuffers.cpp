// The device buffers of terrain patches: for patches drawn one at a time, per-patch
// vertex buffers pooled by the renderer; for instanced patches, the shared grid; and for
// both, one index buffer per stitch mask.

#include <algorithm>

#include "Modules/Terrain/Public/TerrainRenderer.h"
#include "Modules/Terrain/Public/TerrainSharedPatchBuffers.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"

namespace
{
// 17 × 17 vertices of 32 bytes, 9248 in all: the one size FillPatchVertexBuffer accepts from the
// free list.
constexpr uint32_t kPatchVertexBytes = kPatchVertexCount * kTerrainPatchVertexStride;

GfxBuffer* CreatePatchBuffer(GfxDevice& device, uint32_t target, size_t size, uint32_t stride, const void* data)
{
    GfxBufferDesc desc;
    desc.size = size;
    desc.target = target;
    desc.stride = stride;
    GfxBuffer* buffer = device.CreateBuffer(desc);
    // A failed creation uploads nothing and hands null on to the caller.
    if (buffer != nullptr)
        device.InitializeBuffer(buffer, data, 0);
    return buffer;
}

GfxBuffer* CreateMaskIndexBuffer(uint32_t mask)
{
    uint32_t count = 0;
    const uint16_t* indices = GetPatchIndexList(mask, count);
    // Sixteen-bit indices reach all 289 vertices. The count depends on the mask: 15 gives 1536
    // indices, or 3072 bytes, and 0 gives 1440.
    return CreatePatchBuffer(GetGfxDevice(), kGfxBufferTargetIndex, count * sizeof(uint16_t), sizeof(uint16_t), indices);
}

void DeleteBuffer(GfxBuffer*& buffer)
{
    if (buffer == nullptr)
        return;
    // Without a device there is nothing to delete the buffer through; the pointer is cleared all
    // the same, so a second call does nothing.
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->DeleteBuffer(buffer);
    buffer = nullptr;
}
} // namespace

MeshVertexFormat* TerrainRenderer::GetVertexFormat()
{
    if (m_VertexFormat != nullptr)
        return m_VertexFormat;
    // Position, normal and one texture coordinate; both texture channels read it.
    VertexChannelsInfo channels;
    // Three floats at byte 0, three at 12 and two at 24 end at 32, the vertex stride. These
    // offsets must match the layout of TerrainPatchVertex, which is uploaded as it stands.
    channels.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kVertexFormatFloat, 3};
    channels.channels[kShaderChannelNormal] = ChannelInfo{0, 12, kVertexFormatFloat, 3};
    channels.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 24, kVertexFormatFloat, 2};
    channels.channels[kShaderChannelTexCoord1] = ChannelInfo{0, 24, kVertexFormatFloat, 2};
    m_VertexFormat = GetMeshVertexFormatManager().GetVertexFormat(channels);
    return m_VertexFormat;
}

void TerrainRenderer::FillPatchVertexBuffer(TerrainPatch& patch)
{
    GfxDevice& device = GetGfxDevice();
    GfxBuffer* buffer = nullptr;
    // Releases are appended with their frame, so as frames count up the first match is the oldest.
    // A buffer released in frame 3 is passed over in frame 3 and can be taken from frame 4 on, so
    // vertices that the releasing frame may still draw are not overwritten.
    for (size_t i = 0; i < m_FreeVertexBuffers.size(); ++i)
        if (m_FreeVertexBuffers[i].frame < m_CurrentFrame)
        {
            buffer = m_FreeVertexBuffers[i].buffer;
            m_FreeVertexBuffers.erase(m_FreeVertexBuffers.begin() + i);
            break;
        }
    // A buffer of another size is dropped instead of reused. DeleteBuffer also nulls the local
    // pointer, which sends the code below to the creation branch.
    if (buffer != nullptr && buffer->GetBufferSize() != kPatchVertexBytes)
        DeleteBuffer(buffer);

    dynamic_array<TerrainPatchVertex> vertices(kMemTempAlloc);
    vertices.resize_uninitialized(kPatchVertexCount);
    // PreparePatchBuffers has already run the same checks with a null array. A patch that failed
    // them here would upload uninitialised vertices.
    FillPatchVertices(patch, vertices.data());
    if (buffer != nullptr)
        device.UpdateBuffer(buffer, vertices.data(), 0);
    else
        buffer = CreatePatchBuffer(device, kGfxBufferTargetVertex, kPatchVertexBytes, kTerrainPatchVertexStride, vertices.data());
    patch.vertexBuffer = buffer;
}

GfxBuffer* TerrainRenderer::GetIndexBuffer(uint32_t mask)
{
    // The reference makes a new buffer land in its cache slot, where every patch with that mask
    // finds it. After a failed creation the slot stays null and the next request tries again.
    GfxBuffer*& buffer = m_IndexBuffers[mask & 15];
    if (buffer == nullptr)
        buffer = CreateMaskIndexBuffer(mask);
    return buffer;
}

bool TerrainRenderer::FillPatchVertices(const TerrainPatch& patch, TerrainPatchVertex* vertices) const
{
    // Stored data whose samples fall short of its size, or a patch of another tree.
    const int side = 1 << std::max(0, m_Levels - patch.level);
    // A tree of n levels needs 16 * 2^n + 1 samples a side: 33 for one level, 65 for two. With one
    // level, patches of level 0 have x and z of 0 or 1, and level 1 holds just the root at 0, 0.
    const bool sizesAgree = m_Heightmap.GetWidth() > 0 && m_Heightmap.GetHeights().size() == size_t(m_Heightmap.GetWidth()) * size_t(m_Heightmap.GetHeight()) &&
                            m_Heightmap.GetWidth() == 16 * (1 << m_Levels) + 1 && m_Heightmap.GetHeight() == m_Heightmap.GetWidth() &&
                            patch.level >= 0 && patch.level <= m_Levels && patch.x >= 0 && patch.x < side && patch.z >= 0 && patch.z < side;
    if (!sizesAgree)
        return false;
    // A null array asks for the checks alone. Otherwise it must hold kPatchVertexCount entries,
    // and the three attributes are written interleaved, each stepping by a whole vertex.
    if (vertices != nullptr)
        m_Heightmap.FillPatchVertices(&vertices[0].position, sizeof(TerrainPatchVertex), &vertices[0].normal, sizeof(TerrainPatchVertex), &vertices[0].uv.x,
                                      sizeof(TerrainPatchVertex), patch.x, patch.z, patch.level, &m_Record);
    return true;
}

bool TerrainRenderer::PreparePatchBuffers(TerrainPatch& patch)
{
    if (!FillPatchVertices(patch, nullptr))
    {
        ReleasePatch(patch);
        return false;
    }
    // A rebuild does not write into the buffer the patch holds. That one joins the free list
    // stamped with this frame, and the fill below takes an older one or creates another.
    if ((patch.flags & kPatchRebuildVertices) != 0 && patch.vertexBuffer != nullptr)
    {
        m_FreeVertexBuffers.push_back({m_CurrentFrame, patch.vertexBuffer});
        patch.vertexBuffer = nullptr;
    }
    if ((patch.flags & kPatchRebuildVertices) != 0 || patch.vertexBuffer == nullptr)
    {
        FillPatchVertexBuffer(patch);
        patch.flags &= ~kPatchRebuildVertices;
    }
    if ((patch.flags & kPatchChooseIndices) != 0 || patch.indexBuffer == nullptr)
    {
        // A negative mask, as ReleasePatch leaves it, falls back to 15, the full grid.
        patch.indexBuffer = GetIndexBuffer(uint32_t(patch.stitchMask < 0 ? 15 : patch.stitchMask));
        patch.flags &= ~kPatchChooseIndices;
    }
    // A failed creation gives false here. The flags are cleared by then, but the null pointer
    // alone makes the next call try again.
    return patch.vertexBuffer != nullptr && patch.indexBuffer != nullptr;
}

void TerrainRenderer::ReleasePatch(TerrainPatch& patch)
{
    if (patch.vertexBuffer != nullptr)
        m_FreeVertexBuffers.push_back({m_CurrentFrame, patch.vertexBuffer});
    patch.vertexBuffer = nullptr;
    // Index buffers belong to m_IndexBuffers and are shared between patches, so the patch just
    // forgets its pointer.
    patch.indexBuffer = nullptr;
    patch.stitchMask = -1;
    patch.flags &= ~(kPatchRebuildVertices | kPatchChooseIndices);
}

void TerrainRenderer::UnloadGpuResources()
{
    // Each patch first hands its vertex buffer to the free list, so that emptying the list
    // afterwards reaches them all. The flags are set after ReleasePatch because it clears them.
    for (TerrainPatch& patch : m_Patches)
    {
        ReleasePatch(patch);
        patch.flags |= kPatchRebuildVertices | kPatchChooseIndices;
    }
    for (FreeVertexBuffer& entry : m_FreeVertexBuffers)
        DeleteBuffer(entry.buffer);
    m_FreeVertexBuffers.clear();
    for (GfxBuffer*& buffer : m_IndexBuffers)
        DeleteBuffer(buffer);
    // The format came from the manager and is forgotten, not deleted; the next GetVertexFormat
    // asks for it again.
    m_VertexFormat = nullptr;
}

MeshVertexFormat* TerrainSharedPatchBuffers::GetVertexFormat()
{
    if (m_VertexFormat == nullptr)
    {
        VertexChannelsInfo channels;
        channels.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kVertexFormatFloat, 2};
        m_VertexFormat = GetMeshVertexFormatManager().GetVertexFormat(channels);
    }
    return m_VertexFormat;
}

GfxBuffer* TerrainSharedPatchBuffers::GetVertexBuffer()
{
    if (m_VertexBuffer == nullptr)
    {
        float grid[kPatchVertexCount * 2];
        for (int r = 0; r < kPatchGridSide; ++r)
            for (int c = 0; c < kPatchGridSide; ++c)
            {
                // Each vertex stores its column and row as grid steps from 0 to 16, not as terrain
                // positions: vertex 18 is (1, 1).
                grid[2 * (r * kPatchGridSide + c)] = float(c);
                grid[2 * (r * kPatchGridSide + c) + 1] = float(r);
            }
        m_VertexBuffer = CreatePatchBuffer(GetGfxDevice(), kGfxBufferTargetVertex, sizeof(grid), kPatchGridVertexStride, grid);
    }
    return m_VertexBuffer;
}

GfxBuffer* TerrainSharedPatchBuffers::GetIndexBuffer(uint32_t mask)
{
    GfxBuffer*& buffer = m_IndexBuffers[mask & 15];
    if (buffer == nullptr)
        buffer = CreateMaskIndexBuffer(mask);
    return buffer;
}

bool TerrainSharedPatchBuffers::HasBuffers() const
{
    if (m_VertexBuffer != nullptr)
        return true;
    for (GfxBuffer* buffer : m_IndexBuffers)
        if (buffer != nullptr)
            return true;
    return false;
}

void TerrainSharedPatchBuffers::Release()
{
    DeleteBuffer(m_VertexBuffer);
    for (GfxBuffer*& buffer : m_IndexBuffers)
        DeleteBuffer(buffer);
    m_VertexFormat = nullptr;
}
