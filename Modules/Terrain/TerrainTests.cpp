/*
 * Exercises the terrain component through its public calls: storing and reading back, lightmap
 * settings, material choice, per-camera renderer sets, change notifications, neighbours and the
 * quad mesh. Many tests follow one path: a setter or a TerrainData notification changes the
 * terrain, and the effect is read from the camera's renderer set or from the splat materials.
 * Renderer sets come into being when GetCameraRenderers is asked for a camera, so a test fetches
 * one before making the change it wants to observe. Some effects arrive at once, others wait as
 * pending bits until ApplyPendingChanges.
 */
#include "Modules/Terrain/Public/Terrain.h"

#include <gtest/gtest.h>

#include "Modules/Terrain/Public/SplatMaterials.h"
#include "Modules/Terrain/Public/TerrainRenderer.h"
#include "Modules/Terrain/Public/TerrainRenderers.h"
#include "Modules/Terrain/TerrainTestFixture.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// The terrain knows a camera by its instance ID, so a shader object can play the part. It must be
// alive, though, because ReleaseUnusedRenderers drops the set of an object that is gone; Keep has
// the fixture destroy it at tear-down.
class TerrainComponentTest : public TerrainTest
{
protected:
    // A stand-in camera: any live object whose ID names the renderer set.
    Object* MakeCamera() { return Keep(NewObject<Shader>()); }
};
} // namespace

