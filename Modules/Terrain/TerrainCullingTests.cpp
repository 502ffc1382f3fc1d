/*
 * Tests how the terrain manager turns terrains into scene nodes, render nodes and draws for one
 * camera. Most tests call the fixture's Cull, which stores the cull records and appends the patch
 * nodes to a CullResults, then name the visible nodes by hand and let CollectVisiblePatches feed
 * the render queue. Shadow passes skip that collection and pass node indices straight to
 * AppendShadowCasterPatchNodes. Draws go to a recording device, so index, vertex and instance
 * counts can be compared with the patches selected. One test runs a real Camera through the whole
 * path instead, and the last ones cover details, billboard trees and mesh trees.
 */
#include "Modules/Terrain/Public/TerrainCullRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Modules/Terrain/PatchDrawTestSupport.h"
#include "Modules/Terrain/Public/DetailDatabase.h"
#include "Modules/Terrain/Public/QuadTreeBatchedNodeRenderer.h"
#include "Modules/Terrain/Public/QuadTreeNodeRenderer.h"
#include "Modules/Terrain/Public/SplatDatabase.h"
#include "Modules/Terrain/Public/SplatMaterials.h"
#include "Modules/Terrain/Public/TerrainShaderProperties.h"
#include "Modules/Terrain/TerrainTestFixture.h"
#include "Modules/Terrain/Public/TreeDatabase.h"
#include "Modules/Terrain/Public/TreeLODGroupRegistry.h"
#include "Modules/Terrain/Public/TreeRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Graphics/RenderScene/IntermediateRendererList.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeAnchorManager.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/GfxDevice/InstancingLayout.h"
#include "Runtime/Graphics/Lighting/SharedLightData.h"
#include "Runtime/Graphics/Lighting/TestLightManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Supplies the pieces each test shares: a recording draw device, the per-camera lists that details
// and billboards go to, a stand-alone camera identity and a terrain shader with its dependencies.
// The helpers bypass frustum culling, so a test decides itself which nodes count as visible.
class TerrainCullingTest : public TerrainTest
{
protected:
    // Camera is registered on top of the base fixture's classes because one test adds a real
    // Camera component to a game object.
    void RegisterMoreTestClasses() override
    {
        TerrainTest::RegisterMoreTestClasses();
        RegisterCameraClass();
    }
    // The base set-up runs first, since the steps after it create objects and shaders through that
    // fixture.
    void SetUp() override
    {
        TerrainTest::SetUp();
        // With a fixed 100 × 100 screen, a camera's normalized viewport resolves to the same pixel
        // size on every machine, with no window needed.
        SetCameraScreenSizeFunction([] { return Vector2f(100, 100); });
        UseShaderPrograms(m_Draws);
        // Shader properties and both renderer pools have to exist before a cull creates patch or
        // batch renderers.
        CreateTerrainShaderProperties();
        CreateQuadTreeNodeRendererPool();
        CreateQuadTreeBatchedNodeRendererPool();
        m_Camera = Keep(NewObject<Shader>()); // any live object names a camera's renderer sets
        // The terrain shader, preloaded by every terrain data made here: four layers per
        // pass, an add-pass shader, and a base-map shader for distant patches.
        MakeParsedShader("Test/AddPass", nullptr);
        MakeParsedShader("Test/BaseMap", nullptr);
        // The terrain shader refers to the two shaders above by name, as its AddPassShader and
        // BaseMapShader dependencies. The "4" sets the layers per pass, so 1 to 4 layers give one
        // pass material and 5 give two.
        m_TerrainShader = MakeParsedShader("Nature/Terrain/Standard", "4", {{"AddPassShader", "Test/AddPass"}, {"BaseMapShader", "Test/BaseMap"}});
        for (const char* name : {"Hidden/TerrainEngine/Details/BillboardWavingDoublePass", "Hidden/TerrainEngine/Details/Vertexlit",
                                 "Hidden/TerrainEngine/Details/WavingDoublePass"})
            MakeParsedShader(name, nullptr);
        SetCameraIntermediateRenderers(&m_Lists);
    }
    // Order matters here. The intermediate lists are emptied before they are unregistered, and the
    // base teardown runs while the shader properties and renderer pools still exist, so whatever
    // it destroys can still reach them.
    void TearDown() override
    {
        // The instancing caps are global. A test that shrinks maxBufferBytes would otherwise
        // change how the following tests split their draws.
        GetInstancingCaps() = InstancingCaps();
        m_Lists.RemoveAll();
        SetCameraIntermediateRenderers(nullptr);
        TerrainTest::TearDown();
        SetCameraScreenSizeFunction(nullptr);
        DestroyTerrainShaderProperties();
        DestroyQuadTreeBatchedNodeRendererPool();
        DestroyQuadTreeNodeRendererPool();
    }

    // A flat terrain of the resolution at the position, with `layers` layers (four per
    // pass material), drawn instanced when asked.
    Terrain* MakeDrawnTerrain(int resolution, const Vector3f& position, int layers, bool instanced = false)
    {
        TerrainData* data = MakeTerrainData(resolution);
        // The shader goes into the data's preload list before the terrain is made, so the terrain
        // can find it when UpdateMaterial builds the pass materials.
        data->GetPreloadShaders().push_back(PPtr<Shader>(m_TerrainShader));
        for (int i = 0; i < layers; ++i)
        {
            TerrainLayer* layer = Keep(NewObject<TerrainLayer>());
            layer->ResetToDefaults();
            data->GetSplatDatabase().GetTerrainLayers().push_back(PPtr<TerrainLayer>(layer));
        }
        // Layers were pushed directly into the list, so the alpha textures that hold their weights
        // are brought up to their number here, before any material is built.
        data->GetSplatDatabase().EnsureAlphaTextures();
        if (instanced)
            EnableInstancing();
        Terrain* terrain = MakeTerrain(data);
        terrain->GetGameObject()->QueryComponent<Transform>()->SetPosition(position);
        terrain->SetDrawInstanced(instanced);
        // Run last because the materials depend on the layers, the alpha textures and the
        // instancing choice made above. Tests read GetSplatMaterials straight after this helper,
        // without a cull in between.
        terrain->UpdateMaterial();
        return terrain;
    }
    // The caps instanced terrains need, with their heightmap texture.
    static void EnableInstancing()
    {
        GetGraphicsCaps().hasInstancing = true;
        GetGraphicsCaps().maxRenderTextureSize = 4096;
        // Setting all the bits makes each texture format report support for each usage, so the
        // choice of a heightmap format does not depend on the machine running the test.
        for (uint32_t& word : GetGraphicsCaps().formatUsage)
            word = ~0u;
    }
    // Fills the values that level-of-detail selection needs, but no frustum planes. The culling
    // mask keeps its default, which a test may narrow before calling Cull.
    CullingParameters CameraAt(const Vector3f& position) const
    {
        CullingParameters parameters;
        parameters.lodParameters.cameraPosition = position;
        parameters.lodParameters.fieldOfView = 60.0f;
        parameters.lodParameters.cameraPixelHeight = 600;
        return parameters;
    }
    // Culls for the camera and lists the patch nodes as the camera does.
    void Cull(CullResults& results, const CullingParameters& parameters, uint64_t sceneMask = ~0ull)
    {
        results.terrainRecords = GetTerrainManager()->ConnectNeighbors(m_Camera->GetInstanceID(), parameters);
        // A failed ASSERT leaves this helper but not the calling test.
        ASSERT_NE(results.terrainRecords, nullptr);
        GetTerrainManager()->AddTerrainPatches(*results.terrainRecords, sceneMask, results.terrainBounds[1], results.terrainNodes[1]);
    }
    // Stands in for the scene cull's result. The indices are positions in terrainNodes[1]. The
    // list is allocated with exactly as many slots as there are indices, and count grows with each
    // write.
    static void SetVisible(CullResults& results, std::initializer_list<int32_t> indices)
    {
        AllocateIndexList(results.visible[kTerrainPatchRendererList], int32_t(indices.size()));
        IndexList& list = results.visible[kTerrainPatchRendererList].list;
        for (int32_t index : indices)
            list.indices[list.count++] = index;
    }

