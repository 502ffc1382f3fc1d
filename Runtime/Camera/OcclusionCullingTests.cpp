/*
 * Tests that take baked occlusion from written kit bytes through the data asset, the scene
 * settings and the renderer scene's static part to the index lists a camera cull returns. The
 * fixture starts the kit glue and connects the settings to the renderer scene as its static
 * source. Helpers then build data from a description and a loaded scene that uses it. Tests that
 * cull a static part invalidate it, prepare the scene so that it is rebuilt in the kit's object
 * order, and set world bounds by hand afterwards. Some tests skip the scene and drive the glue
 * directly, so they release visibilities and kit data themselves.
 */
#include "Runtime/Camera/OcclusionCullingSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/OcclusionKitGlue.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Concurrency/ConcurrencyTestSupport.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Graphics/Lighting/TestLightManager.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/RenderScene/EngineRendererScene.h"
#include "Runtime/Graphics/RenderScene/OcclusionPortal.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Tools/OcclusionDataWriter/OcclusionDataWriter.h"

namespace
{
// A concrete renderer with its own type record, so that the fixture can register it as a class and
// add it to game objects. It adds no behaviour to Renderer. The tests write its bounds and flags
// straight into the scene's nodes.
class OcclusionTestRenderer : public Renderer
{
public:
    OcclusionTestRenderer(MemLabelId label, int creationMode) : Renderer(kRendererMesh, label, creationMode) {}
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
};

OcclusionKit::ObjectRecord KitObject(int32_t user, float x, float y, float z)
{
    return OcclusionKit::ObjectRecord{user, 0, MakeOcclusionBox(x, y, z, 0.5f, 0.5f, 0.5f)};
}

// The camera module's classes, the occlusion classes and a renderer class, the kit glue
// running, and a scene manager whose scenes carry occlusion settings.
class OcclusionCullingTest : public CameraTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        CameraTest::RegisterMoreTestClasses();
        RegisterRendererClass();
        RegisterOcclusionCullingClasses();
        RegisterOcclusionPortalClass();
        // The test class is registered last because its entry names Renderer's type record as its
        // base, which RegisterRendererClass has to set up first.
        RegisterObjectClass({&OcclusionTestRenderer::s_Type, Renderer::GetTypeStatic(), "OcclusionTestRenderer", "", "Core", 100029,
                             sizeof(OcclusionTestRenderer), &ProduceObjectOfType<OcclusionTestRenderer>});
    }
    void SetUp() override
    {
        CameraTest::SetUp();
        // The kit glue has to run before a test loads data, because both the asset and the direct
        // tests go through the module it creates.
        InitializeUmbraModule();
        SetRuntimeSceneManager(m_Manager.get());
        GetEngineRendererScene().SetStaticOcclusionSource(&GetOcclusionCullingSource());
    }
    void TearDown() override
    {
        // A test that left early through a failed assertion leaves no light manager that
        // points at its stack.
        SetLightManager(nullptr);
        // The static part is dropped before the base fixture tears down, so no node is left with a
        // pointer to a renderer that goes away there.
        GetEngineRendererScene().ClearStaticScene();
        CameraTest::TearDown();
        SetManagerInContext(kOcclusionCullingSettings, nullptr);
        SetRuntimeSceneManager(nullptr);
        m_Manager.reset();
        DestroyEngineRendererScene();
        // The glue goes last, after the objects, the scene manager and the renderer scene that may
        // still hold data loaded through it.
        CleanupUmbraModule();
    }

    // The object is activated after the component is added. Callers count on the renderer being in
    // the renderer scene on return: several use its scene handle at once to reach its bounds and
    // node.
    OcclusionTestRenderer* MakeRenderer(const char* name)
    {
        GameObject* gameObject = MakeGameObject(name);
        OcclusionTestRenderer* renderer = Add<OcclusionTestRenderer>(gameObject);
        gameObject->Activate();
        return renderer;
    }
    // Builds an asset from a description. The scene entries are stored as given and are not
    // compared with the description's objects, so a test may list more renderers than the kit data
    // holds. The load is checked with EXPECT because ASSERT needs a function that returns void.
    OcclusionCullingData* MakeData(const OcclusionDataDescription& description, std::vector<OcclusionScene> scenes)
    {
        OcclusionCullingData* data = MakeObject<OcclusionCullingData>();
        // This vector is gone when the function returns, so the asset depends on the kit glue
        // having made its own copy of the bytes.
        const std::vector<uint8_t> bytes = WriteOcclusionData(description);
        EXPECT_TRUE(data->LoadKitData(bytes.data(), bytes.size()));
        for (const OcclusionScene& scene : scenes)
            data->GetScenes().push_back(scene);
        return data;
    }
    // A loaded scene with its settings; the first one made is the active one.
    OcclusionCullingSettings* MakeScene(const GUID& guid, OcclusionCullingData* data, std::vector<Object*> renderers)
    {
        RuntimeScene* scene = m_Manager->CreateAndActivateEmptyScene();
        OcclusionCullingSettings* settings = MakeObject<OcclusionCullingSettings>();
        settings->SetSceneGUID(guid);
        settings->SetOcclusionCullingData(data);
        // The order of the list is the bake order. A renderer's number is its position here plus
        // indexRenderers of the data's entry for this GUID: with an entry starting at 2, the first
        // renderer in the list is number 2.
        for (Object* renderer : renderers)
            settings->GetStaticRenderers().push_back(PPtr<Renderer>(renderer->GetInstanceID()));
        scene->AssignLevelManagers({settings});
        if (m_ActiveSettings == nullptr)
            m_ActiveSettings = settings;
        // Making a scene activates it: the first one's settings stay the active ones.
        SetManagerInContext(kOcclusionCullingSettings, m_ActiveSettings);
        return settings;
    }
    // The renderers of the static nodes, which come first in the node array. A placeholder stays
    // in the result as null, so positions here equal the kit's object positions.
    std::vector<SceneRenderer*> StaticRenderers()
    {
        EngineRendererScene& scene = GetEngineRendererScene();
        std::vector<SceneRenderer*> renderers;
        for (int32_t i = 0; i < scene.GetStaticCount(); ++i)
            renderers.push_back(scene.GetNodes()[i].renderer);
        return renderers;
    }

    std::unique_ptr<RuntimeSceneManager> m_Manager = std::make_unique<RuntimeSceneManager>();
    OcclusionCullingSettings* m_ActiveSettings = nullptr;
};

