/*
 * Checks mesh renderers from assignment to drawing, against a recording graphics device and a test
 * scene instead of real ones. MeshRendererTest registers the classes, builds line meshes and
 * destroys them again; on top of it, MeshRenderNodeTest captures buffer draws and
 * MeshRendererUpdateTest adds a scene with transform dispatch. The tests go from mesh links,
 * bounds and stored form, through single and bulk node fills and their deferral, to probe anchors,
 * proxy volumes and texture streaming. Those that fill nodes by hand have to give the scratch
 * buffer a page and clean the queue up themselves.
 */
#include "Runtime/Graphics/Mesh/MeshRenderer.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeAnchorManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/MeshRenderNodes.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Lighting/TestLightProbeProxyVolumeManager.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderNodeDraw.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/RenderScene/RenderNodePreparation.h"
#include "Runtime/Graphics/RenderScene/TestRendererScene.h"
#include "Runtime/Graphics/RendererBoundsQuery.h"
#include "Runtime/Graphics/RendererTypeDispatch.h"
#include "Runtime/Graphics/TextureStreamingManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/PageAllocator.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Shaders/TestMaterialAccess.h"
#include "Runtime/Transform/TransformTestSupport.h"

namespace
{
// Counts "OnMeshFilterChanged" on the game object it is attached to.
class FilterWatcher : public Nuvro::Component
{
public:
    FilterWatcher(MemLabelId label, int creationMode) : Nuvro::Component(label, creationMode) {}
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    int changes = 0;
};

class MeshRendererTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        // Renderer goes in before MeshRenderer, whose registration names Renderer's type record as
        // its base.
        RegisterRendererClass();
        RegisterMeshClass();
        RegisterMeshFilterClass();
        RegisterMeshRendererClass();
        RegisterObjectClass({&FilterWatcher::s_Type, Nuvro::Component::GetTypeStatic(), "FilterWatcher", "", "Core", 100033,
                             sizeof(FilterWatcher), &ProduceObjectOfType<FilterWatcher>});
    }
    void RegisterHandlers() override
    {
        // The lambda captures nothing, so it converts to a plain function pointer; the count lives
        // in the watcher that received the message.
        GetMessageDispatchTable().RegisterHandler(FilterWatcher::GetTypeStatic(), GetMeshFilterChangedMessage(),
                                                  [](Object* receiver, int32_t, const void*) { ++static_cast<FilterWatcher*>(receiver)->changes; },
                                                  nullptr);
    }
    void SetUp() override
    {
        // The base set-up runs first, then the capabilities, the releaser for shared mesh data and
        // the device are put in place before a test makes its first mesh.
        GameObjectTest::SetUp();
        ResetGraphicsCaps();
        // Each vertex format gets the same mask, so the vertex layouts do not depend on the
        // machine that runs the tests.
        for (int32_t& mask : GetGraphicsCaps().vertexFormatMasks)
            mask = 0xF;
        InstallSharedMeshDataReleaser();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // Goes by instance ID and not by pointer, because some tests destroy their meshes
        // themselves; such an ID finds no object and is skipped. The meshes go while the device is
        // still set, since they may own buffers made with it.
        for (int32_t id : m_MeshIDs)
            if (Object* mesh = Object::IDToPointer(id))
                Object::DestroyPersistentAware(mesh);
        GameObjectTest::TearDown();
        // The device and the releaser are taken away last, after the meshes and game objects that
        // could still need them.
        SetGfxDevice(nullptr);
        SetSharedMeshDataReleaser(nullptr);
        ResetGraphicsCaps();
    }

    Mesh* Track(Mesh* mesh)
    {
        // Hands the mesh to TearDown for destruction. Meshes that a filter instantiates are passed
        // through here as well.
        m_MeshIDs.push_back(mesh->GetInstanceID());
        return mesh;
    }
    // A mesh with one sub-mesh per position pair, each sub-mesh the box of its pair.
    Mesh* MakeMesh(const char* name, const std::vector<Vector3f>& positions)
    {
        Mesh* mesh = Track(NewObject<Mesh>());
        mesh->SetName(name);
        mesh->ResizeVertices(static_cast<uint32_t>(positions.size()), 1u << kShaderChannelVertex, 0, DefaultChannelsLayout, DefaultStreamsLayout);
        const StrideIterator it = mesh->GetSharedMeshData().m_VertexData.GetChannelIterator(kShaderChannelVertex);
        for (size_t v = 0; v < positions.size(); ++v)
            *it.As<Vector3f>(static_cast<uint32_t>(v)) = positions[v];
        std::vector<uint16_t> indices;
        std::vector<SubMesh> subMeshes;
        // Takes positions two at a time, so ten positions give five sub-meshes. An odd last
        // position would become a vertex that no sub-mesh uses.
        for (size_t v = 0; v + 1 < positions.size(); v += 2)
        {
            SubMesh subMesh;
            // Indices are 16 bits, hence two bytes each. Every sub-mesh has two indices, so they
            // start at bytes 0, 4, 8 and so on.
            subMesh.firstByte = static_cast<uint32_t>(indices.size() * 2);
            subMesh.indexCount = 2;
            subMesh.topology = kMeshTopologyLines;
            subMeshes.push_back(subMesh);
            indices.push_back(static_cast<uint16_t>(v));
            indices.push_back(static_cast<uint16_t>(v + 1));
        }
        mesh->SetIndexData(kMeshIndexFormat16, indices.data(), static_cast<uint32_t>(indices.size()), subMeshes.data(),
                           static_cast<uint32_t>(subMeshes.size()));
        // Runs after the index data is set, as a sub-mesh's vertex range follows from its indices.
        // The bounds of the whole mesh come after that.
        for (uint32_t i = 0; i < mesh->GetSubMeshCount(); ++i)
            mesh->RecalculateSubMeshVertexRange(i);
        mesh->RecalculateBounds();
        return mesh;
    }
    template<typename T>
    T* AddAnnounced(GameObject* gameObject)
    {
        // Sends the did-add message explicitly, for tests in which components react to a newcomer,
        // such as a filter that gives its mesh to a renderer added after it.
        T* component = Add<T>(gameObject);
        gameObject->SendMessageToComponents(GetDidAddComponentMessage(), component);
        return component;
    }

    RecordingGfxDevice m_Device;
    std::vector<int32_t> m_MeshIDs;
};

