/*
 * Hands out memory for short-lived vertices and indices and draws what was written there. GetChunk
 * maps the slices, the caller writes, ReleaseChunk ends the writes with the counts really used,
 * and only then may the chunk be drawn. One chunk is held at a time; its slices, counts and
 * topology are the state these calls share. Quads to be emulated take a detour: explicit indices
 * go to a CPU array, and on release ConvertQuads writes triangles from them or from the vertex
 * count.
 */
#include "Runtime/Graphics/Mesh/TransientDynamicVBO.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"

namespace
{
// The caller owns the new object, which keeps a reference to the device and must not outlive it.
DynamicVBO* CreateTransientDynamicVBO(GfxDevice& device)
{
    // The devices of this build draw no quads natively.
    return new TransientDynamicVBO(device, false);
}
} // namespace

TransientDynamicVBO::TransientDynamicVBO(GfxDevice& device, bool nativeQuads) : m_NativeQuads(nativeQuads), m_Device(device), m_QuadIndices(kMemGfxDevice) {}

void TransientDynamicVBO::InstallFactory()
{
    SetDynamicVBOFactory(&CreateTransientDynamicVBO);
}

// A part of zero bytes yields a null pointer and still succeeds, so judge failure by the return
// value alone.
bool TransientDynamicVBO::GetChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexStride, uint32_t indexCount, int32_t topology,
                                   void** outVertices, void** outIndices)
{
    *outVertices = nullptr;
    *outIndices = nullptr;
    m_VertexChunk = TransientBufferDesc();
    m_IndexChunk = TransientBufferDesc();
    m_VertexStride = vertexStride;
    m_IndexStride = indexStride;
    m_VertexCount = vertexCount;
    m_IndexCount = indexCount;
    m_Topology = topology;
    m_HasIndices = indexCount != 0;
    m_IndexBytesMapped = 0;
    m_ConvertedQuads = false;

    bool failed = false;
    uint64_t indexBytes = uint64_t(indexStride) * indexCount;
    if (HasEmulatedQuads())
    {
        // The quads are written on the CPU and turned into triangle indices on release.
        indexBytes = 0;
        // The CPU array holds 16-bit indices, so another stride is refused, even with an index
        // count of 0.
        if (indexStride != 2)
            failed = true;
        else
        {
            // With no indices the array becomes empty, which is how ConvertQuads later tells
            // implicit quads from explicit ones.
            m_QuadIndices.resize_uninitialized(indexCount);
            if (indexCount != 0 && m_QuadIndices.data() == nullptr)
                failed = true;
            else if (indexCount != 0)
                *outIndices = m_QuadIndices.data();
        }
    }
    // Multiplied in 64 bits: 67108864 vertices of 64 bytes make 2^32 bytes, which 32 bits would
    // wrap to 0 and treat as an empty request.
    const uint64_t vertexBytes = uint64_t(vertexStride) * vertexCount;
    if (!failed && vertexBytes != 0)
    {
        ReserveTransientSlice(m_Device, kTransientVertexKind, vertexCount, vertexStride);
        TransientBufferDesc slice;
        slice.kind = kTransientVertexKind;
        m_VertexChunk = ResolveTransientBuffer(slice);
        *outVertices = m_VertexChunk.buffer != nullptr
                           ? m_Device.BeginBufferWrite(m_VertexChunk.buffer, size_t(GetTransientSliceOffset(m_VertexChunk)), size_t(vertexBytes))
                           : nullptr;
        failed = *outVertices == nullptr;
    }
    if (!failed && indexBytes != 0)
    {
        ReserveTransientSlice(m_Device, kTransientIndexKind, indexCount, indexStride);
        TransientBufferDesc slice;
        slice.kind = kTransientIndexKind;
        m_IndexChunk = ResolveTransientBuffer(slice);
        *outIndices = m_IndexChunk.buffer != nullptr
                          ? m_Device.BeginBufferWrite(m_IndexChunk.buffer, size_t(GetTransientSliceOffset(m_IndexChunk)), size_t(indexBytes))
                          : nullptr;
        failed = *outIndices == nullptr;
        m_IndexBytesMapped = indexBytes;
    }
    if (!failed)
        return true;
    // The vertex slice may already be mapped when the index part fails, so this ends its write
    // with 0 bytes. The topology is reset afterwards because converting quads sets it to
    // triangles.
    ReleaseChunk(0, 0);
    m_VertexChunk = TransientBufferDesc();
    m_IndexChunk = TransientBufferDesc();
    m_Topology = -1;
    m_HasIndices = false;
    *outVertices = nullptr;
    *outIndices = nullptr;
    return false;
}

void TransientDynamicVBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
    m_VertexCount = actualVertices;
    m_IndexCount = actualIndices;
    // Read before converting: ConvertQuads sets the topology to triangles, and HasEmulatedQuads is
    // false from then on.
    const bool emulated = HasEmulatedQuads();
    m_ConvertedQuads = emulated;
    if (emulated)
    {
        // Must come before the vertex write ends, because it sets the vertex count to 0 when it
        // gets no index memory.
        ConvertQuads();
        m_QuadIndices.clear_dealloc();
    }
    if (m_VertexChunk.buffer != nullptr)
        m_Device.EndBufferWrite(m_VertexChunk.buffer, size_t(uint64_t(m_VertexCount) * m_VertexStride));
    // Converted implicit quads wrote one list that the draw's pieces share.
    if (m_IndexChunk.buffer != nullptr)
        m_Device.EndBufferWrite(m_IndexChunk.buffer, size_t(emulated ? m_IndexBytesMapped : uint64_t(m_IndexCount) * m_IndexStride));
}

void TransientDynamicVBO::ConvertQuads()
{
    const bool explicitQuads = !m_QuadIndices.empty();
    // Explicit quads are all converted (the draw takes them in pieces); implicit ones
    // count every whole quad of the vertices.
    const uint32_t corners = explicitQuads ? std::min(m_IndexCount, uint32_t(m_QuadIndices.size())) : m_VertexCount;
    // Leftover corners are dropped: 10 corners make 2 quads and 12 indices.
    const uint32_t quads = corners / 4;
    m_IndexStride = 2;
    m_IndexCount = 0;
    m_IndexBytesMapped = 0;
    if (quads != 0)
    {
        // Implicit quads past 16384 vertices are drawn in pieces that reuse these indices,
        // so the list never needs more than that.
        const uint32_t listed = explicitQuads ? quads : std::min(quads, kMaxQuadVertices / 4);
        ReserveTransientSlice(m_Device, kTransientIndexKind, 6 * listed, 2);
        TransientBufferDesc slice;
        slice.kind = kTransientIndexKind;
        m_IndexChunk = ResolveTransientBuffer(slice);
        uint16_t* out = m_IndexChunk.buffer != nullptr ? static_cast<uint16_t*>(m_Device.BeginBufferWrite(
                                                            m_IndexChunk.buffer, size_t(GetTransientSliceOffset(m_IndexChunk)), size_t(12) * listed))
                                                       : nullptr;
        if (out == nullptr)
        {
            // Dropping the slice keeps ReleaseChunk from ending a write that never began, and a
            // vertex count of 0 makes the draw return early.
            m_IndexChunk = TransientBufferDesc();
            m_VertexCount = 0;
        }
        else
        {
            for (uint32_t k = 0; k < listed; ++k)
            {
                uint16_t corner[4];
                for (uint32_t j = 0; j < 4; ++j)
                    corner[j] = explicitQuads ? m_QuadIndices[4 * k + j] : uint16_t(4 * k + j);
                // Splits the quad along the diagonal from corner 0 to corner 2; the second
                // implicit quad gives 4, 5, 6 and 4, 6, 7.
                const uint16_t triangles[6] = {corner[0], corner[1], corner[2], corner[0], corner[2], corner[3]};
                std::copy(triangles, triangles + 6, out + 6 * k);
            }
            // Implicit quads count every whole quad; the draw splits them into pieces.
            m_IndexCount = 6 * (explicitQuads ? listed : quads);
            // Only the bytes written: 20000 implicit vertices list 4096 quads, 49152 bytes,
            // although the index count is 30000.
            m_IndexBytesMapped = uint64_t(12) * listed;
        }
    }
    m_Topology = kPrimitiveTriangles;
}

