/*
 * Checks how terrain patch buffers are pooled, refilled, released and drawn, using a device that
 * records its calls and draws. The fixture installs that device and the node renderer pool before
 * each test and fills a small heightmap with a fixed pattern. RunFrame selects levels, evens out
 * neighbours and renders under a given frame number, on which the reuse of vertex buffers depends.
 * The tests then prepare patches or run their render nodes and compare buffers, call counts and
 * reference counts.
 */
#include "Modules/Terrain/Public/QuadTreeNodeRenderer.h"
#include "Modules/Terrain/Public/TerrainRenderer.h"

#include <gtest/gtest.h>

#include <vector>

#include "Modules/Terrain/PatchDrawTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Memory/FixedSizePool.h"

namespace
{
class TerrainPatchBuffersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&m_Device);
        CreateQuadTreeNodeRendererPool();
        m_Map.SetResolution(33); // one level: 2 × 2 finest patches under the root
        m_Map.SetScale(Vector3f(2, 100, 3));
        for (int z = 0; z < m_Map.GetHeight(); ++z)
            for (int x = 0; x < m_Map.GetWidth(); ++x)
                m_Map.SetSample(x, z, int16_t((x * 37 + z * 11) % 500));
        // Runs after the last sample and over the whole 33 × 33 map, so that the patch data
        // reflects the pattern above.
        m_Map.UpdatePatchData(0, 0, m_Map.GetWidth(), m_Map.GetHeight());
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp, with the device still set while the pool and
        // the property names go.
        DestroyQuadTreeNodeRendererPool();
        FastPropertyName::CleanupRegistry();
        SetGfxDevice(nullptr);
    }

    // One frame drawing only the root (clamp at the top) or the four finest patches.
    void RunFrame(TerrainRenderer& renderer, bool rootOnly, int32_t frame)
    {
        TerrainLODCamera camera;
        camera.position = Vector3f(20, 0, 20);
        camera.pixelHeight = 600.0f;
        m_Batches.Clear();
        // Levels count up from the finest: a clamp of 0 allows the four finest patches, while
        // GetLevelCount() leaves just the root, which the tests find at level 1.
        renderer.SelectLOD(camera, rootOnly ? renderer.GetLevelCount() : 0, 5.0f, 1000.0f);
        renderer.EnforceNeighbourLevels();
        renderer.Render(m_Batches, false, frame);
    }

    PatchDrawDevice m_Device;
    Heightmap m_Map{nullptr};
    TerrainPatchBatches m_Batches;
};

} // namespace

