// The threaded dynamic vertex buffer: holding arrays on the main thread, chunk, draw and
// pool commands for the worker.
//
// Chunk command: id, an 8-aligned record (vertex stride, index stride, vertex count,
// index count, topology: five 32-bit values and padding), then the vertex bytes and the
// index bytes, each streamed (32-bit length, pieces of at most 4096 bytes) when present.

#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"

#include "Runtime/GfxDevice/threaded/GfxCommandPayloads.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

namespace
{
// The five values take 20 bytes and the alignment rounds the record up to 24. ReleaseChunk writes
// it and ExecuteChunk reads it as this same type, so a changed field changes both ends.
struct alignas(8) DynamicChunkRecord
{
    uint32_t vertexStride = 0;
    // ReleaseChunk leaves this at its default, and ExecuteChunk multiplies by it to get the length
    // of the index bytes.
    uint32_t indexStride = kDynamicVBOIndexStride;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    int32_t topology = -1;
};
}

// While recording, the caller fills arrays owned by this object; the pointers hold until
// ReleaseChunk or the next GetChunk. A request for no vertices succeeds with a null vertex
// pointer, but a zero stride with vertices, or indices without outIndices, fails.
bool ThreadedDynamicVBO::GetChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexCount, int32_t topology, void** outVertices, void** outIndices)
{
    if (!m_Client.IsRecordingCommands())
        return m_Client.GetRealDevice()->GetDynamicVBO().GetChunk(vertexStride, vertexCount, indexCount, topology, outVertices, outIndices);
    *outVertices = nullptr;
    if (outIndices != nullptr)
        *outIndices = nullptr;
    m_VertexStride = vertexStride;
    m_Topology = topology;
    m_VertexCount = 0;
    m_IndexCount = 0;
    // Kept for ReleaseChunk, which otherwise could not tell a chunk that never had indices from
    // one whose indices were not written.
    m_WantsIndices = indexCount != 0;
    m_Sent = false;
    bool usable = true;
    if (vertexCount != 0)
    {
        m_Vertices.resize(size_t(vertexCount) * vertexStride);
        *outVertices = m_Vertices.empty() ? nullptr : m_Vertices.data();
        usable = *outVertices != nullptr;
    }
    if (indexCount != 0)
    {
        m_Indices.resize(size_t(indexCount) * kDynamicVBOIndexStride);
        if (outIndices != nullptr)
            *outIndices = m_Indices.data();
        usable = usable && outIndices != nullptr;
    }
    if (!usable)
    {
        // With the stride at zero, a ReleaseChunk that follows the failure counts no vertices and
        // sends nothing.
        m_VertexStride = 0;
        m_Topology = -1;
        *outVertices = nullptr;
        if (outIndices != nullptr)
            *outIndices = nullptr;
    }
    return usable;
}

// Sends only the part of the arrays that was used, then frees them. The clamp works on whole
// elements: 100 vertices of 20 bytes make 2000 bytes, so a claim of 150 is cut to 100. A second
// call finds empty arrays, sends nothing and clears m_Sent, so later draws are skipped.
void ThreadedDynamicVBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
    if (!m_Client.IsRecordingCommands())
        return m_Client.GetRealDevice()->GetDynamicVBO().ReleaseChunk(actualVertices, actualIndices);
    // Never more than was handed out.
    m_VertexCount = m_VertexStride != 0 ? std::min<uint32_t>(actualVertices, uint32_t(m_Vertices.size() / m_VertexStride)) : 0;
    m_IndexCount = std::min<uint32_t>(actualIndices, uint32_t(m_Indices.size() / kDynamicVBOIndexStride));
    // A chunk without vertices, or one that asked for indices and wrote none, is dropped.
    m_Sent = m_VertexCount != 0 && (m_IndexCount != 0 || !m_WantsIndices);
    if (m_Sent)
    {
        GfxCommandWriter writer(m_Client.GetCurrentStream());
        writer.WriteCommand<kGfxCmd_DynVBOChunk>();
        DynamicChunkRecord record;
        record.vertexStride = m_VertexStride;
        record.vertexCount = m_VertexCount;
        record.indexCount = m_IndexCount;
        record.topology = m_Topology;
        writer.Write(record);
        writer.GetStream().WriteChunkedBlock(m_Vertices.data(), m_VertexCount * m_VertexStride, 4, kGfxStreamChunkSize);
        // Left out entirely when there are no indices; ExecuteChunk makes the same test on the
        // record's count, and the two must agree or the stream is misread.
        if (m_IndexCount != 0)
            writer.GetStream().WriteChunkedBlock(m_Indices.data(), m_IndexCount * kDynamicVBOIndexStride, 4, kGfxStreamChunkSize);
        writer.Submit();
    }
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<uint8_t>().swap(m_Vertices);
    std::vector<uint8_t>().swap(m_Indices);
}