// Copies the list into a vector that compares by value and outlives the cull results the indices
// belong to.
std::vector<int32_t> Indices(const IndexList& list) { return std::vector<int32_t>(list.indices, list.indices + list.count); }

// One directional light casting shadows, handed to the light manager that culls see; the
// caller releases it.
SharedLightData* AddShadowedSun(TestLightManager& manager)
{
    SharedLightData* sun = new SharedLightData();
    sun->type = kLightDirectional;
    sun->intensity = 1.0f;
    sun->shadowType = 1;
    manager.lights.push_back(sun);
    // The light manager lives on the calling test's stack, so the test has to clear this pointer
    // before it returns.
    SetLightManager(&manager);
    return sun;
}
} // namespace

TEST_F(OcclusionCullingTest, TheGlueRefusesDeprecatedAndMalformedDataWithTheWarning)
{
    IUmbra& umbra = *GetUmbraModule();
    OcclusionDataDescription deprecated;
    deprecated.version = OcclusionKit::kDeprecatedVersion;
    std::vector<uint8_t> truncated = WriteOcclusionData(OcclusionDataDescription());
    // Data cut off after 20 bytes, with the version left as written. It gets the same message as
    // deprecated data, so the glue has one answer for bytes it can't use.
    truncated.resize(20);
    for (const std::vector<uint8_t>& bytes : {WriteOcclusionData(deprecated), truncated})
    {
        LogCapture log;
        EXPECT_EQ(nullptr, umbra.LoadData(bytes.data(), bytes.size()));
        ASSERT_EQ(1u, log.Records().size());
        EXPECT_EQ("Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data.", log.Records()[0].message);
        EXPECT_EQ(0x200, log.Records()[0].mode);
    }
    // A null pointer or a size of zero counts as no data: the result is null and nothing is
    // logged. Releasing null is accepted as well, so callers need no check of their own.
    LogCapture quiet;
    EXPECT_EQ(nullptr, umbra.LoadData(nullptr, 16));
    EXPECT_EQ(nullptr, umbra.LoadData(truncated.data(), 0));
    umbra.UnloadData(nullptr);
    umbra.DestroyVisibility(nullptr, 1, kMemTempJobAlloc);
    EXPECT_TRUE(quiet.Records().empty());

    // A copy the kit reads in place: the size and bytes round-trip.
    OcclusionDataDescription good;
    good.objects = {KitObject(7, 0, 0, 10)};
    good.portals = {OcclusionKit::PortalRecord{1, MakeOcclusionBox(0, 0, 5, 1, 1, 1)}};
    const std::vector<uint8_t> bytes = WriteOcclusionData(good);
    OcclusionKitData* data = umbra.LoadData(bytes.data(), bytes.size());
    ASSERT_NE(nullptr, data);
    ASSERT_EQ(bytes.size(), umbra.GetDataSize(data));
    EXPECT_EQ(0, std::memcmp(bytes.data(), umbra.GetDataBytes(data), bytes.size()));
    EXPECT_EQ(1, umbra.GetObjectCount(data));
    EXPECT_EQ(7, umbra.GetObjectUserNumber(data, 0));
    // A position past the last object gives -1 and no read beyond the records.
    EXPECT_EQ(-1, umbra.GetObjectUserNumber(data, 1));

    // The data has one portal, so 0 is the one valid index. Index 1 is the first past the end yet
    // still lies in the first state byte, and 64 lies in the ninth of the 16 bytes. The check must
    // therefore go by the portal count and not by the size of the buffer.
    uint8_t states[16] = {0x01};
    for (int32_t index : {-1, 1, 64})
    {
        LogCapture log;
        umbra.SetPortalOpen(data, states, index, false);
        EXPECT_EQ(1, log.Count("Invalid portal index")) << index;
        EXPECT_EQ(0x01, states[0]) << "the bits are unchanged";
    }
    // A set bit means open. Closing portal 0 clears bit 0 and turns 0x01 into 0x00.
    umbra.SetPortalOpen(data, states, 0, false);
    EXPECT_EQ(0x00, states[0]);
    umbra.UnloadData(data);
}

