/*
 * Checks billboards from the stored asset through renderer and node to the recorded draws.
 * BillboardTest builds the job system, a scene, a recording device and the buffers for each case,
 * and its helpers make assets and active renderers. BillboardNodeQueue fills nodes one at a time;
 * a node copies the renderer's instance values, so tests that look at them call
 * UpdateTransformInfo before adding. The BillboardGeometry tests need none of this and call the
 * planning, splitting, writing and property functions directly on shapes made on the spot.
 */
#include "Runtime/Graphics/BillboardRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/TestDynamicVBO.h"
#include "Runtime/Graphics/BillboardDrawing.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/RenderScene/RenderNodePreparation.h"
#include "Runtime/Graphics/RenderScene/RenderSceneTestSupport.h"
#include "Runtime/Graphics/RenderScene/TestRendererScene.h"
#include "Runtime/Graphics/TransientBuffers.h"
#include "Runtime/Math/RotationOrder.h"
#include "Runtime/Memory/PageAllocator.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/TestMaterialAccess.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr float kBillboardTestPi = 3.14159265f;

// Parameterised by the job worker count.
class BillboardTest : public GameObjectTest, public testing::WithParamInterface<int>
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterRendererClass();
        RegisterBillboardAssetClass();
        RegisterBillboardRendererClass();
    }
    void SetUp() override
    {
        // Set before the job system starts, so that it comes up with this parameter's worker
        // count.
        SetJobWorkerCountOverride(GetParam());
        InitJobSystem();
        GameObjectTest::SetUp();
        SetRendererScene(&m_Scene);
        SetGfxDevice(&m_Device);
        SetRenderBufferManager(&m_Buffers);
    }
    void TearDown() override
    {
        // Geometry jobs may still be writing into the transient buffers, so their fences are
        // waited for before those buffers are released. The exchange hands over the pending count
        // and leaves zero for the next test.
        m_Device.WaitOnAllGeometryJobFences(GfxGeometryJobs::Get().ExchangeFenceCount(0));
        GfxGeometryJobs::Get().Reset();
        ReleaseAllTransientBuffers();
        m_Buffers.Cleanup();
        // By instance ID: a test may have destroyed an asset already.
        for (int32_t id : m_AssetIDs)
            if (Object* asset = Object::IDToPointer(id))
                DestroyObjectImmediate(asset);
        GameObjectTest::TearDown();
        // The three globals point at members of this fixture: they stay set while the base fixture
        // tears down and are cleared before the members go.
        SetRenderBufferManager(nullptr);
        SetGfxDevice(nullptr);
        SetRendererScene(nullptr);
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
    }
    // A quad of four corners and two triangles, 2 wide, 3 high, raised by 0.5.
    BillboardAsset* MakeAsset(bool withMaterial = true)
    {
        BillboardAsset* asset = NewObject<BillboardAsset>();
        SharedBillboardData& data = asset->EditData();
        // These sizes give the local box the tests expect: extents 1, 1.5 and 1, and a centre at
        // height 0.5 + 3 / 2 = 2.
        data.width = 2.0f;
        data.height = 3.0f;
        data.bottom = 0.5f;
        data.vertices.push_back(Vector2f(0, 0));
        data.vertices.push_back(Vector2f(1, 0));
        data.vertices.push_back(Vector2f(1, 1));
        data.vertices.push_back(Vector2f(0, 1));
        for (uint16_t index : {0, 1, 2, 0, 2, 3})
            data.indices.push_back(index);
        m_AssetIDs.push_back(asset->GetInstanceID());
        // Any object stands for the material here: the node resolves it and leaves its data
        // to the material access.
        if (withMaterial)
        {
            BillboardAsset* material = NewObject<BillboardAsset>();
            m_AssetIDs.push_back(material->GetInstanceID());
            asset->SetMaterialID(material->GetInstanceID());
        }
        return asset;
    }
    BillboardRenderer* MakeRenderer(BillboardAsset* asset, Transform* parent = nullptr)
    {
        GameObject* gameObject = MakeGameObject("billboard", parent);
        BillboardRenderer* renderer = Add<BillboardRenderer>(gameObject);
        if (asset != nullptr)
            renderer->SetBillboard(asset->GetInstanceID());
        gameObject->Activate();
        return renderer;
    }

    TestRendererScene m_Scene;
    RecordingGfxDevice m_Device;
    RenderBufferManager m_Buffers;
    std::vector<int32_t> m_AssetIDs;
};

