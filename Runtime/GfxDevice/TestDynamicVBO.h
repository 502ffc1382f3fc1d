#pragma once
// Test support: a dynamic vertex buffer that records what its users ask of it. Install it
// with SetDynamicVBOFactory(&TestDynamicVBO::Create); the device owns the instance it makes,
// and TestDynamicVBO::Last() names it.

#include <cstdint>
#include <functional>
#include <vector>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"

class TestDynamicVBO : public DynamicVBO
{
public:
    ~TestDynamicVBO() override
    {
        if (LastSlot() == this)
            LastSlot() = nullptr;
    }

    bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, int32_t topology, void** outVertices, void** outIndices) override
    {
        ++chunks;
        lastStride = stride;
        lastTopology = topology;
        // Filled with a marker, so that a user that does not write the vertices shows.
        vertices.assign(size_t(stride) * vertexCount, 0xCD);
        indices.assign(indexCount, 0xFFFF);
        *outVertices = vertices.data();
        *outIndices = indexCount != 0 ? indices.data() : nullptr;
        return !failChunks;
    }
    void ReleaseChunk(uint32_t vertexCount, uint32_t indexCount) override
    {
        releasedVertices = int(vertexCount);
        releasedIndices = int(indexCount);
    }
    void DrawChunk() override { CountDraw(); }
    void DrawChunkWithDeclaration(VertexDeclaration* declaration) override
    {
        CountDraw();
        lastDeclaration = declaration;
    }

    static DynamicVBO* Create(GfxDevice& device)
    {
        LastSlot() = new TestDynamicVBO();
        LastSlot()->m_Device = &device;
        return LastSlot();
    }
    static TestDynamicVBO* Last() { return LastSlot(); }

    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    uint32_t lastStride = 0;
    int32_t lastTopology = -1;
    VertexDeclaration* lastDeclaration = nullptr;
    int chunks = 0;
    int draws = 0;
    int releasedVertices = -1;
    int releasedIndices = -1;
    bool failChunks = false;
    // The device's draw instance count at each draw.
    std::vector<uint32_t> drawInstanceCounts;
    // Called at each draw, for tests that look at the state a draw sees.
    std::function<void()> onDraw;

private:
    void CountDraw()
    {
        ++draws;
        drawInstanceCounts.push_back(m_Device != nullptr ? m_Device->GetDrawInstanceCount() : 0);
        if (onDraw)
            onDraw();
    }
    GfxDevice* m_Device = nullptr;

    static TestDynamicVBO*& LastSlot()
    {
        static TestDynamicVBO* s_Last = nullptr;
        return s_Last;
    }
};