void TransientDynamicVBO::DrawChunkWithDeclaration(VertexDeclaration* declaration)
{
    if ((m_IndexChunk.buffer != nullptr && m_IndexCount == 0) || m_VertexCount == 0)
        return;
    const uint64_t vertexOffset = GetTransientSliceOffset(m_VertexChunk);
    const uint32_t stride = m_VertexStride != 0 ? m_VertexStride : 1;
    // Draws address vertices by number, so the byte offset is divided by the stride: 320 at stride
    // 32 is vertex 10. The data was written at the byte offset itself, so this relies on slices
    // starting at a multiple of the stride.
    const uint32_t firstVertex = static_cast<uint32_t>((vertexOffset + stride - 1) / stride);
    const bool indexed = m_IndexChunk.buffer != nullptr;
    DrawBuffersRange range;
    range.topology = static_cast<GfxPrimitiveType>(m_Topology);
    range.vertexCount = m_VertexCount;
    if (indexed)
    {
        range.firstIndexByte = static_cast<uint32_t>(GetTransientSliceOffset(m_IndexChunk));
        range.indexCount = m_IndexCount;
        range.baseVertex = firstVertex;
    }
    else
        range.firstVertex = firstVertex;

    VertexStreamSource streams[2];
    streams[0].buffer = m_VertexChunk.buffer;
    streams[0].stride = m_VertexStride;
    int streamCount = 1;
    if (declaration != nullptr && declaration->IsStreamUsed(1))
    {
        uint32_t defaultStride = 0;
        // Sized for the end of the whole chunk, so the pieces drawn further down can share it.
        streams[1].buffer = m_Device.GetScratchGfxBuffer(0, range.baseVertex + range.firstVertex + range.vertexCount, defaultStride);
        streams[1].stride = defaultStride;
        streamCount = 2;
    }
    GfxBuffer* indices = indexed ? m_IndexChunk.buffer : nullptr;
    if (!indexed || !m_ConvertedQuads)
    {
        m_Device.DrawBuffers(indices, m_IndexStride, streams, streamCount, &range, 1, declaration);
        return;
    }
    if (m_HasIndices)
    {
        // Converted explicit quads: pieces of at most 4096 quads, one after another in the
        // index list, so that no quad is left out.
        const uint32_t pieceIndices = kMaxQuadVertices / 4 * 6;
        // 5000 quads are 30000 indices: one draw of 24576, then one of 5424 starting 49152 bytes
        // later. The vertex range stays whole, since an index may name any vertex.
        for (uint32_t first = 0; first < m_IndexCount; first += pieceIndices)
        {
            range.indexCount = std::min(pieceIndices, m_IndexCount - first);
            range.firstIndexByte = static_cast<uint32_t>(GetTransientSliceOffset(m_IndexChunk)) + first * 2;
            m_Device.DrawBuffers(indices, m_IndexStride, streams, streamCount, &range, 1, declaration);
        }
        return;
    }
    // Converted implicit quads: pieces of at most 16384 vertices on the one index list.
    uint32_t remaining = m_VertexCount;
    // Here the base vertex moves and the index list stays put: 20000 vertices draw as 16384 with
    // 24576 indices, then 3616 with 5424. A last piece of fewer than four vertices has no whole
    // quad and is skipped.
    while (remaining != 0)
    {
        const uint32_t piece = std::min(remaining, kMaxQuadVertices);
        range.vertexCount = piece;
        range.indexCount = piece / 4 * 6;
        if (range.indexCount != 0)
            m_Device.DrawBuffers(indices, m_IndexStride, streams, streamCount, &range, 1, declaration);
        range.baseVertex += piece;
        remaining -= piece;
    }
}

void TransientDynamicVBO::RecycleFrameChunks()
{
    RecycleTransientBuffers();
}

// The slices held by this object are not reset here, so call GetChunk again before the next draw.
void TransientDynamicVBO::FreePooledMemory()
{
    ReleaseAllTransientBuffers();
    ReleaseThreadTransientChunks(m_Device);
}