TEST_F(OcclusionCullingTest, MergingVisibilitiesUnitesTheirListsInJobOrder)
{
    IUmbra& umbra = *GetUmbraModule();
    OcclusionDataDescription description;
    description.clusterCount = 4;
    // Eight objects in four clusters bound the numbers used below: objects run from 0 to 7 and
    // clusters from 0 to 3.
    for (int i = 0; i < 8; ++i)
        description.objects.push_back(OcclusionKit::ObjectRecord{i, i % 4, MakeOcclusionBox(0, 0, 10, 1, 1, 1)});
    const std::vector<uint8_t> bytes = WriteOcclusionData(description);
    OcclusionKitData* data = umbra.LoadData(bytes.data(), bytes.size());
    ASSERT_NE(nullptr, data);
    OcclusionVisibility* visibilities[3];
    for (OcclusionVisibility*& visibility : visibilities)
        visibility = umbra.CreateVisibility(data, nullptr, kMemTempJobAlloc);
    // Stands in for the query jobs by appending to the lists directly. Nothing checks the
    // capacity, so the numbers written have to fit the lists made for this data.
    auto fill = [](OcclusionVisibility* visibility, std::vector<int32_t> objects, std::vector<int32_t> clusters) {
        for (int32_t object : objects)
            visibility->kit.objects->indices[visibility->kit.objects->count++] = object;
        for (int32_t cluster : clusters)
            visibility->kit.clusters->indices[visibility->kit.clusters->count++] = cluster;
    };
    fill(visibilities[0], {4, 1}, {0});
    fill(visibilities[1], {1, 6, 0}, {1, 0});
    fill(visibilities[2], {7, 4}, {3});
    CameraOcclusionRecord record;
    umbra.MergeVisibilities(record, data, visibilities, 1);
    EXPECT_EQ(2, record.count) << "one visibility: its own count";
    // A number keeps the place of its first appearance and repeats are dropped. From {4, 1}, the
    // second list adds 6 and 0 but not 1, and the third adds 7 but not 4, which gives 4, 1, 6, 0,
    // 7.
    umbra.MergeVisibilities(record, data, visibilities, 3);
    EXPECT_EQ((std::vector<int32_t>{4, 1, 6, 0, 7}), std::vector<int32_t>(record.indices, record.indices + record.count));
    // Clusters are united inside the first visibility's own list, so it is read there: {0}, then 1
    // from {1, 0}, then 3.
    const OcclusionKit::IndexListHeader& clusters = *visibilities[0]->kit.clusters;
    EXPECT_EQ((std::vector<int32_t>{0, 1, 3}), std::vector<int32_t>(clusters.indices, clusters.indices + clusters.count));
    // The visibilities were made for this data, so they are destroyed before it is unloaded.
    for (OcclusionVisibility* visibility : visibilities)
        umbra.DestroyVisibility(visibility, 1, kMemTempJobAlloc);
    umbra.UnloadData(data);

    // The query stays in one job up to two workers and becomes six jobs from three on, and the
    // number does not grow further with the workers. The flag for a single job wins over the
    // worker count.
    const struct
    {
        uint32_t workers;
        bool single;
        int32_t jobs;
    } cases[] = {{0, false, 1}, {2, false, 1}, {3, false, 6}, {8, false, 6}, {8, true, 1}};
    for (const auto& test : cases)
        EXPECT_EQ(test.jobs, GetOcclusionQueryJobCount(test.workers, test.single)) << test.workers << " workers";
}

