// Mesh buffers of a text material: caps, index patterns, what growing and shrinking keep
// and upload in which order, clearing and the reordering of quads, on meshes whose
// uploads are recorded.

#include "ScriptApi/RichText/Materials/RichMeshInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/RichText/RichAssetTestSupport.h"

namespace RichText
{
namespace
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;
using Uploads = std::vector<std::string>;

// The fixture keeps the buffer under test in m_Info and a log of mesh calls in m_Uploads.
// MarkedBuffer returns a reference to m_Info, so QuadMarks and Indices see whatever a test has
// since done to the buffer.
class RichMeshInfoTest : public RichAssetTest
{
protected:
    void SetUp() override
    {
        RichAssetTest::SetUp();
        // The recorder keeps the address of m_Uploads, so tests empty that vector between steps
        // and never replace it.
        NuvroEngine::AddRecordingMeshCalls(World().fakes, &m_Uploads);
    }
    void TearDown() override
    {
        // Members are destroyed after TearDown has run, so the buffer's references to its mesh and
        // arrays are dropped here, ahead of the base class's cleanup.
        m_Info = RichMeshInfo{};
        RichAssetTest::TearDown();
    }
    // A flat buffer whose quads are marked by the x of their positions: quad q at q + 1.
    RichMeshInfo& MarkedBuffer(int32_t quads, int32_t used)
    {
        // Marks start at 1, so a mark of 0 means a quad that was cleared or newly added. The log
        // is emptied last, which keeps the uploads of New out of what a test compares.
        m_Info = RichMeshInfo::New(nullptr, quads);
        for (int32_t v = 0; v < m_Info.vertices->Length(); ++v)
            (*m_Info.vertices)[v] = Vector3{float(v / 4 + 1), float(v % 4), 0.0f};
        m_Info.vertexCount = used * 4;
        m_Uploads.clear();
        return m_Info;
    }
    // Samples the first vertex of each quad, which fits flat buffers of four vertices per
    // character.
    std::vector<float> QuadMarks() const
    {
        std::vector<float> marks;
        for (int32_t v = 0; v < m_Info.vertices->Length(); v += 4)
            marks.push_back((*m_Info.vertices)[v].x);
        return marks;
    }
    std::vector<int32_t> Indices(int32_t from, int32_t count) const
    {
        std::vector<int32_t> indices;
        for (int32_t i = from; i < from + count; ++i)
            indices.push_back((*m_Info.triangles)[i]);
        return indices;
    }