TEST_F(TerrainPatchBuffersTest, VertexBuffersAreKeptWhileDrawnAndReusedOnlyFromTheFrameAfterTheirRelease)
{
    TerrainRenderer renderer(m_Map, Vector3f(0, 0, 0));
    TerrainPatch& root = renderer.GetPatch(0, 0, 1);
    RunFrame(renderer, true, 1);
    ASSERT_TRUE(renderer.PreparePatchBuffers(root));
    GfxBuffer* const rootBuffer = root.vertexBuffer;
    // 17 × 17 vertices, each of eight floats: position, normal and texture coordinate.
    EXPECT_EQ(rootBuffer->GetBufferSize(), 289u * 32u);
    EXPECT_EQ(rootBuffer->GetStride(), 32u);
    // Both calls are counted because a fill either creates a buffer and initializes it or updates
    // a pooled one.
    const int fills = m_Device.CountCalls("InitializeBuffer") + m_Device.CountCalls("UpdateBuffer");

    RunFrame(renderer, true, 2);
    ASSERT_TRUE(renderer.PreparePatchBuffers(root));
    EXPECT_EQ(root.vertexBuffer, rootBuffer) << "drawn two frames in a row, the patch keeps its buffer";
    EXPECT_EQ(m_Device.CountCalls("InitializeBuffer") + m_Device.CountCalls("UpdateBuffer"), fills) << "and it is not filled again";

    // Frame 3 draws the children: the root's buffer goes back in this frame and is not
    // taken again before the next one.
    RunFrame(renderer, false, 3);
    // The root was not drawn in this frame, so the frame itself released it, with no call from the
    // test.
    EXPECT_EQ(root.vertexBuffer, nullptr);
    EXPECT_EQ(root.stitchMask, -1);
    EXPECT_EQ(renderer.GetFreeVertexBufferCount(), 1u);
    std::vector<GfxBuffer*> children;
    for (int z = 0; z < 2; ++z)
        for (int x = 0; x < 2; ++x)
        {
            TerrainPatch& child = renderer.GetPatch(x, z, 0);
            ASSERT_TRUE(renderer.PreparePatchBuffers(child));
            // The free buffer is stamped with frame 3 and reuse needs an earlier frame, so all
            // four children get buffers of their own.
            EXPECT_NE(child.vertexBuffer, rootBuffer);
            children.push_back(child.vertexBuffer);
        }
    // The child's vertices are the heightmap's, its positions on the samples it covers.
    const TerrainPatch& last = renderer.GetPatch(1, 1, 0);
    // The test device's buffers keep their contents in memory, so the uploaded vertices can be
    // read back as plain floats, eight to a vertex.
    const auto* vertices = reinterpret_cast<const float*>(static_cast<NullGfxBuffer*>(last.vertexBuffer)->Contents().data());
    std::vector<Vector3f> expected(289);
    m_Map.FillPatchPositions(expected.data(), sizeof(Vector3f), 1, 1, 0);
    // The first vertex, the start of the second row and the far corner: 17 is one full row of the
    // grid, so a wrong row length would show.
    for (int v : {0, 17, 288})
    {
        EXPECT_FLOAT_EQ(vertices[8 * v + 0], expected[size_t(v)].x);
        EXPECT_FLOAT_EQ(vertices[8 * v + 1], expected[size_t(v)].y);
        EXPECT_FLOAT_EQ(vertices[8 * v + 2], expected[size_t(v)].z);
    }
    // Floats 6 and 7 of a vertex are its texture coordinate, at byte offset 24.
    EXPECT_FLOAT_EQ(vertices[8 * 288 + 6], 1.0f) << "the last vertex's texture coordinate is the far corner";

    RunFrame(renderer, true, 4);
    ASSERT_TRUE(renderer.PreparePatchBuffers(root));
    EXPECT_EQ(root.vertexBuffer, rootBuffer) << "from the next frame on the oldest free buffer is reused";
    // One buffer was free after frame 3, the four children gave back theirs in frame 4 and the
    // root took one: 1 + 4 - 1 = 4.
    EXPECT_EQ(renderer.GetFreeVertexBufferCount(), 4u);
}

TEST_F(TerrainPatchBuffersTest, RebuildingAPatchRefillsItAndUnloadingGivesEveryBufferBack)
{
    {
        // The inner scope ends the renderer's life before the last count of live buffers.
        TerrainRenderer renderer(m_Map, Vector3f(0, 0, 0));
        TerrainPatch& root = renderer.GetPatch(0, 0, 1);
        RunFrame(renderer, true, 1);
        ASSERT_TRUE(renderer.PreparePatchBuffers(root));
        const int updates = m_Device.CountCalls("UpdateBuffer") + m_Device.CountCalls("InitializeBuffer");
        // This marks the patch for rebuilding, so the next prepare must upload again although the
        // root is drawn in both frames.
        renderer.RefreshPatchErrors();
        RunFrame(renderer, true, 2);
        ASSERT_TRUE(renderer.PreparePatchBuffers(root));
        // The buffer given up in frame 2 cannot be taken again in frame 2, so this refill goes
        // through a newly created one; the sum covers either way.
        EXPECT_GT(m_Device.CountCalls("UpdateBuffer") + m_Device.CountCalls("InitializeBuffer"), updates);
        EXPECT_EQ(root.flags & kPatchRebuildVertices, 0u);

        renderer.UnloadGpuResources();
        EXPECT_EQ(m_Device.GetLiveBufferCount(), 0);
        EXPECT_EQ(root.vertexBuffer, nullptr);
        // The flag has to survive the release inside the unload, as ReleasePatch on its own clears
        // it.
        EXPECT_NE(root.flags & kPatchRebuildVertices, 0u);
        ASSERT_TRUE(renderer.PreparePatchBuffers(root)) << "a patch drawn after the unload is filled again";
        EXPECT_GT(m_Device.GetLiveBufferCount(), 0);
    }
    EXPECT_EQ(m_Device.GetLiveBufferCount(), 0) << "the renderer's destruction frees its buffers";
}

