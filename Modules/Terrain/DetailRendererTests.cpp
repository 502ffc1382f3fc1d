/*
 * Runs a DetailRenderer against small terrains built in memory and checks which patch meshes it
 * caches, which draws it queues and what shader values those draws carry. The fixture registers
 * its own per-camera lists, so after Render a test can look up the queue of the camera it passed
 * in and read the draws back. Most tests follow one path: make the shaders first, build a terrain
 * data, construct the renderer from its instance ID, render a frame, then compare the cache with
 * the queue. Queued draws stay in the lists until a test empties them, so counts taken over
 * several frames depend on where that happens.
 */
#include "Modules/Terrain/Public/DetailRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <vector>

#include "Modules/Terrain/Public/DetailDatabase.h"
#include "Modules/Terrain/PatchDrawTestSupport.h"
#include "Modules/Terrain/TerrainTestFixture.h"
#include "Runtime/GfxDevice/IntermediateRendererPools.h"
#include "Runtime/Graphics/RenderScene/IntermediateRendererList.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/PageAllocator.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
// Indexed by detail render mode, so the order has to follow the values of the mode constants and
// there must be an entry for each mode below kDetailRenderModeCount. The billboard shader sits at
// kDetailBillboard.
const char* const kDetailShaders[] = {
    "Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
    "Hidden/TerrainEngine/Details/Vertexlit",
    "Hidden/TerrainEngine/Details/WavingDoublePass",
};

// Holds the lists that the renderer queues into and the device that records draws. Both are
// members, so each test starts with new ones.
class DetailRendererTest : public TerrainTest
{
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        UseShaderPrograms(m_DrawDevice);
        // The global setting points into this fixture object, so TearDown has to reset it before
        // the object is destroyed.
        SetCameraIntermediateRenderers(&m_Lists);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the queued draws go first, while the lists are still registered
        // and the terrain objects of the base fixture still exist.
        m_Lists.RemoveAll();
        SetCameraIntermediateRenderers(nullptr);
        TerrainTest::TearDown();
    }
    // The detail shaders (the billboard one only when `billboard`) and "Diffuse", parsed so
    // that the device runs them.
    void MakeDetailShaders(bool billboard = true, bool billboardSupported = true)
    {
        for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
        {
            if (mode == kDetailBillboard && !billboard)
                continue;
            // The unsupported variant still exists under its name, so looking it up succeeds. That
            // is a different case from `billboard` being false, where no shader of that name is
            // made and the renderer falls back to "Diffuse".
            if (mode == kDetailBillboard && !billboardSupported)
                MakeShader(kDetailShaders[mode], true);
            else
                MakeParsedShader(kDetailShaders[mode], nullptr, {}, {{"_MainTex", 4}, {"_Cutoff", 2}});
        }
        MakeParsedShader("Diffuse", nullptr, {}, {{"_Cutoff", 2}});
    }
    // A terrain data of `size` × `size` units whose patches all hold one object of a grass
    // prototype and one of a billboard prototype in their single cell.
    TerrainData* MakeDetailData(float size, int patches)
    {
        TerrainData* data = MakeTerrainData(33);
        // 33 samples along a side make 32 intervals, so a step of size / 32 gives a terrain
        // exactly `size` units wide: for 1000 units the step is 31.25, and 32 · 31.25 = 1000. The
        // height scale is 10.
        data->GetHeightmap().SetScale(Vector3f(size / 32.0f, 10.0f, size / 32.0f));
        DetailDatabase& details = data->GetDetailDatabase();
        // The order fixes the prototype indices: 0 is the grass and 1 the billboard. The layer
        // indices below and the tests that change a prototype's render mode rely on it.
        for (int mode : {kDetailMeshGrass, kDetailBillboard})
        {
            Texture2D* texture = Keep(CreateTexture2DObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemTerrain));
            texture->InitializeStorage(4, 4, kTexFormatARGB32, 0, 1);
            DetailPrototype prototype;
            prototype.renderMode = mode;
            prototype.prototypeTexture = PPtr<Texture2D>(texture);
            details.GetDetailPrototypes().push_back(prototype);
        }
        // `patches` counts along one side, so the database holds patches · patches entries, each
        // with a single cell.
        details.SetDetailResolution(patches, 1);
        for (DetailPatch& patch : details.GetPatches())
        {
            // The two arrays run in parallel: layer 0 (grass) has one object in the cell and layer
            // 1 (billboard) has one. With 2 patches to a side this gives 4 grass and 4 billboard
            // meshes when all are in range.
            patch.layerIndices = dynamic_array<uint8_t>{0, 1};
            patch.numberOfObjects = dynamic_array<uint8_t>{1, 1};
        }
        // Called after the prototypes and patches are filled in, so that the first Render works
        // from the finished prototypes.
        details.SetPrototypesDirty();
        return data;
    }
    DetailRenderCamera CameraAt(const Vector3f& position)
    {
        DetailRenderCamera camera;
        // Must stay the same ID that Queued looks up, otherwise the tests would read another
        // camera's list.
        camera.cameraInstanceID = 77;
        camera.position = position;
        return camera;
    }
    // Can be null when no list exists for the camera, so callers check it before they read the
    // count.
    IntermediateRendererList* Queued() { return m_Lists.Find(77); }
    // Lists, in ascending order, the columns of one row that have a cache entry. A cached patch
    // counts whether or not it is visible.
    static std::vector<int> Columns(const DetailRenderer& renderer, int mode, int row, int patches)
    {
        std::vector<int> columns;
        for (int x = 0; x < patches; ++x)
            if (renderer.FindPatch(mode, x, row) != nullptr)
                columns.push_back(x);
        return columns;
    }
    static Vector4f SheetVector(const ShaderPropertySheet& sheet, const char* name)
    {
        const int index = sheet.FindVectorIndex(GetPropertyNameID(name));
        // A missing property comes back as four times -1, which no expectation here uses, so a
        // comparison fails instead of reading the sheet at a negative index.
        return index >= 0 ? sheet.GetVector(index) : Vector4f(-1, -1, -1, -1);
    }

    CameraIntermediateRenderers m_Lists;
    PatchDrawDevice m_DrawDevice;
};
} // namespace

