#include "Runtime/2D/Sprite/SpriteDrawing.h"

#include <algorithm>
#include <cstring>

#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/2D/SpriteRendererNodeData.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
uint8_t ColorByte(float value)
{
    const float clamped = std::min(std::max(value, 0.0f), 1.0f);
    return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
}
} // namespace

const VertexChannelsInfo& SpriteDrawVertexChannels()
{
    static const VertexChannelsInfo channels = [] {
        VertexChannelsInfo info;
        info.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kVertexFormatFloat, 3};
        info.channels[kShaderChannelColor] = ChannelInfo{0, 12, kVertexFormatColor, 4};
        info.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 16, kVertexFormatFloat, 2};
        return info;
    }();
    return channels;
}

void DrawSpriteNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t, int)
{
    if (nodeIndex >= queue.nodes.size() || !HasGfxDevice())
        return;
    const SpriteRendererNodeData* data = static_cast<const SpriteRendererNodeData*>(queue.nodes[nodeIndex].rendererData);
    if (data == nullptr || data->meshData == nullptr)
        return;
    const SharedMeshData& mesh = *data->meshData;
    const VertexData& source = mesh.m_VertexData;
    const uint32_t vertexCount = source.GetVertexCount();
    const uint32_t indexCount = mesh.GetIndexCount();
    if (vertexCount == 0 || indexCount == 0 || (source.GetChannelMask() & (1u << kShaderChannelVertex)) == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    if (!vbo.GetChunk(kSpriteDrawVertexSize, vertexCount, indexCount, kPrimitiveTriangles, &vertices, &indices))
        return;

    // Flips mirror about the local origin (the pivot); the colour goes into every vertex.
    const float sx = data->flipX != 0 ? -1.0f : 1.0f;
    const float sy = data->flipY != 0 ? -1.0f : 1.0f;
    const uint8_t color[4] = {ColorByte(data->color[0]), ColorByte(data->color[1]), ColorByte(data->color[2]), ColorByte(data->color[3])};
    const StrideIterator positions = source.GetChannelIterator(kShaderChannelVertex);
    const bool hasUVs = (source.GetChannelMask() & (1u << kShaderChannelTexCoord0)) != 0;
    const StrideIterator uvs = hasUVs ? source.GetChannelIterator(kShaderChannelTexCoord0) : StrideIterator();
    uint8_t* out = static_cast<uint8_t*>(vertices);
    for (uint32_t i = 0; i < vertexCount; ++i, out += kSpriteDrawVertexSize)
    {
        const float* p = positions.As<float>(i);
        const float position[3] = {p[0] * sx, p[1] * sy, p[2]};
        std::memcpy(out, position, 12);
        std::memcpy(out + 12, color, 4);
        float uv[2] = {0, 0};
        if (hasUVs)
            std::memcpy(uv, uvs.As<float>(i), 8);
        std::memcpy(out + 16, uv, 8);
    }
    uint16_t* outIndices = static_cast<uint16_t*>(indices);
    for (uint32_t i = 0; i < indexCount; ++i)
    {
        uint32_t index = 0;
        if (mesh.m_IndexFormat == kMeshIndexFormat32)
            std::memcpy(&index, mesh.m_IndexBuffer.data() + static_cast<size_t>(i) * 4, 4);
        else
        {
            uint16_t small = 0;
            std::memcpy(&small, mesh.m_IndexBuffer.data() + static_cast<size_t>(i) * 2, 2);
            index = small;
        }
        outIndices[i] = static_cast<uint16_t>(index);
    }
    vbo.ReleaseChunk(vertexCount, indexCount);

    if (data->maskInteraction != kSpriteMaskInteractionNone)
        device.SetStencilState(GetSpriteMaskStencilState(static_cast<SpriteMaskInteraction>(data->maskInteraction)), 1);
    static const int32_t s_RendererColor = GetPropertyNameID("_RendererColor");
    static const int32_t s_Flip = GetPropertyNameID("_Flip");
    ShaderPropertySheet sheet(kMemTempAlloc);
    sheet.SetVector(s_RendererColor, Vector4f(1, 1, 1, 1));
    sheet.SetVector(s_Flip, Vector4f(1, 1, 0, 0));
    device.SetShaderPropertiesCopied(sheet);
    vbo.DrawChunkWithDeclaration(device.GetVertexDeclaration(SpriteDrawVertexChannels()));
}

void InstallSpriteDrawing() { SpriteRendererDrawRoutine() = &DrawSpriteNode; }
