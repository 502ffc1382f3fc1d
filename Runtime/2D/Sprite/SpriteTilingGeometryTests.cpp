// The sliced and tiled geometry: the sections of the border grid, the tile counts of the
// two tile modes, the limits with their fallback quad, and the fill job on 0 and 2
// workers, including a mesh shrunk between sizing and filling.

#include "Runtime/2D/Sprite/SpriteTilingGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/2D/Sprite/Sprite.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Returns x and y alone, so a wrong value in any further component of the position channel would
// pass unnoticed here.
Vector2f PositionOf(const SharedMeshData& mesh, uint32_t vertex)
{
    const float* p = mesh.m_VertexData.GetChannelIterator(kShaderChannelVertex).As<float>(vertex);
    return Vector2f(p[0], p[1]);
}

Vector2f TexCoordOf(const SharedMeshData& mesh, uint32_t vertex)
{
    const float* uv = mesh.m_VertexData.GetChannelIterator(kShaderChannelTexCoord0).As<float>(vertex);
    return Vector2f(uv[0], uv[1]);
}

uint16_t IndexOf(const SharedMeshData& mesh, uint32_t at)
{
    uint16_t index = 0;
    // The index buffer is addressed in bytes, so the 16-bit index `at` begins at byte at * 2:
    // index 12 is read from bytes 24 and 25. There is no range check; `at` must lie within the
    // buffer.
    std::memcpy(&index, mesh.m_IndexBuffer.data() + at * 2, 2);
    return index;
}

TEST(SpriteTilingSections, BordersPlaceTheGridAndOverflowingBordersShrinkAndDropTheMiddle)
{
    // Positions and drawn sizes are compared for the first and last sections only; those between
    // are checked by index alone.
    struct Row
    {
        Vector4f border;
        Vector2f drawSize;
        // The expected section indices in output order. Empty rows and columns are left out, so
        // borders on the left and right alone give only the middle row: 3, 4, 5.
        std::vector<int> indices;
        Vector2f firstPosition, firstDrawn, lastPosition, lastDrawn;
    };
    // Natural size 1 x 1, origin (0, 0) except where the draw size is negative.
    const Row rows[] = {
        // No border: one centre section over the draw size.
        {{0, 0, 0, 0}, {3, 2}, {4}, {0, 0}, {3, 2}, {0, 0}, {3, 2}},
        {{0.25f, 0.25f, 0.25f, 0.25f}, {2, 2}, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 0}, {0.25f, 0.25f}, {1.75f, 1.75f}, {0.25f, 0.25f}},
        // Width 0.25 under borders of 0.5: both columns halve, the middle goes.
        {{0.25f, 0, 0.25f, 0}, {0.25f, 1}, {3, 5}, {0, 0}, {0.125f, 1}, {0.125f, 0}, {0.125f, 1}},
        // A negative width lays the sections out from origin + size.
        {{0.25f, 0, 0.25f, 0}, {-2, 1}, {3, 4, 5}, {-2, 0}, {0.25f, 1}, {-0.25f, 0}, {0.25f, 1}},
    };
    for (const Row& row : rows)
    {
        SpriteTilingSection sections[9];
        const int count = ComputeSpriteTilingSections(row.border, Vector2f(0, 0), row.drawSize, Vector2f(1, 1), sections);
        // This has to end the test on a mismatch. The loop below reads row.indices up to count,
        // and sections[count - 1] needs at least one section, which the non-empty lists guarantee
        // once the sizes agree.
        ASSERT_EQ(row.indices.size(), static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(row.indices[i], sections[i].index);
        EXPECT_EQ(row.firstPosition, sections[0].position);
        EXPECT_EQ(row.firstDrawn, sections[0].drawnSize);
        // With a width of 2 and a right border of 0.25 the last column starts at 1.75. With a
        // width of -2 the layout starts at -2, so it lands at -2 + 1.75 = -0.25 and the drawn
        // sizes stay positive.
        EXPECT_EQ(row.lastPosition, sections[count - 1].position);
        EXPECT_EQ(row.lastDrawn, sections[count - 1].drawnSize);
    }
}

TEST(SpriteTilingSections, TileCountsOfBothModes)
{
    struct Row
    {
        float drawn, stretch;
        bool adaptive;
        uint32_t vertices;
    };
    const Row rows[] = {
        {2.5f, 0, false, 3 * 4},  // continuous: the partial tile counts
        {2.0f, 0, false, 2 * 4},
        {0.2f, 0.5f, true, 1 * 4}, // adaptive: never below one tile
        {2.4f, 0.5f, true, 2 * 4}, // fraction 0.4 under 0.5 x natural 1
        {2.6f, 0.5f, true, 3 * 4},
    };
    for (const Row& row : rows)
    {
        SpriteTilingSection section;
        section.naturalSize = Vector2f(1, 1);
        // Drawn and natural height are both 1, which gives a single row of tiles, so the vertex
        // count depends on the width alone: 2.5 wide gives 3 tiles and 12 vertices.
        section.drawnSize = Vector2f(row.drawn, 1);
        uint32_t indices = 0, vertices = 0;
        CountSpriteTiledGeometry(row.stretch, kSpriteTilingDrawModeTiled, row.adaptive, &section, 1, indices, vertices);
        EXPECT_EQ(row.vertices, vertices) << row.drawn;
        EXPECT_EQ(row.vertices / 4 * 6, indices) << row.drawn;
        // Both outputs still hold the tiled counts. Expecting exactly 4 therefore also checks that
        // the call overwrites them: adding would give 16 for the first row.
        CountSpriteTiledGeometry(row.stretch, kSpriteTilingDrawModeSliced, row.adaptive, &section, 1, indices, vertices);
        EXPECT_EQ(4u, vertices);
    }
}