TEST_F(TerrainComponentTest, StoredTerrainReadsBackItsSettings)
{
    TerrainData* data = MakeTerrainData();
    Terrain* terrain = MakeTerrain(data);
    terrain->m_TreeDistance = 300.0f;
    terrain->m_HeightmapPixelError = 2.0f;
    terrain->m_DrawHeightmap = false;
    terrain->m_LegacySpecular = ColorRGBA32(1, 2, 3, 4);
    terrain->SetLightmapIndex(12, 0);
    terrain->SetLightmapTilingOffset(Vector4f(0.5f, 0.5f, 0.25f, 0), 0);
    terrain->SetGroupingID(7);
    terrain->SetAllowAutoConnect(true);

    TypeTree tree;
    dynamic_array<uint8_t> bytes;
    StoreObject(*terrain, tree, bytes);
    std::vector<std::string> fields;
    for (TypeTreeIterator field = tree.Root().FirstChild(); field.IsValid(); field = field.NextSibling())
        fields.push_back(field.GetName());
    // Guards the size() - 2 below, which would wrap around on a shorter list.
    ASSERT_GE(fields.size(), 4u);
    EXPECT_EQ(fields[fields.size() - 2], "m_GroupingID");
    EXPECT_EQ(fields.back(), "m_AllowAutoConnect");
    // Masked before comparing: both flag bits must be set, while other flags on the field are left
    // open.
    EXPECT_EQ(tree.Root().FindChildByPath("m_LightmapIndex").GetNode().m_MetaFlag & 0x800001u, 0x800001u);

    // Starts without terrain data and inactive, so the data found after the read can have come
    // from nowhere but the stream.
    Terrain* loaded = MakeTerrain(nullptr, false);
    ASSERT_TRUE(ReadObjectChecked(*loaded, tree, bytes));
    EXPECT_EQ(loaded->GetTerrainData(), data);
    EXPECT_EQ(loaded->m_TreeDistance, 300.0f);
    EXPECT_EQ(loaded->m_HeightmapPixelError, 2.0f);
    EXPECT_FALSE(loaded->m_DrawHeightmap);
    EXPECT_EQ(loaded->m_LegacySpecular, ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(loaded->GetLightmapIndex(0), 12);
    // Slot 1 was never set above, so it must come back as no lightmap and not pick up slot 0's
    // value.
    EXPECT_EQ(loaded->GetLightmapIndex(1), kNoTerrainLightmap);
    EXPECT_EQ(loaded->GetLightmapTilingOffset(0), Vector4f(0.5f, 0.5f, 0.25f, 0));
    EXPECT_EQ(loaded->GetGroupingID(), 7);
    EXPECT_TRUE(loaded->GetAllowAutoConnect());
}

TEST_F(TerrainComponentTest, LightmapIndicesAboveTheLastAreRefused)
{
    struct Case
    {
        int32_t value;
        uint16_t stored;
        bool error;
    };
    // 65535 and -1 both store 0xFFFF without complaint. 65536 and -2 store the same value but log
    // an error, so a bad index ends as 0xFFFF rather than being cut to 16 bits, where 65536 would
    // become lightmap 0.
    const Case cases[] = {{3, 3, false}, {65535, 0xFFFF, false}, {-1, 0xFFFF, false}, {65536, 0xFFFF, true}, {-2, 0xFFFF, true}};
    Terrain* terrain = MakeTerrain(MakeTerrainData());
    Object* camera = MakeCamera();
    // Fetched before the loop, so the checks below show that a later index change reaches
    // renderers that already exist.
    TerrainCameraRenderers* set = terrain->GetCameraRenderers(camera->GetInstanceID());
    ASSERT_NE(set, nullptr);
    for (const Case& c : cases)
    {
        // Gives the upper half a known value before slot 0 changes. The renderers hold slot 0 in
        // the low 16 bits and slot 1 in the high 16, so index 3 with 40 reads 3 + 40 * 65536 =
        // 2621443.
        terrain->SetLightmapIndex(40, 1);
        LogCapture log;
        terrain->SetLightmapIndex(c.value, 0);
        EXPECT_EQ(terrain->GetLightmapIndex(0), c.stored) << c.value;
        EXPECT_EQ(log.Count("Lightmap index must be less than 65535"), c.error ? 1 : 0) << c.value;
        // Both indices travel together to the camera's renderers.
        EXPECT_EQ(set->terrain->GetLightmapIndices(), uint32_t(c.stored) | (40u << 16)) << c.value;
        EXPECT_EQ(set->details->GetLightmapIndices(), uint32_t(c.stored) | (40u << 16)) << c.value;
    }
}

TEST_F(TerrainComponentTest, DynamicLightmapScaleOffsetIsCombinedWithTheExtraScaleOffset)
{
    Terrain* terrain = MakeTerrain(MakeTerrainData());
    terrain->SetLightmapTilingOffset(Vector4f(0.5f, 0.25f, 0.1f, 0.2f), 1);
    EXPECT_EQ(terrain->GetLightmapTilingOffset(1), Vector4f(0.5f, 0.25f, 0.1f, 0.2f));
    terrain->SetDynamicUVST(Vector4f(2, 4, 1, 2));
    // Scales multiply: 0.5 * 2 = 1 and 0.25 * 4 = 1. The extra offset is scaled by the stored
    // scale and then added to the stored offset: 0.1 + 0.5 * 1 = 0.6 and 0.2 + 0.25 * 2 = 0.7.
    EXPECT_EQ(terrain->GetLightmapTilingOffset(1), Vector4f(1.0f, 1.0f, 0.6f, 0.7f));
}

TEST_F(TerrainComponentTest, AMissingMaterialShaderIsReportedOncePerTerrain)
{
    TerrainData* data = MakeTerrainData();
    Terrain* terrain = MakeTerrain(data);
    ASSERT_NE(terrain->GetSplatMaterials(), nullptr);
    EXPECT_EQ(terrain->GetSplatMaterials()->GetShader(0), m_StandardShader);

    // Logged through the log-once set, keyed by the terrain.
    LogCapture log;
    // The fixture registers the standard shader alone, so asking for the diffuse one has to miss.
    terrain->SetMaterialType(kTerrainMaterialDiffuse);
    ASSERT_EQ(log.Count("Missing default terrain shader."), 1);
    EXPECT_EQ(log.Records()[0].mode, 0x100);
    EXPECT_EQ(log.Records()[0].instanceID, terrain->GetInstanceID());
    EXPECT_EQ(terrain->GetSplatMaterials()->GetShader(0), nullptr);
    // Every later miss of this terrain is silent; another terrain reports its own.
    terrain->UpdateMaterial();
    EXPECT_EQ(log.Count("Missing default terrain shader."), 1);
    Terrain* other = MakeTerrain(data);
    other->SetMaterialType(kTerrainMaterialDiffuse);
    // A second miss of the same terrain; the count of 2 below is one report from each terrain, not
    // one per miss.
    other->UpdateMaterial();
    ASSERT_EQ(log.Count("Missing default terrain shader."), 2);
    EXPECT_EQ(log.Records().back().instanceID, other->GetInstanceID());
    // A preloaded shader of the terrain data is found before the registry is asked.
    Shader* diffuse = MakeShader("Nature/Terrain/Diffuse", false);
    // The shader was made unregistered, so finding it proves that the preload list was searched.
    // The list change alone does nothing visible until UpdateMaterial looks again.
    data->GetPreloadShaders().push_back(PPtr<Shader>(diffuse));
    terrain->UpdateMaterial();
    EXPECT_EQ(terrain->GetSplatMaterials()->GetShader(0), diffuse);
    // A custom terrain without a template has no shader and says nothing.
    log.Clear();
    terrain->SetMaterialType(kTerrainMaterialCustom);
    EXPECT_EQ(terrain->GetSplatMaterials()->GetShader(0), nullptr);
    EXPECT_EQ(log.Count("Missing default terrain shader."), 0);
}

TEST_F(TerrainComponentTest, RendererSetsUnusedForMoreThanAHundredFramesAreDropped)
{
    Terrain* terrain = MakeTerrain(MakeTerrainData());
    Object* kept = MakeCamera();
    Object* dropped = MakeCamera();
    Object* destroyed = MakeCamera();
    ASSERT_NE(terrain->GetCameraRenderers(kept->GetInstanceID()), nullptr);
    ASSERT_NE(terrain->GetCameraRenderers(dropped->GetInstanceID()), nullptr);
    ASSERT_NE(terrain->GetCameraRenderers(destroyed->GetInstanceID()), nullptr);
    // All three sets were last used at the starting frame, so they are now exactly 100 frames old,
    // the largest age that is kept.
    StepFrames(100);
    // Asking for a set marks it as used in the current frame, which is what keeps this one alive
    // below.
    terrain->GetCameraRenderers(kept->GetInstanceID());
    Object::DestroyPersistentAware(destroyed);
    terrain->ReleaseUnusedRenderers();
    // 100 frames unused is still in use; a camera that is gone loses its set at once.
    EXPECT_EQ(terrain->GetAllCameraRenderers().size(), 2u);
    // The untouched set is now 101 frames old and goes; the one asked for again is 1 frame old and
    // stays.
    StepFrames(1);
    terrain->ReleaseUnusedRenderers();
    ASSERT_EQ(terrain->GetAllCameraRenderers().size(), 1u);
    EXPECT_EQ(terrain->GetAllCameraRenderers()[0].cameraInstanceID, kept->GetInstanceID());

    // Without terrain data there is no set at all.
    Terrain* bare = MakeTerrain(nullptr);
    EXPECT_EQ(bare->GetCameraRenderers(kept->GetInstanceID()), nullptr);
}

TEST_F(TerrainComponentTest, PendingChangesAreAppliedOnceBeforeTheNextDraw)
{
    TerrainData* data = MakeTerrainData(33);
    Terrain* terrain = MakeTerrain(data);
    Object* camera = MakeCamera();
    TerrainCameraRenderers* set = terrain->GetCameraRenderers(camera->GetInstanceID());
    ASSERT_NE(set, nullptr);
    // A heightmap of 33 has one level; 65 doubles the 32 steps to 64 and adds a second.
    EXPECT_EQ(set->terrain->GetLevelCount(), 1);

    // A resolution change together with refreshed errors: one pass over steps 1 to 6.
    data->GetHeightmap().SetResolution(65);
    data->NotifyUsers(kTerrainChangedHeightmap | kTerrainChangedPatchErrors);
    // The notification has merely recorded the bits; the renderers are brought up to date by the
    // call that follows, which clears them again.
    EXPECT_EQ(terrain->GetPendingChanges(), uint32_t(kTerrainChangedHeightmap | kTerrainChangedPatchErrors));
    terrain->ApplyPendingChanges();
    EXPECT_EQ(set->terrain->GetLevelCount(), 2);
    EXPECT_EQ(set->terrain->GetPatches().size(), size_t(Heightmap::GetPatchCount(2)));
    EXPECT_TRUE(set->trees->IsRebuildPending());
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
        EXPECT_EQ(set->details->GetCachedPatchCount(mode), 0u) << mode;
    EXPECT_EQ(terrain->GetPendingChanges(), 0u);
    EXPECT_TRUE(terrain->GetSplatMaterials()->NeedsRegeneration());

    // Detail patch changes reach the renderers at once; a flush drops every set.
    data->NotifyUsers(kTerrainChangedDetailPatches);
    EXPECT_EQ(set->details->GetCachedPatchCount(kDetailMeshGrass), 0u);
    // A flush acts inside the notification, without ApplyPendingChanges, and leaves nothing
    // pending. The set pointer must not be used after it.
    data->NotifyUsers(kTerrainChangedFlushEverything);
    EXPECT_TRUE(terrain->GetAllCameraRenderers().empty());
    EXPECT_EQ(terrain->GetPendingChanges(), 0u);
}

TEST_F(TerrainComponentTest, InstancedDrawingIsOneSettingForAllTerrains)
{
    TerrainData* data = MakeTerrainData();
    Terrain* a = MakeTerrain(data);
    Terrain* b = MakeTerrain(MakeTerrainData());
    Terrain* bare = MakeTerrain(nullptr);
    // A terrain without data ignores the request, so the shared setting stays off for the others
    // too.
    bare->SetDrawInstanced(true);
    EXPECT_FALSE(bare->GetDrawInstanced());
    EXPECT_FALSE(a->GetDrawInstanced());

    a->SetDrawInstanced(true);
    EXPECT_TRUE(a->GetDrawInstanced());
    EXPECT_TRUE(b->GetDrawInstanced());
    EXPECT_TRUE(bare->GetDrawInstanced());
    // The setting is shared but the pending change is not: the terrain that was called has patch
    // errors to refresh. The other one has nothing pending, yet its splat materials already carry
    // the new value.
    EXPECT_EQ(a->GetPendingChanges(), uint32_t(kTerrainChangedPatchErrors));
    EXPECT_EQ(b->GetPendingChanges(), 0u);
    EXPECT_TRUE(b->GetSplatMaterials()->GetSettings().drawInstanced);
}

TEST_F(TerrainComponentTest, NeighboursAreMarkedOnlyWhenTheyChange)
{
    TerrainData* data = MakeTerrainData();
    Terrain* center = MakeTerrain(data);
    Terrain* left = MakeTerrain(data);
    Terrain* top = MakeTerrain(data);
    Terrain* topLeft = MakeTerrain(data);
    Terrain* bottom = MakeTerrain(data);
    // Arguments run left, top, right, bottom. Links are per terrain, so the corner terrain is
    // known to the center only as the left neighbour of its top neighbour.
    top->SetNeighbors(topLeft, nullptr, nullptr, center);
    center->SetNeighbors(left, top, nullptr, nullptr);
    // Linking the terrains has already marked some of them; the flags are cleared so that the
    // checks below see the next calls alone.
    for (Terrain* terrain : {center, left, top, topLeft, bottom})
        terrain->GetSplatMaterials()->ClearRegeneration();

    center->SetNeighbors(left, top, nullptr, nullptr);
    EXPECT_FALSE(center->GetSplatMaterials()->NeedsRegeneration());
    // One changed side marks the terrain itself, its direct neighbours and the corner terrain
    // reached through the top one.
    center->SetNeighbors(left, top, nullptr, bottom);
    for (Terrain* terrain : {center, left, top, topLeft, bottom})
        EXPECT_TRUE(terrain->GetSplatMaterials()->NeedsRegeneration());

    TerrainNeighborhood neighborhood;
    center->CollectNeighborhood(neighborhood);
    EXPECT_EQ(neighborhood.topLeft, topLeft);
    EXPECT_EQ(neighborhood.bottom, bottom);
    // The top terrain has no right neighbour, so there is no way to a top right corner.
    EXPECT_EQ(neighborhood.topRight, nullptr);
}

TEST_F(TerrainComponentTest, QuadMeshIsAUnitSquareMadeOnce)
{
    Terrain* terrain = MakeTerrain(MakeTerrainData());
    Mesh* mesh = terrain->GetQuadMesh();
    ASSERT_NE(mesh, nullptr);
    // A second call hands back the same mesh instead of building another.
    EXPECT_EQ(terrain->GetQuadMesh(), mesh);
    EXPECT_EQ(mesh->GetHideFlags(), 61u);
    ASSERT_EQ(mesh->GetVertexCount(), 4u);
    const StrideIterator positions = mesh->GetSharedMeshData().m_VertexData.GetChannelIterator(kShaderChannelVertex);
    // The square lies flat in the XZ plane, and the last vertex is the corner opposite the origin.
    EXPECT_EQ(*positions.As<Vector3f>(3), Vector3f(1, 0, 1));
    ASSERT_EQ(mesh->GetSubMeshCount(), 1u);
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(mesh->GetSubMeshIndexPointer(0));
    // Two triangles, 0-1-2 and 2-1-3, share the diagonal between vertices 1 and 2 in opposite
    // directions, so both face the same way.
    EXPECT_EQ(std::vector<uint16_t>(indices, indices + 6), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
}