// A node queue filled by hand. Accepted renderers take consecutive slots, and payloads lie in the
// queue's pages rather than in the node vector, so they stay put when the vector grows.
struct BillboardNodeQueue
{
    RenderNodeQueue queue;
    PagedScratchBuffer scratch;

    // The scratch buffer draws on the queue's page allocator, so the queue has to be declared, and
    // thus built, before it.
    BillboardNodeQueue() : scratch(queue.pageAllocator) {}
    int32_t Add(BillboardRenderer& renderer)
    {
        // The slot must exist before the fill, which writes to nodes[nodeIndex]; a refused
        // renderer's slot is taken off again, so the next one reuses the index.
        queue.nodes.resize(queue.nodes.size() + 1);
        RenderNodePrepareContext context;
        context.scratch = &scratch;
        context.nodeIndex = static_cast<uint32_t>(queue.nodes.size() - 1);
        const int32_t index = renderer.AddAsRenderNode(queue.nodes.data(), context);
        if (index < 0)
            queue.nodes.pop_back();
        return index;
    }
    const BillboardNodeData& Payload(size_t i) const { return *static_cast<const BillboardNodeData*>(queue.nodes[i].rendererData); }
};

Quaternionf TurnAboutY(float angle)
{
    // The order matches the one the heading is read back with, so an angle set here returns as the
    // heading, up to whole turns.
    return EulerToQuaternion(Vector3f(0, angle, 0), kOrderZXY);
}
} // namespace

TEST_P(BillboardTest, TheTransformKeepsPositionScalesAndTheWrappedHeadingButNoRotation)
{
    BillboardAsset* asset = MakeAsset();
    // In turn: a parent's turn counts towards the heading, a negative own turn wraps to 2pi - 0.5,
    // and of the scale (2, 3, 4) only the 2 and the 3 are kept.
    const struct
    {
        float parentTurn, ownTurn;
        Vector3f scale;
        float heading;
    } cases[] = {
        {kBillboardTestPi / 2, 0.0f, Vector3f(1, 1, 1), kBillboardTestPi / 2},
        {0.0f, -0.5f, Vector3f(1, 1, 1), 6.2831855f - 0.5f},
        {0.0f, 0.0f, Vector3f(2, 3, 4), 0.0f},
    };
    for (const auto& c : cases)
    {
        GameObject* parent = MakeGameObject("parent");
        TransformOf(parent)->SetLocalRotation(TurnAboutY(c.parentTurn));
        TransformOf(parent)->SetLocalPosition(Vector3f(5, 0, 0));
        BillboardRenderer* renderer = MakeRenderer(asset, TransformOf(parent));
        Transform* transform = TransformOf(renderer->GetGameObject());
        transform->SetLocalRotation(TurnAboutY(c.ownTurn));
        transform->SetLocalPosition(Vector3f(0, 0, 1));
        transform->SetLocalScale(c.scale);
        renderer->UpdateTransformInfo();

        const float* instance = renderer->GetInstanceData();
        EXPECT_NEAR(c.scale.x, instance[0], 1e-5f) << c.heading;
        EXPECT_NEAR(c.scale.y, instance[1], 1e-5f) << c.heading;
        EXPECT_NEAR(c.heading, instance[2], 1e-5f);
        EXPECT_EQ(0.0f, instance[3]);
        const Matrix4x4f& world = renderer->GetWorldMatrix();
        EXPECT_NEAR(c.scale.x, world.Get(0, 0), 1e-5f);
        EXPECT_NEAR(c.scale.y, world.Get(1, 1), 1e-5f);
        EXPECT_NEAR(c.scale.x, world.Get(2, 2), 1e-5f) << "z takes the width scale";
        // Exact zeros even for the turned cases: the matrix starts as identity and the update
        // writes only its diagonal and its translation.
        EXPECT_EQ(0.0f, world.Get(0, 2));
        EXPECT_EQ(0.0f, world.Get(2, 0));
        // The position goes through the parent's turn; the bounds do not turn with it.
        const Vector3f position = TransformOf(renderer->GetGameObject())->GetPosition();
        EXPECT_NEAR(position.x, world.Get(0, 3), 1e-5f);
        EXPECT_NEAR(position.z, world.Get(2, 3), 1e-5f);
        const AABB& bounds = renderer->GetWorldAABB();
        // Half of width 2 and of height 3 are 1 and 1.5. For scale (2, 3, 4) that makes extents 2,
        // 4.5 and 2 and a centre 3 x 2 = 6 above the position.
        EXPECT_NEAR(c.scale.x * 1.0f, bounds.m_Extent.x, 1e-5f);
        EXPECT_NEAR(c.scale.y * 1.5f, bounds.m_Extent.y, 1e-5f);
        EXPECT_NEAR(c.scale.x * 1.0f, bounds.m_Extent.z, 1e-5f);
        EXPECT_NEAR(position.y + c.scale.y * 2.0f, bounds.m_Center.y, 1e-5f);
    }
}