    // Receives each draw issued by a render node. Tests that draw several times clear it, or
    // remember its size, to tell the draws apart.
    PatchDrawDevice m_Draws;
    // Details and billboard trees add their renderers here, under the camera's instance ID,
    // instead of becoming scene nodes. Registered globally in SetUp and withdrawn in TearDown.
    CameraIntermediateRenderers m_Lists;
    // Used just for its instance ID, the key under which a terrain keeps the renderer set of a
    // camera and m_Lists keeps that camera's list.
    Object* m_Camera = nullptr;
    Shader* m_TerrainShader = nullptr;
};
} // namespace

// Follows non-instanced patches from the cull to the draw. Five layers at four per pass make two
// pass materials, so the single root patch yields two renderers and two scene nodes.
TEST_F(TerrainCullingTest, PatchesDrawnAloneGetARendererPerPassAndOnlyTheVisibleOnesBecomeNodes)
{
    Terrain* terrain = MakeDrawnTerrain(33, Vector3f(100, 0, 0), 5);
    ASSERT_EQ(terrain->GetSplatMaterials()->GetPassMaterials().size(), 2u);
    terrain->GetTerrainData()->GetHeightmap().SetScale(Vector3f(4, 20, 4));
    // The scale was changed on the heightmap directly, so the patch bounds are recomputed over all
    // 33 × 33 samples before anything reads them.
    terrain->GetTerrainData()->GetHeightmap().UpdatePatchData(0, 0, 33, 33);
    // 33 samples span 32 cells: 2 × 2 patches of 16 cells at level 0 and one root at level 1. A
    // limit of 1 keeps the selection from going finer than the root, whatever the camera distance.
    terrain->m_HeightmapMaximumLOD = 1; // the root alone
    CullResults results;
    Cull(results, CameraAt(Vector3f(0, 10, 0)), 0x5);
    TerrainCullRecords& records = *results.terrainRecords;
    ASSERT_EQ(records.entries.size(), 1u);
    const TerrainCullEntry& entry = records.entries[0];
    ASSERT_EQ(entry.patchRenderers.size(), 2u) << "one renderer per pass material";
    EXPECT_EQ(entry.patchRenderers[0]->GetShadowCastingMode(), 1u) << "only the first pass casts shadows";
    EXPECT_EQ(entry.patchRenderers[1]->GetShadowCastingMode(), 0u);
    ASSERT_EQ(results.terrainNodes[1].size(), 2u);
    EXPECT_EQ(results.terrainNodes[1][1].renderer, entry.patchRenderers[1]);
    // The scene mask given to the cull is carried unchanged in each node's scene handle.
    EXPECT_EQ(results.terrainNodes[1][0].sceneHandle, 0x5u);
    EXPECT_EQ(results.terrainNodes[1][0].flags >> 30, 1u);
    // 32 cells of 4 units make the terrain 128 wide, so the root's local centre is at 64 and the
    // terrain's position adds 100.
    EXPECT_FLOAT_EQ(results.terrainBounds[1][0].m_Center.x, 100.0f + 64.0f) << "world bounds of the root";
    EXPECT_EQ(entry.patchRenderers[0]->GetWorldMatrix().GetPosition(), Vector3f(100, 0, 0));

    // The camera saw the second pass's node only.
    SetVisible(results, {1});
    GetTerrainManager()->CollectVisiblePatches(records, results);
    // Collecting visible patches registers the records once as a node provider of the results.
    // GetNodeCount then tells how many render nodes they will add, here one of the two patches.
    ASSERT_EQ(results.customCallbacks.size(), 1u);
    EXPECT_EQ(records.GetNodeCount(), 1u);
    PatchNodeQueue nodes;
    // AddRenderNodes takes the index to write at and returns the next free one, not the number
    // added: starting at 2 and writing one node gives 3.
    ASSERT_EQ(records.AddRenderNodes(nodes.queue, 2, RenderNodeLodData(), nullptr, nodes.scratch), 3u);
    const RenderNode& node = nodes.queue.nodes[2];
    EXPECT_EQ(node.renderer, entry.patchRenderers[1]);
    node.draw(nodes.queue, 2, 1u << kShaderChannelVertex, 0);
    ASSERT_EQ(m_Draws.draws.size(), 1u);
    // A patch is drawn as a grid of 16 × 16 cells whatever its level: 16 · 16 · 6 = 1536 indices
    // and 17 · 17 = 289 vertices.
    EXPECT_EQ(m_Draws.draws[0].range.indexCount, 1536u);
    EXPECT_EQ(m_Draws.draws[0].range.vertexCount, 289u);
}

