// The tilemap renderer's render nodes through the engine's node preparation, with the
// preparation jobs run on no worker and on two: individual mode's sprite node per visible
// tile (order, placement, colour, texture sheets, what the nodes hold), and which chunk-
// mode renderers the jobs fill and which they hand to the main thread.

#include "Modules/Tilemap/TilemapRenderer.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Modules/Tilemap/TilemapQuadTestSupport.h"
#include "Modules/Tilemap/TilemapTestFixture.h"
#include "Runtime/2D/SpriteRendererNodeData.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/GpuProgramParamSet.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/RenderScene/RenderNodePreparation.h"
#include "Runtime/Graphics/RenderScene/TestRendererScene.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/TestMaterialAccess.h"

namespace
{
// Frame number the renderer sees through NodeTestFrame. SetUp puts it back to 1, because a static
// would otherwise carry the value 3 of the eviction test into the next one.
int32_t s_NodeFrame = 0;
int32_t NodeTestFrame()
{
    return s_NodeFrame;
}

// The parameter is the number of job workers, so each test body must hold whether the nodes are
// filled on the calling thread or on workers.
class TilemapRenderNodesTest : public TilemapTest, public testing::WithParamInterface<int>
{
protected:
    void RegisterMoreTestClasses() override
    {
        // The renderer base class is registered before the tilemap renderer, whose registration
        // names Renderer's type as its base.
        TilemapTest::RegisterMoreTestClasses();
        RegisterRendererClass();
        RegisterTilemapRendererClass();
    }
    void SetUp() override
    {
        // The override is set before the job system starts and put back to -1 only after TearDown
        // has shut it down, so the worker count stays the same for the system's whole life.
        SetJobWorkerCountOverride(GetParam());
        InitJobSystem();
        TilemapTest::SetUp();
        SetRendererScene(&m_Scene);
        SetMaterialAccess(&m_Materials);
        s_NodeFrame = 1;
        SetTilemapFrameCounter(&NodeTestFrame);
        m_Sprites.Install(Vector4f(1.0f / 8, 1.0f / 8, 8, 8), AABB(Vector3f(0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 0)));
        m_Tilemap = MakeTilemapOnGrid();
        // Texture t ends up at sprite index t - 1, which Paint relies on. The entries are game
        // objects and not Sprites, so DetectChunkCullingBounds skips them and leaves the culling
        // bounds at zero.
        for (uint32_t texture = 1; texture <= 2; ++texture)
        {
            const int32_t sprite = MakeGameObject("Sprite")->GetInstanceID();
            m_Sprites.textures[sprite] = texture;
            m_Tilemap->GetTileSpriteArray().push_back({1, PPtr<Object>(sprite)});
        }
        m_Tilemap->GetTileMatrixArray().push_back({1, Matrix4x4f::identity});
        // Multiplied with the tilemap's own colour on the next line, this gives (0.5, 0.5, 1, 1),
        // the red and green that the first test looks for.
        m_Tilemap->GetTileColorArray().push_back({1, ColorRGBAf(1, 0.5f, 1, 1)});
        m_Tilemap->SetColor(ColorRGBAf(0.5f, 1, 1, 1));
        m_Renderer = Add<TilemapRenderer>(m_Tilemap->GetGameObject());
        // Reset comes first because it restores the default chunk size of 32. OnLoaded then finds
        // the tilemap on the game object, and without that no range or node would come out.
        m_Renderer->Reset();
        m_Renderer->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        m_Renderer->SetChunkSize(Vector3Int(4, 4, 1));
    }
    void TearDown() override
    {
        // The queue goes first so its nodes give back what they hold, then builds are waited for
        // before the cache is emptied. The job system is shut down last, since destroying a
        // renderer still syncs its builds.
        m_Queue.Cleanup(false);
        m_Renderer->GetChunkCache().SyncBuilds();
        m_Renderer->GetChunkCache().Clear();
        SetTilemapFrameCounter(nullptr);
        TilemapTest::TearDown();
        m_Sprites.Remove();
        SetMaterialAccess(nullptr);
        SetRendererScene(nullptr);
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
    }
    // The cell shows the sprite of the texture (1 or 2) with the tinted colour.
    void Paint(const Vector3Int& cell, uint32_t texture = 1)
    {
        // Writes straight into the tile map, so the renderer hears nothing of the change. A test
        // that wants the chunk rebuilt has to call OnTilemapTileChanged itself.
        Tile tile;
        tile.m_TileSpriteIndex = texture - 1;
        tile.m_TileMatrixIndex = 0;
        tile.m_TileColorIndex = 0;
        m_Tilemap->SyncPendingReaders();
        m_Tilemap->GetTiles()[cell] = tile;
    }
    // Takes the first and last cell in view, both inclusive, and so bypasses the frustum test.
    // Four zeros would count as nothing visible.
    void See(float x0, float y0, float x1, float y1)
    {
        const float cells[4] = {x0, y0, x1, y1};
        m_Renderer->UpdateVisibleChunksForCells(cells);
    }
    // Prepares the nodes of the renderers (each one visible entry) for one camera.
    void Prepare(const std::vector<TilemapRenderer*>& renderers)
    {
        // Nodes of an earlier call are released first, so one test can prepare several times with
        // the same queue.
        m_Queue.Cleanup(false);
        std::vector<SceneNode> nodes(renderers.size());
        std::vector<int32_t> visible;
        for (size_t i = 0; i < renderers.size(); ++i)
        {
            nodes[i].renderer = renderers[i];
            visible.push_back(int32_t(i));
        }
        RenderNodeVisibleList lists[kRenderNodeSourceCount];
        RenderNodeSourceInfo infos[kRenderNodeSourceCount];
        lists[0] = RenderNodeVisibleList{visible.data(), uint32_t(visible.size()), 0};
        infos[0] = RenderNodeSourceInfo{nullptr, nodes.data(), uint32_t(nodes.size())};
        PrepareRenderNodeQueue(m_Queue, lists, infos, RenderNodeLodData(), 0, nullptr, nullptr, 0);
    }
    // Valid for individual mode only: a chunk-mode node's rendererData points to a
    // TilemapChunkDrawList, which this cast would misread.
    static const SpriteRendererNodeData& SpriteData(const RenderNode& node) { return *static_cast<const SpriteRendererNodeData*>(node.rendererData); }
    static Vector2f Position(const RenderNode& node) { return Vector2f(node.localToWorld.Get(0, 3), node.localToWorld.Get(1, 3)); }