TEST_F(DetailRendererTest, EachModeGetsItsShaderAndAMissingOneDiffuseWithOneError)
{
    MakeDetailShaders(false);
    TerrainData* data = MakeTerrainData();
    // The capture has to exist before the renderer, because the error is logged while the
    // constructor looks up its shaders.
    LogCapture log;
    DetailRenderer renderer(data->GetInstanceID(), Vector3f(0, 0, 0));
    EXPECT_TRUE(log.Contains("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings."));
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
    {
        Material* material = renderer.GetMaterial(mode);
        ASSERT_NE(material, nullptr);
        EXPECT_STREQ(material->GetShader()->GetName(), mode == kDetailBillboard ? "Diffuse" : kDetailShaders[mode]) << mode;
        // The cutoff is expected on the fallback material too, which is why the "Diffuse" test
        // shader also declares _Cutoff.
        EXPECT_EQ(material->GetFloat(GetPropertyNameID("_Cutoff")), kDetailMaterialCutoff) << mode;
        EXPECT_EQ(material->GetHideFlags(), 61u) << mode;
    }
}

TEST_F(DetailRendererTest, APatchRangeAroundTheCameraIsVisitedAndClampedToTheTerrain)
{
    MakeDetailShaders();
    TerrainData* data = MakeDetailData(1000.0f, 64);
    struct Case
    {
        Vector3f camera;
        int first, last;
    };
    // ceil(64 · 80 / 1000) + 1 = 7 patches to each side of patch 32; a camera outside keeps
    // the edge patches.
    const Case cases[] = {{Vector3f(500, 0, 500), 25, 39}, {Vector3f(-100, 0, -100), 0, 1}, {Vector3f(1200, 0, 500), 63, 63}};
    for (const Case& c : cases)
    {
        // A new renderer for each case, so that the cached count comes from one frame and holds
        // nothing from the previous camera.
        DetailRenderer renderer(data->GetInstanceID(), Vector3f(0, 0, 0));
        renderer.Render(CameraAt(c.camera), 0, true, 80.0f, 1.0f);
        // Picks a row that is sure to be in range: row 32 lies under z = 500, and row 0 is the
        // nearest one for the camera at z = -100.
        const int row = c.camera.z > 0 ? 32 : 0;
        std::vector<int> expected;
        for (int x = c.first; x <= c.last; ++x)
            expected.push_back(x);
        EXPECT_EQ(Columns(renderer, kDetailMeshGrass, row, 64), expected) << c.camera.x;
        // Rows follow the same rule as columns: 2 for z = -100 and 15 for z = 500. The three cases
        // therefore cache 2 · 2 = 4, 15 · 15 = 225 and, with one column, 1 · 15 = 15 grass
        // patches.
        const size_t rows = c.camera.z < 0 ? 2u : 15u;
        EXPECT_EQ(renderer.GetCachedPatchCount(kDetailMeshGrass), expected.size() * rows) << c.camera.x;
    }
}