// Separates three situations: a terrain that hides its heightmap keeps an entry with no patches,
// one without terrain data gets no entry, and one whose layer is masked out is not prepared at
// all.
TEST_F(TerrainCullingTest, TerrainsOutsideTheMasksOrWithoutDataAddNoPatches)
{
    Terrain* hidden = MakeDrawnTerrain(33, Vector3f(0, 0, 0), 1);
    hidden->m_DrawHeightmap = false;
    Terrain* bare = MakeDrawnTerrain(33, Vector3f(0, 0, 0), 1);
    // The data is removed after the normal set-up, so the terrain stays registered with the
    // manager and the cull has to skip it.
    bare->SetTerrainData(0); // without data: no renderer set, no entry
    Terrain* drawn = MakeDrawnTerrain(33, Vector3f(0, 0, 0), 1);
    drawn->m_HeightmapMaximumLOD = 1;
    {
        CullResults results;
        Cull(results, CameraAt(Vector3f(0, 100, 0)));
        const std::vector<TerrainCullEntry>& entries = results.terrainRecords->entries;
        ASSERT_EQ(entries.size(), 2u) << "terrains drawing no heightmap keep their entry for trees and details";
        EXPECT_FALSE(entries[0].drawHeightmap);
        EXPECT_TRUE(entries[0].drawTrees);
        EXPECT_EQ(entries[0].patchNodeCount, 0);
        // firstPatchNode is a running position in the node list. The hidden terrain adds no node,
        // so the next terrain starts at the same position.
        EXPECT_EQ(entries[0].firstPatchNode, entries[1].firstPatchNode);
        EXPECT_EQ(entries[1].patchNodeCount, 1);
        EXPECT_EQ(results.terrainNodes[1].size(), 1u);
    }
    // A camera whose culling mask leaves out the terrains' layer prepares none of them.
    CullingParameters parameters = CameraAt(Vector3f(0, 100, 0));
    // The three terrains sit on the same layer, so clearing that one bit excludes them together.
    parameters.cullingMask = ~(1u << drawn->GetGameObject()->GetLayer());
    CullResults results;
    Cull(results, parameters);
    EXPECT_TRUE(results.terrainRecords->entries.empty());
}

// Follows an instanced terrain through both halves of its batches: half 0 holds near patches drawn
// with the pass materials, half 1 far patches drawn with the base map. Each half has one renderer
// and one instance list, yet each patch keeps its own scene node so that it can be culled alone.
TEST_F(TerrainCullingTest, InstancedHalvesCarryTheirVisiblePatchesAndDrawInChunks)
{
    Terrain* terrain = MakeDrawnTerrain(65, Vector3f(0, 0, 0), 1, true); // 64 × 64 units, two levels
    const Material* pass = terrain->GetSplatMaterials()->GetPassMaterials()[0];
    const Material* baseMap = terrain->GetSplatMaterials()->GetBaseMapMaterial();
    ASSERT_NE(baseMap, nullptr);
    // Distance is measured to the nearest point of a patch. From (8, 0, 8), level-0 patches of 16
    // units lie at 0 for (0, 0), 8 for (1, 0) and (0, 1), and about 11.3 for (1, 1), which is past
    // 10 and therefore far. The three undivided level-1 patches start at 24 or more, giving 3 near
    // and 4 far.
    terrain->m_SplatMapDistance = 10.0f;
    ShaderPropertySheet* sheet = NuvroNew<ShaderPropertySheet>(kMemTempAlloc, kMemTempAlloc);
    terrain->SetCustomPropertySheet(sheet);
    // Drops the reference the sheet was created with. The pointer stays usable for the comparison
    // further down as long as the terrain keeps its own reference.
    sheet->Release(); // the terrain holds it
    // The camera stands inside the root and inside level-1 patch (0, 0): neither is
    // accepted. Drawn: the four finest patches under (0, 0) and the three other level-1 ones.
    CullResults results;
    Cull(results, CameraAt(Vector3f(8, 0, 8)));
    ASSERT_EQ(results.terrainRecords->entries.size(), 1u);
    TerrainCullEntry& entry = results.terrainRecords->entries[0];
    ASSERT_TRUE(entry.instanced);
    EXPECT_EQ(entry.renderer->GetPatch(0, 0, 2).state, kPatchSplit);
    EXPECT_EQ(entry.renderer->GetPatch(0, 0, 1).state, kPatchSplit);
    // Near (within 10 units): level-0 (0, 0), (1, 0), (0, 1); the rest is far.
    EXPECT_EQ(entry.batches.CountHalf(0), 3u);
    EXPECT_EQ(entry.batches.CountHalf(1), 4u);
    ASSERT_NE(entry.batchRenderers[0], nullptr);
    ASSERT_NE(entry.batchRenderers[1], nullptr);
    EXPECT_EQ(entry.batchRenderers[0]->GetMaterialID(0), pass->GetInstanceID());
    EXPECT_EQ(entry.batchRenderers[1]->GetMaterialID(0), baseMap->GetInstanceID());
    EXPECT_EQ(entry.batchRenderers[0]->GetRendererType(), kQuadTreeBatchedNodeRendererType);
    // Nodes are listed half by half: 0 to 2 are near and share batchRenderers[0], 3 to 6 are far
    // and share batchRenderers[1].
    ASSERT_EQ(results.terrainNodes[1].size(), 7u) << "one scene node per patch";
    EXPECT_EQ(results.terrainNodes[1][2].renderer, entry.batchRenderers[0]);
    EXPECT_EQ(results.terrainNodes[1][3].renderer, entry.batchRenderers[1]);

    SetVisible(results, {0, 1, 2, 3, 4, 5}); // the last far patch is out of view
    GetTerrainManager()->CollectVisiblePatches(*results.terrainRecords, results);
    ASSERT_NE(entry.instances[0], nullptr);
    ASSERT_NE(entry.instances[1], nullptr);
    EXPECT_EQ(entry.instances[0]->instances.size(), 3u);
    EXPECT_EQ(entry.instances[1]->instances.size(), 3u);
    // (16x, 16y, 2^L, L): the near half is level 0 alone, the far half mostly level 1.
    for (const Vector4f& instance : entry.instances[0]->instances)
        EXPECT_EQ(instance, Vector4f(instance.x, instance.y, 1, 0));
    int levelOne = 0;
    for (const Vector4f& instance : entry.instances[1]->instances)
    {
        // The third component is the patch's size factor and the fourth its level, so a level-0
        // instance ends in (1, 0) and a level-1 instance in (2, 1).
        EXPECT_EQ(instance.z, float(1 << int(instance.w)));
        EXPECT_EQ(std::fmod(instance.x, 16.0f), 0.0f);
        levelOne += instance.w == 1.0f ? 1 : 0;
    }
    // The far half holds one level-0 and three level-1 patches. Leaving out a node of either level
    // still keeps at least two of level 1, so the check does not depend on their order.
    EXPECT_GE(levelOne, 2);
    int32_t counted = 0;
    // The instances are divided into groups with one count each, and the counts must add up to the
    // length of the instance list; AddRenderNode rejects data where they differ.
    for (int32_t count : entry.instances[0]->instanceCounts)
        counted += count;
    EXPECT_EQ(counted, 3);

    // Lowered after the collection and before the draw, since this limit matters when the
    // instances are split into draws. Three near instances at two per draw need at least two
    // draws; groups can add more, so the loop checks the limit and the sum rather than a fixed
    // number.
    GetInstancingCaps().maxBufferBytes = 2 * sizeof(Vector4f); // two instances per draw
    PatchNodeQueue nodes;
    ASSERT_EQ(results.terrainRecords->AddRenderNodes(nodes.queue, 0, RenderNodeLodData(), nullptr, nodes.scratch), 2u);
    const RenderNode& near = nodes.queue.nodes[0];
    EXPECT_EQ(near.renderer, entry.batchRenderers[0]);
    EXPECT_EQ(near.data.flags & (1u << 8), 0u) << "no shadow volume was handed over: the batch receives no shadows";
    // One reference belongs to the cull entry and one to the render node, so the instances outlive
    // the entry if the queue is still waiting to be drawn.
    EXPECT_EQ(entry.instances[0]->GetRefCount(), 2) << "the node holds the instances";
    near.draw(nodes.queue, 0, 1u << kShaderChannelVertex, 0);
    uint32_t drawn = 0;
    for (const PatchDrawDevice::Draw& draw : m_Draws.draws)
    {
        EXPECT_LE(draw.range.instanceCount, 2u);
        // The shader gets the first instance's index plus one half: a draw starting at instance 0
        // gets 0.5, one starting at 2 gets 2.5.
        EXPECT_EQ(draw.baseInstance, float(draw.range.instanceOffset) + 0.5f);
        EXPECT_EQ(draw.range.vertexCount, 289u);
        EXPECT_EQ(draw.stride, 8u);
        drawn += draw.range.instanceCount;
    }
    EXPECT_EQ(drawn, 3u);
    EXPECT_EQ(m_Draws.sharedSheets, std::vector<const ShaderPropertySheet*>{sheet}) << "the terrain's sheet, applied before the batch";
    // Cleaning the queue gives back the node's reference, which leaves the entry as the sole
    // owner.
    nodes.queue.Cleanup(false);
    EXPECT_EQ(entry.instances[0]->GetRefCount(), 1);
}