TEST_P(BillboardTest, WithoutAnAssetOrItsMaterialNothingDrawsAndAGoneAssetEmptiesTheBounds)
{
    BillboardNodeQueue nodes;
    BillboardRenderer* none = MakeRenderer(nullptr);
    EXPECT_EQ(-1, nodes.Add(*none));
    EXPECT_EQ(0.0f, none->GetLocalAABB().m_Extent.y);
    EXPECT_EQ(0u, none->GetMaterialCount());

    BillboardRenderer* bare = MakeRenderer(MakeAsset(false));
    EXPECT_EQ(0u, bare->GetMaterialCount());
    EXPECT_EQ(-1, nodes.Add(*bare));
    BillboardAsset* orphaned = MakeAsset();
    // The asset keeps the ID of the destroyed object, so it is the lookup that refuses the node
    // and not the test for 0.
    DestroyObjectImmediate(Object::IDToPointer(orphaned->GetMaterialID()));
    EXPECT_EQ(-1, nodes.Add(*MakeRenderer(orphaned))) << "a material that no longer resolves";

    BillboardAsset* asset = MakeAsset();
    BillboardRenderer* renderer = MakeRenderer(asset);
    EXPECT_EQ(1u, renderer->GetMaterialCount());
    EXPECT_EQ(asset->GetMaterialID(), renderer->GetMaterialID(0));
    EXPECT_EQ(2.0f, renderer->GetLocalAABB().m_Center.y);
    EXPECT_EQ(1.0f, renderer->GetLocalAABB().m_Extent.z);
    // Destroying the asset calls OnAssetDestroyed on its users, which drops the pointer and
    // collapses the box to zero.
    DestroyObjectImmediate(asset);
    EXPECT_EQ(nullptr, renderer->GetHeldAsset());
    EXPECT_EQ(0.0f, renderer->GetLocalAABB().m_Extent.x);
    EXPECT_EQ(-1, nodes.Add(*renderer));
}