TEST_F(DetailRendererTest, VisiblePatchesAreQueuedWithTheModesSheetAndDraw)
{
    MakeDetailShaders();
    TerrainData* data = MakeDetailData(100.0f, 1);
    const Vector3f position(10, 2, 20);
    DetailRenderer renderer(data->GetInstanceID(), position);
    // Two 16-bit indices packed in one value: the low half, 0xFFFF, is read back as index 0 and
    // the high half, 3, as index 1.
    renderer.SetLightmapIndices(0xFFFFu | (3u << 16));
    renderer.SetLightmapTilingOffsets(Vector4f(1, 1, 0, 0), Vector4f(0.5f, 0.5f, 0.25f, 0));
    DetailRenderCamera camera = CameraAt(Vector3f(22, 5, 32));
    // Axes that differ from each other and from the usual ones, so that swapped or default vectors
    // would show up in the sheet.
    camera.right = Vector3f(0, 0, 1);
    camera.up = Vector3f(1, 0, 0);
    LogCapture log;
    // The layer 9 and the distance 200 are both traced below: the layer through GetLayer, the
    // distance squared (40000) and as its reciprocal in the sheet.
    renderer.Render(camera, 9, true, 200.0f, 1.0f);
    EXPECT_FALSE(log.Contains("Unable to find shaders"));

    IntermediateRendererList* list = Queued();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 2u) << "one grass and one billboard patch";
    for (size_t i = 0; i < list->GetCount(); ++i)
    {
        // The casts are not checked at run time. They hold because nothing but the detail renderer
        // queues into this camera's list.
        DetailPatchDraw* draw = static_cast<DetailPatchDraw*>(static_cast<BaseRenderer*>(list->nodes[i].renderer));
        // The billboard draw is expected before the grass draw, and the part after the loop takes
        // nodes[1] as grass for the same reason.
        const int mode = i == 0 ? kDetailBillboard : kDetailMeshGrass;
        EXPECT_EQ(draw->GetMaterialID(0), renderer.GetMaterial(mode)->GetInstanceID()) << i;
        EXPECT_EQ(draw->GetLayer(), 9u);
        EXPECT_EQ(draw->GetWorldMatrix().GetPosition(), position);
        EXPECT_EQ(draw->GetLightmapIndex(0), 0xFFFF);
        EXPECT_EQ(draw->GetLightmapIndex(1), 3);
        EXPECT_EQ(draw->GetMeshID(), renderer.FindPatch(mode, 0, 0)->mesh->GetInstanceID());
        EXPECT_EQ(draw->GetLocalAABB(), renderer.FindPatch(mode, 0, 0)->mesh->GetLocalAABB());
        // The terrain is only moved, not turned or scaled, so the world box is the local one
        // shifted by the terrain position.
        EXPECT_EQ(draw->GetWorldAABB().m_Center, draw->GetLocalAABB().m_Center + position);
        const ShaderPropertySheet* sheet = draw->GetCustomProperties();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->GetPropertyCount(), 6);
        // The camera is given relative to the terrain: (22, 5, 32) - (10, 2, 20) = (12, 3, 12).
        // The last component is 1 / 200².
        EXPECT_EQ(SheetVector(*sheet, "_CameraPosition"), Vector4f(12, 3, 12, 1.0f / 40000.0f));
        // The time is read from the renderer because it is not a fixed number. The other
        // components are 0.5 · 0.4 = 0.2, 0.5 · 6 = 3 and 200² = 40000.
        EXPECT_EQ(SheetVector(*sheet, "_WaveAndDistance"), Vector4f(renderer.GetWaveTime(), 0.5f * 0.4f, 0.5f * 6.0f, 40000));
        EXPECT_EQ(SheetVector(*sheet, "_CameraRight"), Vector4f(0, 0, 1, 0));
        EXPECT_EQ(SheetVector(*sheet, "_CameraUp"), Vector4f(1, 0, 0, 0));
        EXPECT_EQ(SheetVector(*sheet, "_WavingTint"), Vector4f(0.7f, 0.6f, 0.5f, 0.0f));
    }

    // The node draws the patch mesh after applying the sheet.
    PatchNodeQueue nodes(1);
    BaseRenderer* grass = static_cast<BaseRenderer*>(list->nodes[1].renderer);
    ASSERT_EQ(grass->AddAsRenderNode(nodes.queue.nodes.data(), nodes.Context(0)), 0);
    nodes.queue.nodes[0].draw(nodes.queue, 0, ~0u, 0);
    ASSERT_EQ(m_DrawDevice.draws.size(), 1u);
    EXPECT_EQ(m_DrawDevice.draws[0].range.indexCount, renderer.FindPatch(kDetailMeshGrass, 0, 0)->mesh->GetSubMesh(0).indexCount);
    ASSERT_EQ(m_DrawDevice.sharedSheets.size(), 1u);
    // Compares pointers, not contents: the device must receive the very sheet the draw holds.
    EXPECT_EQ(m_DrawDevice.sharedSheets[0], static_cast<DetailPatchDraw*>(grass)->GetCustomProperties());
    // The callback is run by hand, as the draw was, and only after the recorded draw and sheet
    // have been checked.
    nodes.queue.nodes[0].cleanupCallback(nodes.queue, 0);
}

