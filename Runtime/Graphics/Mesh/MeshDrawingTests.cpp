/*
 * Checks the mesh draws against a recording device, which keeps the range, world matrix and stream
 * count of each draw. The tests share a four-vertex mesh with two sub-meshes and tell its draws
 * apart by their first index byte. They cover which sub-meshes are drawn and with what matrix, the
 * restored world matrix, the cases that draw nothing, and where an extra channel is read from.
 * Recorded draws pile up within a test, so the table-driven tests clear them before each case.
 */
#include "Runtime/Graphics/Mesh/MeshDrawing.h"

#include <gtest/gtest.h>

#include "Runtime/Graphics/Mesh/MeshTestFixture.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
class MeshDrawingTest : public MeshTest
{
protected:
    // Two sub-meshes: a triangle of vertices 0-2 and one of vertices 1-3.
    Mesh* MakeTwoTriangleMesh()
    {
        Mesh* mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
        const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
        SubMesh subMeshes[2];
        for (int i = 0; i < 2; ++i)
        {
            // Three 16-bit indices take 6 bytes, so the sub-meshes start at bytes 0 and 6; the
            // tests identify them by these offsets.
            subMeshes[i].firstByte = uint32_t(i * 6);
            subMeshes[i].indexCount = 3;
            subMeshes[i].topology = kMeshTopologyTriangles;
            // The first sub-mesh covers vertices 0 to 2 and the second 1 to 3, matching the lowest
            // index each one uses.
            subMeshes[i].firstVertex = uint32_t(i);
            subMeshes[i].vertexCount = 3;
        }
        mesh->SetIndexData(kMeshIndexFormat16, indices, 6, subMeshes, 2);
        return mesh;
    }
    static Matrix4x4f Translation(float x)
    {
        Matrix4x4f matrix;
        matrix.SetTranslate(Vector3f(x, 0, 0));
        return matrix;
    }
    static constexpr uint32_t kPositions = 1u << kShaderChannelVertex;
};

TEST_F(MeshDrawingTest, AMatrixDrawDrawsWithTheMatrixAndPutsTheWorldMatrixBack)
{
    Mesh* mesh = MakeTwoTriangleMesh();
    // Differs from the translation of 3 used for the draws, so a matrix left in place by the call
    // would show up in the last check.
    const Matrix4x4f before = Translation(-7);
    m_Device.SetWorldMatrix(before);

    struct Case
    {
        int subMesh;
        std::vector<uint32_t> drawnFirstBytes;
    };
    const Case cases[] = {
        {0, {0}},
        {1, {6}},
        {5, {6}},     // past the last: the last
        {-1, {0, 6}}, // every sub-mesh in order
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.subMesh);
        m_Device.ClearDrawnRanges();
        DrawMeshWithMatrix(kPositions, *mesh, c.subMesh, Translation(3), 1);
        // Stops the test on a mismatch, because the loop below indexes the recorded draws by the
        // expected count.
        ASSERT_EQ(c.drawnFirstBytes.size(), m_Device.GetDrawnRanges().size());
        for (size_t i = 0; i < c.drawnFirstBytes.size(); ++i)
        {
            const RecordingGfxDevice::DrawnRange& drawn = m_Device.GetDrawnRanges()[i];
            EXPECT_EQ(c.drawnFirstBytes[i], drawn.range.firstIndexByte);
            EXPECT_EQ(3u, drawn.range.indexCount);
            EXPECT_FLOAT_EQ(3.0f, drawn.world.Get(0, 3));
        }
        EXPECT_FLOAT_EQ(-7.0f, m_Device.GetWorldMatrix().Get(0, 3)) << "the world matrix is the one before the call";
    }
}