TEST_P(BillboardTest, ANodeKeepsTheDataItTookWhenTheAssetChangesAndLetsItGoAtItsCleanUp)
{
    BillboardAsset* asset = MakeAsset();
    BillboardRenderer* renderer = MakeRenderer(asset);
    renderer->UpdateTransformInfo();
    BillboardNodeQueue nodes;
    ASSERT_EQ(0, nodes.Add(*renderer));
    const SharedBillboardData* taken = nodes.Payload(0).data;
    EXPECT_EQ(&asset->GetData(), taken);
    // One reference is the asset's and one the node's.
    EXPECT_EQ(2, taken->refCount.load());
    EXPECT_EQ(1.0f, nodes.Payload(0).instance[0]);

    // With the data shared, EditData moves the asset to a copy of its own. The old data's count
    // falls to 1, and that one reference is what keeps `taken` readable below.
    asset->EditData().width = 8.0f;
    EXPECT_NE(&asset->GetData(), taken) << "the asset wrote a copy";
    EXPECT_EQ(2.0f, taken->width);
    EXPECT_EQ(8.0f, asset->GetData().width);
    EXPECT_EQ(1, taken->refCount.load());
    nodes.queue.Cleanup(false); // frees the node's data; ASan sees a leak or a double free
}

TEST_P(BillboardTest, TheAssetRoundTripsAndAFirstVersionAssetTurnsItsRotatedViews)
{
    BillboardAsset* source = MakeAsset();
    source->EditData().imageTexCoords.push_back(Vector4f(0, 0, 0.5f, 0.5f));
    source->EditData().imageTexCoords.push_back(Vector4f(0.5f, 0, 0.5f, 0.5f));
    TypeTree tree;
    BuildTypeTreeForObject(*source, tree, 0);
    dynamic_array<uint8_t> bytes;
    WriteObjectToBytes(*source, bytes, 0);
    BillboardAsset* copy = NewObject<BillboardAsset>();
    m_AssetIDs.push_back(copy->GetInstanceID());
    ASSERT_TRUE(ReadObjectChecked(*copy, tree, bytes, 0));
    EXPECT_EQ(2.0f, copy->GetData().width);
    EXPECT_EQ(0.5f, copy->GetData().bottom);
    EXPECT_EQ(3.0f, copy->GetData().height);
    EXPECT_EQ(4u, copy->GetData().vertices.size());
    EXPECT_EQ(6u, copy->GetData().indices.size());
    ASSERT_EQ(2u, copy->GetData().imageTexCoords.size());
    EXPECT_EQ(0.5f, copy->GetData().imageTexCoords[1].z);
    EXPECT_EQ(source->GetMaterialID(), copy->GetMaterialID());

    // The first version's layout, written straight from it: the three floats, the
    // rectangles, the rotated flags (false, true, true: one more than there are views),
    // the corners, the indices and the material.
    TypeTree old;
    StreamWriteTransfer writer;
    {
        TypeTreeTransfer build(old, 0, nullptr, 0);
        build.BeginField("Base", "BillboardAsset", nullptr, 0);
        TypeTreeFields fields(build);
        fields.Version(1);
        float width = 4.0f, bottom = 0.0f, height = 1.0f;
        dynamic_array<Vector4f> views;
        views.push_back(Vector4f(0, 0, 0.5f, 0.25f));
        views.push_back(Vector4f(0.5f, 0, 0.5f, 0.25f));
        std::vector<uint8_t> rotated = {0, 1, 1};
        dynamic_array<Vector2f> corners;
        dynamic_array<uint16_t> indices;
        PPtr<Object> material;
        StreamWriteFields write(writer);
        // One description drives both the type tree and the bytes, so the layout told and the
        // layout written cannot drift apart.
        auto both = [&](auto& f) {
            f.Basic("width", width);
            f.Basic("bottom", bottom);
            f.Basic("height", height);
            f.Array("imageTexCoords", views, [&](Vector4f& v) { f.Value("data", v); });
            f.Align();
            f.Array("rotated", rotated, [&](uint8_t& flag) { f.Basic("data", flag, 0, "bool"); });
            // The three flags take one byte each, so padding is needed here before the next array
            // starts.
            f.Align();
            f.Array("vertices", corners, [&](Vector2f& v) { f.Value("data", v); });
            f.Align();
            f.Array("indices", indices, [&](uint16_t& i) { f.Basic("data", i); });
            f.Align();
            f.Reference("material", material, "Material");
        };
        both(fields);
        both(write);
        build.EndField();
    }
    dynamic_array<uint8_t> oldBytes;
    oldBytes.assign(writer.GetData().begin(), writer.GetData().end());
    BillboardAsset* upgraded = NewObject<BillboardAsset>();
    m_AssetIDs.push_back(upgraded->GetInstanceID());
    ASSERT_TRUE(ReadObjectChecked(*upgraded, old, oldBytes, kTransferSkipComponents));
    const dynamic_array<Vector4f>& views = upgraded->GetData().imageTexCoords;
    // The third flag has no rectangle to act on and must not add one.
    ASSERT_EQ(2u, views.size());
    // The first flag is false, so its rectangle comes through unchanged; the second is true, so
    // (0.5, 0, 0.5, 0.25) gets its size negated to -0.5 and -0.25 while x stays at 0.5.
    EXPECT_EQ(0.5f, views[0].z);
    EXPECT_EQ(0.25f, views[0].w);
    EXPECT_EQ(0.5f, views[1].x);
    EXPECT_EQ(-0.5f, views[1].z);
    EXPECT_EQ(-0.25f, views[1].w);
    EXPECT_EQ(4.0f, upgraded->GetData().width);
}