TEST_F(DetailRendererTest, VertexLitPatchesDoNotWave)
{
    MakeDetailShaders();
    TerrainData* data = MakeDetailData(100.0f, 1);
    // Only prototype 0 changes, from grass to vertex-lit. The billboard prototype stays, so one
    // frame holds a still draw and a waving one to compare.
    data->GetDetailDatabase().GetDetailPrototypes()[0].renderMode = kDetailMeshLit;
    data->GetDetailDatabase().SetPrototypesDirty();
    DetailRenderer renderer(data->GetInstanceID(), Vector3f(0, 0, 0));
    renderer.Render(CameraAt(Vector3f(50, 0, 50)), 0, true, 200.0f, 1.0f);
    IntermediateRendererList* list = Queued();
    ASSERT_NE(list, nullptr);
    bool sawLit = false;
    for (size_t i = 0; i < list->GetCount(); ++i)
    {
        DetailPatchDraw* draw = static_cast<DetailPatchDraw*>(static_cast<BaseRenderer*>(list->nodes[i].renderer));
        const bool lit = draw->GetMaterialID(0) == renderer.GetMaterial(kDetailMeshLit)->GetInstanceID();
        sawLit |= lit;
        // The z component is 0.5 · 6 = 3 for the modes that wave and 0 for the vertex-lit one.
        EXPECT_EQ(SheetVector(*draw->GetCustomProperties(), "_WaveAndDistance").z, lit ? 0.0f : 3.0f) << i;
    }
    // Without this the loop would also pass if no vertex-lit draw had been queued at all.
    EXPECT_TRUE(sawLit);
}

TEST_F(DetailRendererTest, AnUnsupportedBillboardShaderBuildsAndDrawsNoBillboards)
{
    MakeDetailShaders(true, false);
    TerrainData* data = MakeDetailData(100.0f, 2);
    DetailRenderer renderer(data->GetInstanceID(), Vector3f(0, 0, 0));
    renderer.Render(CameraAt(Vector3f(50, 0, 50)), 0, true, 200.0f, 1.0f);
    EXPECT_EQ(renderer.GetCachedPatchCount(kDetailBillboard), 0u);
    // The grass is unaffected: 2 · 2 patches are cached, and the queue of 4 below is made up of
    // these alone.
    EXPECT_EQ(renderer.GetCachedPatchCount(kDetailMeshGrass), 4u);
    ASSERT_NE(Queued(), nullptr);
    EXPECT_EQ(Queued()->GetCount(), 4u);
}

TEST_F(DetailRendererTest, FreeFarDropsPatchesThatLeaveTheRangeAndKeepsHiddenOnesInIt)
{
    MakeDetailShaders();
    TerrainData* data = MakeDetailData(1000.0f, 64);
    DetailRenderer renderer(data->GetInstanceID(), Vector3f(0, 0, 0));
    renderer.Render(CameraAt(Vector3f(500, 0, 500)), 0, true, 80.0f, 1.0f);
    // The ID is kept instead of the mesh pointer, because the mesh is expected to be destroyed by
    // the next frame and the ID can still be looked up afterwards.
    const int32_t leaving = renderer.FindPatch(kDetailMeshGrass, 25, 32)->mesh->GetInstanceID();

    // One patch to the right: column 25 leaves the range, column 40 comes in. A plane that
    // faces away from everything hides every patch, but those in range keep their meshes.
    DetailRenderCamera camera = CameraAt(Vector3f(500 + 1000.0f / 64.0f, 0, 500));
    // A point is on the inner side only where y - 1000 is not negative, and this terrain reaches
    // no higher than about 10 units. The camera stores just the address, so the plane has to
    // outlive the Render call.
    const Plane away(Vector3f(0, 1, 0), -1000.0f);
    camera.cullingPlanes = &away;
    camera.cullingPlaneCount = 1;
    // Takes the first frame's draws out of the queue, so that the empty queue checked at the end
    // speaks for the second frame alone.
    m_Lists.ClearAll();
    renderer.Render(camera, 0, true, 80.0f, 1.0f);
    EXPECT_EQ(renderer.FindPatch(kDetailMeshGrass, 25, 32), nullptr);
    EXPECT_EQ(Object::IDToPointer(leaving), nullptr);
    ASSERT_NE(renderer.FindPatch(kDetailMeshGrass, 40, 32), nullptr);
    const DetailPatchEntry* hidden = renderer.FindPatch(kDetailMeshGrass, 32, 32);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->visible);
    EXPECT_NE(hidden->mesh, nullptr);
    EXPECT_TRUE(Queued() == nullptr || Queued()->GetCount() == 0u);

    // Without free-far every patch with details is kept, however far.
    TerrainData* small = MakeDetailData(1000.0f, 16);
    DetailRenderer keeping(small->GetInstanceID(), Vector3f(0, 0, 0));
    keeping.Render(CameraAt(Vector3f(500, 0, 500)), 0, false, 80.0f, 1.0f);
    EXPECT_EQ(keeping.GetCachedPatchCount(kDetailMeshGrass), 16u * 16u);
    // With 16 patches to a side a patch is 62.5 units wide. The nearest corner of patch (0, 0), at
    // (62.5, 62.5), is more than 600 units from the camera, far beyond the distance of 80: cached,
    // but not visible.
    EXPECT_FALSE(keeping.FindPatch(kDetailMeshGrass, 0, 0)->visible);
}

