// Drawing one sprite node through the device's dynamic geometry: flips and colour written
// into the copied vertices, indices copied, and meshes without geometry not drawn.

#include "Runtime/2D/Sprite/SpriteDrawing.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/2D/SpriteRendererNodeData.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/TestDynamicVBO.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// A quad from (0, 0) to (2, 1) with texture coordinates (x / 2, y).
SharedMeshData* NewDrawnQuad(bool withIndices)
{
    SharedMeshData* mesh = NuvroNew<SharedMeshData>(kMemSprites, kMemSprites);
    mesh->m_VertexData.Resize(4, (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0), 0, DefaultStreamsLayout, DefaultChannelsLayout);
    const float corners[4][2] = {{0, 0}, {0, 1}, {2, 1}, {2, 0}};
    for (uint32_t i = 0; i < 4; ++i)
    {
        float* p = mesh->m_VertexData.GetChannelIterator(kShaderChannelVertex).As<float>(i);
        p[0] = corners[i][0];
        p[1] = corners[i][1];
        p[2] = 0;
        float* uv = mesh->m_VertexData.GetChannelIterator(kShaderChannelTexCoord0).As<float>(i);
        uv[0] = corners[i][0] / 2;
        uv[1] = corners[i][1];
    }
    if (withIndices)
    {
        const uint16_t indices[6] = {0, 1, 3, 1, 2, 3};
        mesh->m_IndexBuffer.resize_initialized(12, 0);
        std::memcpy(mesh->m_IndexBuffer.data(), indices, 12);
    }
    mesh->RefreshView();
    return mesh;
}

class SpriteDrawingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Previous = GetDynamicVBOFactory();
        SetDynamicVBOFactory(&TestDynamicVBO::Create);
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        SetDynamicVBOFactory(m_Previous);
    }
    int Draws() { return TestDynamicVBO::Last() != nullptr && m_Device.HasDynamicVBO() ? TestDynamicVBO::Last()->draws : 0; }
    // Draws one node of `mesh` with the node data's flips and colour.
    void Draw(SharedMeshData* mesh, SpriteRendererNodeData& data)
    {
        data.meshData = mesh;
        RenderNodeQueue queue;
        queue.nodes.resize(1);
        queue.nodes[0].rendererData = &data;
        DrawSpriteNode(queue, 0, 0, 0);
    }
    RecordingGfxDevice m_Device;
    DynamicVBOFactory m_Previous = nullptr;
};

TEST_F(SpriteDrawingTest, FlipsMirrorAboutThePivotAndTheColourGoesIntoEveryVertex)
{
    SharedMeshData* mesh = NewDrawnQuad(true);
    SpriteRendererNodeData data;
    data.flipX = 1;
    const float color[4] = {1, 0.5f, 0, 1};
    std::memcpy(data.color, color, sizeof(color));
    const int before = Draws();
    Draw(mesh, data);
    TestDynamicVBO* vbo = TestDynamicVBO::Last();
    ASSERT_NE(nullptr, vbo);
    EXPECT_EQ(before + 1, vbo->draws);
    EXPECT_EQ(kSpriteDrawVertexSize, vbo->lastStride);
    EXPECT_EQ(4, vbo->releasedVertices);
    EXPECT_EQ(6, vbo->releasedIndices);
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 3, 1, 2, 3}), vbo->indices);
    float position[3];
    std::memcpy(position, vbo->vertices.data() + 2 * kSpriteDrawVertexSize, 12);
    EXPECT_EQ(-2.0f, position[0]);
    EXPECT_EQ(1.0f, position[1]);
    const uint8_t* bytes = vbo->vertices.data() + 2 * kSpriteDrawVertexSize + 12;
    EXPECT_EQ(255, bytes[0]);
    EXPECT_EQ(128, bytes[1]);
    EXPECT_EQ(0, bytes[2]);
    EXPECT_EQ(255, bytes[3]);
    float uv[2];
    std::memcpy(uv, vbo->vertices.data() + 2 * kSpriteDrawVertexSize + 16, 8);
    EXPECT_EQ(1.0f, uv[0]) << "texture coordinates are not mirrored";
    mesh->Release();
}

TEST_F(SpriteDrawingTest, AMeshWithoutIndicesOrWithoutANodeMeshDrawsNothing)
{
    SharedMeshData* mesh = NewDrawnQuad(false);
    SpriteRendererNodeData data;
    Draw(mesh, data);
    const int before = Draws();
    Draw(mesh, data);
    Draw(nullptr, data);
    EXPECT_EQ(before, Draws());
    mesh->Release();
}
} // namespace
