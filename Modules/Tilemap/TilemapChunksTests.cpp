// Chunks of the tilemap renderer: which chunk a cell belongs to, the order rows and cells
// are drawn in, the sub-meshes a build makes, the cache's rebuilds and eviction, and the
// draw batches, with the build jobs run on no worker and on two.

#include "Modules/Tilemap/TilemapChunks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "Modules/Tilemap/TilemapChunkDrawing.h"
#include "Modules/Tilemap/TilemapQuadTestSupport.h"
#include "Modules/Tilemap/TilemapTestFixture.h"
#include "Runtime/2D/Sprite/SpriteDrawing.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDeviceBase.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/TestDynamicVBO.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Each test runs on a tilemap with three stored sprites (textures 1 to 3), one identity matrix and
// one white colour. Tests paint cells straight into it, then build either one chunk at once
// through BuildOne or whole ranges as jobs through m_Cache. The test parameter is the number of
// job workers.
class TilemapChunksTest : public TilemapTest, public testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        // The override has to be in place before InitJobSystem for the job system to start with
        // this parameter's worker count.
        SetJobWorkerCountOverride(GetParam());
        InitJobSystem();
        TilemapTest::SetUp();
        m_Quads.Install(Vector4f(1.0f / 16, 1.0f / 16, 16, 16));
        m_Tilemap = MakeTilemapOnGrid();
        for (uint32_t texture = 1; texture <= 3; ++texture)
        {
            // A plain game object stands for the sprite: only its instance ID matters, as the key
            // under which m_Quads finds the texture. The sprite of texture t ends up at index t -
            // 1 of the tilemap's sprite array and of m_Sprites.
            const int32_t sprite = MakeGameObject("Sprite")->GetInstanceID();
            m_Quads.textures[sprite] = texture;
            m_Tilemap->GetTileSpriteArray().push_back({0, PPtr<Object>(sprite)});
            m_Sprites.push_back(sprite);
        }
        m_Tilemap->GetTileMatrixArray().push_back({0, Matrix4x4f::identity});
        m_Tilemap->GetTileColorArray().push_back({0, ColorRGBAf(1, 1, 1, 1)});
        // The settings are a snapshot of the tilemap at this point, so tests change the layout,
        // colour, anchor or pass channels in m_Settings itself.
        m_Settings = MakeTilemapChunkBuildSettings(*m_Tilemap, 32, 32, 0);
        // Without an anchor offset the first corner of a tile lies exactly on its cell: cell (1,
        // 0) starts at position (1, 0), which the order test compares with whole numbers.
        m_Settings.anchorOffset = Vector3f(0, 0, 0);
    }
    void TearDown() override
    {
        // The cached meshes go first, while the tilemap that build jobs read and the job system
        // that runs them still exist. The rest is undone in the reverse order of SetUp.
        m_Cache.Clear();
        m_Quads.Remove();
        TilemapTest::TearDown();
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
    }
    // A cell drawn with the sprite of the texture (1 to 3).
    void Paint(const Vector3Int& cell, uint32_t texture = 1)
    {
        // Textures count from 1 but sprite indices from 0, so texture must be at least 1. The tile
        // replaces whatever the cell held, and no stamp of m_Cache changes: a test that repaints
        // after a cached build has to outdate the chunk itself.
        Tile tile;
        tile.m_TileSpriteIndex = texture - 1;
        tile.m_TileMatrixIndex = 0;
        tile.m_TileColorIndex = 0;
        m_Tilemap->GetTiles()[cell] = tile;
    }
    TilemapChunkMesh* BuildOne(TilemapChunkCoord chunk)
    {
        // The table is made anew for each build, so it includes an animation frame sprite added
        // since the last one. The mesh stores texture IDs and vertices of its own, so the table
        // can be released as soon as the build returns.
        TilemapSpriteTable* table = MakeTilemapSpriteTable(*m_Tilemap);
        // The mesh starts with a count of one, which passes to the caller: every BuildOne needs a
        // matching Release. The build runs on the calling thread, so the sub-meshes can be read
        // without waiting for a fence.
        TilemapChunkMesh* mesh = new TilemapChunkMesh();
        BuildTilemapChunkMesh(*m_Tilemap, m_Settings, *table, chunk, *mesh);
        table->Release();
        return mesh;
    }
    // Where the first vertex of each placed tile of a sub-mesh lies.
    static std::vector<Vector2f> TileCorners(const TilemapChunkSubMesh& subMesh)
    {
        std::vector<Vector2f> corners;
        // A tile of the test quad adds four vertices, so every fourth vertex is the first corner
        // of a tile, and the result lists the tiles in the order they were built.
        for (size_t i = 0; i < subMesh.vertices.size(); i += 4)
            corners.push_back(Vector2f(subMesh.vertices[i].position[0], subMesh.vertices[i].position[1]));
        return corners;
    }

    Tilemap* m_Tilemap = nullptr;
    // Instance IDs of the stored sprites; m_Sprites[2] is the one with texture 3.
    std::vector<int32_t> m_Sprites;
    TilemapChunkBuildSettings m_Settings;
    TilemapChunkCache m_Cache;
    TilemapQuadSprites m_Quads;
};