    Uploads m_Uploads;
    RichMeshInfo m_Info{};
};

// 20000 flat characters would need 80000 vertices, so they are cut to 65532 / 4 = 16383.
// Volumetric ones are cut to 65532 / 8 = 8191 whole characters, which is 65528 vertices.
TEST_F(RichMeshInfoTest, SizesAreCappedToOneMesh)
{
    const struct
    {
        int32_t size;
        bool volumetric;
        int32_t vertices;
        int32_t indices;
    } cases[] = {
        {20000, false, 65532, 16383 * 6}, {20000, true, 65528, 8191 * 36}, {16383, false, 65532, 16383 * 6},
        {2, false, 8, 12},                {2, true, 16, 72},                {-3, false, 0, 0},
    };
    for (const auto& c : cases)
    {
        m_Info = RichMeshInfo::New(nullptr, c.size, c.volumetric);
        EXPECT_EQ(m_Info.vertices->Length(), c.vertices) << c.size << " " << c.volumetric;
        EXPECT_EQ(m_Info.colors->Length(), c.vertices);
        EXPECT_EQ(m_Info.triangles->Length(), c.indices);
        // Resizing to the same uncapped request must land on the same cap, or the two paths would
        // disagree about the array lengths.
        m_Info.Resize(c.size, c.volumetric);
        EXPECT_EQ(m_Info.vertices->Length(), c.vertices);
    }
}

TEST_F(RichMeshInfoTest, ANewBufferHasItsIndicesDefaultsAndUploads)
{
    m_Info = RichMeshInfo::New(nullptr, 2);
    // Vertex arrays reach the mesh before the triangles, so no uploaded index names a vertex the
    // mesh does not have yet.
    EXPECT_EQ(m_Uploads, (Uploads{"create", "positions:8", "normals:8", "tangents:8", "triangles:12", "bounds"}));
    // Second quad, s = 4. The checks below read vertices from this quad too, so defaults written
    // for the first character alone would fail.
    EXPECT_EQ(Indices(6, 6), (std::vector<int32_t>{4, 5, 6, 6, 7, 4}));
    const NuvroEngine::Vector4 tangent = (*m_Info.tangents)[7];
    EXPECT_EQ((std::vector<float>{tangent.x, tangent.y, tangent.z, tangent.w}), (std::vector<float>{-1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ((*m_Info.normals)[5].z, -1.0f);
    EXPECT_EQ((*m_Info.colors)[6].a, 255);
    EXPECT_EQ((*m_Info.colors)[6].r, 255);
    EXPECT_EQ(m_Info.vertexCount, 0);

    // A volumetric character uses all 36 entries from its eighth vertex on.
    m_Info = RichMeshInfo::New(nullptr, 2, true);
    // Second character, s = 8, whose indices start at entry 36. Entry 66 is 36 + 30, the start of
    // its back face.
    EXPECT_EQ(Indices(36, 12), (std::vector<int32_t>{8, 9, 10, 10, 11, 8, 12, 13, 9, 9, 8, 12}));
    EXPECT_EQ(Indices(66, 6), (std::vector<int32_t>{15, 14, 13, 13, 12, 15}));

    // A given mesh is cleared and kept.
    Ref<NuvroEngine::Mesh> mesh = m_Info.mesh;
    m_Uploads.clear();
    m_Info = RichMeshInfo::New(mesh, 1);
    EXPECT_EQ(m_Info.mesh.Get(), mesh.Get());
    EXPECT_EQ(m_Uploads.front(), "clear");
}

TEST_F(RichMeshInfoTest, GrowingKeepsTheQuadsAndWritesTheNewOnesIndices)
{
    // Both quads are in use, so the zero mark expected below belongs to the quad that Resize adds.
    RichMeshInfo& info = MarkedBuffer(2, 2);
    (*info.colors)[0] = NuvroEngine::Color32{1, 2, 3, 4};
    info.Resize(3);
    EXPECT_EQ(QuadMarks(), (std::vector<float>{1.0f, 2.0f, 0.0f}));
    EXPECT_EQ((*info.colors)[0].b, 3);
    EXPECT_EQ(Indices(12, 6), (std::vector<int32_t>{8, 9, 10, 10, 11, 8}));
    // Added characters start with zero colours, unlike the opaque white that New writes.
    EXPECT_EQ((*info.colors)[8].a, 0);
    EXPECT_EQ((*info.tangents)[11].x, -1.0f);
    EXPECT_EQ(m_Uploads, (Uploads{"positions:12", "normals:12", "tangents:12", "triangles:18"}));
}

// The reverse of the growing order: 2 * 6 = 12 indices go up before the arrays drop to 2 * 4 = 8
// vertices.
TEST_F(RichMeshInfoTest, ShrinkingUploadsTheTrianglesFirst)
{
    RichMeshInfo& info = MarkedBuffer(3, 3);
    info.Resize(2);
    EXPECT_EQ(QuadMarks(), (std::vector<float>{1.0f, 2.0f}));
    EXPECT_EQ(m_Uploads, (Uploads{"triangles:12", "positions:8", "normals:8", "tangents:8"}));
}

// Four quads with three used, so mark 4 shows whether the unused quad moved. For {2, 0, 1}, place
// 0 receives quad 2, whose mark is 3. The full list moves the unused quad as well, so a list is
// bounded by the buffer and not by vertexCount. Rejected lists leave every quad in place.
TEST_F(RichMeshInfoTest, ReorderingQuads)
{
    const struct
    {
        const char* what;
        std::vector<int32_t> order;  // empty: reverse through kind 1
        int32_t kind;
        std::vector<float> marks;
    } cases[] = {
        {"kind 1 reverses the used quads", {}, 1, {3.0f, 2.0f, 1.0f, 4.0f}},
        {"kind 0 leaves them", {}, 0, {1.0f, 2.0f, 3.0f, 4.0f}},
        {"a list moves quad list[i] to place i", {2, 0, 1}, 0, {3.0f, 1.0f, 2.0f, 4.0f}},
        {"a list of all quads", {3, 2, 1, 0}, 0, {4.0f, 3.0f, 2.0f, 1.0f}},
        {"a repeated entry is no order", {0, 0}, 0, {1.0f, 2.0f, 3.0f, 4.0f}},
        {"an entry past the list is no order", {5, 0}, 0, {1.0f, 2.0f, 3.0f, 4.0f}},
        {"a list longer than the buffer", {0, 1, 2, 3, 4}, 0, {1.0f, 2.0f, 3.0f, 4.0f}},
    };
    for (const auto& c : cases)
    {
        RichMeshInfo& info = MarkedBuffer(4, 3);
        if (c.order.empty())
            info.ReorderQuads(c.kind);
        else
        {
            Ref<ScriptRuntime::Array<int32_t>> order = ScriptRuntime::NewArray<int32_t>(int32_t(c.order.size()));
            for (size_t i = 0; i < c.order.size(); ++i)
                (*order)[int32_t(i)] = c.order[i];
            info.ReorderQuads(order);
            // Sorting by swaps could easily use the caller's list as scratch space; its first
            // entry must still hold the original value.
            EXPECT_EQ((*order)[0], c.order[0]) << c.what;
        }
        EXPECT_EQ(QuadMarks(), c.marks) << c.what;
        // Reordering changes the arrays alone, and uploading them is left to the caller.
        EXPECT_TRUE(m_Uploads.empty()) << c.what;
    }
}

TEST_F(RichMeshInfoTest, ClearingZeroesPositionsAndUploadsOnlyWhenAsked)
{
    RichMeshInfo& info = MarkedBuffer(3, 2);
    // Two used quads put vertexCount at 8, so the third quad is zeroed. The single upload logged
    // further down shows that this call sent none.
    info.ClearTail();
    EXPECT_EQ(QuadMarks(), (std::vector<float>{1.0f, 2.0f, 0.0f}));
    // A start inside a quad is honoured to the vertex: 4 keeps its position and 5 loses it. The
    // upload still sends all 12 positions.
    info.ClearTail(5, true);
    EXPECT_EQ((*info.vertices)[4].x, 2.0f);
    EXPECT_EQ((*info.vertices)[5].x, 0.0f);
    EXPECT_EQ(m_Uploads, (Uploads{"positions:12"}));

    m_Uploads.clear();
    // Declining the upload still resets the bounds, while the form without arguments uploads
    // positions and leaves the bounds alone.
    info.ClearVertices(false);
    EXPECT_EQ(QuadMarks(), (std::vector<float>{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(info.vertexCount, 0);
    EXPECT_EQ(m_Uploads, (Uploads{"bounds"}));
    m_Uploads.clear();
    info.ClearVertices();
    EXPECT_EQ(m_Uploads, (Uploads{"positions:12"}));

    // A destroyed mesh gets nothing.
    NuvroEngine::DestroyFakeEngineObject(info.mesh.Get());
    m_Uploads.clear();
    // A nonzero count shows that clearing still resets the buffer's own state when there is no
    // live mesh to upload to.
    info.vertexCount = 4;
    info.ClearVertices(true);
    info.ClearVertices();
    info.ClearTail(0, true);
    EXPECT_EQ(info.vertexCount, 0);
    EXPECT_TRUE(m_Uploads.empty());
}
} // namespace
} // namespace RichText