// Covers the shadow-receiving bit of a batch node, bit 8 of its flags, and the two cases in which
// AddRenderNode leaves the queue as it was.
TEST_F(TerrainCullingTest, BatchesInsideTheShadowVolumeReceiveShadowsAndEmptyBatchesAddNoNode)
{
    Terrain* terrain = MakeDrawnTerrain(33, Vector3f(0, 0, 0), 1, true);
    terrain->m_HeightmapMaximumLOD = 1;
    CullResults results;
    Cull(results, CameraAt(Vector3f(0, 100, 0)));
    results.cullShadowCasters = true;
    // The shadow volume is filled in after the cull but before CollectVisiblePatches, because the
    // collection is what works out the shadow bounds of the visible instances.
    results.shadowCullData = NuvroNew<ShadowCullData>(kMemTempJobAlloc);
    for (int axis = 0; axis < 3; ++axis)
    {
        Vector3f normal(0, 0, 0);
        normal[axis] = 1.0f;
        // Each axis gets two opposing planes. With distance 1000, x + 1000 ≥ 0 and -x + 1000 ≥ 0
        // bound x to ±1000, so the six planes form a box that holds the whole 32-unit terrain.
        results.shadowCullData->cullingPlanes[2 * axis] = Plane(normal, 1000.0f);
        results.shadowCullData->cullingPlanes[2 * axis + 1] = Plane(-normal, 1000.0f);
    }
    SetVisible(results, {0});
    GetTerrainManager()->CollectVisiblePatches(*results.terrainRecords, results);
    const TerrainCullEntry& entry = results.terrainRecords->entries[0];
    ASSERT_NE(entry.instances[0], nullptr);
    EXPECT_NE(entry.instances[0]->shadowBounds.m_Extent, Vector3f(0, 0, 0));
    PatchNodeQueue nodes;
    ASSERT_EQ(results.terrainRecords->AddRenderNodes(nodes.queue, 0, RenderNodeLodData(), nullptr, nodes.scratch), 1u);
    EXPECT_NE(nodes.queue.nodes[0].data.flags & (1u << 8), 0u);

    // Counts that disagree with the instances held, or no instances, add nothing.
    SharedQuadTreeNodeInstanceData* instances = entry.instances[0];
    // One more counted instance than the list holds. AddRenderNode gets index 1 and returns 1,
    // meaning nothing was written; the count is put back afterwards because the entry still owns
    // this data.
    instances->instanceCounts[15] += 1;
    EXPECT_EQ(instances->AddRenderNode(nodes.queue.nodes.data(), 1, nullptr, nodes.scratch), 1u);
    instances->instanceCounts[15] -= 1;
    // A fresh instance list has a renderer but no instances. The test owns the one reference from
    // Create and releases it itself.
    SharedQuadTreeNodeInstanceData* empty = SharedQuadTreeNodeInstanceData::Create(kMemTempJobAlloc);
    empty->renderer = entry.batchRenderers[0];
    EXPECT_EQ(empty->AddRenderNode(nodes.queue.nodes.data(), 1, nullptr, nodes.scratch), 1u);
    empty->Release();
}

// A shadow pass names patch nodes by index, without SetVisible or CollectVisiblePatches, and its
// nodes go behind those already in the light's queue.
TEST_F(TerrainCullingTest, AShadowPassGetsTheNodesOfThePatchesItNamesOnceEach)
{
    Terrain* terrain = MakeDrawnTerrain(33, Vector3f(100, 0, 0), 5);
    terrain->m_HeightmapMaximumLOD = 1; // the root alone, one renderer per pass
    CullResults results;
    Cull(results, CameraAt(Vector3f(0, 10, 0)));
    TerrainCullRecords& records = *results.terrainRecords;
    const TerrainCullEntry& entry = records.entries[0];
    ASSERT_EQ(entry.patchRenderers.size(), 2u);
    PatchNodeQueue nodes(1); // a node of the light's own before the terrain's
    // Out-of-range, negative and repeated indices name nothing more.
    const int32_t named[] = {1, 7, 1, -1, 0};
    // AppendShadowCasterPatchNodes returns the number of nodes added, unlike AddRenderNodes, which
    // returns the next index. Of 1, 7, 1, -1, 0 just 0 and 1 exist, so two are added, and they
    // come in node order rather than in the order named.
    ASSERT_EQ(GetTerrainManager()->AppendShadowCasterPatchNodes(records, named, 5, nodes.queue), 2u);
    ASSERT_EQ(nodes.queue.nodes.size(), 3u);
    EXPECT_EQ(nodes.queue.nodes[1].renderer, entry.patchRenderers[0]);
    EXPECT_EQ(nodes.queue.nodes[2].renderer, entry.patchRenderers[1]);
    nodes.queue.nodes[1].draw(nodes.queue, 1, 1u << kShaderChannelVertex, 0);
    ASSERT_EQ(m_Draws.draws.size(), 1u);
    EXPECT_EQ(m_Draws.draws[0].range.indexCount, 1536u);
    EXPECT_EQ(GetTerrainManager()->AppendShadowCasterPatchNodes(records, named, 0, nodes.queue), 0u);

    // A terrain whose renderers were flushed since the cull adds nothing.
    terrain->FlushRenderers();
    EXPECT_EQ(GetTerrainManager()->AppendShadowCasterPatchNodes(records, named, 5, nodes.queue), 0u);
    EXPECT_EQ(nodes.queue.nodes.size(), 3u);
}