// Plain layouts need a division that rounds down: with chunks of 4, cell x = -1 belongs to chunk
// -1 and x = -5 to chunk -2, where truncation would give 0 and -1. The cell's z plays no part, as
// (3, 3, 5) shows.
TEST_P(TilemapChunksTest, CellsBelongToTheChunkOfTheirLatticeRectangle)
{
    struct Case
    {
        int32_t sortOrder;
        bool hexagon;
        Vector3Int cell;
        TilemapChunkCoord chunk;
    };
    // Chunks of 4 x 4; hexagon rows are skewed by m / 2, m = s + j * k.
    const Case cases[] = {
        {0, false, Vector3Int(0, 0, 0), {0, 0}},
        {0, false, Vector3Int(3, 3, 5), {0, 0}},
        {0, false, Vector3Int(4, 0, 0), {1, 0}},
        {0, false, Vector3Int(-1, -1, 0), {-1, -1}},
        {3, false, Vector3Int(-5, 8, 0), {-2, 2}},
        {0, true, Vector3Int(-1, 1, 0), {0, 0}},
        {0, true, Vector3Int(-2, 1, 0), {-1, 0}},
        {0, true, Vector3Int(-2, 3, 0), {0, 0}},
        {0, true, Vector3Int(3, 3, 0), {1, 0}},
        {1, true, Vector3Int(4, 2, 0), {0, 0}},
        {1, true, Vector3Int(4, 1, 0), {1, 0}},
        {2, true, Vector3Int(-2, 3, 0), {0, 0}},
        {2, true, Vector3Int(-3, 3, 0), {-1, 0}},
        {3, true, Vector3Int(-2, 3, 0), {0, 0}},
    };
    for (const Case& test : cases)
    {
        // The hexagon cases sit on either side of a chunk edge. In sort order 0, row 1 is shifted
        // by -1, so chunk 0 holds x from -1 to 2 there and x = -2 falls to chunk -1. In sort order
        // 2 rows are built downward, so y = 3 is build row 0; its shift is -2, which puts x = -2
        // in chunk 0 and x = -3 in chunk -1.
        TilemapChunkLayout layout{4, 4, test.sortOrder, test.hexagon};
        const TilemapChunkCoord chunk = layout.ChunkOf(test.cell);
        EXPECT_EQ(chunk.x, test.chunk.x) << test.sortOrder << " " << test.hexagon << " " << test.cell.x << "," << test.cell.y;
        EXPECT_EQ(chunk.y, test.chunk.y) << test.sortOrder << " " << test.hexagon << " " << test.cell.x << "," << test.cell.y;
    }
}

// ChunkOf and the build's own walk over rows and cells have to agree in all eight layouts. If they
// differed, a cell at a chunk edge would be drawn twice or not at all. The painted square reaches
// from -6 to 5 on both axes, so negative cells and partly filled chunks are covered.
TEST_P(TilemapChunksTest, EveryPaintedCellIsBuiltOnceInTheChunkItBelongsTo)
{
    for (int32_t y = -6; y < 6; ++y)
        for (int32_t x = -6; x < 6; ++x)
            Paint(Vector3Int(x, y, 0));
    for (bool hexagon : {false, true})
        for (int32_t sortOrder = 0; sortOrder < 4; ++sortOrder)
        {
            m_Settings.layout = TilemapChunkLayout{4, 4, sortOrder, hexagon};
            uint32_t built = 0;
            std::map<std::pair<int32_t, int32_t>, uint32_t> expected;
            for (const auto& [cell, tile] : m_Tilemap->GetTiles())
            {
                const TilemapChunkCoord chunk = m_Settings.layout.ChunkOf(cell);
                // The expected counts come from ChunkOf alone. Without the hexagon skew, chunk -2
                // covers -8 to -5 and so has two painted columns: a corner chunk counts 2 x 2 = 4
                // cells and an inner one 16.
                ++expected[{chunk.x, chunk.y}];
            }
            for (const auto& [chunk, count] : expected)
            {
                TilemapChunkMesh* mesh = BuildOne(TilemapChunkCoord{chunk.first, chunk.second});
                EXPECT_EQ(mesh->tileCount, count) << sortOrder << " " << hexagon << " chunk " << chunk.first << "," << chunk.second;
                built += mesh->tileCount;
                mesh->Release();
            }
            // 12 x 12 cells. The per-chunk counts could only add up to this if no painted cell was
            // skipped or shared between chunks.
            EXPECT_EQ(built, 144u) << sortOrder << " " << hexagon;
        }
}

// The order of the quads in the vertex list is the order in which tiles cover one another. Sort
// order 1, for example, goes through row 0 from right to left, then row 1: (1, 0), (0, 0), (1, 1),
// (0, 1).
TEST_P(TilemapChunksTest, SortOrderDecidesWhichRowAndCellComeFirst)
{
    for (const Vector3Int& cell : {Vector3Int(0, 0, 0), Vector3Int(1, 0, 0), Vector3Int(0, 1, 0), Vector3Int(1, 1, 0)})
        Paint(cell);
    struct Case
    {
        int32_t sortOrder;
        std::vector<Vector2f> corners;
    };
    const Case cases[] = {
        {0, {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1)}},
        {1, {Vector2f(1, 0), Vector2f(0, 0), Vector2f(1, 1), Vector2f(0, 1)}},
        {2, {Vector2f(0, 1), Vector2f(1, 1), Vector2f(0, 0), Vector2f(1, 0)}},
        {3, {Vector2f(1, 1), Vector2f(0, 1), Vector2f(1, 0), Vector2f(0, 0)}},
    };
    for (const Case& test : cases)
    {
        m_Settings.layout = TilemapChunkLayout{32, 32, test.sortOrder, false};
        TilemapChunkMesh* mesh = BuildOne(TilemapChunkCoord{0, 0});
        ASSERT_EQ(mesh->subMeshes.size(), 1u);
        EXPECT_EQ(TileCorners(mesh->subMeshes[0]), test.corners) << test.sortOrder;
        mesh->Release();

        // Chunks follow the same order.
        std::vector<std::pair<int32_t, int32_t>> chunks;
        TilemapChunkRange range{{0, 0}, {1, 1}};
        m_Settings.layout.ForEachChunk(range, [&](TilemapChunkCoord coord) { chunks.push_back({coord.x, coord.y}); });
        // The 2 x 2 chunks have the same coordinates as the 2 x 2 cells, so the expected corners
        // serve again as the expected chunk order.
        std::vector<std::pair<int32_t, int32_t>> expected;
        for (const Vector2f& corner : test.corners)
            expected.push_back({int32_t(corner.x), int32_t(corner.y)});
        EXPECT_EQ(chunks, expected) << test.sortOrder;
    }
}