TEST_F(DetailRendererTest, AMovingCameraKeepsWhatAFreshRendererWouldBuildForItsRange)
{
    MakeDetailShaders();
    constexpr int kPatches = 64;
    TerrainData* data = MakeDetailData(1000.0f, kPatches);
    DetailRenderer moving(data->GetInstanceID(), Vector3f(0, 0, 0));
    // Taken as a baseline, so that the counts below measure only what this test queues.
    const int drawsBefore = GetLiveIntermediateRendererCount(kMeshIntermediateRenderer);
    // Steps, diagonal walks and jumps both ways, and a camera off the terrain.
    const Vector3f positions[] = {Vector3f(500, 0, 500), Vector3f(516, 0, 484), Vector3f(100, 0, 900), Vector3f(900, 0, 100),
                                  Vector3f(890, 0, 120), Vector3f(500, 0, 500), Vector3f(-200, 0, 500), Vector3f(40, 0, 520)};
    for (const Vector3f& position : positions)
    {
        // Removes the draws of the previous position. Otherwise both the queue count and the
        // number of live draws would add up over the steps.
        m_Lists.RemoveAll();
        moving.Render(CameraAt(position), 0, true, 80.0f, 1.0f);
        DetailRenderCamera freshCamera = CameraAt(position);
        // A second camera ID gives the fresh renderer a list of its own, so the two queues can be
        // compared side by side.
        freshCamera.cameraInstanceID = 78;
        DetailRenderer fresh(data->GetInstanceID(), Vector3f(0, 0, 0));
        fresh.Render(freshCamera, 0, true, 80.0f, 1.0f);
        for (int mode : {int(kDetailMeshGrass), int(kDetailBillboard)})
        {
            EXPECT_EQ(moving.GetCachedPatchCount(mode), fresh.GetCachedPatchCount(mode)) << position.x << " " << position.z << " mode " << mode;
            for (int z = 0; z < kPatches; ++z)
                for (int x = 0; x < kPatches; ++x)
                {
                    const DetailPatchEntry* kept = moving.FindPatch(mode, x, z);
                    const DetailPatchEntry* built = fresh.FindPatch(mode, x, z);
                    ASSERT_EQ(kept != nullptr, built != nullptr) << position.x << " " << position.z << " patch " << x << "," << z;
                    if (kept == nullptr)
                        continue;
                    EXPECT_EQ(kept->x, x);
                    EXPECT_EQ(kept->z, z);
                    EXPECT_EQ(kept->visible, built->visible) << x << "," << z;
                    // Holds for hidden patches too: every entry that is kept must have been
                    // visited in this frame, or it would be a leftover from an earlier range.
                    EXPECT_EQ(kept->lastUsed, moving.GetFrameCounter());
                }
        }
        ASSERT_NE(Queued(), nullptr);
        ASSERT_NE(m_Lists.Find(78), nullptr);
        EXPECT_EQ(Queued()->GetCount(), m_Lists.Find(78)->GetCount()) << position.x << " " << position.z;
        // The queued draws live in the pool of one-mesh draws until their lists are cleared.
        EXPECT_EQ(size_t(GetLiveIntermediateRendererCount(kMeshIntermediateRenderer)), size_t(drawsBefore) + 2 * Queued()->GetCount());
        // Done while `fresh` is still alive, so its draws are gone before the renderer that queued
        // them is destroyed at the end of the step.
        m_Lists.Clear(78);
    }
    m_Lists.RemoveAll();
    EXPECT_EQ(GetLiveIntermediateRendererCount(kMeshIntermediateRenderer), drawsBefore);
}