// With instancing, the named patches are gathered per half, and a half with no named patch gets no
// node.
TEST_F(TerrainCullingTest, AShadowPassDrawsTheInstancedPatchesItNamesOneNodePerHalf)
{
    Terrain* terrain = MakeDrawnTerrain(65, Vector3f(0, 0, 0), 1, true);
    terrain->m_SplatMapDistance = 10.0f;
    CullResults results;
    Cull(results, CameraAt(Vector3f(8, 0, 8)));
    TerrainCullEntry& entry = results.terrainRecords->entries[0];
    ASSERT_TRUE(entry.instanced);
    ASSERT_EQ(entry.batches.CountHalf(0), 3u); // nodes 0-2 near, 3-6 far
    ASSERT_EQ(entry.batches.CountHalf(1), 4u);
    // Each case lists the named nodes and the instances expected in each resulting render node.
    // For 4, 0, 2 the near half gets nodes 0 and 2 and the far half node 4, hence 2 and 1.
    const struct
    {
        std::vector<int32_t> named;
        std::vector<uint32_t> instancesPerNode;
    } cases[] = {
        {{4, 0, 2}, {2, 1}},
        {{5}, {1}},
        {{0, 1, 2, 3, 4, 5, 6}, {3, 4}},
    };
    for (const auto& c : cases)
    {
        PatchNodeQueue nodes(0);
        m_Draws.draws.clear();
        const uint32_t added = GetTerrainManager()->AppendShadowCasterPatchNodes(*results.terrainRecords, c.named.data(), int32_t(c.named.size()), nodes.queue);
        ASSERT_EQ(added, c.instancesPerNode.size()) << c.named.size();
        for (uint32_t n = 0; n < added; ++n)
        {
            // The case that yields a single node names patch 5, which is far, so that node must
            // use batchRenderers[1]. With two nodes the near half comes first and n matches the
            // half. A new case naming near patches alone would need a different expectation.
            EXPECT_EQ(nodes.queue.nodes[n].renderer, entry.batchRenderers[c.instancesPerNode.size() == 1 ? 1 : n]);
            // A node may issue several draws, so its instances are summed from the position the
            // recording had before it was drawn.
            const size_t before = m_Draws.draws.size();
            nodes.queue.nodes[n].draw(nodes.queue, n, 1u << kShaderChannelVertex, 0);
            uint32_t drawn = 0;
            for (size_t d = before; d < m_Draws.draws.size(); ++d)
                drawn += m_Draws.draws[d].range.instanceCount;
            EXPECT_EQ(drawn, c.instancesPerNode[n]) << "node " << n;
        }
        nodes.queue.Cleanup(false); // the nodes drop the instances they hold
    }
}

// Stitching needs equal heightmap resolutions. A link to a neighbour of another resolution is
// dropped during the cull, and each of the two sides logs its own message.
TEST_F(TerrainCullingTest, NeighboursOfAnotherResolutionAreNotStitchedAndSaySo)
{
    Terrain* west = MakeDrawnTerrain(33, Vector3f(0, 0, 0), 1);
    Terrain* east = MakeDrawnTerrain(65, Vector3f(32, 0, 0), 1);
    Terrain* north = MakeDrawnTerrain(33, Vector3f(0, 0, 32), 1);
    // The arguments are left, top, right and bottom. Each link is set from both sides, so the
    // mismatch between west and east can be seen from either terrain.
    west->SetNeighbors(nullptr, north, east, nullptr);
    east->SetNeighbors(west, nullptr, nullptr, nullptr);
    north->SetNeighbors(nullptr, nullptr, nullptr, west);
    // Capture starts after the neighbours are set, so the messages counted below come from the
    // cull, where the links are compared.
    LogCapture log;
    CullResults results;
    Cull(results, CameraAt(Vector3f(16, 50, 16)));
    const std::vector<TerrainCullEntry>& entries = results.terrainRecords->entries;
    ASSERT_EQ(entries.size(), 3u);
    TerrainRenderer& westRenderer = *entries[0].renderer;
    // The west terrain has level-0 patches 0 and 1 along each axis. Index 2 therefore lies in the
    // neighbour past the edge, and -1 in the one before it, and both resolve just when that
    // neighbour is linked.
    EXPECT_EQ(westRenderer.FindPatch(2, 0, 0), nullptr) << "the east terrain is not linked";
    EXPECT_NE(westRenderer.FindPatch(0, 2, 0), nullptr) << "the north terrain, of the same resolution, is";
    EXPECT_EQ(entries[1].renderer->FindPatch(-1, 0, 0), nullptr);
    ASSERT_EQ(log.Count("Right neighbor of the terrain has a different heightmap resolution. Stop neighboring."), 1);
    ASSERT_EQ(log.Count("Left neighbor of the terrain has a different heightmap resolution. Stop neighboring."), 1);
    for (const CapturedLog& record : log.Records())
        EXPECT_EQ(record.mode, 0x200);
}