TEST_F(OcclusionCullingTest, TheDataAssetKeepsItsBytesAndScenesThroughItsStoredForm)
{
    OcclusionDataDescription description;
    description.objects = {KitObject(0, 0, 0, 10), KitObject(1, 0, 0, 12)};
    const GUID first(1, 2, 3, 4);
    const GUID second(5, 6, 7, 8);
    // The second scene starts at renderer 2, right after the first scene's two, and 2 + 3 gives
    // the total of 5. The kit data holds two objects, which shows that the total comes from the
    // scene entries and not from the kit.
    OcclusionCullingData* data = MakeData(description, {{0, 2, 0, 0, first}, {2, 3, 0, 1, second}});
    EXPECT_EQ(5, data->GetStaticRendererCount());
    ASSERT_NE(nullptr, data->FindScene(second));
    EXPECT_EQ(2, data->FindScene(second)->indexRenderers);
    // Differs from the first scene's GUID in its last part alone, so a lookup that compared less
    // than the whole GUID would find the wrong scene.
    EXPECT_EQ(nullptr, data->FindScene(GUID(1, 2, 3, 5)));

    StreamWriteTransfer writer;
    data->WriteToStream(writer);
    OcclusionCullingData* copy = MakeObject<OcclusionCullingData>();
    StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size());
    copy->ReadFromStream(reader);
    ASSERT_NE(nullptr, copy->GetKitData());
    EXPECT_EQ(2, GetUmbraModule()->GetObjectCount(copy->GetKitData()));
    ASSERT_EQ(2u, copy->GetScenes().size());
    EXPECT_EQ(second, copy->GetScenes()[1].scene);
    EXPECT_EQ(1, copy->GetScenes()[1].sizePortals);

    // Read again: the previous block is released first, the scenes replaced.
    copy->GetScenes().clear();
    StreamReadTransfer again(writer.GetData().data(), writer.GetData().size());
    copy->ReadFromStream(again);
    EXPECT_EQ(2u, copy->GetScenes().size());

    // The empty asset is read into the copy that still holds data. A null result therefore shows
    // that reading zero bytes releases the old block and does not leave it in place.
    OcclusionCullingData* empty = MakeObject<OcclusionCullingData>();
    EXPECT_EQ(0, empty->GetStaticRendererCount());
    StreamWriteTransfer emptyWriter;
    empty->WriteToStream(emptyWriter);
    StreamReadTransfer emptyReader(emptyWriter.GetData().data(), emptyWriter.GetData().size());
    copy->ReadFromStream(emptyReader);
    EXPECT_EQ(nullptr, copy->GetKitData()) << "empty bytes: no data, culling without occlusion";
}

TEST_F(OcclusionCullingTest, FirstVersionSettingsWithTheirOwnBytesAskForARebake)
{
    // The first version stored the scene's bytes in the settings.
    TypeTree tree;
    {
        // Describes the old layout by hand: version 1 with a byte vector padded to 4. The checked
        // read below uses this tree to recognise the old form and match its fields.
        TypeTreeTransfer build(tree, 0);
        build.BeginField("Base", "OcclusionCullingSettings", nullptr, 0);
        build.SetVersion(1);
        build.BeginField("m_PVSData", "vector", nullptr, 0);
        build.BeginArray("Array", "Array", nullptr, 0);
        build.TransferBasic("data", "UInt8", nullptr, 1);
        build.EndArray();
        build.EndField();
        build.Align();
        build.EndField();
    }
    // Three bytes stand for a scene that was baked and zero for one that was not. The rebake
    // message appears once for the first and not for the second, because an unbaked scene has
    // nothing to redo.
    for (const int count : {3, 0})
    {
        // With a count of 3 the stream is the int32 3, the bytes 0, 1 and 2 and one byte of
        // padding, 8 bytes in total. With a count of 0 it is the int32 alone.
        StreamWriteTransfer writer;
        writer.Write<int32_t>(count);
        for (int i = 0; i < count; ++i)
            writer.Write<uint8_t>(uint8_t(i));
        writer.Align();
        dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
        OcclusionCullingSettings* settings = MakeObject<OcclusionCullingSettings>();
        LogCapture log;
        ASSERT_TRUE(ReadObjectChecked(*settings, tree, bytes)) << count;
        EXPECT_EQ(count > 0 ? 1 : 0, log.Count("Occlusion culling data is out of date. Please rebake")) << count;
        EXPECT_EQ(nullptr, settings->GetOcclusionCullingData()) << count;
    }
}

TEST_F(OcclusionCullingTest, ScenesSharingOneDataFillDisjointSlicesOfTheRendererTable)
{
    OcclusionTestRenderer* a = MakeRenderer("A");
    OcclusionTestRenderer* b = MakeRenderer("B");
    OcclusionTestRenderer* c = MakeRenderer("C");
    OcclusionTestRenderer* d = MakeRenderer("D");
    const GUID first(1, 0, 0, 0);
    const GUID second(2, 0, 0, 0);
    OcclusionDataDescription description;
    // Objects name the bake's renderers 2, 0, 9 (beyond the table) and 1.
    description.objects = {KitObject(2, 0, 0, 10), KitObject(0, 0, 0, 11), KitObject(9, 0, 0, 12), KitObject(1, 0, 0, 13)};
    // The first scene fills numbers 0 and 1 with a and b, and the second fills number 2 with c.
    // The table has three entries, so the kit's user numbers 2, 0, 9 and 1 resolve to c, a,
    // nothing and b.
    OcclusionCullingData* shared = MakeData(description, {{0, 2, 0, 0, first}, {2, 1, 0, 0, second}});
    // Reuses the first scene's GUID in another asset. The match must go by the data the settings
    // point at, since the GUID alone would also let d into the table.
    OcclusionCullingData* other = MakeData(description, {{0, 3, 0, 0, first}});
    MakeScene(first, shared, {a, b});
    MakeScene(second, shared, {c});
    MakeScene(first, other, {d});

    EngineRendererScene& scene = GetEngineRendererScene();
    // Marks the static part as out of date, so that the PrepareForCulling after it rebuilds it
    // from the active settings.
    scene.InvalidateStaticScene();
    scene.PrepareForCulling();
    EXPECT_EQ(shared->GetKitData(), scene.GetOcclusionData());
    // There is one static node per kit object, the placeholder included. This keeps the indices a
    // kit query returns usable as node indices without a translation.
    ASSERT_EQ(4, scene.GetStaticCount());
    const std::vector<SceneRenderer*> statics = StaticRenderers();
    EXPECT_EQ(static_cast<SceneRenderer*>(c), statics[0]);
    EXPECT_EQ(static_cast<SceneRenderer*>(a), statics[1]);
    EXPECT_EQ(nullptr, statics[2]) << "a user number beyond the table keeps its position with a placeholder";
    EXPECT_EQ(static_cast<SceneRenderer*>(b), statics[3]);
    EXPECT_EQ(1, scene.GetDynamicPartCount()) << "the renderer of the third scene's data stays dynamic";
    EXPECT_EQ(static_cast<SceneRenderer*>(d), scene.GetDynamicPartNodes()[0].renderer);
}