TEST_F(DetailRendererTest, ChangedPatchesAndHeightmapChangesDropTheirMeshes)
{
    MakeDetailShaders();
    TerrainData* data = MakeDetailData(100.0f, 2);
    DetailRenderer renderer(data->GetInstanceID(), Vector3f(0, 0, 0));
    renderer.Render(CameraAt(Vector3f(50, 0, 50)), 0, true, 200.0f, 1.0f);
    ASSERT_EQ(renderer.GetCachedPatchCount(kDetailMeshGrass), 4u);
    const int32_t changed = renderer.FindPatch(kDetailMeshGrass, 1, 0)->mesh->GetInstanceID();
    // Patches are stored row by row, so in a 2 × 2 grid index 1 is column 1 of row 0. The flag
    // belongs to the patch and not to a mode, which is why both its grass and its billboard entry
    // go.
    data->GetDetailDatabase().GetPatches()[1].dirty = true;
    renderer.ReleaseDirtyPatches();
    EXPECT_EQ(renderer.FindPatch(kDetailMeshGrass, 1, 0), nullptr);
    EXPECT_EQ(renderer.FindPatch(kDetailBillboard, 1, 0), nullptr);
    EXPECT_EQ(Object::IDToPointer(changed), nullptr);
    EXPECT_EQ(renderer.GetCachedPatchCount(kDetailMeshGrass), 3u);
    renderer.ReleaseAllPatches();
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
        EXPECT_EQ(renderer.GetCachedPatchCount(mode), 0u) << mode;
}

TEST_F(DetailRendererTest, CacheNodesComeFromTheSharedPool)
{
    MakeDetailShaders();
    TerrainData* data = MakeDetailData(100.0f, 4);
    CreateDetailPatchNodePool();
    ASSERT_NE(GetDetailPatchNodePool(), nullptr);
    // Creating the pool takes no memory block yet; the first block appears once a renderer caches
    // patches.
    EXPECT_EQ(GetDetailPatchNodePool()->GetBlockCount(), 0u);
    {
        DetailRenderer renderer(data->GetInstanceID(), Vector3f(0, 0, 0));
        renderer.Render(CameraAt(Vector3f(50, 0, 50)), 0, true, 200.0f, 1.0f);
        EXPECT_EQ(renderer.GetCachedPatchCount(kDetailMeshGrass), 16u);
        EXPECT_EQ(GetDetailPatchNodePool()->GetBlockCount(), 1u) << "48 nodes in one block";
    }
    // A renderer made without the pool keeps to the heap, also once the pool is gone.
    DestroyDetailPatchNodePool();
    DetailRenderer heap(data->GetInstanceID(), Vector3f(0, 0, 0));
    heap.Render(CameraAt(Vector3f(50, 0, 50)), 0, true, 200.0f, 1.0f);
    EXPECT_EQ(heap.GetCachedPatchCount(kDetailMeshGrass), 16u);
}

TEST_F(DetailRendererTest, APatchThatEmptiedIsNotDrawnFromItsLastVisibility)
{
    MakeDetailShaders();
    TerrainData* data = MakeDetailData(100.0f, 2);
    DetailRenderer renderer(data->GetInstanceID(), Vector3f(0, 0, 0));
    renderer.Render(CameraAt(Vector3f(25, 5, 25)), 0, false, 200.0f, 1.0f);
    ASSERT_NE(Queued(), nullptr);
    EXPECT_EQ(Queued()->GetCount(), 8u) << "four patches, two modes";
    // Patch (1, 0) loses its objects: without free-far it is no longer visited, and the
    // visibility it had last frame does not draw it.
    data->GetDetailDatabase().GetPatches()[1].numberOfObjects.clear();
    m_Lists.RemoveAll();
    renderer.Render(CameraAt(Vector3f(25, 5, 25)), 0, false, 200.0f, 1.0f);
    ASSERT_NE(Queued(), nullptr);
    // Three patches in two modes are left of the eight draws.
    EXPECT_EQ(Queued()->GetCount(), 6u);
}