// Uses a real Camera, so the frustum cull fills the visible list and the main queue gets its nodes
// without the fixture's Cull and SetVisible.
TEST_F(TerrainCullingTest, ACameraCullsTheTerrainAndDrawsTheVisiblePatches)
{
    Terrain* terrain = MakeDrawnTerrain(33, Vector3f(0, 0, 0), 1);
    terrain->GetTerrainData()->GetHeightmap().SetScale(Vector3f(2, 10, 2)); // 64 × 64 units
    terrain->GetTerrainData()->GetHeightmap().UpdatePatchData(0, 0, 33, 33);
    // The scale changed after the terrain was set up. Flushing everything makes the terrain drop
    // what it derived from the old size before the camera culls it.
    terrain->OnTerrainChanged(kTerrainChangedFlushEverything);
    GameObject* gameObject = MakeGameObject("Camera");
    Camera* camera = Add<Camera>(gameObject);
    camera->ResetToDefaults();
    camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
    gameObject->QueryComponent<Transform>()->SetPosition(Vector3f(32, 20, -40)); // looking along +z at the terrain
    gameObject->Activate();
    {
        CullResults results;
        camera->Cull(results);
        results.SyncAllJobs();
        ASSERT_NE(results.terrainRecords, nullptr);
        const TerrainCullEntry& entry = results.terrainRecords->entries.at(0);
        ASSERT_FALSE(entry.patchRenderers.empty());
        EXPECT_EQ(results.parameters.renderers[kTerrainPatchRendererList].count, int32_t(entry.patchRenderers.size()));
        const IndexList& visible = results.visible[kTerrainPatchRendererList].list;
        ASSERT_GT(visible.count, 0);
        const RenderNodeQueue& queue = results.GetOrCreateSharedRenderData().mainQueue;
        std::vector<uint32_t> patchNodes;
        for (uint32_t i = 0; i < queue.GetNodeCount(); ++i)
            if (queue.nodes[i].draw == &DrawTerrainPatch)
                patchNodes.push_back(i);
        // The flat terrain is drawn as its root: one patch, one pass, one node.
        ASSERT_EQ(patchNodes.size(), 1u);
        EXPECT_EQ(visible.count, 1);
        queue.nodes[patchNodes[0]].draw(queue, patchNodes[0], 1u << kShaderChannelVertex, 0);
        ASSERT_EQ(m_Draws.draws.size(), 1u);
        EXPECT_EQ(m_Draws.draws[0].range.indexCount, 1536u);
        // Culled again, the results drop the records of the first cull from their node providers.
        ASSERT_EQ(results.customCallbacks.size(), 1u);
        // Checked straight after the cull, before its jobs are synced: a provider left from the
        // first cull would still point at records that this cull has replaced.
        camera->Cull(results);
        EXPECT_TRUE(results.customCallbacks.empty());
    }
    // Behind the camera the patch is culled and adds no node.
    gameObject->QueryComponent<Transform>()->SetPosition(Vector3f(32, 20, 200));
    {
        CullResults results;
        camera->Cull(results);
        results.SyncAllJobs();
        EXPECT_EQ(results.visible[kTerrainPatchRendererList].list.count, 0);
        const RenderNodeQueue& queue = results.GetOrCreateSharedRenderData().mainQueue;
        for (uint32_t i = 0; i < queue.GetNodeCount(); ++i)
            EXPECT_NE(queue.nodes[i].draw, &DrawTerrainPatch);
    }
    // Both result sets are gone by now, yet the terrain keeps one renderer set for the camera. The
    // two culls shared it because it is looked up by the camera's instance ID.
    ASSERT_EQ(terrain->GetAllCameraRenderers().size(), 1u) << "the camera's renderer set stays with the terrain";
    EXPECT_EQ(terrain->GetAllCameraRenderers()[0].cameraInstanceID, camera->GetInstanceID());
}

// Counts references to the terrain's probe anchor to show that renderers take them during the cull
// and return them when the CullResults goes out of scope, hence the inner blocks.
TEST_F(TerrainCullingTest, PatchRenderersHoldTheTerrainsProbeAnchorForTheirFrame)
{
    ReflectionProbeAnchorManager::Initialize();
    ReflectionProbeAnchorManager& anchors = *ReflectionProbeAnchorManager::Get();
    Terrain* terrain = MakeDrawnTerrain(33, Vector3f(0, 0, 0), 5); // two passes, drawn alone
    terrain->m_HeightmapMaximumLOD = 1;
    const int32_t anchor = terrain->GetGameObject()->QueryComponent<Transform>()->GetInstanceID();
    // An anchor without references is removed from the manager, so a failed lookup counts as zero.
    const auto references = [&] { return anchors.FindAnchor(anchor) != nullptr ? anchors.FindAnchor(anchor)->refCount : 0; };
    {
        CullResults results;
        Cull(results, CameraAt(Vector3f(0, 100, 0)));
        ASSERT_EQ(results.terrainRecords->entries[0].patchRenderers.size(), 2u);
        EXPECT_EQ(references(), 2) << "one reference per patch renderer";
        EXPECT_EQ(results.terrainRecords->entries[0].patchRenderers[0]->GetProbeAnchor(), anchor);
    }
    EXPECT_EQ(anchors.GetAnchorCount(), 0u) << "the records' renderers give their references back";
    // Instanced, the batch renderer holds the one reference of its half.
    EnableInstancing();
    // The same terrain is switched over, with the caps enabled first and the materials updated
    // after. It still has two passes, but one batch renderer covers both, so the count falls from
    // 2 to 1.
    terrain->SetDrawInstanced(true);
    terrain->UpdateMaterial();
    {
        CullResults results;
        Cull(results, CameraAt(Vector3f(0, 100, 0)));
        ASSERT_NE(results.terrainRecords->entries[0].batchRenderers[0], nullptr);
        EXPECT_EQ(references(), 1);
    }
    EXPECT_EQ(anchors.GetAnchorCount(), 0u);
    // Without probe usage no anchor is taken.
    terrain->m_ReflectionProbeUsage = 0;
    {
        CullResults results;
        Cull(results, CameraAt(Vector3f(0, 100, 0)));
        EXPECT_EQ(references(), 0);
        EXPECT_EQ(results.terrainRecords->entries[0].batchRenderers[0]->GetRendererData().GetReflectionProbeUsage(), 0u);
    }
    ReflectionProbeAnchorManager::Shutdown();
}

// Checks two decisions made per cull: when trees are drawn, and when the near and far split is
// given up.
TEST_F(TerrainCullingTest, HeightmapOnlyTerrainsDrawEveryPatchNearAndTreeDistancesCompareInDouble)
{
    Terrain* terrain = MakeDrawnTerrain(65, Vector3f(0, 0, 0), 1, true);
    terrain->m_SplatMapDistance = 10.0f;
    // The float 0.001f is about 0.00100000005, slightly above the double 0.001, so it passes a
    // comparison in double. The next float down is about 0.00099999993 and fails it.
    const float belowThousandth = std::nextafter(0.001f, 0.0f);
    struct Case
    {
        int32_t renderFlags;
        float treeDistance;
        bool drawsTrees;
        uint32_t farPatches;
    } cases[] = {
        {kTerrainDrawAll, 0.001f, true, 4},
        {kTerrainDrawAll, belowThousandth, false, 4},
        {kTerrainDrawHeightmap, 5000.0f, false, 0}, // heightmap alone: the splat distance is unbounded
    };
    for (const Case& c : cases)
    {
        terrain->m_RenderFlags = c.renderFlags;
        terrain->m_TreeDistance = c.treeDistance;
        CullResults results;
        Cull(results, CameraAt(Vector3f(8, 0, 8)));
        const TerrainCullEntry& entry = results.terrainRecords->entries.at(0);
        EXPECT_EQ(entry.drawTrees, c.drawsTrees) << c.treeDistance;
        EXPECT_EQ(entry.batches.CountHalf(1), c.farPatches) << c.renderFlags;
        // The split decides which material a patch uses, not which patches are chosen: the same
        // seven are selected in each case, and they merely move between the halves.
        EXPECT_EQ(entry.batches.CountHalf(0) + entry.batches.CountHalf(1), 7u);
    }
}