// The test parameter is the number of job workers. With 0 the fill can only run on the test's own
// thread; with 2 it may run beside it until the fence is synced.
class SpriteTilingJobTest : public ObjectModelTest, public testing::WithParamInterface<int>
{
protected:
    void RegisterTestClasses() override { RegisterSpriteClass(); }
    void SetUp() override
    {
        // The override has to be in place before InitJobSystem, which starts the workers.
        SetJobWorkerCountOverride(GetParam());
        InitJobSystem();
        ObjectModelTest::SetUp();
        m_Sprite = NewObject<Sprite>();
        // The tests rely on these 100 pixels measuring one world unit, so a drawn size reads
        // directly as a number of tiles.
        m_Sprite->GetStored().m_Rect = Rectf(0, 0, 100, 100);
        // A pivot at the lower-left corner puts that corner of the mesh at (0, 0).
        m_Sprite->GetStored().m_Pivot = Vector2f(0, 0);
        m_Mesh = NuvroNew<SharedMeshData>(kMemSprites, kMemSprites);
    }
    void TearDown() override
    {
        // The fixture's own reference must be the only one left. A higher count means that a job,
        // finished or discarded, still holds the mesh.
        EXPECT_EQ(1, m_Mesh->RefCount());
        m_Mesh->Release();
        Object::DestroyPersistentAware(m_Sprite);
        ObjectModelTest::TearDown();
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
    }
    // Sizes, starts and waits for the job as the renderer does.
    bool Build(const Vector2f& size, int drawMode, bool adaptive, float stretch = 0)
    {
        SpriteTilingJobData job;
        if (!PrepareSpriteTiledMesh(*m_Mesh, size, drawMode, adaptive, *m_Sprite, job, stretch))
            return false;
        JobFence fence;
        ScheduleSpriteTilingJob(job, fence);
        // The mesh may be read only after this wait, because until then a worker may still be
        // writing it.
        SyncFences(&fence, 1);
        return true;
    }
    Sprite* m_Sprite = nullptr;
    SharedMeshData* m_Mesh = nullptr;
};

TEST_P(SpriteTilingJobTest, ContinuousTilingOfTwoAndAHalfTilesEndsWithHalfATile)
{
    ASSERT_TRUE(Build(Vector2f(2.5f, 1), kSpriteTilingDrawModeTiled, false));
    // Three tiles of four vertices; tile n starts at vertex 4n and index 6n. Its corners run lower
    // left, lower right, upper right, upper left.
    ASSERT_EQ(12u, m_Mesh->vertexCount);
    ASSERT_EQ(1u, m_Mesh->subMeshes.size());
    EXPECT_EQ(18u, m_Mesh->subMeshes[0].indexCount);
    // Third column: x 2 .. 2.5 with u 0 .. 0.5; full tiles repeat the whole range.
    EXPECT_EQ(Vector2f(2, 0), PositionOf(*m_Mesh, 8));
    EXPECT_EQ(Vector2f(2.5f, 0), PositionOf(*m_Mesh, 9));
    EXPECT_EQ(Vector2f(2.5f, 1), PositionOf(*m_Mesh, 10));
    EXPECT_EQ(Vector2f(0.5f, 0), TexCoordOf(*m_Mesh, 9));
    // Vertex 6 is the upper right corner of the second tile, 1 * 4 + 2.
    EXPECT_EQ(Vector2f(1, 1), TexCoordOf(*m_Mesh, 6));
    const uint16_t expected[6] = {8, 10, 9, 8, 11, 10};
    for (uint32_t k = 0; k < 6; ++k)
        EXPECT_EQ(expected[k], IndexOf(*m_Mesh, 12 + k));
}