TEST_F(TerrainPatchBuffersTest, APatchTreeThatNoLongerMatchesItsHeightmapPreparesNothing)
{
    TerrainRenderer renderer(m_Map, Vector3f(0, 0, 0));
    RunFrame(renderer, true, 1);
    m_Map.SetResolution(65); // two levels now, the tree still has one
    TerrainPatch& root = renderer.GetPatch(0, 0, 1);
    // The one-level tree expects 16 * 2 + 1 = 33 samples a side and now finds 65, so the prepare
    // stops before it creates a buffer.
    EXPECT_FALSE(renderer.PreparePatchBuffers(root));
    EXPECT_EQ(root.vertexBuffer, nullptr);
    EXPECT_EQ(m_Device.GetLiveBufferCount(), 0);
    renderer.RebuildPatchTree();
    RunFrame(renderer, true, 2);
    // The new tree has two levels, so its root sits at level 2 and is fetched again instead of
    // going through the earlier reference.
    EXPECT_TRUE(renderer.PreparePatchBuffers(renderer.GetPatch(0, 0, 2)));
}

TEST_F(TerrainPatchBuffersTest, PatchNodesDrawTheirStitchedIndexCountOverAllVertices)
{
    TerrainRenderer renderer(m_Map, Vector3f(0, 0, 0));
    RunFrame(renderer, false, 1);
    ShaderPropertySheet* sheet = NuvroNew<ShaderPropertySheet>(kMemTempAlloc, kMemTempAlloc);
    sheet->SetFloat(GetPropertyNameID("_Custom"), 1.0f);
    PatchNodeQueue nodes;
    // Mask 15 draws the full grid: 16 × 16 cells of two triangles, 1536 indices. Clearing one bit
    // takes away 24 indices, so 14 gives 1512, and clearing all four gives 1536 - 96 = 1440.
    struct Case
    {
        int x;
        int32_t mask;
        uint32_t indexCount;
    } cases[] = {{0, 15, 1536}, {1, 14, 1512}, {0, 0, 1440}};
    for (uint32_t i = 0; i < std::size(cases); ++i)
    {
        TerrainPatch& patch = renderer.GetPatch(cases[i].x, 0, 0);
        if (patch.stitchMask != cases[i].mask)
        {
            // The frame has already chosen a mask. Forcing another one needs the flag as well, or
            // the patch would keep the index buffer it got for the old mask, as the third case
            // would after the first.
            patch.stitchMask = cases[i].mask;
            patch.flags |= kPatchChooseIndices;
        }
        QuadTreeNodeRenderer* node = new QuadTreeNodeRenderer(&renderer, &patch, 0, 0);
        ASSERT_NE(node, nullptr);
        node->SetCustomProperties(i == 0 ? sheet : nullptr);
        ASSERT_EQ(node->AddAsRenderNode(nodes.queue.nodes.data(), nodes.Context(i)), int32_t(i));
        delete node; // the node's data holds what the draw needs
        nodes.queue.nodes[i].draw(nodes.queue, i, (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal), 0);
        ASSERT_EQ(m_Device.draws.size(), i + 1);
        const PatchDrawDevice::Draw& draw = m_Device.draws.back();
        EXPECT_EQ(draw.range.indexCount, cases[i].indexCount) << "mask " << cases[i].mask;
        EXPECT_EQ(draw.range.vertexCount, 289u);
        EXPECT_EQ(draw.vertexBuffer, patch.vertexBuffer);
        EXPECT_EQ(draw.stride, 32u);
        EXPECT_EQ(draw.streamCount, 1) << "the patch vertices hold the channels asked for";
    }
    ASSERT_EQ(m_Device.sharedSheets.size(), 1u) << "only the node with a sheet applies one";
    EXPECT_EQ(m_Device.sharedSheets[0], sheet);
    // One reference is the test's own from the creation, the other belongs to the first node's
    // data.
    EXPECT_EQ(sheet->GetRefCount(), 2) << "the node's data holds the sheet until the queue is cleaned";
    nodes.queue.Cleanup(false);
    EXPECT_EQ(sheet->GetRefCount(), 1);
    sheet->Release();

    // A colour the vertices lack comes from the device's default stream.
    PatchNodeQueue more;
    QuadTreeNodeRenderer* node = new QuadTreeNodeRenderer(&renderer, &renderer.GetPatch(1, 1, 0), 0, 0);
    ASSERT_EQ(node->AddAsRenderNode(more.queue.nodes.data(), more.Context(0)), 0);
    delete node;
    more.queue.nodes[0].draw(more.queue, 0, (1u << kShaderChannelVertex) | (1u << kShaderChannelColor), 0);
    EXPECT_EQ(m_Device.draws.back().streamCount, 2);
}