// Layers are added after the materials were built for one pass, and the test does not call
// UpdateMaterial, so the cull itself has to notice the change. 1 + 4 = 5 layers need a second
// pass.
TEST_F(TerrainCullingTest, EachCullDrawsWithTheTerrainsCurrentPasses)
{
    Terrain* terrain = MakeDrawnTerrain(33, Vector3f(0, 0, 0), 1);
    terrain->m_HeightmapMaximumLOD = 1;
    for (int i = 0; i < 4; ++i)
    {
        TerrainLayer* layer = Keep(NewObject<TerrainLayer>());
        layer->ResetToDefaults();
        terrain->GetTerrainData()->GetSplatDatabase().GetTerrainLayers().push_back(PPtr<TerrainLayer>(layer));
    }
    terrain->GetTerrainData()->GetSplatDatabase().EnsureAlphaTextures();
    CullResults results;
    Cull(results, CameraAt(Vector3f(0, 100, 0)));
    EXPECT_EQ(results.terrainRecords->entries[0].patchRenderers.size(), 2u) << "five layers take a second pass";
}

// A detail object is drawn when the details flag is set, trees and foliage are enabled and the
// distance exceeds the threshold. Each case breaks one of these, or shows that the heightmap flag
// is not required.
TEST_F(TerrainCullingTest, DetailsAreDrawnForTheCameraWhenTheirDistanceAndFlagsAllowIt)
{
    Terrain* terrain = MakeDrawnTerrain(33, Vector3f(0, 0, 0), 1);
    DetailDatabase& details = terrain->GetTerrainData()->GetDetailDatabase();
    Texture2D* texture = Keep(CreateTexture2DObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemTerrain));
    texture->InitializeStorage(4, 4, kTexFormatARGB32, 0, 1);
    DetailPrototype grass;
    grass.prototypeTexture = PPtr<Texture2D>(texture);
    details.GetDetailPrototypes().push_back(grass);
    // The smallest detail map: one patch, which holds a single object of prototype 0. The patches
    // are edited directly, so the prototypes are marked dirty afterwards to have the derived data
    // rebuilt.
    details.SetDetailResolution(1, 1);
    details.GetPatches()[0].layerIndices = dynamic_array<uint8_t>{0};
    details.GetPatches()[0].numberOfObjects = dynamic_array<uint8_t>{1};
    details.SetPrototypesDirty();
    const float belowThousandth = std::nextafter(0.001f, 0.0f);
    struct Case
    {
        int32_t renderFlags;
        bool drawTreesAndFoliage;
        float distance;
        bool draws;
    } cases[] = {
        {kTerrainDrawAll, true, 80.0f, true},
        {kTerrainDrawAll, true, belowThousandth, false},
        {kTerrainDrawAll, false, 80.0f, false},
        {kTerrainDrawHeightmap | kTerrainDrawTrees, true, 80.0f, false},
        {kTerrainDrawDetails, true, 80.0f, true}, // without the heightmap
    };
    for (const Case& c : cases)
    {
        terrain->m_RenderFlags = c.renderFlags;
        terrain->m_DrawTreesAndFoliage = c.drawTreesAndFoliage;
        terrain->m_DetailObjectDistance = c.distance;
        // Renderers from an earlier case would otherwise stay in the list and be counted again.
        m_Lists.ClearAll();
        CullResults results;
        Cull(results, CameraAt(Vector3f(16, 5, 16)));
        EXPECT_EQ(results.terrainRecords->entries.at(0).drawDetails, c.draws) << c.renderFlags << " " << c.distance;
        const IntermediateRendererList* list = m_Lists.Find(m_Camera->GetInstanceID());
        // A camera for which nothing was added may have no list at all, and that counts as zero
        // renderers.
        EXPECT_EQ(list != nullptr ? list->GetCount() : 0u, c.draws ? 1u : 0u) << c.renderFlags << " " << c.distance;
    }
    // The float nearest 0.001 lies above it: details are drawn.
    terrain->m_RenderFlags = kTerrainDrawAll;
    terrain->m_DrawTreesAndFoliage = true;
    terrain->m_DetailObjectDistance = 0.001f;
    CullResults results;
    Cull(results, CameraAt(Vector3f(16, 5, 16)));
    EXPECT_TRUE(results.terrainRecords->entries.at(0).drawDetails);
}

// Billboard trees take the same conditions as details, with the tree flag and tree distance in
// their place. The test also checks the light colours handed to the tree shader.
TEST_F(TerrainCullingTest, TreesAreDrawnWithTheLightsOfTheirLayerWhenTheirDistanceAndFlagsAllowIt)
{
    GetGraphicsCaps().maxRenderTextureSize = 4096;
    for (uint32_t& word : GetGraphicsCaps().formatUsage)
        word = ~0u;
    // The light colours are written to the global shader properties, so that context must exist
    // before the first cull. It is destroyed at the end of the test.
    ShaderPassContext::CreateGlobal();
    MakeParsedShader("Hidden/TerrainEngine/BillboardTree", nullptr, {}, {{"_MainTex", 4}});
    Terrain* terrain = MakeDrawnTerrain(33, Vector3f(0, 0, 0), 1);
    terrain->GetGameObject()->SetLayer(3);
    // With the detail distance at zero, details add nothing to the camera's list, so the single
    // renderer counted per case comes from the trees.
    terrain->m_DetailObjectDistance = 0.0f;
    terrain->m_TreeBillboardDistance = 5.0f;
    terrain->m_TreeCrossFadeLength = 0.0f;
    TreeDatabase& trees = terrain->GetTerrainData()->GetTreeDatabase();
    TreePrototypeRecord& record = trees.GetPrototypeRecords().emplace_back();
    record.kind = kTreePrototypeMesh;
    record.boundsCenter = Vector3f(0, 1, 0);
    record.boundsExtents = Vector3f(1, 1, 1);
    TreeInstance& tree = trees.GetTreeInstances().emplace_back();
    // Tree positions are fractions of the terrain's size, so 0.5 puts the tree in the middle.
    tree.position = Vector3f(0.5f, 0, 0.5f);
    tree.widthScale = tree.heightScale = 1.0f;

    // Directional lights only, and only those lighting the terrain's layer.
    SharedLightData lights[3];
    // Light 0 fails by type and light 1 by its mask, which leaves out layer 3. Light 2 alone
    // qualifies, so its colour must land in the first slot.
    lights[0].type = kLightPoint;
    lights[1].type = kLightDirectional;
    lights[1].cullingMask = ~(1u << 3);
    lights[2].type = kLightDirectional;
    lights[2].cullingMask = 1u << 3;
    lights[2].finalColor = ColorRGBAf(0.5f, 0.25f, 1, 1);
    TestLightManager manager;
    manager.lights = {&lights[0], &lights[1], &lights[2]};
    SetLightManager(&manager);

    const float belowThousandth = std::nextafter(0.001f, 0.0f);
    struct Case
    {
        int32_t renderFlags;
        bool drawTreesAndFoliage;
        float distance;
        bool draws;
    } cases[] = {
        {kTerrainDrawAll, true, 100.0f, true},
        {kTerrainDrawAll, true, belowThousandth, false},
        {kTerrainDrawAll, false, 100.0f, false},
        {kTerrainDrawHeightmap | kTerrainDrawDetails, true, 100.0f, false},
        {kTerrainDrawTrees, true, 100.0f, true}, // without the heightmap
    };
    for (const Case& c : cases)
    {
        terrain->m_RenderFlags = c.renderFlags;
        terrain->m_DrawTreesAndFoliage = c.drawTreesAndFoliage;
        terrain->m_TreeDistance = c.distance;
        m_Lists.ClearAll();
        CullResults results;
        // 16 units beside the tree: past the billboard distance.
        const Vector3f size = terrain->GetTerrainData()->GetHeightmap().GetSize();
        // The tree is 16 units away along z and billboards begin at 5 with no cross-fade, so it is
        // drawn as a billboard and goes to the intermediate list.
        Cull(results, CameraAt(Vector3f(size.x * 0.5f, 5, size.z * 0.5f + 16)));
        EXPECT_EQ(results.terrainRecords->entries.at(0).drawTrees, c.draws) << c.renderFlags << " " << c.distance;
        const IntermediateRendererList* list = m_Lists.Find(m_Camera->GetInstanceID());
        EXPECT_EQ(list != nullptr ? list->GetCount() : 0u, c.draws ? 1u : 0u) << c.renderFlags << " " << c.distance;
    }
    const ShaderPropertySheet& global = GetGlobalShaderPassContext()->properties;
    const int colors = global.FindVectorIndex(GetPropertyNameID("_TerrainTreeLightColors"));
    ASSERT_GE(colors, 0);
    const Vector4f* values = reinterpret_cast<const Vector4f*>(global.GetValueFloats(colors));
    EXPECT_EQ(values[0], Vector4f(0.5f, 0.25f, 1, 1));
    // Slots without a qualifying light are written as zero, so a colour cannot linger from an
    // earlier set of lights.
    EXPECT_EQ(values[1], Vector4f(0, 0, 0, 0));
    // The manager lives on this test's stack, so it is unregistered before it goes out of scope.
    SetLightManager(nullptr);
    ShaderPassContext::DestroyGlobal();
}

