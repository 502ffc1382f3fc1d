// The tilemap renderer over a tilemap on a grid: its stored fields and their checks, the
// chunks it keeps current as tiles, the map and its material change, the cells a camera's
// planes see, and the node it hands the render loop.

#include "Modules/Tilemap/TilemapRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Modules/Tilemap/TilemapChunkDrawing.h"
#include "Modules/Tilemap/TilemapTestFixture.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/GfxDevice/GfxDeviceCallbacks.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/RenderScene/TestRendererScene.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/PageAllocator.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Transform/TransformTestSupport.h"

namespace
{
// Tests set this by hand, so the stamps they compare are exact numbers and do not depend on a
// running engine.
int32_t s_Frame = 0;
int32_t TestFrame()
{
    return s_Frame;
}

class TilemapRendererTest : public TilemapTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        TilemapTest::RegisterMoreTestClasses();
        RegisterRendererClass();
        RegisterTilemapRendererClass();
    }
    void SetUp() override
    {
        // The override comes before InitJobSystem so that the system starts with one worker.
        // TearDown destroys the test objects first and only then withdraws the scene and the job
        // system, because chunk meshes are built in jobs.
        SetJobWorkerCountOverride(1);
        InitJobSystem();
        TilemapTest::SetUp();
        SetRendererScene(&m_Scene);
        s_Frame = 1;
        SetTilemapFrameCounter(&TestFrame);
        m_Tilemap = MakeTilemapOnGrid();
        m_Renderer = Add<TilemapRenderer>(m_Tilemap->GetGameObject());
        m_Renderer->Reset();
        m_Renderer->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        m_Renderer->SetChunkSize(Vector3Int(4, 4, 1));
        m_Pages.Initialize("Tilemap renderer tests", kMemTempAlloc);
        m_Scratch.Initialize(m_Pages);
    }
    void TearDown() override
    {
        SetTilemapFrameCounter(nullptr);
        TilemapTest::TearDown();
        SetRendererScene(nullptr);
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
    }
    // Cells x0..x1, y0..y1 in view.
    void See(float x0, float y0, float x1, float y1)
    {
        const float cells[4] = {x0, y0, x1, y1};
        // Both corners are inclusive. With the 4x4 chunks of SetUp, cells 0 to 7 in x and 0 to 3
        // in y cover the chunks (0, 0) and (1, 0).
        m_Renderer->UpdateVisibleChunksForCells(cells);
    }
    int32_t BuildStamp(int32_t x, int32_t y)
    {
        const TilemapChunk* chunk = m_Renderer->GetChunkCache().Find(TilemapChunkCoord{x, y});
        // The -2 for a chunk that is not in the cache keeps it apart from -1, the stamp of a
        // cached chunk outdated by a tile change.
        return chunk != nullptr ? chunk->buildStamp : -2;
    }

    TestRendererScene m_Scene;
    Tilemap* m_Tilemap = nullptr;
    TilemapRenderer* m_Renderer = nullptr;
    PageAllocator m_Pages;
    PagedScratchBuffer m_Scratch;
};

TEST_F(TilemapRendererTest, TheConsistencyCheckRaisesSizesAndKeepsOneMaterial)
{
    // The setters store what they are given, so the zero size and the second material stay until
    // CheckConsistency runs. Only the component below 1 is raised.
    m_Renderer->SetChunkSize(Vector3Int(0, 5, 1));
    m_Renderer->SetMaterialCount(2);
    m_Renderer->CheckConsistency();
    EXPECT_EQ(m_Renderer->GetChunkSize(), Vector3Int(1, 5, 1));
    EXPECT_EQ(m_Renderer->GetMaterialCount(), 1u);

    // Culling bounds: NaN and infinity are refused; a changed value outdates every chunk.
    s_Frame = 7;
    m_Renderer->SetChunkCullingBounds(Vector3f(std::numeric_limits<float>::quiet_NaN(), 0, 0));
    m_Renderer->SetChunkCullingBounds(Vector3f(std::numeric_limits<float>::infinity(), 0, 0));
    EXPECT_EQ(m_Renderer->GetChunkCullingBounds(), Vector3f(0, 0, 0));
    EXPECT_EQ(m_Renderer->GetChangeStamp(), 0);
    // A negative component is finite, so the setter takes it and moves the change stamp from 0 to
    // the current frame, 7. The consistency check below then raises -1 to 0 and leaves 0.5 alone.
    m_Renderer->SetChunkCullingBounds(Vector3f(-1, 0.5f, 0));
    EXPECT_EQ(m_Renderer->GetChangeStamp(), 7);
    m_Renderer->CheckConsistency();
    EXPECT_EQ(m_Renderer->GetChunkCullingBounds(), Vector3f(0, 0.5f, 0));
}