TEST_P(SpriteTilingJobTest, SlicedSectionsStretchOverTheSizeAroundThePivot)
{
    // 25 of 100 pixels make a border of 0.25 units and put the inner texture coordinates at 0.25
    // and 0.75.
    m_Sprite->GetStored().m_Border = Vector4f(25, 25, 25, 25);
    m_Sprite->GetStored().m_Pivot = Vector2f(0.5f, 0.5f);
    ASSERT_TRUE(Build(Vector2f(4, 2), kSpriteTilingDrawModeSliced, false));
    // Nine sections of one quad each. The centred pivot makes the 4 x 2 mesh run from (-2, -1) to
    // (2, 1), whose far corner is vertex 8 * 4 + 2 = 34.
    ASSERT_EQ(36u, m_Mesh->vertexCount);
    EXPECT_EQ(Vector2f(-2, -1), PositionOf(*m_Mesh, 0));
    // The centre section (fifth) spans the middle with the sprite's middle coordinates.
    EXPECT_EQ(Vector2f(-1.75f, -0.75f), PositionOf(*m_Mesh, 16));
    EXPECT_EQ(Vector2f(1.75f, 0.75f), PositionOf(*m_Mesh, 18));
    EXPECT_EQ(Vector2f(0.25f, 0.25f), TexCoordOf(*m_Mesh, 16));
    EXPECT_EQ(Vector2f(0.75f, 0.75f), TexCoordOf(*m_Mesh, 18));
    EXPECT_EQ(Vector2f(2, 1), PositionOf(*m_Mesh, 34));
}

TEST_P(SpriteTilingJobTest, GeometryPastTheLimitLogsBothCountsAndDrawsOneStretchedQuad)
{
    LogCapture log;
    EXPECT_FALSE(Build(Vector2f(200, 100), kSpriteTilingDrawModeTiled, false));
    // 200 x 100 tiles are 20000 quads, hence 80000 vertices and 120000 indices. Only the vertex
    // count exceeds its limit (65534); the indices would have fitted within 196604.
    EXPECT_EQ(1, log.Count("Cannot generate 9 slice most likely because the size is too big. Requires 80000 vertices and 120000 indices"));
    ASSERT_EQ(4u, m_Mesh->vertexCount);
    EXPECT_EQ(12u, m_Mesh->indexBytes);
    EXPECT_EQ(Vector2f(200, 100), PositionOf(*m_Mesh, 2));
    EXPECT_EQ(Vector2f(0, 1), TexCoordOf(*m_Mesh, 1));
    // The fallback quad numbers its corners lower left, upper left, upper right, lower right,
    // unlike a tile of the job. Its triangles still wind clockwise, as the tiles' do.
    const uint16_t expected[6] = {0, 1, 3, 1, 2, 3};
    for (uint32_t k = 0; k < 6; ++k)
        EXPECT_EQ(expected[k], IndexOf(*m_Mesh, k));

    // A zero size gives no geometry: the quad without a message.
    LogCapture quiet;
    EXPECT_FALSE(Build(Vector2f(0, 0), kSpriteTilingDrawModeTiled, false));
    EXPECT_EQ(0, quiet.CountOfType(kLogTypeError));
    EXPECT_EQ(4u, m_Mesh->vertexCount);
}

TEST_P(SpriteTilingJobTest, AMeshShrunkBeforeTheFillDrawsOnlyWhatFitsAndAnUnstartedJobIsLetGo)
{
    SpriteTilingJobData job;
    // Three tiles need 12 vertices and 18 indices; the job's record keeps expecting these whatever
    // happens to the mesh afterwards.
    ASSERT_TRUE(PrepareSpriteTiledMesh(*m_Mesh, Vector2f(3, 1), kSpriteTilingDrawModeTiled, false, *m_Sprite, job, 0));
    // Another preparation resized the mesh in between: room for two tiles only.
    m_Mesh->m_VertexData.Resize(8, 0, 0, DefaultStreamsLayout, DefaultChannelsLayout);
    m_Mesh->m_IndexBuffer.resize_initialized(12 * 2, 0);
    LogCapture log;
    JobFence fence;
    ScheduleSpriteTilingJob(job, fence);
    SyncFences(&fence, 1);
    // The first pair is what the mesh holds when the job runs, the second what the record's
    // sections need.
    EXPECT_EQ(1, log.Count("Only allocated 8,12 but needs 12, 18 for Sprite tiling generation"));
    ASSERT_EQ(1u, m_Mesh->subMeshes.size());
    // Too little room leaves an empty submesh: the two tiles that would have fitted are not drawn
    // either.
    EXPECT_EQ(0u, m_Mesh->subMeshes[0].indexCount);
    EXPECT_EQ(0u, m_Mesh->subMeshes[0].vertexCount);

    SpriteTilingJobData unstarted;
    ASSERT_TRUE(PrepareSpriteTiledMesh(*m_Mesh, Vector2f(2, 1), kSpriteTilingDrawModeTiled, false, *m_Sprite, unstarted, 0));
    // One reference is the fixture's, the other the prepared record's. Discarding must give the
    // latter back, which TearDown checks.
    EXPECT_EQ(2, m_Mesh->RefCount());
    DiscardSpriteTilingJob(unstarted);
    EXPECT_EQ(nullptr, unstarted.record);
}

INSTANTIATE_TEST_SUITE_P(Workers, SpriteTilingJobTest, testing::Values(0, 2));
} // namespace