TEST_F(OcclusionCullingTest, DestroyingTheDataInUseLeavesTheSceneWithoutOcclusion)
{
    OcclusionTestRenderer* a = MakeRenderer("A");
    OcclusionDataDescription description;
    description.objects = {KitObject(0, 0, 0, 10)};
    OcclusionCullingData* used = MakeData(description, {{0, 1, 0, 0, GUID(1, 0, 0, 0)}});
    // Has the same description and the same scene GUID as the data in use but its own kit block,
    // so the scene can tell the two apart by the block alone.
    OcclusionCullingData* unused = MakeData(description, {{0, 1, 0, 0, GUID(1, 0, 0, 0)}});
    MakeScene(GUID(1, 0, 0, 0), used, {a});
    EngineRendererScene& scene = GetEngineRendererScene();
    scene.InvalidateStaticScene();
    scene.PrepareForCulling();
    ASSERT_EQ(used->GetKitData(), scene.GetOcclusionData());

    Object::DestroyPersistentAware(unused);
    EXPECT_EQ(1, scene.GetStaticCount()) << "another data's destruction leaves the scene alone";
    // The static part must go together with the block it was built from, or the next cull would
    // query released memory. The count is zero at once, before a rebuild.
    Object::DestroyPersistentAware(used);
    EXPECT_EQ(nullptr, scene.GetOcclusionData());
    EXPECT_EQ(0, scene.GetStaticCount());
    scene.PrepareForCulling();
    EXPECT_EQ(nullptr, scene.GetOcclusionData()) << "rebuilt without data";
    // The renderer itself survives the loss of the data: the rebuild moves it to the dynamic part,
    // where it is culled like one that was not baked.
    EXPECT_EQ(1, scene.GetDynamicPartCount());
}

TEST_F(OcclusionCullingTest, ACameraCullSeesTheStaticRenderersTheKitDoesNotHide)
{
    std::vector<Object*> renderers;
    OcclusionDataDescription description;
    // Renderers 0 and 2 in the open, 1 behind a wall, 3 behind the camera.
    const float depths[] = {20, 20, 20, -20};
    const float offsets[] = {-10, 0, 10, 0};
    for (int i = 0; i < 4; ++i)
    {
        renderers.push_back(MakeRenderer("Static"));
        description.objects.push_back(KitObject(i, offsets[i], 0, depths[i]));
    }
    // The wall at depth 10 reaches 2 to each side. Seen from the origin, the renderer at depth 20
    // and offset 0 lies fully behind it, while the line to offset 10 passes depth 10 at about 5,
    // well beside the wall.
    description.occluders = {MakeOcclusionBox(0, 0, 10, 2, 2, 0.5f)};
    OcclusionCullingData* data = MakeData(description, {{0, 4, 0, 0, GUID(3, 0, 0, 0)}});
    MakeScene(GUID(3, 0, 0, 0), data, renderers);
    EngineRendererScene& scene = GetEngineRendererScene();
    scene.InvalidateStaticScene();
    scene.PrepareForCulling();
    ASSERT_EQ(4, scene.GetStaticCount());
    // The bounds are written after the rebuild and match the kit's boxes. The cull without
    // occlusion goes by them, so both runs judge the same scene.
    for (int i = 0; i < 4; ++i)
        scene.GetWorldBounds(i) = AABB(Vector3f(offsets[i], 0, depths[i]), Vector3f(0.5f, 0.5f, 0.5f));
    // A dynamic occludee behind the wall and one that is not an occludee.
    OcclusionTestRenderer* hidden = MakeRenderer("Dynamic");
    OcclusionTestRenderer* marked = MakeRenderer("Not an occludee");
    scene.GetWorldBounds(hidden->GetSceneHandle()) = AABB(Vector3f(0, 0, 30), Vector3f(0.5f, 0.5f, 0.5f));
    scene.GetWorldBounds(marked->GetSceneHandle()) = AABB(Vector3f(0, 0, 31), Vector3f(0.5f, 0.5f, 0.5f));
    // Takes this renderer out of the occlusion test, so it stays visible behind the same wall that
    // hides the other one. The two are dynamic indices 0 and 1, which is why the list expected
    // below is {1}.
    scene.GetNode(marked->GetSceneHandle()).dynamicOccludee = 0;

    Camera* camera = MakeCamera("Camera");
    // No workers runs the query as one job, and three workers is the smallest count that splits
    // it.
    for (int workers : {0, 3})
    {
        SetJobWorkerCountOverride(workers);
        InitJobSystem();
        {
            // The results live in an inner block so that they are gone before the job system is
            // shut down below.
            CullResults results;
            camera->Cull(results);
            results.SyncAllJobs();
            EXPECT_TRUE(results.useOcclusionCulling) << workers << " workers";
            EXPECT_EQ((std::vector<int32_t>{0, 2}), Indices(results.visible[kStaticRendererList].list)) << workers << " workers";
            EXPECT_EQ(std::vector<int32_t>{1}, Indices(results.visible[kDynamicRendererList].list)) << "dynamic indices count from the static part";
        }
        {
            CullResults results;
            camera->SetOcclusionCulling(false);
            camera->Cull(results);
            results.SyncAllJobs();
            EXPECT_FALSE(results.useOcclusionCulling);
            // Renderer 1 comes back because the wall no longer counts. Renderer 3 stays out, since
            // the view's planes reject it without the kit.
            EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), Indices(results.visible[kStaticRendererList].list));
            camera->SetOcclusionCulling(true);
        }
        ShutdownJobSystem();
        CleanupJobSystem();
    }
    // The override is global state, so it is taken back for the tests that follow.
    SetJobWorkerCountOverride(-1);
}