void ExpectBox(const AABB& box, Vector3f low, Vector3f high)
{
    // Turns two corners into the centre and extent that AABB stores: corners 4 and 6 become centre
    // 5 and extent 1. The comparison is exact, so callers use corners whose halves are exact
    // floats.
    EXPECT_EQ((low + high) * 0.5f, box.m_Center);
    EXPECT_EQ((high - low) * 0.5f, box.m_Extent);
}
} // namespace

// The renderer is attached but never given a mesh: the node fill must answer -1 without queuing
// anything, and the bounds must be the zero box.
TEST_F(MeshRendererTest, WithoutAMeshThereIsNoNodeAndNoBounds)
{
    GameObject* gameObject = MakeGameObject("empty");
    MeshRenderer* renderer = AddAnnounced<MeshRenderer>(gameObject);
    RenderNodeQueue queue;
    EXPECT_EQ(-1, renderer->AddAsRenderNode(queue));
    EXPECT_TRUE(queue.nodes.empty());
    ExpectBox(renderer->GetLocalAABB(), Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    EXPECT_EQ(0, renderer->GetStaticBatchMeshID());
}

TEST_F(MeshRendererTest, AFilterShowsItsMeshInARendererAddedLaterAndTheNodeUploadsIt)
{
    Mesh* mesh = MakeMesh("quad", {{0, 0, 0}, {1, 2, 3}});
    GameObject* gameObject = MakeGameObject("object");
    FilterWatcher* watcher = Add<FilterWatcher>(gameObject);
    MeshFilter* filter = AddAnnounced<MeshFilter>(gameObject);
    int changes = watcher->changes;
    filter->SetSharedMesh(PPtr<Mesh>(mesh));
    // Assigning a mesh has to announce the change exactly once, so the expected count goes up by
    // one before the comparison.
    EXPECT_EQ(++changes, watcher->changes);

    // The renderer is added after the filter already has its mesh, and SetMesh is not called here:
    // the mesh has to come from the filter.
    MeshRenderer* renderer = AddAnnounced<MeshRenderer>(gameObject);
    EXPECT_EQ(mesh->GetInstanceID(), renderer->GetMeshID());
    EXPECT_EQ(mesh, renderer->GetCachedMesh());
    ExpectBox(renderer->GetLocalAABB(), Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    // Asks for more messages than before but not for an exact number, as it is enough that adding
    // the renderer announces the mesh again.
    EXPECT_GT(watcher->changes, changes);

    RenderNodeQueue queue;
    // 0 is the index of the first node in the queue. ASSERT stops the test here on failure,
    // because the checks below read nodes[0].
    ASSERT_EQ(0, renderer->AddAsRenderNode(queue));
    EXPECT_FALSE(mesh->HasFlag(Mesh::kVerticesDirty));  // the node built the buffers first
    EXPECT_EQ(kRendererMesh, static_cast<uint32_t>(queue.nodes[0].rendererType));
    EXPECT_EQ(&mesh->GetSharedMeshData(), queue.nodes[0].mesh);
    EXPECT_EQ(renderer->GetInstanceID(), queue.nodes[0].instanceID);
}

TEST_F(MeshRendererTest, MeshEditsReachTheRendererThroughTheUsersList)
{
    Mesh* mesh = MakeMesh("line", {{0, 0, 0}, {1, 1, 1}});
    GameObject* gameObject = MakeGameObject("object");
    MeshRenderer* renderer = AddAnnounced<MeshRenderer>(gameObject);
    renderer->SetMesh(mesh->GetInstanceID());
    // Centre 5 with extent 1 is the box from 4 to 6. The renderer is not touched in between, so
    // the new box can only arrive through the mesh's message.
    mesh->SetLocalAABB(AABB(Vector3f(5, 5, 5), Vector3f(1, 1, 1)));
    ExpectBox(renderer->GetLocalAABB(), Vector3f(4, 4, 4), Vector3f(6, 6, 6));

    const StrideIterator it = mesh->GetSharedMeshData().m_VertexData.GetChannelIterator(kShaderChannelVertex);
    *it.As<Vector3f>(1) = Vector3f(-2, 0, 0);
    // Writing into the vertex data announces nothing by itself. With vertex 1 now at x = -2 and
    // vertex 0 at the origin, the recalculated box runs from -2 to 0 in x and is flat in y and z.
    mesh->RecalculateBounds();
    ExpectBox(renderer->GetLocalAABB(), Vector3f(-2, 0, 0), Vector3f(0, 0, 0));

    // A renderer that moved to another mesh hears nothing more of the first.
    Mesh* other = MakeMesh("other", {{0, 0, 0}, {3, 3, 3}});
    renderer->SetMesh(other->GetInstanceID());
    mesh->SetLocalAABB(AABB(Vector3f(100, 0, 0), Vector3f(1, 1, 1)));
    ExpectBox(renderer->GetLocalAABB(), Vector3f(0, 0, 0), Vector3f(3, 3, 3));
}

TEST_F(MeshRendererTest, StaticBatchBoundsAreTheUnionOfItsSubMeshesAndEndWithAnotherMesh)
{
    // Five boxes, deliberately out of order along the axes, so that neither the first nor the last
    // sub-mesh of a range gives both corners of the union.
    Mesh* mesh = MakeMesh("batch", {{0, 0, 0}, {1, 1, 1}, {10, 0, 0}, {11, 1, 1}, {2, -5, 0}, {3, -4, 1}, {-1, 0, 9}, {0, 1, 10},
                                    {50, 50, 50}, {51, 51, 51}});
    ASSERT_EQ(5u, mesh->GetSubMeshCount());
    GameObject* gameObject = MakeGameObject("object");
    MeshRenderer* renderer = AddAnnounced<MeshRenderer>(gameObject);
    renderer->SetMesh(mesh->GetInstanceID());

    // Each row is a first sub-mesh, a count and the expected corners. For {1, 3}, sub-meshes 1 to
    // 3 span x from -1 (the fourth pair) to 11 (the second pair), y from -5 to 1 and z from 0 to
    // 10. The far box at 50 stays out, as it is sub-mesh 4.
    const struct { uint16_t first, count; Vector3f low, high; } cases[] = {
        {0, 0, {-1, -5, 0}, {51, 51, 51}},  // the whole mesh
        {1, 1, {10, 0, 0}, {11, 1, 1}},
        {2, 3, {-1, -5, 0}, {51, 51, 51}},  // sub-meshes 2..4
        {1, 3, {-1, -5, 0}, {11, 1, 10}},
    };
    for (const auto& c : cases)
    {
        renderer->SetStaticBatchInfo(c.first, c.count);
        // The test refreshes the bounds itself, so the check does not depend on the setter doing
        // so.
        renderer->UpdateLocalBounds();
        ExpectBox(renderer->GetLocalAABB(), c.low, c.high);
        // A count of 0 means no batch, for which the batch mesh ID has to be 0 even though a mesh
        // is cached.
        EXPECT_EQ(c.count != 0 ? mesh->GetInstanceID() : 0, renderer->GetStaticBatchMeshID());
    }

    // Replacing the mesh of a batched renderer ends its batch.
    Mesh* other = MakeMesh("other", {{0, 0, 0}, {1, 1, 1}});
    // The renderer already had a mesh, so UpdateCachedMesh sees a replacement and clears the batch
    // range; the bounds are then those of the whole new mesh.
    renderer->SetMesh(other->GetInstanceID());
    EXPECT_FALSE(renderer->IsStaticBatched());
    ExpectBox(renderer->GetLocalAABB(), Vector3f(0, 0, 0), Vector3f(1, 1, 1));
}

TEST_F(MeshRendererTest, DeletingTheExtraStreamsMeshKeepsTheMainMesh)
{
    Mesh* mesh = MakeMesh("main", {{0, 0, 0}, {1, 1, 1}});
    Mesh* streams = MakeMesh("streams", {{0, 0, 0}, {1, 1, 1}});
    GameObject* gameObject = MakeGameObject("object");
    MeshRenderer* renderer = AddAnnounced<MeshRenderer>(gameObject);
    renderer->SetMesh(mesh->GetInstanceID());
    renderer->SetAdditionalVertexStreams(streams);
    EXPECT_EQ(streams, renderer->GetCachedAdditionalVertexStreams());

    // The deletion message carries this mesh, which matches the extra streams pointer alone, so
    // the main mesh and its bounds must stay.
    Object::DestroyPersistentAware(streams);
    EXPECT_EQ(nullptr, renderer->GetCachedAdditionalVertexStreams());
    EXPECT_EQ(mesh, renderer->GetCachedMesh());
    ExpectBox(renderer->GetLocalAABB(), Vector3f(0, 0, 0), Vector3f(1, 1, 1));

    // Now the main mesh goes, and with no mesh left the bounds fall back to the zero box.
    Object::DestroyPersistentAware(mesh);
    EXPECT_EQ(nullptr, renderer->GetCachedMesh());
    ExpectBox(renderer->GetLocalAABB(), Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    // The renderer still holds references to both destroyed meshes. Resolving them again must find
    // nothing instead of bringing back an old pointer.
    renderer->UpdateCachedMesh();  // the destroyed meshes resolve to none
    EXPECT_EQ(nullptr, renderer->GetCachedMesh());
}

TEST_F(MeshRendererTest, StoredFormIsTheRendererThenTheExtraStreamsReference)
{
    GameObject* gameObject = MakeGameObject("object");
    MeshRenderer* source = Add<MeshRenderer>(gameObject);
    source->SetAdditionalVertexStreams(MakeMesh("streams", {{0, 0, 0}, {1, 1, 1}}));
    TypeTree tree;
    BuildTypeTreeForObject(*source, tree, 0);
    // Walks the top-level fields to the last one. A field that a change appends after the extra
    // streams would make the name check below fail.
    TypeTreeIterator last = tree.Root().FirstChild();
    while (!last.NextSibling().IsNull())
        last = last.NextSibling();
    EXPECT_STREQ("m_AdditionalVertexStreams", last.GetName());
    EXPECT_STREQ("PPtr<Mesh>", last.GetTypeName());
    // Bit 0 is the flag that TransferFields passes along with the reference.
    EXPECT_EQ(1u, last.GetNode().m_MetaFlag & 1u);

    dynamic_array<uint8_t> bytes;
    WriteObjectToBytes(*source, bytes, 0);
    MeshRenderer* copy = Add<MeshRenderer>(MakeGameObject("copy"));
    ASSERT_TRUE(ReadObjectChecked(*copy, tree, bytes, kTransferSkipComponents));
    // The read restores the reference but not the cached pointer. OnLoaded resolves it, and
    // without this call the copy would have no cached streams to compare.
    copy->OnLoaded(kDefaultAwakeFromLoad);
    EXPECT_EQ(source->GetCachedAdditionalVertexStreams(), copy->GetCachedAdditionalVertexStreams());
}

TEST_F(MeshRendererTest, InstantiatedMeshIsMadeOnceAndLeavesTheAssetAlone)
{
    Mesh* asset = MakeMesh("rock", {{0, 0, 0}, {1, 2, 3}});
    GameObject* gameObject = MakeGameObject("object");
    MeshFilter* filter = AddAnnounced<MeshFilter>(gameObject);
    MeshRenderer* renderer = AddAnnounced<MeshRenderer>(gameObject);
    filter->SetSharedMesh(PPtr<Mesh>(asset));
    // Set after the filter assigned its mesh, because a replacement through UpdateCachedMesh
    // clears the range.
    renderer->SetStaticBatchInfo(0, 1);

    // The first request makes a copy and puts it in the asset's place, both in the filter and in
    // the renderer. It is tracked since the fixture destroys the meshes.
    Mesh* instance = Track(filter->GetInstantiatedMesh());
    ASSERT_NE(asset, instance);
    EXPECT_STREQ("rock Instance", instance->GetName());
    EXPECT_EQ(filter->GetInstanceID(), instance->GetOwnerInstanceID());
    EXPECT_EQ(instance, filter->GetSharedMesh().Get());
    EXPECT_EQ(instance, renderer->GetCachedMesh());
    // A plain SetMesh from one mesh to another resets this count, so the switch to the instance
    // has to preserve the range in some other way.
    EXPECT_EQ(1, renderer->GetRendererData().staticBatchSubMeshCount);  // kept across the swap
    EXPECT_EQ(asset->GetVertexCount(), instance->GetVertexCount());
    EXPECT_EQ(asset->GetSubMeshCount(), instance->GetSubMeshCount());
    ExpectBox(instance->GetLocalAABB(), Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    // A second request returns the instance already made rather than a copy of the copy.
    EXPECT_EQ(instance, filter->GetInstantiatedMesh());

    // Editing the instance leaves the asset's vertices as they were.
    instance->UnshareMeshData();
    *instance->GetSharedMeshData().m_VertexData.GetChannelIterator(kShaderChannelVertex).As<Vector3f>(0) = Vector3f(9, 9, 9);
    EXPECT_EQ(Vector3f(0, 0, 0), *asset->GetVertexData().GetChannelIterator(kShaderChannelVertex).As<Vector3f>(0));
}

TEST_F(MeshRendererTest, AFilterWithoutAMeshGetsAnEmptyInstanceNamedAfterItAndDestroyingItClearsTheRenderer)
{
    GameObject* gameObject = MakeGameObject("crate");
    FilterWatcher* watcher = Add<FilterWatcher>(gameObject);
    MeshFilter* filter = AddAnnounced<MeshFilter>(gameObject);
    MeshRenderer* renderer = AddAnnounced<MeshRenderer>(gameObject);
    // Asking a filter without a mesh still yields an instance: an empty mesh with the game
    // object's name, which also becomes the renderer's mesh.
    Mesh* instance = Track(filter->GetInstantiatedMesh());
    EXPECT_STREQ("crate", instance->GetName());
    EXPECT_EQ(0u, instance->GetVertexCount());
    EXPECT_EQ(instance->GetInstanceID(), renderer->GetMeshID());

    const int before = watcher->changes;
    // The filter takes its mesh back from the renderer as it goes, which sets the reference to ID
    // 0 and announces one change.
    filter->WillDestroyComponent();
    EXPECT_EQ(0, renderer->GetMeshID());
    EXPECT_EQ(nullptr, renderer->GetCachedMesh());
    EXPECT_EQ(before + 1, watcher->changes);
}

TEST_F(MeshRendererTest, AStoredFilterUnderTheOldFieldNameLoadsItsMesh)
{
    Mesh* mesh = MakeMesh("lod", {{0, 0, 0}, {1, 1, 1}});
    // Stands for data written with another layout: a type tree built by hand whose one field is a
    // mesh reference named m_LodMesh.
    TypeTree old;
    {
        TypeTreeTransfer build(old, 0, nullptr, 0);
        build.BeginField("Base", "MeshFilter", nullptr, 0);
        PPtr<Mesh>(mesh).TransferTypeTree(build, "m_LodMesh");
        build.EndField();
    }
    // Writes nothing but the reference, matching the single field of the tree above. The tree and
    // the bytes must agree, as the checked read interprets one through the other.
    StreamWriteTransfer writer;
    PPtr<Mesh>(mesh).TransferStreamWrite(writer);
    dynamic_array<uint8_t> bytes;
    bytes.assign(writer.GetData().begin(), writer.GetData().end());

    GameObject* gameObject = MakeGameObject("object");
    MeshFilter* filter = Add<MeshFilter>(gameObject);
    // Added without the did-add message, so the renderer gets its mesh no earlier than the
    // filter's OnLoaded.
    MeshRenderer* renderer = Add<MeshRenderer>(gameObject);
    ASSERT_TRUE(ReadObjectChecked(*filter, old, bytes));
    // After the read alone the filter knows the mesh's ID; the renderer is checked after OnLoaded,
    // which hands the mesh on.
    EXPECT_EQ(mesh->GetInstanceID(), filter->GetSharedMesh().GetInstanceID());
    filter->OnLoaded(kDefaultAwakeFromLoad);
    EXPECT_EQ(mesh, renderer->GetCachedMesh());
}

namespace
{
// Keeps the ranges and declaration of every buffer draw.
class DrawCapturingDevice : public RecordingGfxDevice
{
public:
    void DrawBuffers(GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                     VertexDeclaration* declaration) override
    {
        // The base device records the call as usual, and the override adds its own list on top.
        RecordingGfxDevice::DrawBuffers(indexBuffer, indexSize, streams, streamCount, ranges, rangeCount, declaration);
        // Makes one entry per range, so a single call with several ranges counts as several draws.
        // A call without streams stores a null first stream.
        for (int i = 0; i < rangeCount; ++i)
            draws.push_back({indexBuffer, streamCount > 0 ? streams[0].buffer : nullptr, ranges[i], declaration});
    }
    struct Draw
    {
        GfxBuffer* indexBuffer;
        GfxBuffer* firstStream;
        DrawBuffersRange range;
        VertexDeclaration* declaration;
    };
    std::vector<Draw> draws;
};

class MeshRenderNodeTest : public MeshRendererTest
{
protected:
    void SetUp() override
    {
        MeshRendererTest::SetUp();
        // Replaces the plain recording device that the base set-up installed. The inherited
        // TearDown still fits: it destroys the meshes before it clears whichever device is set.
        SetGfxDevice(&m_Drawing);
    }
    DrawCapturingDevice m_Drawing;
};

TEST(MeshDrawRangeTest, QuadsAndStripsDrawFromTheirTrianglesAsTessellationDecides)
{
    // The sub-mesh's own indices (byte 8, count 4) and its triangle indices (byte 40, count 6)
    // differ in both values, so picking the wrong set or mixing the two shows at once.
    SharedMeshSubMesh subMesh;
    subMesh.firstByte = 8;
    subMesh.indexCount = 4;
    subMesh.triangleFirstByte = 40;
    subMesh.triangleIndexCount = 6;
    subMesh.baseVertex = 2;
    subMesh.firstVertex = 1;
    subMesh.vertexCount = 4;
    // Quads are drawn from the triangle indices unless tessellation is on, and strips do the
    // opposite: they turn to triangles when it is on. Plain triangles use their own range in
    // either case.
    const struct
    {
        int topology;
        bool tessellation;
        GfxPrimitiveType drawnAs;
        uint32_t firstByte, indexCount;
    } cases[] = {
        {kMeshTopologyQuads, false, kPrimitiveTriangles, 40, 6},
        {kMeshTopologyQuads, true, GfxPrimitiveType(kMeshTopologyQuads), 8, 4},
        {kMeshTopologyTriangleStrip, false, GfxPrimitiveType(kMeshTopologyTriangleStrip), 8, 4},
        {kMeshTopologyTriangleStrip, true, kPrimitiveTriangles, 40, 6},
        {kMeshTopologyTriangles, true, kPrimitiveTriangles, 8, 4},
    };
    for (const auto& c : cases)
    {
        subMesh.topology = c.topology;
        const DrawBuffersRange range = GetSubMeshDrawRange(subMesh, c.tessellation);
        EXPECT_EQ(c.drawnAs, range.topology) << c.topology << " " << c.tessellation;
        EXPECT_EQ(c.firstByte, range.firstIndexByte) << c.topology << " " << c.tessellation;
        EXPECT_EQ(c.indexCount, range.indexCount) << c.topology << " " << c.tessellation;
        // The vertex values do not depend on which index range was picked, so they are the same
        // for every row.
        EXPECT_EQ(2u, range.baseVertex);
        EXPECT_EQ(1u, range.firstVertex);
        EXPECT_EQ(4u, range.vertexCount);
    }
}

TEST_F(MeshRenderNodeTest, TheCameraNodeOfAMeshRendererDrawsItsSubMeshFromTheMeshBuffers)
{
    Mesh* mesh = MakeMesh("lines", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    GameObject* gameObject = MakeGameObject("object");
    MeshRenderer* renderer = AddAnnounced<MeshRenderer>(gameObject);
    renderer->SetMesh(mesh->GetInstanceID());

    RenderNodeQueue queue;
    // Two nodes with just the second one filled: this shows that the context's nodeIndex decides
    // the place, and leaves node 0 as a node without a mesh for the check near the end.
    queue.nodes.resize(2);
    PagedScratchBuffer scratch(queue.pageAllocator);
    // The mesh rendering data is reserved from this buffer, and a fill that gets no memory answers
    // -1, so a page has to be there first.
    scratch.NewPage(PagedScratchBuffer::kDefaultPageSize);
    RenderNodePrepareContext context;
    context.nodeIndex = 1;
    context.scratch = &scratch;
    ASSERT_EQ(1, renderer->AddAsRenderNode(queue.nodes.data(), context));
    // The fill is given only the node array, so the queue's count is set by hand. It covers both
    // nodes, the untouched first one included.
    queue.filledCount = 2;
    const RenderNode& node = queue.nodes[1];
    EXPECT_FALSE(mesh->HasFlag(Mesh::kVerticesDirty)) << "the main-thread fill built the buffers";
    ASSERT_EQ(node.draw, &DrawMeshRenderNode);
    EXPECT_EQ(node.mesh, &mesh->GetSharedMeshData());
    EXPECT_EQ(node.instanceID, renderer->GetInstanceID());
    // One reference is the mesh's own and the other the node's.
    EXPECT_EQ(mesh->GetSharedMeshData().RefCount(), 2) << "the node holds the mesh body for its frame";

    const uint32_t positions = 1u << kShaderChannelVertex;
    const struct
    {
        int subMesh;
        // Sub-mesh 1 starts after two 16-bit indices, at byte 4. Asking for sub-mesh 7 of a mesh
        // with two draws the last one, so it expects byte 4 too.
        uint32_t firstIndexByte;
    } cases[] = {{0, 0}, {1, 4}, {7, 4}};
    for (const auto& c : cases)
    {
        // Emptied for each case, so that the size check below counts the draws of this call alone.
        m_Drawing.draws.clear();
        node.draw(queue, 1, positions, c.subMesh);
        ASSERT_EQ(m_Drawing.draws.size(), 1u) << "sub-mesh " << c.subMesh;
        const DrawCapturingDevice::Draw& draw = m_Drawing.draws[0];
        EXPECT_EQ(draw.range.firstIndexByte, c.firstIndexByte);
        EXPECT_EQ(draw.range.indexCount, 2u);
        EXPECT_EQ(draw.range.topology, kPrimitiveLines);
        EXPECT_EQ(draw.indexBuffer, mesh->GetMeshBuffers().m_IndexBuffer);
        EXPECT_EQ(draw.firstStream, mesh->GetMeshBuffers().m_Streams[0].buffer);
    }
    PreparedMeshBuffers buffers;
    EXPECT_TRUE(PrepareMeshRenderNodeBuffers(node, positions, buffers));
    EXPECT_FALSE(PrepareMeshRenderNodeBuffers(queue.nodes[0], positions, buffers)) << "not a mesh node";

    // Has to run while the mesh is alive and before its count is read, as this is what gives the
    // node's reference back.
    queue.Cleanup(false);
    EXPECT_EQ(mesh->GetSharedMeshData().RefCount(), 1) << "the clean-up dropped the node's references";
}

// Mesh renderers in a scene with the transform change dispatch: their type's update jobs
// keep world matrices and bounds current.
class MeshRendererUpdateTest : public MeshRendererTest
{
protected:
    void SetUp() override
    {
        MeshRendererTest::SetUp();
        // Set once the base fixture is ready and before a test activates a renderer, since
        // activation is what brings a renderer into the scene.
        SetRendererScene(&m_Scene);
    }
    void TearDown() override
    {
        // The game objects are destroyed first, while their scene is still set, so that active
        // renderers can leave it.
        MeshRendererTest::TearDown();
        SetRendererScene(nullptr);
    }
    // An active game object at `position` with a renderer of a unit box mesh.
    MeshRenderer* MakeRenderer(const Vector3f& position, Mesh* mesh)
    {
        GameObject* gameObject = MakeGameObject("drawn");
        MeshRenderer* renderer = AddAnnounced<MeshRenderer>(gameObject);
        renderer->SetMesh(mesh->GetInstanceID());
        gameObject->QueryComponent<Transform>()->SetLocalPosition(position);
        // Activation comes last, so the renderer enters the scene with its mesh and position
        // already in place.
        gameObject->Activate();
        return renderer;
    }
    Mesh* UnitBox() { return MakeMesh("box", {{-1, -1, -1}, {1, 1, 1}}); }

    ScopedTransformDispatches m_Dispatches;
    TestRendererScene m_Scene;
};

TEST_F(MeshRendererUpdateTest, MovedRenderersGetTheirWorldBoundsInTheRendererAndTheScene)
{
    Mesh* box = UnitBox();
    MeshRenderer* renderer = MakeRenderer(Vector3f(5, 0, 0), box);
    Transform* transform = renderer->GetGameObject()->QueryComponent<Transform>();
    transform->SetLocalScale(Vector3f(2, 1, 1));
    // The renderer entered the scene on activation and has to be counted once; the update job
    // takes the room for its deferred list from this number.
    EXPECT_EQ(1, MeshRenderer::GetRegisteredCount());

    GetRendererTypeDispatch().UpdateAll(&m_Scene);
    // The const form is used to read what the update stored. The non-const form further down
    // brings the bounds up to date by itself, which would hide an update that did nothing.
    const AABB& world = static_cast<const Renderer*>(renderer)->GetWorldAABB();
    EXPECT_FLOAT_EQ(5.0f, world.m_Center.x);
    // The box reaches 1 to each side, and the scale of 2 in x doubles that to 2 while y keeps 1.
    EXPECT_FLOAT_EQ(2.0f, world.m_Extent.x);
    EXPECT_FLOAT_EQ(1.0f, world.m_Extent.y);
    // The update writes the world box to two places, the renderer and the scene's bounds array,
    // and they must agree.
    EXPECT_EQ(world, m_Scene.GetWorldBounds(renderer->GetSceneHandle()));

    transform->SetLocalPosition(Vector3f(-3, 0, 0));
    // No UpdateAll runs after this move, so the new centre shows that asking for the bounds is
    // enough.
    EXPECT_FLOAT_EQ(-3.0f, renderer->GetWorldAABB().m_Center.x) << "reading the bounds updates the one renderer";

    // Disabling takes the renderer out of the scene, and the count has to follow.
    renderer->SetEnabled(false);
    EXPECT_EQ(0, MeshRenderer::GetRegisteredCount());
}

// What colliders fit themselves to: the renderer's own bounds in its transform's space,
// whatever the turn and scale, beside its world box, which a turn makes larger.
TEST_F(MeshRendererUpdateTest, TheBoundsQueriesAnswerInTheTransformsSpaceAndInTheWorld)
{
    MeshRenderer* renderer = MakeRenderer(Vector3f(5, 0, 0), MakeMesh("slab", {{-2, -1, -0.5f}, {2, 1, 0.5f}}));
    Transform* transform = renderer->GetGameObject()->QueryComponent<Transform>();
    // 0.78539816 radians is 45 degrees, a turn about y that mixes the x and z extents and leaves y
    // alone.
    transform->SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.78539816f));
    transform->SetLocalScale(Vector3f(2, 2, 2));
    const GameObject& gameObject = *renderer->GetGameObject();

    AABB local;
    // The expected extents are those of the mesh itself, 2, 1 and 0.5: neither the turn nor the
    // scale of 2 may show up in the local answer.
    ASSERT_TRUE(QueryGameObjectRendererLocalBounds(gameObject, local));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(local.m_Center[i], 0.0f, 1e-5f);
        EXPECT_NEAR(local.m_Extent[i], (Vector3f(2, 1, 0.5f))[i], 1e-5f);
    }
    AABB world;
    ASSERT_TRUE(QueryGameObjectRendererWorldBounds(gameObject, world));
    EXPECT_NEAR(world.m_Center.x, 5.0f, 1e-5f);
    // The turned x extent is 2 cos 45 + 0.5 sin 45 = 2.5 x 0.7071 = 1.768, and the scale doubles
    // it to 3.536, which equals 2.5 times the root of 2.
    EXPECT_NEAR(world.m_Extent.x, 2.5f * 1.41421356f, 1e-4f) << "2 (2 cos 45 + 0.5 sin 45)";

    // No renderer, or one without bounds: no answer, the bounds left alone.
    GameObject* bare = MakeGameObject("bare");
    GameObject* empty = MakeGameObject("empty");
    AddAnnounced<MeshRenderer>(empty);
    // A recognisable box, so that a query which answers false but still writes its output is
    // noticed.
    local = AABB(Vector3f(7, 7, 7), Vector3f(1, 1, 1));
    EXPECT_FALSE(QueryGameObjectRendererLocalBounds(*bare, local));
    EXPECT_FALSE(QueryGameObjectRendererLocalBounds(*empty, local));
    EXPECT_EQ(local.m_Center, Vector3f(7, 7, 7));
}

TEST_F(MeshRendererUpdateTest, AStaticBatchDrawsWithItsRootAndARootInAnotherStorageIsUpdatedInTheEndStep)
{
    Mesh* box = UnitBox();
    GameObject* rootObject = MakeGameObject("batch root");
    rootObject->QueryComponent<Transform>()->SetLocalPosition(Vector3f(10, 0, 0));
    rootObject->Activate();
    MeshRenderer* batched = MakeRenderer(Vector3f(1, 0, 0), box);
    batched->SetStaticBatchInfo(0, 1);
    // Root and renderer are separate root objects, so their transforms lie in different storages.
    // The update job cannot read the root and defers this renderer to the end step.
    batched->SetStaticBatchRoot(PPtr<Transform>(rootObject->QueryComponent<Transform>()));
    MeshRenderer* unrooted = MakeRenderer(Vector3f(2, 0, 0), box);
    // Batched but without a root: there is no drawing transform, so the job gives it the identity
    // matrix directly.
    unrooted->SetStaticBatchInfo(0, 1);

    GetRendererTypeDispatch().UpdateAll(&m_Scene);
    // 10 is the root's position. The renderer's own offset of 1 plays no part, so neither 1 nor 11
    // would be right; likewise the unrooted one ends at 0 and not at its own 2.
    EXPECT_FLOAT_EQ(10.0f, static_cast<const Renderer*>(batched)->GetWorldMatrix().GetPosition().x);
    EXPECT_FLOAT_EQ(10.0f, m_Scene.GetWorldBounds(batched->GetSceneHandle()).m_Center.x);
    EXPECT_FLOAT_EQ(0.0f, static_cast<const Renderer*>(unrooted)->GetWorldMatrix().GetPosition().x) << "a root that is not loaded is the identity";
}

TEST_F(MeshRendererUpdateTest, BulkNodeFillsDeferChangedMeshesFromJobsAndMarkTheirNodes)
{
    Mesh* box = UnitBox();
    MeshRenderer* first = MakeRenderer(Vector3f(0, 0, 0), box);
    MeshRenderer* second = MakeRenderer(Vector3f(1, 0, 0), box);
    second->SetStaticBatchInfo(0, 1);
    GameObject* empty = MakeGameObject("no mesh");
    // Active and in the scene but without a mesh, so it takes a place in the run and must produce
    // neither a node nor a deferral.
    AddAnnounced<MeshRenderer>(empty);
    empty->Activate();

    RenderNodeQueue queue;
    queue.nodes.resize(3);
    // The order of the handles is the order of the run: positions 0 and 1 have the mesh, position
    // 2 has none.
    const int32_t indices[] = {first->GetSceneHandle(), second->GetSceneHandle(), empty->QueryComponent<MeshRenderer>()->GetSceneHandle()};
    std::vector<SceneNode> sceneNodes;
    for (int32_t i = 0; i < m_Scene.GetNodeCount(); ++i)
        sceneNodes.push_back(m_Scene.GetNode(i));
    const RenderNodeSourceInfo info{m_Scene.GetWorldBoundsArray(), sceneNodes.data(), static_cast<uint32_t>(sceneNodes.size())};
    // Sets up a fresh context over the same three renderers. It stores the address of the node
    // array, so the queue has to be resized before this is called and not after.
    auto makeContext = [&](RenderNodeJobContext& context) {
        context.nodes = queue.nodes.data();
        context.indices = indices;
        context.info = &info;
        context.endPosition = 3;
        context.scratch.Initialize(queue.pageAllocator);
        context.scratch.NewPage(PagedScratchBuffer::kDefaultPageSize);
    };

    // The mesh has never been uploaded: a job hands both mesh nodes back.
    ASSERT_TRUE(box->HasFlag(Mesh::kVerticesDirty));
    RenderNodeJobContext job;
    makeContext(job);
    MeshRenderer::FillRenderNodesInJob(job);
    // Both renderers with a mesh are deferred and the third is skipped, so the job fills nothing
    // and the output index stays at 0.
    EXPECT_EQ(0u, job.nextNodeIndex);
    ASSERT_EQ(2u, job.deferred.size());
    // The recorded position is the place in the run, here that of the second renderer.
    EXPECT_EQ(1u, job.deferred[1].position);

    // The main thread builds the buffers and fills both; the renderer without a mesh gives none.
    RenderNodeJobContext main;
    makeContext(main);
    MeshRenderer::FillRenderNodesOnMainThread(main);
    EXPECT_FALSE(box->HasFlag(Mesh::kVerticesDirty));
    // Two nodes from three positions: the renderer without a mesh uses up no index.
    ASSERT_EQ(2u, main.nextNodeIndex);
    // The bulk fill starts from a base of 0: 0 ^ 1 gives 1, and a renderer outside a static batch
    // adds 2. The batched one below keeps the 1.
    EXPECT_EQ(3u, queue.nodes[0].meshNodeFlags);
    EXPECT_EQ(1u, queue.nodes[1].meshNodeFlags) << "statically batched";
    EXPECT_EQ(second->GetInstanceID(), queue.nodes[1].instanceID);

    // With the buffers built a job fills the same nodes itself.
    queue.Cleanup(true);
    queue.nodes.resize(3);
    RenderNodeJobContext again;
    makeContext(again);
    MeshRenderer::FillRenderNodesInJob(again);
    // The mesh is no longer dirty, so nothing holds the job back and it reaches the same count as
    // the main thread did.
    EXPECT_EQ(2u, again.nextNodeIndex);
    EXPECT_TRUE(again.deferred.empty());
    queue.Cleanup(false);
}

TEST_F(MeshRendererUpdateTest, AJobDefersExactlyTheRenderersWithAMaterialNotReadyAmongOthersSharingAReadyOne)
{
    // One run of renderers sharing material 4, some also using 5, which is not ready (and
    // one using 6, which is not loaded): only those wait for the main thread, whichever
    // ready material the renderers before them used.
    TestMaterialAccess materials;
    materials.Add(4, 1, 1);
    materials.Add(5, 1, 1);
    materials.Get(5).data->SetReady(false);
    materials.Add(6, 1, 1);
    materials.Get(6).loaded = false;
    // Kept so that the access in place before can be restored at the end, because `materials` is a
    // local and ceases to exist with the test.
    MaterialAccess* previousAccess = GetMaterialAccess();
    SetMaterialAccess(&materials);
    Mesh* box = UnitBox();
    // Built ahead of time, so that a dirty mesh cannot be the reason for a deferral and material
    // readiness alone decides.
    box->CreateMeshBuffers();
    // Each inner list holds one renderer's slots, and the list below gives the expected answer at
    // the same position. {4, 5} waits although 4 was just found ready, because 5 must still be
    // asked about. {5, 4} waits because of its first slot. {0, 4} does not wait: a slot with ID 0
    // holds nothing up.
    const std::vector<std::vector<int32_t>> slots = {{4}, {4, 5}, {5}, {4}, {5, 4}, {4}, {4, 6}, {4, 4}, {0, 4}};
    const std::vector<bool> deferred = {false, true, true, false, true, false, true, false, false};
    std::vector<int32_t> indices;
    for (size_t i = 0; i < slots.size(); ++i)
    {
        MeshRenderer* renderer = MakeRenderer(Vector3f(float(i), 0, 0), box);
        renderer->SetMaterialCount(uint32_t(slots[i].size()));
        for (size_t m = 0; m < slots[i].size(); ++m)
            renderer->SetMaterialID(slots[i][m], uint32_t(m));
        indices.push_back(renderer->GetSceneHandle());
    }
    std::vector<SceneNode> sceneNodes;
    for (int32_t i = 0; i < m_Scene.GetNodeCount(); ++i)
        sceneNodes.push_back(m_Scene.GetNode(i));
    const RenderNodeSourceInfo info{m_Scene.GetWorldBoundsArray(), sceneNodes.data(), static_cast<uint32_t>(sceneNodes.size())};
    RenderNodeQueue queue;
    queue.nodes.resize(slots.size());
    RenderNodeJobContext job;
    job.nodes = queue.nodes.data();
    job.indices = indices.data();
    job.info = &info;
    job.endPosition = uint32_t(slots.size());
    job.scratch.Initialize(queue.pageAllocator);
    // A single run over all nine, since the last ready material is remembered within one call and
    // would start afresh in another.
    MeshRenderer::FillRenderNodesInJob(job);
    // Turns the deferred list into one flag per renderer, so a single comparison catches both a
    // missing and an extra deferral.
    std::vector<bool> handedBack(slots.size(), false);
    for (const auto& entry : job.deferred)
        handedBack[entry.position] = true;
    EXPECT_EQ(deferred, handedBack);
    queue.Cleanup(false);
    SetMaterialAccess(previousAccess);
}
} // namespace

TEST_F(MeshRendererUpdateTest, ARendererInTheSceneHoldsOneReferenceOnItsProbeAnchor)
{
    ReflectionProbeAnchorManager::Initialize();
    ReflectionProbeAnchorManager& anchors = *ReflectionProbeAnchorManager::Get();
    Transform* anchor = MakeGameObject("anchor")->QueryComponent<Transform>();
    Transform* other = MakeGameObject("other")->QueryComponent<Transform>();
    Mesh* box = UnitBox();
    MeshRenderer* first = MakeRenderer(Vector3f(0, 0, 0), box);
    // Taken out of the scene while its anchor is set, so that the reference is counted by entering
    // the scene again.
    first->SetEnabled(false);
    first->SetProbeAnchor(PPtr<Transform>(anchor));
    first->SetEnabled(true);
    MeshRenderer* second = MakeRenderer(Vector3f(1, 0, 0), box);
    second->SetEnabled(false);
    second->SetProbeAnchor(PPtr<Transform>(anchor));
    second->SetEnabled(true);
    ASSERT_NE(nullptr, anchors.FindAnchor(anchor->GetInstanceID()));
    // Two renderers share one anchor entry, and each of them in the scene accounts for one
    // reference.
    EXPECT_EQ(2, anchors.FindAnchor(anchor->GetInstanceID())->refCount);

    // The anchor changes while the renderer is out of the scene: its reference moves with it.
    second->SetEnabled(false);
    // Leaving the scene gives back one reference; the entry stays because the first renderer still
    // uses it.
    EXPECT_EQ(1, anchors.FindAnchor(anchor->GetInstanceID())->refCount);
    second->SetProbeAnchor(PPtr<Transform>(other));
    second->SetEnabled(true);
    EXPECT_EQ(1, anchors.FindAnchor(other->GetInstanceID())->refCount);
    // On entering the scene again the renderer registers the anchor it has now, not the one it had
    // when it left.
    EXPECT_EQ(other->GetInstanceID(), second->GetRegisteredProbeAnchor());

    // Both leave before the manager shuts down. With the last references gone the entries
    // themselves must be gone, hence a count of 0.
    first->SetEnabled(false);
    second->SetEnabled(false);
    EXPECT_EQ(0u, anchors.GetAnchorCount());
    ReflectionProbeAnchorManager::Shutdown();
}

TEST_F(MeshRendererUpdateTest, TheNodeCarriesTheAnchorsProbeBoundsAndTheProxyVolumeOfTheRenderer)
{
    ReflectionProbeAnchorManager::Initialize();
    TestLightProbeProxyVolumeManager volumes;
    Transform* anchor = MakeGameObject("anchor")->QueryComponent<Transform>();
    anchor->SetPosition(Vector3f(7, 8, 9));
    GameObject* volumeObject = MakeGameObject("volume");
    // The volume the override names is second in the list, so the expected index 1 cannot be
    // confused with a default of 0 or with the first entry.
    volumes.volumes.push_back({0, 0});
    volumes.volumes.push_back({volumeObject->GetInstanceID(), 0});
    MeshRenderer* renderer = MakeRenderer(Vector3f(0, 0, 0), UnitBox());
    // The anchor, the override and the probe usage are all set while the renderer is out of the
    // scene, and take effect together when it is enabled.
    renderer->SetEnabled(false);
    renderer->SetProbeAnchor(PPtr<Transform>(anchor));
    renderer->SetLightProbeVolumeOverride(PPtr<GameObject>(volumeObject));
    renderer->SetLightProbeUsage(2);
    renderer->SetEnabled(true);

    RenderNodeQueue queue;
    queue.nodes.resize(1);
    PagedScratchBuffer scratch(queue.pageAllocator);
    scratch.NewPage(PagedScratchBuffer::kDefaultPageSize);
    RenderNodePrepareContext context;
    context.scratch = &scratch;
    // The context's nodeIndex is left at its default, and the fill answers with that index, 0.
    ASSERT_EQ(0, renderer->AddAsRenderNode(queue.nodes.data(), context));
    queue.filledCount = 1;
    const RenderNode& node = queue.nodes[0];
    ASSERT_NE(nullptr, node.extras);
    const float* box = node.extras->reflectionProbeData;
    // The first three floats of the probe data are the position of the anchor and not that of the
    // renderer, which sits at the origin.
    EXPECT_EQ(Vector3f(7, 8, 9), Vector3f(box[0], box[1], box[2]));
    EXPECT_EQ(1, node.proxyVolumeIndex);
    EXPECT_EQ(2u, node.data.GetLightProbeUsage());
    queue.Cleanup(false);

    // The same renderer with volumes switched off: the node must report no volume, -1, and its
    // probe usage changes from 2 to 1 while the renderer's own setting is not touched here.
    volumes.enabled = false;
    queue.nodes.resize(1);
    scratch.NewPage(PagedScratchBuffer::kDefaultPageSize); // the clean-up released the first page
    ASSERT_EQ(0, renderer->AddAsRenderNode(queue.nodes.data(), context));
    queue.filledCount = 1;
    EXPECT_EQ(-1, queue.nodes[0].proxyVolumeIndex);
    EXPECT_EQ(1u, queue.nodes[0].data.GetLightProbeUsage()) << "without a volume the renderer interpolates probes";
    queue.Cleanup(false);
    renderer->SetEnabled(false);
    ReflectionProbeAnchorManager::Shutdown();
}

// The mip streaming weighs a renderer's textures by the UV sets and density of its
// filter's mesh; without a mesh there is nothing to weigh.
TEST_F(MeshRendererTest, TheMipStreamingReadsTheUVSetsAndDensityOfTheFiltersMesh)
{
    GameObject* gameObject = MakeGameObject("streamed");
    MeshFilter* filter = AddAnnounced<MeshFilter>(gameObject);
    MeshRenderer* renderer = AddAnnounced<MeshRenderer>(gameObject);
    StreamingRendererMesh answer;
    // The filter has no mesh yet, so the query has to refuse.
    EXPECT_FALSE(QueryStreamingRendererMesh(*renderer, answer));
    struct Case
    {
        uint32_t channels;
        bool uv0, uv1;
    };
    // Each row gives the extra vertex channels and the UV sets they should be reported as. The
    // last has positions only and still gets an answer, with neither set present.
    const Case cases[] = {
        {1u << kShaderChannelTexCoord0, true, false},
        {1u << kShaderChannelTexCoord1, false, true},
        {0u, false, false},
    };
    for (const Case& c : cases)
    {
        Mesh* mesh = Track(NewObject<Mesh>());
        mesh->ResizeVertices(3, (1u << kShaderChannelVertex) | c.channels, 0, DefaultChannelsLayout, DefaultStreamsLayout);
        // Two different values, so that swapped metrics would be noticed.
        mesh->SetMeshMetric(0, 2.5f);
        mesh->SetMeshMetric(1, 4.0f);
        filter->SetMesh(mesh);
        // Reset for every case, so that a flag left from the case before cannot pass for an
        // answer.
        answer = StreamingRendererMesh();
        ASSERT_TRUE(QueryStreamingRendererMesh(*renderer, answer)) << c.channels;
        EXPECT_EQ(answer.hasUV0, c.uv0) << c.channels;
        EXPECT_EQ(answer.hasUV1, c.uv1) << c.channels;
        EXPECT_EQ(answer.metric[0], 2.5f);
        EXPECT_EQ(answer.metric[1], 4.0f);
    }
}
