#pragma once
// The client's dynamic vertex buffer. While the client records, a chunk's memory is
// handed out on the main thread from two holding arrays; its release ships the bytes
// through the command stream (streamed, so a chunk larger than the ring passes) to the
// worker, which writes them into a chunk of the real device's dynamic vertex buffer.
// While the client does not record, every operation goes to the real buffer at once.

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/DynamicVBO.h"

class GfxDeviceClient;
class GfxCommandReader;
class GfxDevice;

// Indices of dynamic chunks are 16-bit.
inline constexpr uint32_t kDynamicVBOIndexStride = 2;

class ThreadedDynamicVBO : public DynamicVBO
{
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient& client) : m_Client(client) {}

    bool GetChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexCount, int32_t topology, void** outVertices, void** outIndices) override;
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk() override { DrawChunkWithDeclaration(nullptr); }
    void DrawChunkWithDeclaration(VertexDeclaration* declaration) override;
    void RecycleFrameChunks() override;
    void FreePooledMemory() override;

    // The worker's side of the chunk command: fills a real chunk, or consumes the bytes
    // when the device cannot take them, so the stream stays in step.
    static void ExecuteChunk(GfxCommandReader& reader, GfxDevice& device);

private:
    GfxDeviceClient& m_Client;
    std::vector<uint8_t> m_Vertices;
    std::vector<uint8_t> m_Indices;
    uint32_t m_VertexStride = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_IndexCount = 0;
    int32_t m_Topology = -1;
    bool m_WantsIndices = false;
    // The last released chunk went to the worker (so its draw does too).
    bool m_Sent = false;
};