    TestRendererScene m_Scene;
    TestMaterialAccess m_Materials;
    RenderNodeQueue m_Queue;
    Tilemap* m_Tilemap = nullptr;
    TilemapRenderer* m_Renderer = nullptr;
    TilemapQuadSprites m_Sprites;
};

TEST_P(TilemapRenderNodesTest, IndividualModeGivesEachVisibleTileItsOwnSpriteNodeInSortOrder)
{
    Paint(Vector3Int(0, 0, 0));
    Paint(Vector3Int(1, 0, 0), 2);
    Paint(Vector3Int(0, 1, 0));
    Paint(Vector3Int(5, 0, 0), 2);
    Paint(Vector3Int(9, 0, 0)); // in a chunk out of view
    m_Renderer->SetMode(1);
    m_Renderer->SetSortOrder(3);
    m_Renderer->SetMaskInteraction(2);
    // With chunks of 4 by 4 cells, x from 0 to 7 covers chunks 0 and 1 and y from 0 to 3 covers
    // row 0. Cell 9 lies in chunk 2 and gets no node.
    See(0, 0, 7, 3);
    Prepare({m_Renderer});

    // Highest row first, highest x first, for the chunks and for the cells in them; each
    // tile sits at its cell plus the anchor offset (0.5, 0.5).
    const std::vector<Vector2f> expected = {{5.5f, 0.5f}, {0.5f, 1.5f}, {1.5f, 0.5f}, {0.5f, 0.5f}};
    // Cell (5, 0) leads although (0, 1) is in a higher row, because chunk (1, 0) is finished as a
    // whole before chunk (0, 0) begins.
    ASSERT_EQ(m_Queue.GetNodeCount(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const RenderNode& node = m_Queue.nodes[i];
        EXPECT_EQ(Position(node), expected[i]) << i;
        EXPECT_EQ(node.rendererType, int32_t(kRendererTilemap));
        EXPECT_EQ(node.instanceID, m_Renderer->GetInstanceID());
        EXPECT_EQ(SpriteData(node).meshData, m_Sprites.quad);
        EXPECT_EQ(SpriteData(node).maskInteraction, 2);
        EXPECT_EQ(SpriteData(node).flipX + SpriteData(node).flipY, 0);
        EXPECT_EQ(SpriteData(node).deformedVertexBuffer, nullptr);
        // The tile's colour times the tilemap's.
        EXPECT_FLOAT_EQ(SpriteData(node).color[0], 0.5f);
        EXPECT_FLOAT_EQ(SpriteData(node).color[1], 0.5f);
        // The sprite's bounds are centred on (0.5, 0.5), so the box sits that much further than
        // the node's position.
        EXPECT_EQ(node.worldAABB.m_Center, Vector3f(expected[i].x + 0.5f, expected[i].y + 0.5f, 0)) << i;
        EXPECT_NE(node.customProperties.sheet, nullptr);
        EXPECT_NE(node.cleanupCallback, nullptr);
    }
    // One sheet per texture: the two tiles of texture 2 share theirs.
    EXPECT_EQ(m_Queue.nodes[0].customProperties.sheet, m_Queue.nodes[2].customProperties.sheet);
    // In node order the textures are 2, 1, 2, 1, so neighbours differ while every second node
    // shares a sheet.
    EXPECT_NE(m_Queue.nodes[0].customProperties.sheet, m_Queue.nodes[1].customProperties.sheet);
    EXPECT_EQ(m_Queue.nodes[1].customProperties.sheet, m_Queue.nodes[3].customProperties.sheet);
    EXPECT_EQ(m_Queue.nodes[0].customProperties.layoutHash, m_Queue.nodes[1].customProperties.layoutHash);
    TextureID texture;
    int dimension = 0;
    ASSERT_TRUE(m_Queue.nodes[0].customProperties.sheet->FindTexture(GetPropertyNameID("_MainTex"), texture, dimension));
    EXPECT_EQ(texture.m_ID, 2u);

    m_Queue.Cleanup(false);
    // The running builds are waited for as well, so the count below is read once nothing can still
    // be letting go of the quad.
    m_Renderer->GetChunkCache().SyncBuilds();
    EXPECT_EQ(m_Sprites.quad->RefCount(), 1) << "the released nodes and their table hold nothing";
}

TEST_P(TilemapRenderNodesTest, CellsPaintedSinceTheLastBuildWaitForTheNextOne)
{
    Paint(Vector3Int(0, 0, 0));
    Paint(Vector3Int(2, 0, 0));
    m_Renderer->SetMode(1);
    See(0, 0, 3, 3);
    // Painted without telling the renderer: the chunk's build placed two tiles, so two
    // nodes were reserved for it.
    Paint(Vector3Int(1, 0, 0));
    Prepare({m_Renderer});
    ASSERT_EQ(m_Queue.GetNodeCount(), 2u);
    EXPECT_EQ(Position(m_Queue.nodes[0]), Vector2f(0.5f, 0.5f));
    // Filling reads the tiles as they are now: the new cell (1, 0) takes the second reserved node,
    // and cell (2, 0) goes without one until the chunk is rebuilt.
    EXPECT_EQ(Position(m_Queue.nodes[1]), Vector2f(1.5f, 0.5f));

    // The message only marks the chunk's build as outdated. It is the See call after it that
    // rebuilds the chunk with three tiles.
    m_Renderer->OnTilemapTileChanged(Vector3Int(1, 0, 0), 0x10000);
    See(0, 0, 3, 3);
    Prepare({m_Renderer});
    EXPECT_EQ(m_Queue.GetNodeCount(), 3u);

    m_Renderer->SetMode(0);
    // No new See is needed, since the visible cells of the last one still give chunk mode its
    // range.
    Prepare({m_Renderer});
    EXPECT_EQ(m_Queue.GetNodeCount(), 1u) << "chunk mode: one node for the chunks";
}

TEST_P(TilemapRenderNodesTest, TheJobsLeaveEvictionAndUnreadyMaterialsToTheMainThread)
{
    Paint(Vector3Int(0, 0, 0));
    TilemapRenderer* second = Add<TilemapRenderer>(m_Tilemap->GetGameObject());
    second->Reset();
    second->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    second->SetChunkSize(Vector3Int(4, 4, 1));
    second->SetMaxChunkCount(1);
    second->SetMaxFrameAge(0);
    // The second renderer's cache holds four chunks, one of them visible next.
    second->UpdateVisibleChunksForCells(std::vector<float>{0, 0, 7, 7}.data());
    // The first call covers chunks 0 and 1 both ways, four in all, and this one leaves only chunk
    // (0, 0) in view. The temporary array may go at once because its four values are copied.
    second->UpdateVisibleChunksForCells(std::vector<float>{0, 0, 3, 3}.data());
    ASSERT_EQ(second->GetChunkCache().Size(), 4u);
    ASSERT_TRUE(second->MustEvict());
    See(0, 0, 3, 3);
    // One chunk is far below the limit of 16 that Reset gave this renderer, so a job may fill its
    // node.
    EXPECT_FALSE(m_Renderer->MustEvict());
    m_Materials.Add(5, 1, 1);
    m_Materials.Get(5).data->SetReady(false);
    TilemapRenderer* unready = Add<TilemapRenderer>(m_Tilemap->GetGameObject());
    unready->Reset();
    unready->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    unready->SetChunkSize(Vector3Int(4, 4, 1));
    unready->SetMaterialID(5, 0);
    unready->UpdateVisibleChunksForCells(std::vector<float>{0, 0, 3, 3}.data());
    TilemapRenderer* twoMaterials = Add<TilemapRenderer>(m_Tilemap->GetGameObject());
    twoMaterials->Reset();
    twoMaterials->SetChunkSize(Vector3Int(4, 4, 1));
    twoMaterials->UpdateVisibleChunksForCells(std::vector<float>{0, 0, 3, 3}.data());
    // The second material has to come after Reset, which sets the count back to one.
    twoMaterials->SetMaterialCount(2);

    // Two frames past the setup's frame 1, so with a maximum age of 0 the second renderer's three
    // unseen chunks are old enough to go.
    s_NodeFrame = 3;
    LogCapture log;
    Prepare({m_Renderer, second, unready, twoMaterials});
    ASSERT_EQ(m_Queue.GetNodeCount(), 3u) << "two materials: no node";
    // AddAsRenderNode logs an error for a second material, so an empty capture means preparation
    // did not go through it.
    EXPECT_TRUE(log.Records().empty()) << "and no message on the preparation paths";
    std::vector<int32_t> ids;
    for (uint32_t i = 0; i < m_Queue.GetNodeCount(); ++i)
        ids.push_back(m_Queue.nodes[i].instanceID);
    // Only the first id is pinned; the order of the two renderers left to the main thread is not
    // part of the test.
    EXPECT_EQ(ids[0], m_Renderer->GetInstanceID()) << "filled where it stood";
    EXPECT_EQ(second->GetChunkCache().Size(), 1u) << "evicted on the main thread";
    EXPECT_TRUE(m_Materials.Get(5).data->IsReady()) << "the main thread built the material";
}

INSTANTIATE_TEST_SUITE_P(Workers, TilemapRenderNodesTest, testing::Values(0, 2));
} // namespace
