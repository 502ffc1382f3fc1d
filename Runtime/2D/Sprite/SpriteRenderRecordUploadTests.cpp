// The GPU copy of a sprite's mesh: named vertex and index buffers in the mesh's own index
// size, updated in place while the record is their only holder, and replaced rather than
// overwritten while a render node still draws from them.

#include "Runtime/2D/Sprite/SpriteRenderRecord.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/2D/Sprite/SpriteDrawing.h"
#include "Runtime/2D/Sprite/TestSpriteDevice.h"
#include "Runtime/2D/SpriteRendererNodeData.h"
#include "Runtime/2D/SpriteRendering.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"

namespace
{
class SpriteUploadTest : public testing::Test
{
protected:
    void SetUp() override { SetGfxDevice(&m_Device); }
    void TearDown() override { SetGfxDevice(nullptr); }

    // Four vertices and `indices` indices of the given size written into the record's mesh.
    static void FillMesh(SpriteRenderRecord& record, uint32_t indices, bool wideIndices)
    {
        SharedMeshData* mesh = record.AcquireWritableMesh();
        mesh->m_VertexData.Resize(4, (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0), 0, DefaultStreamsLayout, DefaultChannelsLayout);
        mesh->m_IndexFormat = wideIndices ? kMeshIndexFormat32 : kMeshIndexFormat16;
        const uint32_t size = mesh->GetIndexSize();
        mesh->m_IndexBuffer.resize_initialized(size_t(indices) * size, 0);
        for (uint32_t i = 0; i < indices; ++i)
        {
            const uint32_t index = i % 4;
            std::memcpy(mesh->m_IndexBuffer.data() + size_t(i) * size, &index, size);
        }
        mesh->Release();
    }

    TestSpriteDevice m_Device;
};

TEST_F(SpriteUploadTest, TheBuffersAreNamedAndHoldTheIndicesInTheMeshsOwnSize)
{
    struct Case
    {
        const char* name;
        uint32_t indices;
        bool wideIndices;
        size_t indexBytes; // 0: no index buffer
    };
    const Case cases[] = {
        {"16-bit", 6, false, 12},
        {"32-bit", 6, true, 24},
        {"no indices", 0, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int live = m_Device.GetLiveBufferCount();
        {
            SpriteRenderRecord record;
            FillMesh(record, c.indices, c.wideIndices);
            record.UploadBuffers();
            EXPECT_EQ(0, record.uploadDirty);
            const MeshBuffers& buffers = *record.GetBuffers();
            EXPECT_NE(nullptr, buffers.m_VertexFormat);
            ASSERT_NE(nullptr, buffers.m_Streams[0].buffer);
            EXPECT_EQ("Sprite-Mesh-VB", m_Device.names[buffers.m_Streams[0].buffer]);
            EXPECT_EQ(size_t(4) * buffers.m_Streams[0].stride, buffers.m_Streams[0].buffer->GetDesc().size);
            EXPECT_EQ(nullptr, buffers.m_Streams[1].buffer);
            if (c.indexBytes == 0)
                EXPECT_EQ(nullptr, buffers.m_IndexBuffer);
            else
            {
                ASSERT_NE(nullptr, buffers.m_IndexBuffer);
                EXPECT_EQ("Sprite-Mesh-IB", m_Device.names[buffers.m_IndexBuffer]);
                EXPECT_EQ(c.indexBytes, buffers.m_IndexBuffer->GetDesc().size);
            }
        }
        EXPECT_EQ(live, m_Device.GetLiveBufferCount()) << "the record lets its buffers go";
    }
}

TEST_F(SpriteUploadTest, BuffersAreUpdatedInPlaceUnlessANodeStillHoldsThem)
{
    SpriteRenderRecord record;
    FillMesh(record, 6, false);
    record.UploadBuffers();
    MeshBuffers* first = record.GetBuffers();
    GfxBuffer* vertices = first->m_Streams[0].buffer;
    const int updates = m_Device.CountCalls("UpdateBuffer");
    record.uploadDirty = 1;
    record.UploadBuffers();
    EXPECT_EQ(first, record.GetBuffers());
    EXPECT_EQ(vertices, first->m_Streams[0].buffer);
    EXPECT_EQ(updates + 2, m_Device.CountCalls("UpdateBuffer"));

    // A node drawing this frame keeps what it holds; the record uploads into its own.
    first->AddRef();
    record.uploadDirty = 1;
    record.UploadBuffers();
    EXPECT_NE(first, record.GetBuffers());
    EXPECT_EQ(vertices, first->m_Streams[0].buffer);
    EXPECT_NE(nullptr, record.GetBuffers()->m_Streams[0].buffer);
    EXPECT_NE(vertices, record.GetBuffers()->m_Streams[0].buffer);
    first->ReleaseAll(m_Device);
    first->Release();

    // Marking the buffers dirty lets the GPU copies go until the next upload.
    record.MarkBuffersDirty();
    EXPECT_EQ(nullptr, record.GetBuffers()->m_Streams[0].buffer);
    EXPECT_EQ(nullptr, record.GetBuffers()->m_VertexFormat);
    EXPECT_EQ(1, record.uploadDirty);
}

// A sprite renderer's own sliced or tiled mesh: named buffers of its own, replaced (not
// overwritten) while a node still draws from them, and let go with the renderer's data.
TEST_F(SpriteUploadTest, ARenderersOwnMeshGetsBuffersThatANodeKeepsWhileTheyAreReplaced)
{
    const SpriteRenderingServices previous = GetSpriteRenderingServices();
    InstallSpriteDrawing();
    SpriteRenderingServices& services = GetSpriteRenderingServices();
    ASSERT_NE(nullptr, services.updateGpuMesh);
    const int live = m_Device.GetLiveBufferCount();
    SpriteRenderRecord source;
    FillMesh(source, 6, false);
    SpriteRendererRenderData data;
    data.meshData = source.AcquireSharedMesh();
    services.updateGpuMesh(data);
    MeshBuffers* first = static_cast<MeshBuffers*>(data.gpuMesh);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ("Sprite-Mesh-VB", m_Device.names[first->m_Streams[0].buffer]);
    EXPECT_EQ("Sprite-Mesh-IB", m_Device.names[first->m_IndexBuffer]);
    services.updateGpuMesh(data);
    EXPECT_EQ(first, data.gpuMesh) << "updated in place while only the renderer holds them";

    services.holdGpuMesh(first); // a node drawing this frame
    services.updateGpuMesh(data);
    EXPECT_NE(first, data.gpuMesh);
    EXPECT_NE(nullptr, first->m_Streams[0].buffer) << "the node's buffers stay whole";
    services.dropGpuMesh(first);
    services.releaseGpuMesh(data);
    EXPECT_EQ(nullptr, data.gpuMesh);
    data.meshData->Release();
    EXPECT_EQ(live, m_Device.GetLiveBufferCount()) << "the last holder of each lets its GPU buffers go";
    GetSpriteRenderingServices() = previous;
    SpriteRendererDrawRoutine() = nullptr;
    SpriteRendererBatchRoutine() = nullptr;
}
} // namespace