// Draws the chunk last released. m_Sent stays set until the next GetChunk or ReleaseChunk, so one
// chunk can be drawn several times with different declarations.
void ThreadedDynamicVBO::DrawChunkWithDeclaration(VertexDeclaration* declaration)
{
    if (!m_Client.IsRecordingCommands())
    {
        DynamicVBO& real = m_Client.GetRealDevice()->GetDynamicVBO();
        return declaration != nullptr ? real.DrawChunkWithDeclaration(declaration) : real.DrawChunk();
    }
    // Runs before the m_Sent test, so it happens even for a dropped chunk that draws nothing.
    m_Client.BeforeDrawCall();
    if (!m_Sent)
        return;
    GfxCommandWriter writer(m_Client.GetCurrentStream());
    writer.WriteCommand<kGfxCmd_DynVBODrawChunk>(declaration);
    writer.Submit();
}

void ThreadedDynamicVBO::RecycleFrameChunks()
{
    m_Client.OnRealDevice([](GfxDevice& real) {
        if (real.HasDynamicVBO())
            real.GetDynamicVBO().RecycleFrameChunks();
    });
}

void ThreadedDynamicVBO::FreePooledMemory()
{
    if (!m_Client.IsRecordingCommands())
    {
        if (m_Client.GetRealDevice()->HasDynamicVBO())
            m_Client.GetRealDevice()->GetDynamicVBO().FreePooledMemory();
        return;
    }
    // Queued in the stream, so it stays behind the chunks and draws recorded before it.
    GfxCommandWriter writer(m_Client.GetCurrentStream());
    writer.WriteCommand<kGfxCmd_DynVBOFreePooled>();
    writer.Submit();
}

// Worker's side of ReleaseChunk: reads the record, obtains memory from the real buffer and streams
// the bytes straight into it.
void ThreadedDynamicVBO::ExecuteChunk(GfxCommandReader& reader, GfxDevice& device)
{
    const DynamicChunkRecord record = reader.Read<DynamicChunkRecord>();
    ThreadedStreamBuffer& stream = reader.GetStream();
    void* vertices = nullptr;
    void* indices = nullptr;
    bool acquired = false;
    if (device.IsValidState())
        acquired = device.GetDynamicVBO().GetChunk(record.vertexStride, record.vertexCount, record.indexCount, record.topology, &vertices, &indices);
    // The bytes must still be read when no memory was obtained, or the next command would be read
    // from the middle of the vertex data.
    if (!acquired)
        vertices = indices = nullptr;
    // A null destination consumes the bytes without keeping them.
    if (record.vertexCount != 0 && !stream.ReadChunkedBlock(vertices, record.vertexCount * record.vertexStride, 4, kGfxStreamChunkSize))
        reader.MarkBroken();
    if (record.indexCount != 0 && !reader.IsBroken() && !stream.ReadChunkedBlock(indices, record.indexCount * record.indexStride, 4, kGfxStreamChunkSize))
        reader.MarkBroken();
    // Pairs with the successful GetChunk above even when a read failed and the reader is marked
    // broken, so the real buffer is not left with an open chunk.
    if (acquired)
        device.GetDynamicVBO().ReleaseChunk(record.vertexCount, record.indexCount);
}
