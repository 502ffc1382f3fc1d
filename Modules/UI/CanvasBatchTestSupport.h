#pragma once
// Test support of the batch building: mesh bodies of quads made straight from their
// layout, and render entries over them, as a canvas renderer would hand them over.

#include <cstring>
#include <vector>

#include "Modules/UI/CanvasRenderList.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Memory/MemoryManager.h"

namespace UI
{
enum class TestMeshColors
{
    kNone,
    kBytes,
    kFloats,
};

// A body of `quads` quads of 10 x 10 units side by side along x (quad q at x = 10q),
// one sub-mesh over all of them, with uv = the corner and the given vertex colours
// (one per vertex, repeated when shorter). The caller owns the one reference.
inline SharedMeshData* MakeTestQuadMesh(uint32_t quads, TestMeshColors colors = TestMeshColors::kNone, const std::vector<ColorRGBAf>& colorValues = {})
{
    SharedMeshData* mesh = NuvroNew<SharedMeshData>(kMemCanvas, kMemCanvas);
    VertexChannelsLayout layout = DefaultChannelsLayout;
    uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
    if (colors != TestMeshColors::kNone)
    {
        mask |= 1u << kShaderChannelColor;
        if (colors == TestMeshColors::kFloats)
            layout.Set(kShaderChannelColor, kVertexFormatFloat, 4);
        else
            layout.Set(kShaderChannelColor, kVertexFormatColor, 4);
    }
    const uint32_t vertexCount = quads * 4;
    mesh->m_VertexData.Resize(vertexCount, mask, 0, DefaultStreamsLayout, layout);
    const StrideIterator positions = mesh->m_VertexData.GetChannelIterator(kShaderChannelVertex);
    const StrideIterator uvs = mesh->m_VertexData.GetChannelIterator(kShaderChannelTexCoord0);
    const StrideIterator colorChannel = mesh->m_VertexData.GetChannelIterator(kShaderChannelColor);
    std::vector<uint16_t> indices;
    for (uint32_t q = 0; q < quads; ++q)
    {
        for (uint32_t v = 0; v < 4; ++v)
        {
            const uint32_t vertex = q * 4 + v;
            *positions.As<Vector3f>(vertex) = Vector3f(10.0f * float(q) + 10.0f * float(v & 1), 10.0f * float(v >> 1), 0.0f);
            *uvs.As<Vector2f>(vertex) = Vector2f(float(v & 1), float(v >> 1));
            if (colors != TestMeshColors::kNone && !colorValues.empty())
            {
                const ColorRGBAf& c = colorValues[vertex % colorValues.size()];
                if (colors == TestMeshColors::kFloats)
                    std::memcpy(colorChannel.As<float>(vertex), &c, 16);
                else
                    *colorChannel.As<ColorRGBA32>(vertex) = ColorRGBA32::FromColorRGBAf(c);
            }
        }
        for (uint16_t index : {0, 1, 2, 2, 1, 3})
            indices.push_back(static_cast<uint16_t>(q * 4 + index));
    }
    mesh->m_IndexBuffer.resize_initialized(indices.size() * 2, 0);
    std::memcpy(mesh->m_IndexBuffer.data(), indices.data(), indices.size() * 2);
    SharedMeshSubMesh subMesh;
    subMesh.firstByte = 0;
    subMesh.indexCount = static_cast<uint32_t>(indices.size());
    subMesh.firstVertex = 0;
    subMesh.vertexCount = vertexCount;
    mesh->subMeshes.push_back(subMesh);
    mesh->RefreshView();
    return mesh;
}

// An entry drawing the whole body with one material, placed at (x, y) on the canvas
// plane; it takes a reference of its own on the body.
inline CanvasRenderEntry MakeTestEntry(SharedMeshData* mesh, int32_t materialID, int32_t textureID, float x, float y, float width = 10.0f,
                                       float height = 10.0f)
{
    CanvasRenderEntry entry;
    entry.SetMeshData(mesh);
    entry.drawnSubMeshCount = 1;
    entry.subMeshes[0] = mesh->subMeshes[0];
    entry.materialIDs[0] = materialID;
    entry.textureID = textureID;
    entry.localBounds = MinMaxAABB(Vector3f(0, 0, 0), Vector3f(width, height, 0));
    entry.matrix = Matrix4x4f(Matrix4x4f::IdentityTag{});
    entry.matrix.Get(0, 3) = x;
    entry.matrix.Get(1, 3) = y;
    entry.UpdateCanvasBounds();
    return entry;
}
} // namespace UI