TEST(BillboardGeometry, EveryInstanceWritesItsWholeIndexListOffsetByItsFirstVertexAndNothingMore)
{
    // Nine indices over five corners: an odd count, copied whole.
    SharedBillboardData data(kMemRenderer);
    for (int i = 0; i < 5; ++i)
        data.vertices.push_back(Vector2f(float(i), float(i) * 0.5f));
    for (uint16_t index : {0, 1, 2, 0, 2, 3, 0, 3, 4})
        data.indices.push_back(index);
    BillboardInstance instances[2];
    for (int i = 0; i < 2; ++i)
    {
        instances[i].data = &data;
        instances[i].position = Vector3f(float(i), 2, 3);
        instances[i].instance[0] = 2.0f;
        instances[i].instance[2] = float(i);
    }
    // Far above any index the writer can give here (109 at most), so an overrun shows. Two spare
    // indices and one spare vertex follow the exact counts 2 x 9 and 2 x 5.
    const uint16_t kGuard = 0xBEEF;
    std::vector<uint16_t> indices(18 + 2, kGuard);
    std::vector<BillboardVertex> vertices(10 + 1);
    std::memset(vertices.data(), 0x7F, vertices.size() * sizeof(BillboardVertex));
    // Instance 0 offsets its list by 100 and instance 1 by 100 + 5, so its last index 4 becomes
    // 109.
    WriteBillboardGeometry(instances, 0, 2, 100, indices.data(), vertices.data());
    const uint16_t expected[18] = {100, 101, 102, 100, 102, 103, 100, 103, 104, 105, 106, 107, 105, 107, 108, 105, 108, 109};
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(expected[i], indices[size_t(i)]) << i;
    EXPECT_EQ(kGuard, indices[18]) << "nothing is written past the last instance's indices";
    EXPECT_EQ(kGuard, indices[19]);
    EXPECT_EQ(1.0f, vertices[5].position[0]) << "the second instance's position";
    EXPECT_EQ(4.0f, vertices[9].corner[0]);
    EXPECT_EQ(2.0f, vertices[9].corner[1]);
    EXPECT_EQ(1.0f, vertices[9].instance[2]);
    uint8_t untouched[sizeof(BillboardVertex)];
    std::memset(untouched, 0x7F, sizeof(untouched));
    EXPECT_EQ(0, std::memcmp(untouched, &vertices[10], sizeof(untouched)));
}