TEST_F(TilemapRendererTest, GraphicsStartAndStopMakeAndDropTheMaskStencilStates)
{
    // Checks membership in the callback lists without invoking them. The creating function has to
    // be in both the device start-up list and the engine graphics list.
    EXPECT_TRUE(GfxDeviceStartupCallbacks().Contains(&CreateTilemapMaskStencilStates));
    EXPECT_TRUE(GetGlobalCallbacks().didInitialiseEngineGraphics.Contains(&CreateTilemapMaskStencilStates));
    EXPECT_TRUE(GfxDeviceCleanupCallbacks().Contains(&ClearTilemapMaskStencilStates));
}

TEST_F(TilemapRendererTest, ATileChangeRebuildsOnlyItsChunk)
{
    See(0, 0, 7, 7);
    ASSERT_EQ(m_Renderer->GetChunkCache().Size(), 4u);
    // The stamps are 0 although the frame is 1: a build records the cache's change stamp, which no
    // whole-map change has raised yet, and not the frame it ran in.
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 2; ++x)
            EXPECT_EQ(BuildStamp(x, y), 0);

    // Painting a cell reaches the renderer as "kOnTilemapTileChanged".
    Tile tile;
    // The cell map is written directly here, so the chunk builds still reading it finish first.
    m_Tilemap->SyncPendingReaders();
    // ApplyTileData returns early for a position without a tile, so the cell has to be in the map
    // first. Cell (5, 2) belongs to chunk (1, 0), since 5 / 4 is 1 and 2 / 4 is 0.
    m_Tilemap->GetTiles()[Vector3Int(5, 2, 0)] = tile;
    TileData data;
    m_Tilemap->ApplyTileData(Vector3Int(5, 2, 0), data);
    EXPECT_EQ(BuildStamp(1, 0), -1);
    EXPECT_EQ(BuildStamp(0, 0), 0);
    EXPECT_EQ(BuildStamp(1, 1), 0);
    // The mesh pointer is kept to show that the next pass leaves this chunk's mesh in place; an
    // equal build stamp alone would not tell a rebuilt chunk from an untouched one.
    TilemapChunkMesh* untouched = m_Renderer->GetChunkCache().Find(TilemapChunkCoord{0, 0})->mesh;
    See(0, 0, 7, 7);
    // The rebuilt chunk returns to 0 because a single tile change outdates its chunk without
    // raising the change stamp.
    EXPECT_EQ(BuildStamp(1, 0), 0);
    EXPECT_EQ(m_Renderer->GetChunkCache().Find(TilemapChunkCoord{0, 0})->mesh, untouched);

    // A change of the whole map (the load, mask 2) outdates every chunk.
    s_Frame = 5;
    m_Tilemap->OnLoaded(0);
    EXPECT_EQ(m_Renderer->GetChangeStamp(), 5);
    // The visible range is still the one from the last See call; its chunks carry build stamp 0
    // while the change stamp is now 5.
    EXPECT_FALSE(m_Renderer->GetChunkCache().AllCurrent(m_Renderer->GetVisibleChunkRange(), TilemapChunkLayout{4, 4, 0, false}));
    See(0, 0, 7, 7);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 2; ++x)
            EXPECT_EQ(BuildStamp(x, y), 5);
}

TEST_F(TilemapRendererTest, RemovingTheTilemapForgetsItAndOutdatesTheChunks)
{
    See(0, 0, 3, 3);
    s_Frame = 9;
    // The handler is called directly and the component stays on its game object, so the same
    // tilemap can be handed back to OnComponentAdded at the end.
    m_Renderer->OnComponentRemoved(m_Tilemap);
    EXPECT_EQ(m_Renderer->GetTilemap(), nullptr);
    EXPECT_EQ(m_Renderer->GetChangeStamp(), 9);
    RenderNode nodes[1];
    RenderNodePrepareContext context;
    context.scratch = &m_Scratch;
    EXPECT_EQ(m_Renderer->AddAsRenderNode(nodes, context), -1) << "no tilemap, no node";
    m_Renderer->OnComponentAdded(m_Tilemap);
    EXPECT_EQ(m_Renderer->GetTilemap(), m_Tilemap);
}