TEST_F(OcclusionCullingTest, AShadowedLightsCastersComeFromTheKitWhileTheCameraUsesOcclusion)
{
    std::vector<Object*> renderers;
    OcclusionDataDescription description;
    for (int i = 0; i < 2; ++i)
    {
        renderers.push_back(MakeRenderer("Static"));
        description.objects.push_back(KitObject(i, float(i) * 4.0f, 0, 20));
    }
    OcclusionCullingData* data = MakeData(description, {{0, 2, 0, 0, GUID(5, 0, 0, 0)}});
    MakeScene(GUID(5, 0, 0, 0), data, renderers);
    EngineRendererScene& scene = GetEngineRendererScene();
    scene.InvalidateStaticScene();
    scene.PrepareForCulling();
    ASSERT_EQ(2, scene.GetStaticCount());
    for (int i = 0; i < 2; ++i)
    {
        scene.GetWorldBounds(i) = AABB(Vector3f(float(i) * 4.0f, 0, 20), Vector3f(0.5f, 0.5f, 0.5f));
        // The caster list takes renderers by the shadow mode kept in the node's flags, so casting
        // is switched on here by hand.
        scene.GetNode(i).flags = kShadowCastingOn << kSceneNodeShadowModeShift;
    }
    TestLightManager manager;
    SharedLightData* sun = AddShadowedSun(manager);

    Camera* camera = MakeCamera("Camera");
    for (int workers : {0, 3})
    {
        const JobSystemScope jobs(workers, JobSystemScope::kMachineProcessors);
        for (bool occlusion : {true, false})
        {
            camera->SetOcclusionCulling(occlusion);
            CullResults results;
            camera->Cull(results);
            results.SyncAllJobs();
            ASSERT_EQ(results.shadowedLights.size(), 1u);
            const ShadowedLightCulling& record = *results.shadowedLights[0];
            // Both ways must give the same two casters, so the list can't show which one ran. The
            // scratch is there exactly when the casters came from the kit.
            EXPECT_EQ(record.occlusionScratch != nullptr, occlusion) << workers << " workers";
            EXPECT_EQ((std::vector<int32_t>{0, 1}), Indices(record.casters[kStaticRendererList].list)) << workers << " workers, occlusion " << occlusion;
        }
    }
    // The manager is unhooked first, so that the pointer is cleared before the light is released
    // and the manager leaves the stack.
    SetLightManager(nullptr);
    sun->Release();
}

TEST_F(OcclusionCullingTest, AFailedQueryCullsThatCameraWithoutOcclusionOnce)
{
    std::vector<Object*> renderers;
    OcclusionDataDescription description;
    // The data loads normally and the queries on it fail, which is the path a cull has to recover
    // from.
    description.flags = OcclusionKit::kDataFailQueries;
    for (int i = 0; i < 3; ++i)
    {
        renderers.push_back(MakeRenderer("Static"));
        // The third renderer is behind the camera. Without it, the fallback's plane test would
        // give the same list as no culling at all.
        description.objects.push_back(KitObject(i, float(i), 0, i == 2 ? -20.0f : 20.0f));
    }
    OcclusionCullingData* data = MakeData(description, {{0, 3, 0, 0, GUID(4, 0, 0, 0)}});
    MakeScene(GUID(4, 0, 0, 0), data, renderers);
    EngineRendererScene& scene = GetEngineRendererScene();
    scene.InvalidateStaticScene();
    scene.PrepareForCulling();
    for (int i = 0; i < 3; ++i)
        scene.GetWorldBounds(i) = AABB(Vector3f(float(i), 0, i == 2 ? -20.0f : 20.0f), Vector3f(0.5f, 0.5f, 0.5f));
    Camera* camera = MakeCamera("Camera");
    // The second cull starts from the same data and fails in the same way, which shows that one
    // failure neither drops the data nor changes the next result.
    for (int cull = 0; cull < 2; ++cull)
    {
        CullResults results;
        camera->Cull(results);
        results.SyncAllJobs();
        EXPECT_FALSE(results.useOcclusionCulling);
        EXPECT_EQ((std::vector<int32_t>{0, 1}), Indices(results.visible[kStaticRendererList].list)) << "the planes decide";
    }
    EXPECT_EQ(data->GetKitData(), scene.GetOcclusionData()) << "the scene keeps its data for the next cull";
}