// Tiles are grouped by texture, not by runs of neighbours, and a group is closed when another quad
// would take it to the index limit.
TEST_P(TilemapChunksTest, SubMeshesSplitByTextureAndByTheIndexLimit)
{
    // Two textures in one chunk: two sub-meshes.
    Paint(Vector3Int(0, 0, 0), 1);
    Paint(Vector3Int(1, 0, 0), 2);
    Paint(Vector3Int(2, 0, 0), 1);
    TilemapChunkMesh* mesh = BuildOne(TilemapChunkCoord{0, 0});
    ASSERT_EQ(mesh->subMeshes.size(), 2u);
    EXPECT_EQ(mesh->subMeshes[0].textureID, 1u);
    // The tiles at x = 0 and x = 2 share the first sub-mesh although a tile of another texture
    // lies between them: two quads, eight vertices.
    EXPECT_EQ(mesh->subMeshes[0].vertices.size(), 8u);
    EXPECT_EQ(mesh->subMeshes[1].textureID, 2u);
    EXPECT_EQ(mesh->subMeshes[1].indices, (std::vector<uint16_t>{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(mesh->tileCount, 3u);
    mesh->Release();

    // 1000 quads of one texture: groups of 666 (3996 indices) and the rest.
    m_Tilemap->GetTiles().clear();
    // The cells fill rows 0 to 30 and the first 8 cells of row 31, so they all fit the one 32 x 32
    // chunk and only the limits can split them.
    for (int32_t i = 0; i < 1000; ++i)
        Paint(Vector3Int(i % 32, i / 32, 0));
    mesh = BuildOne(TilemapChunkCoord{0, 0});
    ASSERT_EQ(mesh->subMeshes.size(), 2u);
    // A group must stay below 4000 indices: 666 quads make 3996, and one more would make 4002.
    // Their 2664 vertices are far from the vertex limit, so the index limit decides here.
    EXPECT_EQ(mesh->subMeshes[0].indices.size(), 3996u);
    EXPECT_EQ(mesh->subMeshes[1].vertices.size(), 4u * 334u);
    EXPECT_EQ(mesh->subMeshes[1].indices[0], 0) << "indices count from the sub-mesh's own vertices";
    EXPECT_EQ(mesh->tileCount, 1000u);
    mesh->Release();
}

// A tile index with no entry behind it must not fall back to a stored entry or read past the
// array.
TEST_P(TilemapChunksTest, ValuesOutsideTheirArraysDrawAsIdentityAndWhite)
{
    // Entry 0 gets a visible offset and a transparent black colour, so a fallback to it would
    // show: x would be 2.75 instead of 2.25 and the colour would not be white.
    m_Tilemap->GetTileMatrixArray()[0].m_Data.SetTranslate(Vector3f(0.5f, 0, 0));
    m_Tilemap->GetTileColorArray()[0].m_Data = ColorRGBAf(0, 0, 0, 0);
    m_Settings.color = ColorRGBAf(1, 1, 1, 1);
    Tile tile;
    tile.m_TileSpriteIndex = 0;
    // Both arrays hold a single entry, so 7 and 9 are past their ends.
    tile.m_TileMatrixIndex = 7;
    tile.m_TileColorIndex = 9;
    m_Tilemap->GetTiles()[Vector3Int(2, 1, 0)] = tile;
    m_Settings.anchorOffset = Vector3f(0.25f, 0.25f, 0);
    TilemapChunkMesh* mesh = BuildOne(TilemapChunkCoord{0, 0});
    ASSERT_EQ(mesh->subMeshes.size(), 1u);
    const TilemapChunkVertex& first = mesh->subMeshes[0].vertices[0];
    // Cell (2, 1) plus the anchor offset of 0.25 on both axes, with nothing added by a matrix.
    EXPECT_EQ(first.position[0], 2.25f);
    EXPECT_EQ(first.position[1], 1.25f);
    const float white[4] = {1, 1, 1, 1};
    EXPECT_EQ(first.color, PackSpriteNodeColor(white));
    mesh->Release();
}

// The pass channels of the settings decide whether a chunk of a plain sprite carries normals and
// tangents; the build then supplies and turns them.
TEST_P(TilemapChunksTest, NormalsAndTangentsJoinWhenThePassesReadThemAndTurnWithTheTile)
{
    Matrix4x4f quarterTurn = Matrix4x4f::identity;
    quarterTurn.Get(0, 0) = 0;
    quarterTurn.Get(0, 1) = -2; // scaled too: the directions stay of length one
    quarterTurn.Get(1, 0) = 2;
    quarterTurn.Get(1, 1) = 0;
    m_Tilemap->GetTileMatrixArray().push_back({1, quarterTurn});
    Paint(Vector3Int(0, 0, 0));
    // Paint always assigns matrix 0, so the tile is pointed at the quarter turn, entry 1,
    // afterwards.
    m_Tilemap->GetTiles()[Vector3Int(0, 0, 0)].m_TileMatrixIndex = 1;
    struct Row
    {
        uint32_t passChannels;
        bool normals;
        bool tangents;
    };
    const Row rows[] = {
        {0, false, false},
        {1u << kShaderChannelNormal, true, false},
        {(1u << kShaderChannelNormal) | (1u << kShaderChannelTangent), true, true},
        {1u << kShaderChannelTexCoord1, false, false}, // only the normal and tangent are added
    };
    for (const Row& row : rows)
    {
        m_Settings.passChannels = row.passChannels;
        TilemapChunkMesh* mesh = BuildOne(TilemapChunkCoord{0, 0});
        ASSERT_EQ(mesh->subMeshes.size(), 1u);
        const TilemapChunkSubMesh& subMesh = mesh->subMeshes[0];
        EXPECT_EQ(subMesh.channels & kTilemapChunkBaseChannels, kTilemapChunkBaseChannels);
        EXPECT_EQ((subMesh.channels & (1u << kShaderChannelNormal)) != 0, row.normals) << row.passChannels;
        EXPECT_EQ((subMesh.channels & (1u << kShaderChannelTangent)) != 0, row.tangents) << row.passChannels;
        // A channel that is not carried leaves its array empty instead of filled with defaults, so
        // readers must check the channel bits before indexing it.
        EXPECT_EQ(subMesh.normals.size(), row.normals ? 4u : 0u);
        // The corners (0, 1) and (1, 0) turned and doubled.
        EXPECT_EQ(Vector2f(subMesh.vertices[1].position[0], subMesh.vertices[1].position[1]), Vector2f(-2, 0));
        EXPECT_EQ(Vector2f(subMesh.vertices[3].position[0], subMesh.vertices[3].position[1]), Vector2f(0, 2));
        EXPECT_EQ(subMesh.tangents.size(), row.tangents ? 4u : 0u);
        if (row.normals)
        {
            EXPECT_EQ(subMesh.normals[2], Vector3f(0, 0, -1)) << "a flat sprite faces the camera";
        }
        if (row.tangents)
        {
            // The tangent starts along x and the turn takes it to y. The matrix alone would give
            // (0, 2, 0); the length is brought back to one, and w, the handedness, passes through
            // unchanged.
            EXPECT_EQ(subMesh.tangents[2], Vector4f(0, 1, 0, -1)) << "the tangent turns with the tile";
        }
        mesh->Release();
    }
}

// Further sets depend on the sprite's mesh and not on the passes. They are followed from the mesh
// through the chunk into the bytes of a draw batch.
TEST_P(TilemapChunksTest, FurtherTextureCoordinateSetsOfTheSpriteReachTheChunkAndItsBatchLayout)
{
    Paint(Vector3Int(1, 0, 0));
    struct Row
    {
        uint32_t spriteSets; // further sets the sprite has
        // Position, colour and first texture coordinate take 12 + 4 + 8 = 24 bytes, and a further
        // set adds two floats, 8 bytes.
        uint32_t stride;
    };
    const uint32_t uv1 = 1u << kShaderChannelTexCoord1;
    const uint32_t uv2 = 1u << kShaderChannelTexCoord2;
    const uint32_t uv7 = 1u << kShaderChannelTexCoord7;
    const Row rows[] = {
        {0, 24},
        {uv1 | uv2, 24 + 16},
        {uv2 | uv7, 24 + 16}, // sets need not be contiguous
    };
    for (const Row& row : rows)
    {
        // The shared quad with the row's sets: set k (channel 5 + k) of corner i holds
        // (10 k + i, -10 k - i).
        m_Quads.quad->Release();
        // A new quad for each row, so that sets of the previous row cannot linger.
        m_Quads.quad = NewUnitQuadMesh();
        SharedMeshData& quad = *m_Quads.quad;
        if (row.spriteSets != 0)
            quad.m_VertexData.Resize(4, row.spriteSets, 0, DefaultStreamsLayout, DefaultChannelsLayout);
        for (int channel = kShaderChannelTexCoord1; channel <= kShaderChannelTexCoord7; ++channel)
        {
            if ((row.spriteSets & (1u << channel)) == 0)
                continue;
            // Channel 11 gives k = 7, so its corner 2 holds (72, -72). As i stays below 10 and the
            // second float is negative, a mix-up of sets, corners or components changes a compared
            // value.
            const float k = float(channel - kShaderChannelTexCoord0);
            for (uint32_t i = 0; i < 4; ++i)
            {
                float* uv = quad.m_VertexData.GetChannelIterator(channel).As<float>(i);
                uv[0] = 10 * k + float(i);
                uv[1] = -10 * k - float(i);
            }
        }
        quad.RefreshView();

        TilemapChunkMesh* mesh = BuildOne(TilemapChunkCoord{0, 0});
        ASSERT_EQ(mesh->subMeshes.size(), 1u);
        const TilemapChunkSubMesh& subMesh = mesh->subMeshes[0];
        EXPECT_EQ(subMesh.channels, kTilemapChunkBaseChannels | row.spriteSets);
        const uint32_t sets = TilemapChunkTexCoordSets(subMesh.channels);
        // The sets lie interleaved per vertex: with two sets, corner i has its pairs at 2 * i and
        // 2 * i + 1, eight pairs in all.
        ASSERT_EQ(subMesh.texCoords.size(), 4u * sets);
        EXPECT_EQ(TilemapBatchVertexStride(subMesh.channels), row.stride);

        // Through the batch layout: every set at its own offset, the first texture
        // coordinate and the position as before.
        const VertexChannelsInfo layout = TilemapBatchVertexChannels(subMesh.channels);
        // The filler keeps bytes that the writer leaves out from looking like written zeros.
        std::vector<uint8_t> written(size_t(row.stride) * 4, 0xCD);
        Matrix4x4f shift = Matrix4x4f::identity;
        // The shift must reach the positions only; the texture coordinates are compared unshifted
        // below.
        shift.SetTranslate(Vector3f(0, 5, 0));
        WriteTilemapBatchVertices(subMesh, shift, subMesh.channels, written.data());
        for (uint32_t i = 0; i < 4; ++i)
        {
            const uint8_t* vertex = written.data() + size_t(i) * row.stride;
            float position[3];
            // The batch is a plain byte array, so floats are copied out of it instead of being
            // read through a cast pointer.
            std::memcpy(position, vertex, sizeof(position));
            EXPECT_EQ(Vector2f(position[0], position[1]), Vector2f(subMesh.vertices[i].position[0], subMesh.vertices[i].position[1] + 5));
            float uv0[2];
            std::memcpy(uv0, vertex + layout.channels[kShaderChannelTexCoord0].offset, sizeof(uv0));
            EXPECT_EQ(Vector2f(uv0[0], uv0[1]), Vector2f(subMesh.vertices[i].uv[0], subMesh.vertices[i].uv[1]));
            for (int channel = kShaderChannelTexCoord1; channel <= kShaderChannelTexCoord7; ++channel)
            {
                const bool carried = (row.spriteSets & (1u << channel)) != 0;
                // A set that the sprite lacks must have no place in the layout. With sets 2 and 7
                // the offsets cannot be worked out from the channel number, so they are taken from
                // the layout.
                EXPECT_EQ(layout.channels[channel].IsValid(), carried) << channel;
                if (!carried)
                    continue;
                const float k = float(channel - kShaderChannelTexCoord0);
                float uv[2];
                std::memcpy(uv, vertex + layout.channels[channel].offset, sizeof(uv));
                EXPECT_EQ(Vector2f(uv[0], uv[1]), Vector2f(10 * k + float(i), -10 * k - float(i))) << "channel " << channel << " corner " << i;
            }
        }
        mesh->Release();
    }
}

// Frame sprites follow the stored ones in the sprite table: with three stored sprites, frame 0 is
// entry 3.
TEST_P(TilemapChunksTest, AnAnimatedTileDrawsItsFrameSpriteAndAFrameOutsideTheListDrawsNothing)
{
    Paint(Vector3Int(0, 0, 0), 1);
    m_Tilemap->SetAnimationFrameSprite(Vector3Int(0, 0, 0), m_Sprites[2]);
    const Tile& tile = m_Tilemap->GetTiles().at(Vector3Int(0, 0, 0));
    ASSERT_NE(tile.m_TileFlags & kTileFlagAnimationFrame, 0);
    TilemapChunkMesh* mesh = BuildOne(TilemapChunkCoord{0, 0});
    ASSERT_EQ(mesh->subMeshes.size(), 1u);
    EXPECT_EQ(mesh->subMeshes[0].textureID, 3u) << "the frame's sprite, from the run-time list";
    mesh->Release();

    // A frame index past the run-time list names no sprite at all, not a stored one.
    m_Tilemap->GetTiles().at(Vector3Int(0, 0, 0)).m_RuntimeFrameIndex = 1;
    mesh = BuildOne(TilemapChunkCoord{0, 0});
    EXPECT_TRUE(mesh->subMeshes.empty());
    EXPECT_EQ(mesh->tileCount, 0u);
    mesh->Release();
}

// BuildChunks compares a chunk's build stamp with the target stamp and schedules only chunks that
// are missing or lower. A new entry starts at -1, so a first build for target 0 covers the whole
// range.
TEST_P(TilemapChunksTest, OnlyMissingOrOutdatedChunksAreRebuilt)
{
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            Paint(Vector3Int(x, y, 0));
    m_Settings.layout = TilemapChunkLayout{4, 4, 0, false};
    const TilemapChunkRange range{{0, 0}, {1, 1}};
    EXPECT_EQ(m_Cache.BuildChunks(range, 0, *m_Tilemap, m_Settings), 4u);
    EXPECT_TRUE(m_Cache.AllCurrent(range, m_Settings.layout));
    EXPECT_EQ(m_Cache.BuildChunks(range, 0, *m_Tilemap, m_Settings), 0u);

    // One changed cell outdates only its chunk.
    m_Cache.Find(m_Settings.layout.ChunkOf(Vector3Int(5, 1, 0)))->buildStamp = -1;
    EXPECT_FALSE(m_Cache.AllCurrent(range, m_Settings.layout));
    EXPECT_EQ(m_Cache.BuildChunks(range, 0, *m_Tilemap, m_Settings), 1u);

    // A change of the whole map (a new change stamp) outdates every chunk.
    m_Cache.changeStamp = 3;
    // The chunks were built for stamp 0, which is below 3, so the four of them are scheduled
    // again.
    EXPECT_EQ(m_Cache.BuildChunks(range, 3, *m_Tilemap, m_Settings), 4u);
    std::vector<TilemapChunkMesh*> meshes;
    // The list gets a reference of its own to each mesh, as a render node would; these references
    // are what forces a new mesh further down.
    m_Cache.CollectVisibleChunks(range, m_Settings.layout, 1, meshes);
    ASSERT_EQ(meshes.size(), 4u);
    for (TilemapChunkMesh* mesh : meshes)
    {
        // The builds may still be running, so the tile count can only be read after waiting.
        mesh->SyncBuild();
        EXPECT_EQ(mesh->tileCount, 16u);
    }

    // A chunk whose mesh a render node still holds is built into a new mesh.
    m_Cache.Find(TilemapChunkCoord{0, 0})->buildStamp = -1;
    m_Cache.BuildChunks(range, 3, *m_Tilemap, m_Settings);
    // Sort order 0 visits chunk (0, 0) first, so meshes[0] is its mesh. Filling that mesh in place
    // would change data that its other holder may be drawing.
    EXPECT_NE(m_Cache.Find(TilemapChunkCoord{0, 0})->mesh, meshes[0]);
    EXPECT_EQ(meshes[0]->tileCount, 16u) << "the node keeps what it drew";
    for (TilemapChunkMesh* mesh : meshes)
        mesh->Release();
}

// No cell is painted: chunks without tiles are cached as well, and only the bookkeeping of the
// cache matters here.
TEST_P(TilemapChunksTest, PanningEvictsOnlyChunksUnseenForLongerThanTheFrameAge)
{
    m_Settings.layout = TilemapChunkLayout{1, 1, 0, false};
    const uint32_t kMaxChunks = 16;
    const uint32_t kMaxAge = 16;
    std::map<int32_t, int32_t> lastSeen;
    for (int32_t frame = 0; frame < 40; ++frame)
    {
        // Two chunks in view, moving one chunk right per frame.
        const TilemapChunkRange view{{frame, 0}, {frame + 1, 0}};
        // What was cached before this frame, to find out afterwards which chunks the eviction
        // removed. The scan from -1 to 44 takes in every chunk the view reaches, 0 to 40.
        std::set<int32_t> cachedBefore;
        for (int32_t x = -1; x < 45; ++x)
            if (m_Cache.Find(TilemapChunkCoord{x, 0}) != nullptr)
                cachedBefore.insert(x);
        m_Cache.BuildChunks(view, 0, *m_Tilemap, m_Settings);
        std::vector<TilemapChunkMesh*> meshes;
        m_Cache.CollectVisibleChunks(view, m_Settings.layout, frame, meshes);
        // Both chunks in view count as seen in this frame. As the view moves right, chunk x is
        // seen for the last time in frame x.
        lastSeen[frame] = frame;
        lastSeen[frame + 1] = frame;
        m_Cache.EvictChunks(static_cast<uint32_t>(meshes.size()), kMaxChunks, kMaxAge, frame);
        for (TilemapChunkMesh* mesh : meshes)
            mesh->Release();
        EXPECT_NE(m_Cache.Find(TilemapChunkCoord{frame, 0}), nullptr) << frame;
        EXPECT_NE(m_Cache.Find(TilemapChunkCoord{frame + 1, 0}), nullptr) << frame;
        for (int32_t x : cachedBefore)
        {
            if (m_Cache.Find(TilemapChunkCoord{x, 0}) == nullptr)
            {
                // Chunk 0, last seen in frame 0, may go in frame 17 but not in frame 16, even
                // though the cache is over its limit of 16 from frame 15 on.
                EXPECT_LT(lastSeen[x] + int32_t(kMaxAge), frame) << "chunk " << x << " evicted at frame " << frame;
            }
        }
    }
    // After frame 39 the chunks up to 22 are old enough to go (22 + 16 < 39). Chunks 23 to 40
    // remain, 18 in number: the age limit holds the cache above its chunk limit.
    EXPECT_LE(m_Cache.Size(), size_t(kMaxAge) + 2) << "chunks older than the age went";
    EXPECT_GE(m_Cache.Size(), size_t(kMaxChunks));
}

// The build jobs read the tilemap's cells, so a method that changes the cells has to finish those
// jobs before it touches anything.
TEST_P(TilemapChunksTest, WritersWaitForRunningBuildsFirst)
{
    for (int32_t i = 0; i < 64; ++i)
        Paint(Vector3Int(i % 8, i / 8, 0));
    m_Settings.layout = TilemapChunkLayout{2, 2, 0, false};
    const TilemapChunkRange range{{0, 0}, {3, 3}};
    m_Cache.BuildChunks(range, 0, *m_Tilemap, m_Settings);
    // The test waits for nothing itself. The fences found done and the four tiles per 2 x 2 chunk
    // below depend on this call waiting before it clears.
    m_Tilemap->ClearAllTiles();
    for (int32_t y = 0; y <= 3; ++y)
        for (int32_t x = 0; x <= 3; ++x)
        {
            const TilemapChunk* chunk = m_Cache.Find(TilemapChunkCoord{x, y});
            ASSERT_NE(chunk, nullptr);
            EXPECT_TRUE(chunk->mesh->buildFence.IsEmpty() || IsFenceDone(chunk->mesh->buildFence));
            EXPECT_EQ(chunk->mesh->tileCount, 4u) << "built from the cells as they were";
        }
}

INSTANTIATE_TEST_SUITE_P(Workers, TilemapChunksTest, testing::Values(0, 2));

// Draw batches on the recording device, their geometry jobs run on no worker and on two.
class TilemapChunkDrawingTest : public testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        SetJobWorkerCountOverride(GetParam());
        InitJobSystem();
        // The factory is global, so the previous one is kept and put back in TearDown.
        m_Previous = GetDynamicVBOFactory();
        SetDynamicVBOFactory(&TestDynamicVBO::Create);
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        for (TilemapChunkMesh* mesh : m_Meshes)
            mesh->Release();
        // The device is a member of the fixture; the global pointer to it has to be cleared before
        // the fixture is destroyed.
        SetGfxDevice(nullptr);
        SetDynamicVBOFactory(m_Previous);
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
    }
    // A chunk mesh of one sub-mesh per texture, each of the given size.
    TilemapChunkMesh* Mesh(std::vector<uint32_t> textures, uint32_t vertices = 4, uint32_t indices = 6)
    {
        // The fixture keeps the mesh's first reference until TearDown, and draw lists hold only
        // the bare pointer. No build is attached, so the fence stays empty. The indices are all 0,
        // which makes the offset that a batch adds to them directly visible.
        TilemapChunkMesh* mesh = new TilemapChunkMesh();
        for (uint32_t texture : textures)
        {
            TilemapChunkSubMesh subMesh;
            subMesh.textureID = texture;
            subMesh.vertices.resize(vertices, TilemapChunkVertex{{0, 0, 0}, 0, {0, 0}});
            subMesh.indices.resize(indices, 0);
            mesh->subMeshes.push_back(std::move(subMesh));
        }
        m_Meshes.push_back(mesh);
        return mesh;
    }
    uint32_t Draw(std::vector<TilemapChunkDrawList> lists) { return DrawTilemapChunks(m_Device, lists.data(), lists.size()); }

    // The recording device, remembering which stencil state each bind passes.
    class StencilBindingDevice : public RecordingGfxDevice
    {
    public:
        void SetStencilState(const DeviceStencilState* state, int stencilRef) override
        {
            // The bind is noted and then passed on, so the recording device still sees it.
            bound.push_back({state, stencilRef});
            RecordingGfxDevice::SetStencilState(state, stencilRef);
        }
        std::vector<std::pair<const DeviceStencilState*, int>> bound;
    };
    StencilBindingDevice m_Device;
    DynamicVBOFactory m_Previous = nullptr;
    std::vector<TilemapChunkMesh*> m_Meshes;
};

// Batches combine sub-meshes across draw lists. Different world matrices do not split them,
// because the geometry jobs write the vertices already transformed.
TEST_P(TilemapChunkDrawingTest, TilemapsSharingATextureAndMaskDrawOnce)
{
    TilemapChunkDrawList first;
    first.chunks = {Mesh({1})};
    TilemapChunkDrawList second;
    second.chunks = {Mesh({1}), Mesh({1})};
    second.localToWorld.SetTranslate(Vector3f(10, 0, 0));
    EXPECT_EQ(Draw({first, second}), 1u);
    // One geometry job per sub-mesh writes the batch.
    ASSERT_EQ(m_Device.GetScheduledGeometryBatches().size(), 1u);
    EXPECT_EQ(m_Device.GetScheduledGeometryBatches()[0].size(), 3u);
    ASSERT_EQ(m_Device.GetDrawnRanges().size(), 1u);
    const RecordingGfxDevice::DrawnRange& drawn = m_Device.GetDrawnRanges()[0];
    EXPECT_EQ(drawn.range.vertexCount, 12u);
    EXPECT_EQ(drawn.range.indexCount, 18u);
    const std::vector<uint8_t>& indexBytes = static_cast<const NullGfxBuffer*>(drawn.indexBuffer)->Contents();
    uint16_t index = 0;
    // Index 6 is the first one of the second sub-mesh. It was 0 there and becomes 4, after the
    // four vertices of the first sub-mesh.
    std::memcpy(&index, indexBytes.data() + 6 * sizeof(uint16_t), sizeof(index));
    EXPECT_EQ(index, 4) << "the second sub-mesh's indices follow the first one's vertices";
    float x = 0;
    // Vertex 4 is the first one of the second list's first mesh, moved from x = 0 by that list's
    // translation of 10.
    std::memcpy(&x, static_cast<const NullGfxBuffer*>(drawn.vertexBuffer)->Contents().data() + 4 * sizeof(TilemapChunkVertex), sizeof(float));
    EXPECT_EQ(x, 10.0f) << "vertices are placed in world space";
    for (TilemapChunkMesh* mesh : m_Meshes)
        EXPECT_EQ(mesh->RefCount(), 1) << "the finished jobs hold no mesh";

    // Another mask interaction starts new batches.
    second.maskInteraction = 1;
    // The first list keeps interaction 0 and so no longer shares a batch with the second, whose
    // two meshes still go together.
    EXPECT_EQ(Draw({first, second}), 2u);
    // Two textures in one list: two draws.
    TilemapChunkDrawList mixed;
    mixed.chunks = {Mesh({1, 2})};
    EXPECT_EQ(Draw({mixed}), 2u);
}

// All vertices of a batch share one layout, so sub-meshes with different channels cannot be drawn
// together even when texture and mask agree.
TEST_P(TilemapChunkDrawingTest, BatchesCarryTheNormalAndTangentTheirSubMeshesHave)
{
    TilemapChunkMesh* plain = Mesh({1});
    TilemapChunkMesh* lit = Mesh({1});
    TilemapChunkSubMesh& litSubMesh = lit->subMeshes[0];
    litSubMesh.channels |= (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent);
    litSubMesh.normals.assign(4, Vector3f(0, 0, -1));
    litSubMesh.tangents.assign(4, Vector4f(1, 0, 0, -1));
    TilemapChunkDrawList list;
    list.chunks = {plain, lit};
    // A half turn about y flips the normal and the tangent.
    list.localToWorld.Get(0, 0) = -1;
    list.localToWorld.Get(2, 2) = -1;
    EXPECT_EQ(Draw({list}), 2u) << "other channels, another batch";
    ASSERT_EQ(m_Device.GetDrawnRanges().size(), 2u);
    const uint32_t stride = TilemapBatchVertexStride(litSubMesh.channels);
    EXPECT_EQ(stride, 24u + 12u + 16u);
    EXPECT_EQ(TilemapBatchVertexStride(kTilemapChunkBaseChannels), 24u);
    const VertexChannelsInfo& layout = TilemapBatchVertexChannels(litSubMesh.channels);
    EXPECT_EQ(layout.channels[kShaderChannelNormal].offset, 24);
    // The normal follows the 24 base bytes and takes 12, which puts the tangent at 36.
    EXPECT_EQ(layout.channels[kShaderChannelTangent].offset, 36);
    EXPECT_FALSE(TilemapBatchVertexChannels(kTilemapChunkBaseChannels).channels[kShaderChannelNormal].IsValid());
    // The batches' jobs wrote one after another: the second draw starts at its base vertex.
    const RecordingGfxDevice::DrawnRange& litDraw = m_Device.GetDrawnRanges()[1];
    const std::vector<uint8_t>& bytes = static_cast<const NullGfxBuffer*>(litDraw.vertexBuffer)->Contents();
    float written[7];
    // This reads the second vertex of the lit batch, past its 24 base bytes: three floats of
    // normal, then four of tangent. The base vertex counts in strides of this layout, 52 bytes.
    std::memcpy(written, bytes.data() + (size_t(litDraw.range.baseVertex) + 1) * stride + 24, sizeof(written));
    EXPECT_EQ(Vector3f(written[0], written[1], written[2]), Vector3f(0, 0, 1));
    EXPECT_EQ(Vector4f(written[3], written[4], written[5], written[6]), Vector4f(-1, 0, 0, -1));
}

// The limits apply to the sum of both sub-meshes. Twice 2000 indices reach 4000 and split; twice
// 32767 vertices and 1999 indices give 65534 and 3998, just below both limits, and stay together.
TEST_P(TilemapChunkDrawingTest, EitherLimitDrawsWhatTheBatchHoldsFirst)
{
    struct Case
    {
        uint32_t vertices;
        uint32_t indices;
        uint32_t draws;
    };
    // Two sub-meshes of one texture: reaching 65535 vertices or 4000 indices together
    // splits them.
    const Case cases[] = {
        {100, 6, 1},
        {40000, 6, 2},
        {4, 2000, 2},
        {32767, 1999, 1},
    };
    for (const Case& test : cases)
    {
        TilemapChunkDrawList list;
        list.chunks = {Mesh({1}, test.vertices, test.indices), Mesh({1}, test.vertices, test.indices)};
        EXPECT_EQ(Draw({list}), test.draws) << test.vertices << " " << test.indices;
    }
}

// The states are shared ones that exist between the create and clear calls; a batch with a mask
// interaction binds the matching state once.
TEST_P(TilemapChunkDrawingTest, MaskedBatchesBindTheTilemapsOwnStencilStates)
{
    CreateTilemapMaskStencilStates();
    ASSERT_NE(GetTilemapMaskStencilState(0), nullptr);
    EXPECT_FALSE(GetTilemapMaskStencilState(0)->sourceState.stencilEnable) << "no interaction tests nothing";
    const struct
    {
        int32_t interaction;
        uint8_t compare;
    } rows[] = {{1, 4}, {2, 5}}; // less or equal: inside masks; greater: outside
    for (const auto& row : rows)
    {
        const DeviceStencilState* state = GetTilemapMaskStencilState(row.interaction);
        ASSERT_NE(state, nullptr) << row.interaction;
        EXPECT_TRUE(state->sourceState.stencilEnable);
        EXPECT_EQ(state->sourceState.stencilFuncFront, row.compare);
        EXPECT_EQ(state->sourceState.stencilFuncBack, row.compare);
        EXPECT_EQ(state->sourceState.readMask, 0xFF);
        // Drawing tiles only tests the stencil and leaves the values written by the masks as they
        // are.
        EXPECT_EQ(state->sourceState.writeMask, 0x00);
        m_Device.bound.clear();
        TilemapChunkDrawList list;
        list.maskInteraction = row.interaction;
        list.chunks = {Mesh({1})};
        EXPECT_EQ(Draw({list}), 1u);
        ASSERT_EQ(m_Device.bound.size(), 1u) << row.interaction;
        EXPECT_EQ(m_Device.bound[0].first, state);
        // The reference is compared with the stored value: less or equal passes where 1 <= value,
        // so inside at least one mask, and greater passes where 1 > value, so where the value is
        // 0.
        EXPECT_EQ(m_Device.bound[0].second, 1);
    }
    m_Device.bound.clear();
    TilemapChunkDrawList unmasked;
    unmasked.chunks = {Mesh({1})};
    EXPECT_EQ(Draw({unmasked}), 1u);
    EXPECT_TRUE(m_Device.bound.empty()) << "unmasked batches leave the stencil alone";
    // Only 0, 1 and 2 name a state; values on either side give null instead of reading past the
    // table.
    EXPECT_EQ(GetTilemapMaskStencilState(3), nullptr);
    EXPECT_EQ(GetTilemapMaskStencilState(-1), nullptr);

    ClearTilemapMaskStencilStates();
    for (int32_t interaction = 0; interaction < 3; ++interaction)
        EXPECT_EQ(GetTilemapMaskStencilState(interaction), nullptr) << interaction;
}
INSTANTIATE_TEST_SUITE_P(Workers, TilemapChunkDrawingTest, testing::Values(0, 2));
} // namespace