TEST_F(TerrainPatchBuffersTest, PatchNodeRenderersComeFromTheirPoolAndDrawOnlyWithAPatch)
{
    FixedSizePool* pool = GetQuadTreeNodeRendererPool();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->GetBlockSize(), 4096u) << "3600-byte pages rounded up to 4 KB";
    EXPECT_GE(pool->GetElementSize(), uint32_t(sizeof(QuadTreeNodeRenderer)));

    TerrainRenderer renderer(m_Map, Vector3f(0, 0, 0));
    RunFrame(renderer, true, 1);
    PatchNodeQueue nodes;
    // The result is the index of the node added, or -1 for none; nodeUsage is the probe usage the
    // node itself should carry.
    struct Case
    {
        bool withPatch;
        uint32_t usage;
        int32_t result;
        uint32_t nodeUsage;
    } cases[] = {{false, 1, -1, 0}, {true, 0, 0, 0}, {true, 1, 1, 1}, {true, 2, 2, 2}};
    for (uint32_t i = 0; i < std::size(cases); ++i)
    {
        QuadTreeNodeRenderer* node = new QuadTreeNodeRenderer(&renderer, cases[i].withPatch ? &renderer.GetPatch(0, 0, 1) : nullptr, cases[i].usage, 0);
        EXPECT_EQ(node->GetRendererData().GetReflectionProbeUsage(), cases[i].usage);
        // The context is given the expected result as its node index, so each successful case
        // fills a node of its own; std::max turns the expected -1 into a valid index.
        EXPECT_EQ(node->AddAsRenderNode(nodes.queue.nodes.data(), nodes.Context(uint32_t(std::max(cases[i].result, 0)))), cases[i].result);
        if (cases[i].result >= 0)
        {
            const RenderNode& filled = nodes.queue.nodes[size_t(cases[i].result)];
            EXPECT_EQ(filled.data.GetReflectionProbeUsage(), cases[i].nodeUsage) << "case " << i;
            EXPECT_EQ(filled.draw, &DrawTerrainPatch);
        }
        node->ForgetPatch();
        EXPECT_EQ(node->AddAsRenderNode(nodes.queue.nodes.data(), nodes.Context(3)), -1) << "a released patch adds no node";
        delete node;
    }
    // TearDown calls this a second time, with the pool already gone.
    DestroyQuadTreeNodeRendererPool();
    EXPECT_EQ(new QuadTreeNodeRenderer(&renderer, nullptr, 0, 0), nullptr) << "no pool, no renderer";
}