TEST_F(DetailRendererTest, AModeNoPrototypeIsDrawnInKeepsNoPatchesAndDropsWhatItHad)
{
    MakeDetailShaders();
    TerrainData* data = MakeDetailData(100.0f, 2);
    DetailRenderer renderer(data->GetInstanceID(), Vector3f(0, 0, 0));
    renderer.Render(CameraAt(Vector3f(50, 0, 50)), 0, true, 200.0f, 1.0f);
    EXPECT_EQ(renderer.GetCachedPatchCount(kDetailMeshLit), 0u) << "no vertex-lit prototype";
    ASSERT_EQ(renderer.GetCachedPatchCount(kDetailBillboard), 4u);
    const int32_t billboardMesh = renderer.FindPatch(kDetailBillboard, 0, 0)->mesh->GetInstanceID();

    // The billboard prototype turns into grass: nothing is drawn as a billboard any more, and
    // the billboard meshes go although their patches stay in range.
    data->GetDetailDatabase().GetDetailPrototypes()[1].renderMode = kDetailMeshGrass;
    data->GetDetailDatabase().SetPrototypesDirty();
    m_Lists.RemoveAll();
    renderer.Render(CameraAt(Vector3f(50, 0, 50)), 0, true, 200.0f, 1.0f);
    EXPECT_EQ(renderer.GetCachedPatchCount(kDetailBillboard), 0u);
    EXPECT_EQ(Object::IDToPointer(billboardMesh), nullptr);
    ASSERT_NE(Queued(), nullptr);
    for (size_t i = 0; i < Queued()->GetCount(); ++i)
        EXPECT_NE(static_cast<BaseRenderer*>(Queued()->nodes[i].renderer)->GetMaterialID(0), renderer.GetMaterial(kDetailBillboard)->GetInstanceID()) << i;
}

TEST_F(DetailRendererTest, TheMaterialsTakeTheAtlasAgainOnlyWhenItIsANewOne)
{
    MakeDetailShaders();
    TerrainData* data = MakeDetailData(100.0f, 1);
    DetailDatabase& details = data->GetDetailDatabase();
    DetailRenderer renderer(data->GetInstanceID(), Vector3f(0, 0, 0));
    const int32_t mainTex = GetPropertyNameID("_MainTex");
    renderer.Render(CameraAt(Vector3f(50, 0, 50)), 0, true, 200.0f, 1.0f);
    ASSERT_NE(details.GetAtlas(), nullptr);
    const int32_t first = details.GetAtlas()->GetInstanceID();
    for (int mode : {int(kDetailBillboard), int(kDetailMeshGrass)})
        EXPECT_EQ(renderer.GetMaterial(mode)->GetTexture(mainTex), first) << mode;

    // A texture set on the renderer's own material by hand stays while the atlas is the same.
    renderer.GetMaterial(kDetailMeshGrass)->SetTexture(mainTex, 0);
    renderer.Render(CameraAt(Vector3f(50, 0, 50)), 0, true, 200.0f, 1.0f);
    EXPECT_EQ(renderer.GetMaterial(kDetailMeshGrass)->GetTexture(mainTex), 0);

    details.DestroyAtlas();
    // The next Render then has to build a new atlas, whose different instance ID is what makes the
    // materials take it.
    details.SetPrototypesDirty();
    renderer.Render(CameraAt(Vector3f(50, 0, 50)), 0, true, 200.0f, 1.0f);
    ASSERT_NE(details.GetAtlas(), nullptr);
    const int32_t second = details.GetAtlas()->GetInstanceID();
    EXPECT_NE(second, first);
    for (int mode : {int(kDetailBillboard), int(kDetailMeshGrass)})
        EXPECT_EQ(renderer.GetMaterial(mode)->GetTexture(mainTex), second) << mode;
}