TEST_F(MeshDrawingTest, DrawingAtAPositionUsesItsRotationAndTranslation)
{
    Mesh* mesh = MakeTwoTriangleMesh();
    // A quarter turn about z, half of pi in radians, takes the x axis to y. The first column of
    // the matrix is then (0, 1, 0), which the last two checks read.
    const Quaternionf quarterTurn = AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.5707964f);
    DrawMeshAt(kPositions, *mesh, Vector3f(1, 2, 3), quarterTurn, 0);
    ASSERT_EQ(1u, m_Device.GetDrawnRanges().size());
    const Matrix4x4f& world = m_Device.GetDrawnRanges()[0].world;
    EXPECT_FLOAT_EQ(1.0f, world.Get(0, 3));
    EXPECT_FLOAT_EQ(2.0f, world.Get(1, 3));
    EXPECT_FLOAT_EQ(3.0f, world.Get(2, 3));
    // A tolerance is used because the angle is rounded, so its cosine comes out near zero and not
    // exactly zero.
    EXPECT_NEAR(1.0f, world.Get(1, 0), 1e-6f) << "x turns into y";
    EXPECT_NEAR(0.0f, world.Get(0, 0), 1e-6f);
}

TEST_F(MeshDrawingTest, MeshesWithoutSubMeshesOrVerticesDrawNothing)
{
    Mesh* noIndices = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // The two calls take different paths: -1 loops over the sub-mesh count, while 0 goes straight
    // to DrawMeshSubset and its handling of an empty list.
    DrawMeshWithMatrix(kPositions, *noIndices, Translation(1), -1);
    DrawMeshWithMatrix(kPositions, *noIndices, Translation(1), 0);
    // A sub-mesh whose range names no vertices is empty.
    Mesh* emptyRange = MakeTwoTriangleMesh();
    // The index counts stay at 3, so it is the vertex count alone that has to suppress the draw.
    for (SharedMeshSubMesh& subMesh : emptyRange->GetSharedMeshData().subMeshes)
        subMesh.vertexCount = 0;
    DrawMeshWithMatrix(kPositions, *emptyRange, Translation(1), -1);
    EXPECT_TRUE(m_Device.GetDrawnRanges().empty());
}
// The lightmap UVs of a renderer's extra streams mesh are read from its buffer, after the
// mesh's own stream; a streams mesh of another vertex count is not used, and the channel
// then comes from the device's default stream.
TEST_F(MeshDrawingTest, ASubsetDrawReadsTheChannelsOfTheAdditionalStreams)
{
    Mesh* mesh = MakeTwoTriangleMesh();
    Mesh* streams = MakeMesh();
    // Four vertices, as many as the mesh has, carrying only the second UV channel and no
    // positions.
    streams->ResizeVertices(4, 1u << kShaderChannelTexCoord1, 0, DefaultChannelsLayout, DefaultStreamsLayout);
    Mesh* shortStreams = MakeMesh();
    // One vertex fewer than the mesh, so DrawMeshSubset drops these streams and draws as if none
    // were given.
    shortStreams->ResizeVertices(3, 1u << kShaderChannelTexCoord1, 0, DefaultChannelsLayout, DefaultStreamsLayout);
    constexpr uint32_t kPositionsAndLightmapUVs = kPositions | 1u << kShaderChannelTexCoord1;
    struct Case
    {
        const char* name;
        Mesh* additional;
        int streamCount;
        int defaultStreams;
    };
    // The stream count is 2 in each case, one for positions and one for the UVs, so it can't show
    // where the UVs came from. The number of default streams does: 1 when the device supplies
    // them, 0 when the streams mesh does.
    const Case cases[] = {
        {"alone", nullptr, 2, 1},
        {"with streams", streams, 2, 0},
        {"streams of another vertex count", shortStreams, 2, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Device.ClearDrawnRanges();
        // The call log is cleared along with the draws, since the scratch buffer requests are
        // counted per case.
        m_Device.ClearCalls();
        DrawMeshSubset(kPositionsAndLightmapUVs, *mesh, 1, c.additional);
        ASSERT_EQ(1u, m_Device.GetDrawnRanges().size());
        // Sub-mesh 1 starts at byte 6, so extra streams leave the choice of sub-mesh unchanged.
        EXPECT_EQ(6u, m_Device.GetDrawnRanges()[0].range.firstIndexByte);
        EXPECT_EQ(c.streamCount, m_Device.GetDrawnRanges()[0].streamCount);
        EXPECT_EQ(c.defaultStreams, m_Device.CountCalls("GetScratchGfxBuffer"));
    }
}
} // namespace