TEST(BillboardGeometry, RunsKeepOneAssetUpToSixteenBitIndicesAndSplitIntoJobsOfAboutFiveHundredTwelve)
{
    SharedBillboardData a(kMemRenderer);
    SharedBillboardData b(kMemRenderer);
    a.vertices.resize_initialized(4, Vector2f(0, 0));
    b.vertices.resize_initialized(4, Vector2f(0, 0));
    // Node 3 has width scale 0 and node 4 height scale -1, so neither may appear in a run.
    const std::vector<BillboardBatchEntry> mixed = {{&a, 1, 1}, {&b, 1, 1}, {&a, 1, 1}, {&a, 0, 1}, {&b, 1, -1}};
    // The first run starts at node 0 and passes over node 1 to reach node 2. The second starts at
    // node 1, the first one not yet drawn, so runs may reorder nodes of different assets.
    const std::vector<std::vector<uint32_t>> runs = PlanBillboardRuns(mixed.data(), uint32_t(mixed.size()));
    ASSERT_EQ(2u, runs.size());
    EXPECT_EQ((std::vector<uint32_t>{0, 2}), runs[0]) << "both of A first";
    EXPECT_EQ((std::vector<uint32_t>{1}), runs[1]) << "then B; scales not above 0 never draw";

    // With four vertices each, 65535 / 4 = 16383 instances fit a run, and 20000 - 16383 = 3617 are
    // left for the second.
    const std::vector<BillboardBatchEntry> many(20000, BillboardBatchEntry{&a, 1, 1});
    const std::vector<std::vector<uint32_t>> capped = PlanBillboardRuns(many.data(), uint32_t(many.size()));
    ASSERT_EQ(2u, capped.size());
    EXPECT_EQ(16383u, capped[0].size());
    EXPECT_EQ(3617u, capped[1].size());

    // 1500 / 512 gives 2 jobs of 750. 511 / 512 gives 0, raised to 1 job. 1025 gives 2 jobs of
    // 512, and the odd instance goes to the last.
    const struct
    {
        uint32_t count;
        std::vector<uint32_t> jobs;
    } cases[] = {{1500, {750, 750}}, {511, {511}}, {1, {1}}, {1025, {512, 513}}};
    for (const auto& c : cases)
        EXPECT_EQ(c.jobs, SplitBillboardRun(c.count)) << c.count;
    // 16383 is one short of 32 x 512, so there are 31 jobs of 16383 / 31 = 528, and the last takes
    // 528 + 15 = 543.
    const std::vector<uint32_t> full = SplitBillboardRun(16383);
    ASSERT_EQ(31u, full.size());
    EXPECT_EQ(528u, full[0]);
    EXPECT_EQ(16383u - 528u * 30u, full.back());
}

TEST(BillboardGeometry, OnlyShapesWhoseIndicesStayWithinTheirCornersDraw)
{
    // Index 4 is the first one outside four corners. Empty lists on either side are refused, while
    // three indices to the same single corner are within range and so may draw, though the
    // triangle has no area.
    const struct
    {
        size_t corners;
        std::vector<uint16_t> indices;
        bool draws;
    } cases[] = {
        {4, {0, 1, 2, 0, 2, 3}, true},
        {4, {0, 1, 4}, false},
        {4, {}, false},
        {0, {0}, false},
        {1, {0, 0, 0}, true},
    };
    for (const auto& c : cases)
    {
        SharedBillboardData data(kMemRenderer);
        data.vertices.resize_initialized(c.corners, Vector2f(0, 0));
        for (uint16_t index : c.indices)
            data.indices.push_back(index);
        EXPECT_EQ(c.draws, BillboardShapeCanDraw(data)) << c.corners << " corners, " << c.indices.size() << " indices";
    }
}

