// Drawing a cache entry's material: texts drawn once go through the device's shared
// dynamic buffer; from the second draw on the entry keeps a vertex buffer of all its
// quads and a 16-bit index buffer of two triangles per quad.

#include <cstring>
#include <vector>

#include "Modules/TextRendering/TextGenerationCache.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace TextRendering
{
namespace
{
constexpr uint32_t kTextVertexStride = sizeof(TextLayoutVertex);
// The vertices a 16-bit index can reach, 0 to 65535, which is 16384 quads.
constexpr size_t kMaxBufferedTextVertices = 65536;

void DrawThroughDynamicBuffer(TextGenerationCacheEntry& entry, GfxDevice& device, VertexDeclaration* declaration, int32_t firstQuad, int32_t quadCount)
{
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    const uint32_t vertexCount = uint32_t(quadCount) * 4;
    // On failure drawnOnce stays as it was, so a first draw that got no chunk is tried this way
    // again next time.
    if (!vbo.GetChunk(kTextVertexStride, vertexCount, 0, kPrimitiveQuads, &vertices, &indices) || vertices == nullptr)
        return;
    std::memcpy(vertices, &entry.vertices[size_t(firstQuad) * 4], size_t(vertexCount) * kTextVertexStride);
    // Writing must be finished and the chunk released before it is drawn.
    vbo.ReleaseChunk(vertexCount, 0);
    vbo.DrawChunkWithDeclaration(declaration);
    entry.drawnOnce = true;
}

// Makes both buffers or neither. DrawTextMaterial tests the vertex buffer alone, so one must not
// remain when the index buffer fails.
bool MakeEntryBuffers(TextGenerationCacheEntry& entry, GfxDevice& device)
{
    GfxBufferDesc vertexDesc;
    vertexDesc.size = entry.vertices.size() * kTextVertexStride;
    vertexDesc.target = kGfxBufferTargetVertex;
    vertexDesc.stride = kTextVertexStride;
    entry.vertexBuffer = device.CreateBuffer(vertexDesc);
    if (entry.vertexBuffer == nullptr)
        return false;
    device.UpdateBuffer(entry.vertexBuffer, entry.vertices.data(), 0);

    std::vector<uint16_t> indices;
    indices.reserve(size_t(entry.GetQuadCount()) * 6);
    for (int32_t quad = 0; quad < entry.GetQuadCount(); ++quad)
    {
        // Does not wrap, because the caller limits the vertex count: the last possible quad,
        // 16383, uses 65532 to 65535.
        const uint16_t v = uint16_t(quad * 4);
        // Two triangles that share the diagonal from the first to the third corner; quad 1 gives
        // 5, 6, 4 and 6, 7, 4.
        for (uint16_t index : {uint16_t(v + 1), uint16_t(v + 2), v, uint16_t(v + 2), uint16_t(v + 3), v})
            indices.push_back(index);
    }
    GfxBufferDesc indexDesc;
    indexDesc.size = indices.size() * sizeof(uint16_t);
    indexDesc.target = kGfxBufferTargetIndex;
    indexDesc.stride = sizeof(uint16_t);
    entry.indexBuffer = device.CreateBuffer(indexDesc);
    if (entry.indexBuffer == nullptr)
    {
        device.DeleteBuffer(entry.vertexBuffer);
        entry.vertexBuffer = nullptr;
        return false;
    }
    device.UpdateBuffer(entry.indexBuffer, indices.data(), 0);
    return true;
}
} // namespace

void DrawTextMaterial(TextGenerationCacheEntry& entry, GfxDevice& device, VertexDeclaration* declaration, int32_t material)
{
    if (material < 0 || material >= int32_t(entry.quadsPerMaterial.size()))
        return;
    const int32_t quadCount = entry.quadsPerMaterial[size_t(material)];
    if (quadCount == 0)
        return;
    int32_t firstQuad = 0;
    // With counts {3, 1}, material 1 starts at quad 3.
    for (int32_t m = 0; m < material; ++m)
        firstQuad += entry.quadsPerMaterial[size_t(m)];

    // The flag belongs to the entry, not to the material: once one material of a text has been
    // drawn, drawing another already counts as a later draw.
    if (!entry.drawnOnce)
    {
        DrawThroughDynamicBuffer(entry, device, declaration, firstQuad, quadCount);
        return;
    }
    if (entry.vertexBuffer == nullptr && entry.vertices.size() <= kMaxBufferedTextVertices)
        MakeEntryBuffers(entry, device);
    // Reached when the text has too many vertices or a buffer could not be made. In the latter
    // case the next draw tries to make them again.
    if (entry.vertexBuffer == nullptr)
    {
        DrawThroughDynamicBuffer(entry, device, declaration, firstQuad, quadCount);
        return;
    }
    VertexStreamSource stream;
    stream.buffer = entry.vertexBuffer;
    stream.stride = kTextVertexStride;
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangles;
    // A quad takes six indices of two bytes, so quad 3 starts at byte 36. The stored indices count
    // from the start of the whole vertex buffer, not from the material's first vertex.
    range.firstIndexByte = uint32_t(firstQuad) * 12;
    range.indexCount = uint32_t(quadCount) * 6;
    range.firstVertex = uint32_t(firstQuad) * 4;
    range.vertexCount = uint32_t(quadCount) * 4;
    device.DrawBuffers(entry.indexBuffer, sizeof(uint16_t), &stream, 1, &range, 1, declaration);
}
} // namespace TextRendering
