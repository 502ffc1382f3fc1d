// The sprite form of a mesh body: resized vertices with exactly a position and a first
// texture coordinate, and 16-bit index bytes.

#include "Runtime/Graphics/Mesh/SharedMeshData.h"

#include <gtest/gtest.h>

#include <cstring>

// ResizeVertices gets a body with a different channel set, so the test covers a layout change
// together with a grow from 3 to 5 vertices, then a shrink to 2. Normal and colour must disappear
// while the first three positions survive the grow.
TEST(SharedMeshData, SpriteVerticesKeepThePositionsAndHaveOnlyPositionAndFirstTextureCoordinate)
{
    SharedMeshData body(kMemTempAlloc);
    const uint32_t start = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor);
    body.m_VertexData.Resize(3, start, 0, DefaultStreamsLayout, DefaultChannelsLayout);
    StrideIterator positions = body.m_VertexData.GetChannelIterator(kShaderChannelVertex);
    for (uint32_t i = 0; i < 3; ++i)
    {
        const float position[3] = {float(i), float(i) + 0.5f, -float(i)};
        std::memcpy(positions.As<float>(i), position, sizeof(position));
    }

    body.ResizeVertices(5);
    EXPECT_EQ(body.m_VertexData.GetChannelMask(), (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0));
    EXPECT_EQ(body.m_VertexData.GetVertexCount(), 5u);
    // The iterator is fetched again because losing normal and colour and gaining the texture
    // coordinate changes the vertex layout; the earlier one describes the former data.
    StrideIterator kept = body.m_VertexData.GetChannelIterator(kShaderChannelVertex);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(kept.As<float>(i)[0], float(i));
        EXPECT_EQ(kept.As<float>(i)[1], float(i) + 0.5f);
    }
    body.ResizeVertices(2);
    EXPECT_EQ(body.m_VertexData.GetVertexCount(), 2u);
    EXPECT_EQ(body.m_VertexData.GetChannelMask(), (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0));
}

TEST(SharedMeshData, SpriteIndicesAreTwoBytesEachAndKeepTheirFirstBytes)
{
    SharedMeshData body(kMemTempAlloc);
    body.ResizeIndices(3);
    ASSERT_EQ(body.m_IndexBuffer.size(), 6u);
    const uint16_t indices[3] = {7, 8, 9};
    std::memcpy(body.m_IndexBuffer.data(), indices, sizeof(indices));
    // Only the 6 bytes written above are compared, since bytes 6 to 599 have no promised content.
    body.ResizeIndices(300);
    ASSERT_EQ(body.m_IndexBuffer.size(), 600u);
    EXPECT_EQ(std::memcmp(body.m_IndexBuffer.data(), indices, sizeof(indices)), 0) << "grown, the old indices stay";
    // Twice 0x80000002 is 0x100000004, and its low 32 bits leave 4 bytes.
    body.ResizeIndices(0x80000002u);
    EXPECT_EQ(body.m_IndexBuffer.size(), 4u) << "the count is taken modulo 2^31";
}