TEST(BillboardGeometry, TheDrawPropertiesGiveTheViewCountTheSizeAndTheRectangles)
{
    const int32_t info = GetPropertyNameID("nuvro_BillboardInfo");
    const int32_t size = GetPropertyNameID("nuvro_BillboardSize");
    const int32_t rectangles = GetPropertyNameID("nuvro_BillboardImageTexCoords");
    SharedBillboardData data(kMemRenderer);
    data.width = 2;
    data.height = 3;
    data.bottom = 0.5f;
    {
        ShaderPropertySheet sheet(kMemTempAlloc);
        FillBillboardDrawProperties(sheet, data);
        const Vector4f value = sheet.GetVector(sheet.FindVectorIndex(info));
        EXPECT_EQ(0.0f, value.x);
        EXPECT_EQ(0.0f, value.y) << "no views: nothing to pick";
        const Vector4f box = sheet.GetVector(sheet.FindVectorIndex(size));
        EXPECT_EQ(3.0f, box.y);
        EXPECT_EQ(0.5f, box.z);
    }
    for (int i = 0; i < 8; ++i)
        data.imageTexCoords.push_back(Vector4f(float(i) / 8, 0, 0.125f, 1));
    ShaderPropertySheet sheet(kMemTempAlloc);
    FillBillboardDrawProperties(sheet, data);
    const Vector4f value = sheet.GetVector(sheet.FindVectorIndex(info));
    EXPECT_EQ(8.0f, value.x);
    // Views per radian, about 1.273: an angle times this gives a position among the views, for
    // example pi x 1.273 = 4, halfway round.
    EXPECT_FLOAT_EQ(8.0f / 6.2831855f, value.y);
    EXPECT_GE(sheet.FindPropertyIndex(rectangles, kShaderPropVector), 0);
}

TEST_P(BillboardTest, ARunFillWritesOverUsedSlotsTheNodesOfFillsOneAtATime)
{
    // Two shapes at different scales, LOD fades and light probe usages, one asset without
    // a material (refused) and one whose material is not loaded (left to the main thread),
    // filled as one run over slots holding garbage and one at a time into empty slots.
    BillboardAsset* a = MakeAsset();
    BillboardAsset* b = MakeAsset();
    BillboardAsset* unloaded = MakeAsset();
    // The materials of a and b are known to the access and that of `unloaded` is not, which is
    // what makes the run leave that entry for the main thread.
    TestMaterialAccess materials;
    materials.Add(a->GetMaterialID(), 1, 2);
    materials.Add(b->GetMaterialID(), 3, 4);
    const MaterialAccessScope access(materials);
    const struct
    {
        BillboardRenderer* renderer;
        float lodFade;
        bool deferred;
    } cases[] = {
        {MakeRenderer(a), 0.0f, false},
        {MakeRenderer(MakeAsset(false)), 0.5f, false},
        {MakeRenderer(b), -0.25f, false},
        {MakeRenderer(unloaded), 0.0f, true},
        {MakeRenderer(a), 0.75f, false},
    };
    TransformOf(cases[2].renderer->GetGameObject())->SetLocalScale(Vector3f(2, 3, 1));
    // Their nodes take probe records, which a slot's garbage must not stand for.
    cases[0].renderer->SetLightProbeUsage(1);
    cases[2].renderer->SetLightProbeUsage(3);
    constexpr uint32_t kSlots = 5;
    RenderNodeFillEntry entries[kSlots];
    for (uint32_t i = 0; i < kSlots; ++i)
    {
        // Both ways of filling read the instance values stored here, so the update has to come
        // first.
        cases[i].renderer->UpdateTransformInfo();
        entries[i] = RenderNodeFillEntry{static_cast<BaseRenderer*>(cases[i].renderer), cases[i].lodFade, false};
    }
    const RunFillComparison fills(entries, kSlots, 0, 0, &FillRunOfFirstEntry);
    fills.ExpectSameAsAlone("billboards", true);
    // Cases 1 and 3 give no node, so nodes 0, 1 and 2 come from cases 0, 2 and 4. The first two
    // set a light probe usage and carry extras; the last sets none and must have null.
    ASSERT_EQ(3u, fills.aloneNext);
    EXPECT_NE(nullptr, fills.alone.nodes[0].extras);
    EXPECT_NE(nullptr, fills.alone.nodes[1].extras);
    EXPECT_EQ(nullptr, fills.alone.nodes[2].extras);
    // A renderer without a material is refused for good and not deferred; only the one with the
    // unloaded material is.
    for (uint32_t i = 0; i < kSlots; ++i)
        EXPECT_EQ(cases[i].deferred, fills.runDeferred[i]) << i;
    for (uint32_t i = 0; i < fills.aloneNext; ++i)
    {
        ASSERT_NE(nullptr, fills.alone.nodes[i].rendererData) << i;
        ASSERT_NE(nullptr, fills.run.nodes[i].rendererData) << i;
        const BillboardNodeData& wanted = *static_cast<const BillboardNodeData*>(fills.alone.nodes[i].rendererData);
        const BillboardNodeData& written = *static_cast<const BillboardNodeData*>(fills.run.nodes[i].rendererData);
        EXPECT_EQ(wanted.data, written.data) << i;
        EXPECT_EQ(0, std::memcmp(wanted.instance, written.instance, sizeof(wanted.instance))) << i;
    }
}