TEST_F(OcclusionCullingTest, LightsTheBufferHidesLeaveTheRangeAndFullShadowLightsComeFirst)
{
    IUmbra& umbra = *GetUmbraModule();
    OcclusionDataDescription description;
    description.objects = {KitObject(0, 0, 0, 20)};
    description.occluders = {MakeOcclusionBox(0, 0, 10, 2, 2, 0.5f)};
    const std::vector<uint8_t> bytes = WriteOcclusionData(description);
    OcclusionKitData* data = umbra.LoadData(bytes.data(), bytes.size());
    ASSERT_NE(nullptr, data);
    OcclusionVisibility* visibility = umbra.CreateVisibility(data, nullptr, kMemTempJobAlloc);
    CameraOcclusionParameters parameters;
    parameters.data = data;
    parameters.view.planes[0][2] = 1.0f;
    parameters.view.planeCount = 1;
    // The query fills the occlusion buffer the lights are tested against. A true result means
    // failure, and the test can't go on without the buffer.
    ASSERT_FALSE(umbra.QueryVisibilityJob(visibility, parameters, 0, 0, 1));

    GatheredLights gathered;
    // Lights 0 and 3 sit at depth 30 straight behind the wall. Lights 1 and 2 are 10 to each side:
    // seen from the origin their centres pass the wall's depth at about 3.3, and with a radius of
    // 1 they still clear its edge at 2.
    const Vector4f spheres[] = {{0, 0, 30, 0.5f}, {10, 0, 30, 1}, {-10, 0, 30, 1}, {0, 0, 30, 0.4f}};
    // Lights 2 and 3 cast full shadows. Light 3 is hidden as well, so it shows that casting
    // shadows does not save a light from being removed.
    const uint8_t fullShadows[] = {0, 0, 1, 1};
    LightCullJobData job;
    job.gathered = &gathered;
    for (int i = 0; i < 4; ++i)
    {
        gathered.spheres.push_back(spheres[i]);
        gathered.fullShadows.push_back(fullShadows[i]);
        job.visible.push_back(i);
    }
    LightCullRange range;
    range.count = range.visibleCount = 4;
    umbra.CullLightsInRange(job, range);
    EXPECT_EQ(4, range.visibleCount) << "without the camera's buffer every light stays";

    job.occlusionBuffer = umbra.GetOcclusionBuffer(visibility);
    // Of the four lights, 0 and 3 are removed. Of the remaining 1 and 2, the one with full shadows
    // moves ahead, so the range starts with 2, 1. The survivors are packed at the front of the
    // range, and entries past visibleCount no longer count.
    umbra.CullLightsInRange(job, range);
    ASSERT_EQ(2, range.visibleCount);
    EXPECT_EQ(2, job.visible[0]) << "the light casting full shadows first";
    EXPECT_EQ(1, job.visible[1]);
    umbra.DestroyVisibility(visibility, 1, kMemTempJobAlloc);
    umbra.UnloadData(data);
}

TEST_F(OcclusionCullingTest, WithOcclusionIndexListZeroIsTheVisibilitysArrayAndIsNotSizedAgain)
{
    OcclusionDataDescription description;
    for (int i = 0; i < 3; ++i)
        description.objects.push_back(KitObject(i, float(i), 0, 10));
    // No scene entries are needed, because the test hands the kit data straight to the visibility
    // setup.
    OcclusionCullingData* data = MakeData(description, {});
    for (const bool occlusion : {true, false})
    {
        CullResults results;
        SetupOcclusionVisibility(results, occlusion ? data->GetKitData() : nullptr);
        const int32_t* kitArray = results.visible[kStaticRendererList].list.indices;
        // Gives the lists different node counts, 7 for list 0, 8 for list 1 and so on, so that a
        // capacity taken from the wrong list shows.
        for (int i = 0; i < kRendererListCount; ++i)
            results.parameters.renderers[i].count = 7 + i;
        AllocateCameraIndexLists(results);
        // With occlusion, list 0 keeps room for the three kit objects although its node count says
        // 7. Without it the list is sized from the nodes like the others. Allocating it again
        // would cut the list off from the array the query writes to.
        EXPECT_EQ(occlusion ? 3 : 7, results.visible[kStaticRendererList].capacity) << (occlusion ? "one slot per kit object" : "the list's nodes");
        if (occlusion)
        {
            EXPECT_EQ(kitArray, results.visible[kStaticRendererList].list.indices);
        }
        for (int i = 1; i < kRendererListCount; ++i)
            EXPECT_EQ(7 + i, results.visible[i].capacity) << "list " << i;
    }
}