TEST_F(DetailRendererTest, AFrameOverTheSameRangeBuildsAgainWhatWasReleasedSinceTheLastOne)
{
    MakeDetailShaders();
    TerrainData* data = MakeDetailData(1000.0f, 64);
    DetailDatabase& details = data->GetDetailDatabase();
    DetailRenderer renderer(data->GetInstanceID(), Vector3f(0, 0, 0));
    const DetailRenderCamera camera = CameraAt(Vector3f(500, 0, 500));
    // Empties the queue before each frame, so the returned number is that of one frame, with 0
    // standing for a missing list.
    auto render = [&] {
        m_Lists.RemoveAll();
        renderer.Render(camera, 0, true, 80.0f, 1.0f);
        return Queued() != nullptr ? Queued()->GetCount() : 0u;
    };
    const size_t queued = render();
    const size_t cached = renderer.GetCachedPatchCount(kDetailMeshGrass);
    ASSERT_GT(queued, 0u);
    EXPECT_EQ(render(), queued) << "an unchanged frame";
    EXPECT_EQ(renderer.FindPatch(kDetailMeshGrass, 32, 32)->lastUsed, renderer.GetFrameCounter());

    // Each way of dropping patches between two frames over one range.
    const std::function<void()> drops[] = {
        [&] {
            // Index z · 64 + x of patch (32, 32), the one under the camera. The flag is reset by
            // hand after the release, so the patch does not stay marked for the later passes.
            details.GetPatches()[32 * 64 + 32].dirty = true;
            renderer.ReleaseDirtyPatches();
            details.GetPatches()[32 * 64 + 32].dirty = false;
        },
        [&] { renderer.ReleaseAllPatches(); },
        [&] {
            // The billboards stop for a frame, which drops their patches, and come back.
            details.GetDetailPrototypes()[1].renderMode = kDetailMeshGrass;
            details.SetPrototypesDirty();
            // The change has to go through a frame of its own to take effect: setting the mode
            // back before any Render would leave the billboard patches in the cache.
            render();
            EXPECT_EQ(renderer.GetCachedPatchCount(kDetailBillboard), 0u);
            details.GetDetailPrototypes()[1].renderMode = kDetailBillboard;
            details.SetPrototypesDirty();
        },
    };
    for (size_t i = 0; i < std::size(drops); ++i)
    {
        // A billboard patch is watched because all three ways drop it: the first by its position,
        // the second with everything else and the third by its mode.
        const int32_t before = renderer.FindPatch(kDetailBillboard, 32, 32)->mesh->GetInstanceID();
        drops[i]();
        // The camera has not moved, so a renderer that skipped its walk over an unchanged range
        // would leave the dropped patches missing here.
        EXPECT_EQ(render(), queued) << i;
        for (int mode : {int(kDetailMeshGrass), int(kDetailBillboard)})
            EXPECT_EQ(renderer.GetCachedPatchCount(mode), cached) << i << " mode " << mode;
        const DetailPatchEntry* rebuilt = renderer.FindPatch(kDetailBillboard, 32, 32);
        ASSERT_NE(rebuilt, nullptr) << i;
        ASSERT_NE(rebuilt->mesh, nullptr) << i;
        // A different ID shows that the mesh was built again and that the drop did take place.
        EXPECT_NE(rebuilt->mesh->GetInstanceID(), before) << i;
        EXPECT_EQ(rebuilt->lastUsed, renderer.GetFrameCounter()) << i;
    }
}

TEST_F(DetailRendererTest, DrawsStillQueuedKeepTheSheetOfTheirFrame)
{
    MakeDetailShaders();
    TerrainData* data = MakeDetailData(100.0f, 1);
    DetailRenderer renderer(data->GetInstanceID(), Vector3f(0, 0, 0));
    // Searches from index `first` on, because a later frame's draws are added behind those already
    // in the list. Draws are told apart by material, as the queue holds both modes.
    auto grassSheet = [&](size_t first) {
        for (size_t i = first; i < Queued()->GetCount(); ++i)
        {
            DetailPatchDraw* draw = static_cast<DetailPatchDraw*>(static_cast<BaseRenderer*>(Queued()->nodes[i].renderer));
            if (draw->GetMaterialID(0) == renderer.GetMaterial(kDetailMeshGrass)->GetInstanceID())
                return draw->GetCustomProperties();
        }
        // Typed null: a lambda without a stated return type needs the same type from all its
        // return statements.
        return static_cast<ShaderPropertySheet*>(nullptr);
    };
    renderer.Render(CameraAt(Vector3f(20, 5, 30)), 0, true, 200.0f, 1.0f);
    ASSERT_NE(Queued(), nullptr);
    const size_t perFrame = Queued()->GetCount();
    ShaderPropertySheet* first = grassSheet(0);
    ASSERT_NE(first, nullptr);

    // The first frame's draws are still queued: the second frame gets a sheet of its own.
    renderer.Render(CameraAt(Vector3f(40, 5, 30)), 0, true, 200.0f, 1.0f);
    ASSERT_EQ(Queued()->GetCount(), 2 * perFrame);
    ShaderPropertySheet* second = grassSheet(perFrame);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // Read after the second Render, so this shows that the earlier sheet kept its values. The
    // terrain is at the origin, so x is the camera's own.
    EXPECT_EQ(SheetVector(*first, "_CameraPosition").x, 20.0f);
    EXPECT_EQ(SheetVector(*second, "_CameraPosition").x, 40.0f);

    // Once no draw holds a sheet, the next frame fills it with its own values.
    m_Lists.ClearAll();
    renderer.Render(CameraAt(Vector3f(60, 5, 30)), 0, true, 200.0f, 1.0f);
    ShaderPropertySheet* third = grassSheet(0);
    ASSERT_NE(third, nullptr);
    // Still six, as in a first frame: filling a sheet again must replace its values and not add
    // properties to the old ones.
    EXPECT_EQ(third->GetPropertyCount(), 6);
    EXPECT_EQ(SheetVector(*third, "_CameraPosition").x, 60.0f);
    EXPECT_EQ(SheetVector(*third, "_WaveAndDistance"), Vector4f(renderer.GetWaveTime(), 0.5f * 0.4f, 0.5f * 6.0f, 40000));
}