TEST_P(BillboardTest, ABatchDrawsEachRunOnceAfterItsJobsAndASingleNodeThroughTheDynamicBuffer)
{
    // The factory is global, so the earlier one is kept and put back at the end.
    const DynamicVBOFactory previous = GetDynamicVBOFactory();
    SetDynamicVBOFactory(&TestDynamicVBO::Create);
    BillboardAsset* a = MakeAsset();
    BillboardAsset* b = MakeAsset();
    BillboardAsset* broken = MakeAsset();
    // Node filling does not look at the indices, so the broken shape gets a node like the others
    // and is left out when drawing.
    broken->EditData().indices[2] = 4; // past its four corners
    BillboardNodeQueue nodes;
    std::vector<BillboardRenderer*> renderers = {MakeRenderer(a), MakeRenderer(b), MakeRenderer(a), MakeRenderer(a), MakeRenderer(broken)};
    TransformOf(renderers[3]->GetGameObject())->SetLocalScale(Vector3f(0, 1, 1));
    for (BillboardRenderer* renderer : renderers)
    {
        renderer->UpdateTransformInfo();
        ASSERT_GE(nodes.Add(*renderer), 0);
    }
    const uint32_t indices[5] = {0, 1, 2, 3, 4};
    m_Device.ClearDrawnRanges();
    DrawBillboardNodeBatch(nodes.queue, indices, 5, 0);
    const std::vector<RecordingGfxDevice::DrawnRange>& drawn = m_Device.GetDrawnRanges();
    // Nodes 0 and 2 form the run of a, at 2 x 6 indices, and node 1 the run of b, at 6. Node 3 has
    // no width and node 4 no valid shape.
    ASSERT_EQ(2u, drawn.size()) << "the shape with an index past its corners is not drawn";
    EXPECT_EQ(12u, drawn[0].range.indexCount) << "two of A";
    EXPECT_EQ(6u, drawn[1].range.indexCount) << "one of B";
    EXPECT_NE(nullptr, drawn[0].indexBuffer);

    TestDynamicVBO* vbo = TestDynamicVBO::Last();
    // Counts from 0 while this device has no dynamic buffer yet, whatever Last returns.
    const int drawsBefore = vbo != nullptr && m_Device.HasDynamicVBO() ? vbo->draws : 0;
    // The two that must not draw come first, so the values read afterwards are those of node 0.
    DrawBillboardNode(nodes.queue, 3, 0, 0);
    DrawBillboardNode(nodes.queue, 4, 0, 0);
    DrawBillboardNode(nodes.queue, 0, 0, 0);
    vbo = TestDynamicVBO::Last();
    ASSERT_NE(nullptr, vbo);
    EXPECT_EQ(drawsBefore + 1, vbo->draws) << "the node of width scale 0 and the broken shape drew nothing";
    EXPECT_EQ(kBillboardVertexSize, vbo->lastStride);
    EXPECT_EQ(4, vbo->releasedVertices);
    EXPECT_EQ(6, vbo->releasedIndices);
    // A single node starts at base vertex 0, so the asset's list appears unchanged.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 0, 2, 3}), vbo->indices);
    nodes.queue.Cleanup(false);
    SetDynamicVBOFactory(previous);
}

// Each BillboardTest case runs twice, without job workers and with three of them, so the fills and
// batches must come out the same either way.
INSTANTIATE_TEST_SUITE_P(Workers, BillboardTest, testing::Values(0, 3));