// The camera's query is split into jobs only with three or more concurrent workers; the
// staged device lets every worker count be reached on a machine with fewer cores. Every
// job's slice of the kit's objects holds renderers in view, so a slice that is not queried
// or not merged changes the list.
TEST_F(OcclusionCullingTest, TheVisibleStaticRenderersAreTheSameWithAnyNumberOfQueryJobs)
{
    constexpr int kObjects = 48;
    std::vector<Object*> renderers;
    std::vector<Vector3f> centers;
    OcclusionDataDescription description;
    for (int i = 0; i < kObjects; ++i)
    {
        // Every fourth one behind the camera, the rest spread before it.
        const Vector3f center(float(i % 8) * 3.0f - 12.0f, 0.0f, i % 4 == 3 ? -20.0f : 20.0f + float(i / 8));
        centers.push_back(center);
        renderers.push_back(MakeRenderer("Static"));
        description.objects.push_back(KitObject(i, center.x, center.y, center.z));
    }
    OcclusionCullingData* data = MakeData(description, {{0, kObjects, 0, 0, GUID(6, 0, 0, 0)}});
    MakeScene(GUID(6, 0, 0, 0), data, renderers);
    EngineRendererScene& scene = GetEngineRendererScene();
    scene.InvalidateStaticScene();
    scene.PrepareForCulling();
    ASSERT_EQ(kObjects, scene.GetStaticCount());
    for (int i = 0; i < kObjects; ++i)
        scene.GetWorldBounds(i) = AABB(centers[size_t(i)], Vector3f(0.5f, 0.5f, 0.5f));

    Camera* camera = MakeCamera("Camera");
    std::vector<int32_t> single;
    // Zero has to come first, because its single job gives the list the other counts are compared
    // with. Counts up to 2 also use one job, and those from 3 on split the query.
    for (int workers : {0, 1, 2, 3, 4, 7})
    {
        const JobSystemScope jobs(workers);
        {
            CullResults results;
            camera->Cull(results);
            results.SyncAllJobs();
            EXPECT_TRUE(results.useOcclusionCulling) << workers << " workers";
            const std::vector<int32_t> visible = Indices(results.visible[kStaticRendererList].list);
            if (workers == 0)
            {
                single = visible;
                // Twelve of the 48 are behind the camera, which leaves 36. Checking the reference
                // itself keeps the comparisons below from passing on lists that are all empty.
                EXPECT_EQ(size_t(kObjects - kObjects / 4), single.size()) << "the ones before the camera";
            }
            else
                EXPECT_EQ(single, visible) << workers << " workers";
        }
    }
}

// A shadowed light's casters are culled in one block per 4096 renderers or part of it, one
// list per block merged in block order; 3 * 4096 + 700 renderers, kept and culled all
// through, make four blocks of 3247 with any worker count and show a block that is lost or
// merged out of place. The block count does not follow the workers: more workers run the
// same four blocks on more threads.
TEST_F(OcclusionCullingTest, AShadowedLightsCastersAreTheSameWithAnyNumberOfCullingBlocks)
{
    constexpr int kRenderers = 3 * 4096 + 700;
    EngineRendererScene& scene = GetEngineRendererScene();
    for (int i = 0; i < kRenderers; ++i)
    {
        OcclusionTestRenderer* renderer = MakeRenderer("Caster");
        // Every seventh one far to the side, out of the shadow's reach.
        const float side = i % 7 == 6 ? 5000.0f : float(i % 11) - 5.0f;
        scene.GetWorldBounds(renderer->GetSceneHandle()) = AABB(Vector3f(side, 0.0f, 5.0f + float(i % 30)), Vector3f(0.5f, 0.5f, 0.5f));
        scene.GetNode(renderer->GetSceneHandle()).flags = kShadowCastingOn << kSceneNodeShadowModeShift;
    }
    TestLightManager manager;
    SharedLightData* sun = AddShadowedSun(manager);

    Camera* camera = MakeCamera("Camera");
    // No data is baked here, so the renderers are all dynamic, and the casters come from the block
    // culling rather than from a kit query.
    camera->SetOcclusionCulling(false);
    std::vector<int32_t> single;
    for (int workers : {0, 1, 2, 3, 7})
    {
        const JobSystemScope jobs(workers);
        {
            CullResults results;
            camera->Cull(results);
            results.SyncAllJobs();
            ASSERT_EQ(results.shadowedLights.size(), 1u);
            const std::vector<int32_t> casters = Indices(results.shadowedLights[0]->casters[kDynamicRendererList].list);
            if (workers == 0)
            {
                single = casters;
                // Indices 6, 13, 20 and so on are out of reach. That is 1855 of the 12988, which
                // leaves 11133 casters.
                EXPECT_EQ(size_t(kRenderers - kRenderers / 7), single.size()) << "the ones the shadow reaches";
            }
            else
                EXPECT_EQ(single, casters) << workers << " workers";
        }
    }
    SetLightManager(nullptr);
    sun->Release();
}