// Mesh trees become scene nodes of their own through AddTreeRenderers, and are prepared for
// drawing once the view's cull has finished.
TEST_F(TerrainCullingTest, TheCullListsTheMeshTreesOfTreeDrawingTerrains)
{
    GetGraphicsCaps().maxRenderTextureSize = 4096;
    for (uint32_t& word : GetGraphicsCaps().formatUsage)
        word = ~0u;
    MakeParsedShader("Hidden/TerrainEngine/BillboardTree", nullptr, {}, {{"_MainTex", 4}});
    Terrain* terrain = MakeDrawnTerrain(33, Vector3f(0, 0, 0), 1);
    terrain->m_DetailObjectDistance = 0.0f;
    GameObject* prefab = MakeGameObject("Tree");
    Add<MeshRenderer>(prefab)->ResetToDefaults();
    Mesh* mesh = Keep(NewObject<Mesh>());
    TreeDatabase& trees = terrain->GetTerrainData()->GetTreeDatabase();
    TreePrototypeRecord& record = trees.GetPrototypeRecords().emplace_back();
    record.kind = kTreePrototypeMesh;
    // The prototype refers to its prefab and mesh by instance ID, so both are real objects here,
    // unlike in the billboard test, which needs just the bounds.
    record.prefabID = prefab->GetInstanceID();
    record.meshID = mesh->GetInstanceID();
    record.boundsCenter = Vector3f(0, 1, 0);
    record.boundsExtents = Vector3f(1, 1, 1);
    TreeInstance& tree = trees.GetTreeInstances().emplace_back();
    tree.position = Vector3f(0.5f, 0, 0.5f);
    tree.widthScale = tree.heightScale = 1.0f;
    const Vector3f size = terrain->GetTerrainData()->GetHeightmap().GetSize();
    for (bool drawTrees : {true, false})
    {
        terrain->m_RenderFlags = drawTrees ? kTerrainDrawAll : kTerrainDrawHeightmap | kTerrainDrawDetails;
        CullResults results;
        // The camera stands two units beside the tree, close enough for the mesh rather than the
        // billboard.
        Cull(results, CameraAt(Vector3f(size.x * 0.5f + 2, 5, size.z * 0.5f)));
        dynamic_array<AABB> bounds(kMemTerrain);
        dynamic_array<SceneNode> nodes(kMemTerrain);
        GetTerrainManager()->AddTreeRenderers(*results.terrainRecords, bounds, nodes);
        ASSERT_EQ(nodes.size(), drawTrees ? 1u : 0u);
        ASSERT_EQ(bounds.size(), nodes.size());
        // The tree renderer's LOD groups take their own slot of the camera's LOD managers.
        dynamic_array<LODManager*> slots(kMemTempAlloc);
        // The slots start out null, so a slot still null after the call shows that the terrain
        // offered no culler. That is the outcome expected with trees turned off, even though the
        // registry itself exists.
        slots.resize_initialized(size_t(GetLODManagerSlots().slotCount), nullptr);
        GetTerrainManager()->CollectTreeCustomCullers(*results.terrainRecords, slots.data(), int32_t(slots.size()));
        const TreeLODGroupRegistry* registry = terrain->GetCameraRenderers(m_Camera->GetInstanceID())->trees->GetLODGroupRegistry();
        ASSERT_NE(registry, nullptr);
        ASSERT_LT(size_t(registry->GetRegistryIndex()), slots.size());
        EXPECT_EQ(slots[registry->GetRegistryIndex()], drawTrees ? registry : nullptr);
        if (drawTrees)
        {
            // The tree stands in the middle of the flat terrain at scale 1, so the prototype's
            // bounds centre of (0, 1, 0) lifts the result to a height of 1.
            EXPECT_EQ(bounds[0].m_Center, Vector3f(size.x * 0.5f, 1, size.z * 0.5f));
        }
        // No renderer of the view is prepared yet; the end of the view's cull prepares the
        // visible ones, each once.
        EXPECT_EQ(GetTerrainManager()->GetPreparedTreeRenderers(), dynamic_array<uint8_t>(nodes.size(), uint8_t(0), kMemTempAlloc));
        if (drawTrees)
        {
            results.terrainNodes[0] = nodes;
            AllocateIndexList(results.visible[kTerrainTreeRendererList], 2);
            // The same node is listed twice on purpose: after the callback its prepared entry must
            // still read 1.
            results.visible[kTerrainTreeRendererList].list.indices[0] = results.visible[kTerrainTreeRendererList].list.indices[1] = 0;
            results.visible[kTerrainTreeRendererList].list.count = 2;
            // Raises the event that marks the end of a view's cull. The manager listens to it and
            // prepares the tree nodes named in the visible list, which is why terrainNodes[0] and
            // that list are filled in first.
            GetGlobalCallbacks().cullingFinished.Invoke(&results);
            EXPECT_EQ(GetTerrainManager()->GetPreparedTreeRenderers(), (dynamic_array<uint8_t>{1}));
        }
    }
}