TEST_F(TilemapRendererTest, TheCameraPlanesChooseTheVisibleChunks)
{
    // The cell block is set by hand because the visible cells are found within the tilemap's
    // bounds, and this map has no tiles to give it any.
    m_Tilemap->SetOrigin(Vector3Int(0, 0, 0));
    m_Tilemap->SetSize(Vector3Int(16, 16, 1));
    // A box from (1, 1) to (6, 5) in world space, planes pointing inward.
    const Plane planes[6] = {
        Plane(Vector3f(1, 0, 0), -1), Plane(Vector3f(-1, 0, 0), 6),  Plane(Vector3f(0, 1, 0), -1),
        Plane(Vector3f(0, -1, 0), 5), Plane(Vector3f(0, 0, 1), 10), Plane(Vector3f(0, 0, -1), 10),
    };
    float cells[4];
    // The result is widened to whole chunks. The box spans x 1 to 6 and y 1 to 5, which touches
    // chunks 0 and 1 on both axes, so the cells run from 0 to 7.
    m_Renderer->ComputeVisibleCells(planes, cells);
    EXPECT_EQ(cells[0], 0.0f);
    EXPECT_EQ(cells[1], 0.0f);
    EXPECT_EQ(cells[2], 7.0f);
    EXPECT_EQ(cells[3], 7.0f);

    // Outside the map: nothing visible, no chunks, no node.
    const Plane away[6] = {
        Plane(Vector3f(1, 0, 0), -100), Plane(Vector3f(-1, 0, 0), 110), Plane(Vector3f(0, 1, 0), -100),
        Plane(Vector3f(0, -1, 0), 110), Plane(Vector3f(0, 0, 1), 10),   Plane(Vector3f(0, 0, -1), 10),
    };
    // This view, x and y from 100 to 110, lies beyond the 16x16 block. It comes before the visible
    // one because the cache must still be empty for the size check to mean anything.
    m_Renderer->UpdateVisibleChunks(away);
    EXPECT_TRUE(m_Renderer->GetVisibleChunkRange().IsEmpty());
    EXPECT_EQ(m_Renderer->GetChunkCache().Size(), 0u);
    m_Renderer->UpdateVisibleChunks(planes);
    EXPECT_EQ(m_Renderer->GetChunkCache().Size(), 4u);
}

TEST_F(TilemapRendererTest, TheNodeListsTheVisibleChunksAndTwoMaterialsDrawNothing)
{
    See(0, 0, 7, 3);
    RenderNode nodes[1];
    RenderNodePrepareContext context;
    context.scratch = &m_Scratch;
    ASSERT_EQ(m_Renderer->AddAsRenderNode(nodes, context), 0);
    const TilemapChunkDrawList* list = static_cast<const TilemapChunkDrawList*>(nodes[0].rendererData);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->chunks.size(), 2u);
    EXPECT_EQ(nodes[0].rendererType, uint32_t(kRendererTilemap));
    ASSERT_NE(nodes[0].cleanupCallback, nullptr);
    RenderNodeQueue queue;
    queue.nodes.resize(1);
    queue.nodes[0] = nodes[0];
    // The cleanup callback takes a queue and an index, so the node is copied into a queue first.
    // Running it gives up the node's hold on the chunk meshes.
    queue.nodes[0].cleanupCallback(queue, 0);
    // Outstanding builds are finished before the reference count is read. The one reference left
    // is the cache's own.
    m_Renderer->GetChunkCache().SyncBuilds();
    EXPECT_EQ(m_Renderer->GetChunkCache().Find(TilemapChunkCoord{0, 0})->mesh->RefCount(), 1) << "the released node holds nothing";
    queue.nodes.clear();

    // The same chunks gave a node above, so the -1 comes from the second material.
    // CheckConsistency is not called here, as it would cut the count back to one.
    m_Renderer->SetMaterialCount(2);
    LogCapture log;
    EXPECT_EQ(m_Renderer->AddAsRenderNode(nodes, context), -1);
    EXPECT_TRUE(log.Contains("Tilemap has more than 1 material attached to its TilemapRenderer. Use Debug Inspector to reset the TilemapRenderer's material list."));
}
} // namespace
