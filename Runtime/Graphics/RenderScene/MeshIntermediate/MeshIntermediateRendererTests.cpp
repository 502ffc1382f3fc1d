/*
 * Tests mesh renderers from creation to node cleanup against a recording device, test materials
 * and a camera registry of the fixture's own. Create puts each renderer into the scene's list or a
 * camera's, and Fill then plays the part of the render queue by asking it for a node. The live
 * count of the pool shows whether renderers were freed. Each test must leave that count reachable
 * as 0 by teardown, which checks it after destroying the scene.
 */
#include "Runtime/Graphics/RenderScene/MeshIntermediate/MeshIntermediateRenderer.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/IntermediateRendererPools.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Lighting/TestLightProbeProxyVolumeManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderScene/EngineRendererScene.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/TestMaterialAccess.h"

namespace
{
class MeshIntermediateRendererTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override { RegisterMeshClass(); }
    // The base fixture goes first. The device, materials and camera lists are installed before a
    // test creates its mesh or renderers.
    void SetUp() override
    {
        GameObjectTest::SetUp();
        ResetGraphicsCaps();
        // Gives every vertex format the same mask, so the tests do not depend on the capabilities
        // of a real device.
        for (int32_t& mask : GetGraphicsCaps().vertexFormatMasks)
            mask = 0xF;
        InstallSharedMeshDataReleaser();
        SetGfxDevice(&m_Device);
        SetMaterialAccess(&m_Materials);
        SetCameraIntermediateRenderers(&m_CameraLists);
    }
    // The order matters: nodes give up their mesh and material references first, then the scene
    // frees its renderers, and only then is the pool count read. The mesh goes while the device
    // and the shared data releaser are still installed.
    void TearDown() override
    {
        m_Queue.Cleanup(false);
        DestroyEngineRendererScene();
        SetCameraIntermediateRenderers(nullptr);
        EXPECT_EQ(0, GetLiveIntermediateRendererCount(kMeshIntermediateRenderer));
        // Looked up by ID because a test may have destroyed the mesh already, or never made one.
        if (Object* mesh = Object::IDToPointer(m_MeshID))
            Object::DestroyPersistentAware(mesh);
        GameObjectTest::TearDown();
        SetMaterialAccess(nullptr);
        SetGfxDevice(nullptr);
        SetSharedMeshDataReleaser(nullptr);
        ResetGraphicsCaps();
    }
    // A mesh with two line sub-meshes over the box (0, 0, 0)..(2, 2, 2).
    Mesh* MakeMesh()
    {
        Mesh* mesh = NewObject<Mesh>();
        m_MeshID = mesh->GetInstanceID();
        const Vector3f positions[] = {{0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {2, 2, 2}};
        mesh->ResizeVertices(4, 1u << kShaderChannelVertex, 0, DefaultChannelsLayout, DefaultStreamsLayout);
        const StrideIterator it = mesh->GetSharedMeshData().m_VertexData.GetChannelIterator(kShaderChannelVertex);
        for (uint32_t v = 0; v < 4; ++v)
            *it.As<Vector3f>(v) = positions[v];
        const uint16_t indices[] = {0, 1, 2, 3};
        SubMesh subMeshes[2];
        for (int i = 0; i < 2; ++i)
        {
            // Two 16-bit indices take 4 bytes, so sub-mesh 0 starts at byte 0 with vertices 0 and
            // 1, and sub-mesh 1 at byte 4 with vertices 2 and 3.
            subMeshes[i].firstByte = static_cast<uint32_t>(4 * i);
            subMeshes[i].indexCount = 2;
            subMeshes[i].topology = kMeshTopologyLines;
        }
        mesh->SetIndexData(kMeshIndexFormat16, indices, 4, subMeshes, 2);
        mesh->RecalculateBounds();
        return mesh;
    }
    // Returns what AddAsRenderNode returns: the index, or -1 without a mesh. Growing the array may
    // move its nodes, so take a node reference after the last Fill that grows it.
    int32_t Fill(MeshIntermediateRenderer& renderer, uint32_t index = 0)
    {
        if (m_Queue.nodes.size() <= index)
            m_Queue.nodes.resize(index + 1);
        // Set up once per test, so the blocks of several nodes can stay alive together until the
        // queue is cleaned up.
        if (m_Scratch.GetCurrentPage() == nullptr)
        {
            m_Scratch.Initialize(m_Queue.pageAllocator);
            m_Scratch.NewPage(PagedScratchBuffer::kDefaultPageSize);
        }
        RenderNodePrepareContext context;
        context.nodeIndex = index;
        context.scratch = &m_Scratch;
        return renderer.AddAsRenderNode(m_Queue.nodes.data(), context);
    }

    RecordingGfxDevice m_Device;
    TestMaterialAccess m_Materials;
    // Destroyed after TearDown has read the pool count, so a test that queues for a camera must
    // empty that list itself.
    CameraIntermediateRenderers m_CameraLists;
    RenderNodeQueue m_Queue;
    PagedScratchBuffer m_Scratch;
    int32_t m_MeshID = 0;
};

const Matrix4x4f kIdentity = Matrix4x4f(Matrix4x4f::IdentityTag());
} // namespace

TEST_F(MeshIntermediateRendererTest, SubMeshIndicesOutsideTheMeshDrawTheFirst)
{
    Mesh* mesh = MakeMesh();
    // The mesh has sub-meshes 0 and 1. Index 2 is the first one past the end and, like 5 and -1,
    // falls back to 0.
    const struct { int32_t asked; uint32_t drawn; } cases[] = {{1, 1}, {0, 0}, {5, 0}, {-1, 0}, {2, 0}};
    for (const auto& c : cases)
    {
        MeshIntermediateRenderer* renderer = MeshIntermediateRenderer::Create(kIdentity, mesh, 0, 0, 1, true, c.asked, kNoOwnerSceneHandle, 0);
        ASSERT_NE(nullptr, renderer);
        EXPECT_EQ(c.drawn, renderer->GetSubMeshIndex()) << c.asked;
        EXPECT_EQ(12u, renderer->GetRendererType());
        // The box from 0 to 2 has extent 1. Sub-mesh 1 alone would give 0.5, so the check also
        // shows that the whole mesh sets the bounds.
        EXPECT_EQ(Vector3f(1, 1, 1), renderer->GetLocalAABB().m_Extent);
    }
    // One renderer per case was added, and none is freed until the scene's list is cleared.
    EXPECT_EQ(5u, GetEngineRendererScene().GetIntermediateRenderers().GetCount());
    EXPECT_EQ(5, GetLiveIntermediateRendererCount(kMeshIntermediateRenderer));
    GetEngineRendererScene().ClearIntermediateRenderers();
    EXPECT_EQ(0, GetLiveIntermediateRendererCount(kMeshIntermediateRenderer));
}

TEST_F(MeshIntermediateRendererTest, ACameraIDChoosesThatCamerasListAndZeroTheScenes)
{
    Mesh* mesh = MakeMesh();
    // The last two arguments are the user value and the camera ID, so 11 goes to the scene and 12
    // and 13 to camera 77.
    MeshIntermediateRenderer::Create(kIdentity, mesh, 0, 0, 1, true, 0, 11, 0);
    MeshIntermediateRenderer::Create(kIdentity, mesh, 0, 0, 1, true, 0, 12, 77);
    MeshIntermediateRenderer::Create(kIdentity, mesh, 0, 0, 1, true, 0, 13, 77);
    EXPECT_EQ(1u, GetEngineRendererScene().GetIntermediateRenderers().GetCount());
    EXPECT_EQ(11u, GetEngineRendererScene().GetIntermediateRenderers().GetNodes()[0].sceneHandle);
    ASSERT_NE(nullptr, m_CameraLists.Find(77));
    EXPECT_EQ(2u, m_CameraLists.Find(77)->GetCount());
    // Frees both renderers now, because teardown expects the pool to be empty while the fixture's
    // registry still exists.
    m_CameraLists.Remove(77);
}

TEST_F(MeshIntermediateRendererTest, AdditionsWhileTheSceneIsLockedAreRefusedAndFreed)
{
    Mesh* mesh = MakeMesh();
    EngineRendererScene& scene = GetEngineRendererScene();
    scene.PreventAddRemove(true);
    {
        LogCapture log;
        EXPECT_EQ(nullptr, MeshIntermediateRenderer::Create(kIdentity, mesh, 0, 0, 1, true, 0, 0, 0));
        EXPECT_EQ(1, log.Count("Unable to add Renderer to the Scene after Culling."));
    }
    // The refused renderer went back to the pool, so the null result leaks nothing.
    EXPECT_EQ(0, GetLiveIntermediateRendererCount(kMeshIntermediateRenderer));
    scene.PreventAddRemove(false);
    // Unlocking is enough for the next addition to succeed; the earlier refusal leaves no trace in
    // the list.
    EXPECT_NE(nullptr, MeshIntermediateRenderer::Create(kIdentity, mesh, 0, 0, 1, true, 0, 0, 0));
}

TEST_F(MeshIntermediateRendererTest, ItsNodeDrawsTheMeshAndHoldsItsDataUntilCleanup)
{
    Mesh* mesh = MakeMesh();
    SharedMaterialData* material = m_Materials.Add(3, 1, 2);
    // Material 3, layer 6, no shadows and sub-mesh 1 are values other than the defaults, so the
    // node checks can tell copied fields from untouched ones.
    MeshIntermediateRenderer* renderer = MeshIntermediateRenderer::Create(kIdentity, mesh, 3, 6, 0, false, 1, 0, 0);
    renderer->SetMaterial(material);
    renderer->SetProbeUsage(1, 0);
    ASSERT_EQ(0, Fill(*renderer));
    const RenderNode& node = m_Queue.nodes[0];
    EXPECT_EQ(mesh->GetMeshID(), node.meshKey);
    EXPECT_EQ(&mesh->GetSharedMeshData(), node.mesh);
    EXPECT_NE(nullptr, node.rendererData);
    EXPECT_NE(nullptr, node.cleanupCallback);
    EXPECT_EQ(1u, node.firstSubMesh);
    EXPECT_EQ(3u, node.reserved0);
    EXPECT_EQ(1u, node.data.GetLightProbeUsage()) << "its probe usage is kept";
    // Fill puts no light probes into the context, so the sample finds no tetrahedron even though
    // the usage is kept.
    EXPECT_EQ(-1, ExtrasOf(node).lightProbeSample.tetrahedronIndex);
    EXPECT_EQ(material, node.materials);
    EXPECT_EQ(6u, node.layer);
    // Runs the node's cleanup, which drops its material references and leaves two.
    m_Queue.Cleanup(true);
    EXPECT_EQ(2, material->GetRefCount()) << "the table's and the renderer's";
}

TEST_F(MeshIntermediateRendererTest, AMeshDestroyedMeanwhileGivesNoNode)
{
    Mesh* mesh = MakeMesh();
    MeshIntermediateRenderer* renderer = MeshIntermediateRenderer::Create(kIdentity, mesh, 0, 0, 1, true, 0, 0, 0);
    // The renderer holds just an ID, so destroying the mesh leaves it valid but with nothing to
    // draw.
    Object::DestroyPersistentAware(mesh);
    EXPECT_EQ(nullptr, renderer->GetMesh());
    EXPECT_EQ(-1, Fill(*renderer));

    // Without a mesh there are no sub-meshes, so index 3 becomes 0 and the bounds are empty. The
    // renderer is still created and listed; it fails only when asked for a node.
    MeshIntermediateRenderer* empty = MeshIntermediateRenderer::Create(kIdentity, nullptr, 0, 0, 1, true, 3, 0, 0);
    EXPECT_EQ(0u, empty->GetSubMeshIndex());
    EXPECT_EQ(AABB(), empty->GetLocalAABB());
    EXPECT_EQ(-1, Fill(*empty));
}

TEST_F(MeshIntermediateRendererTest, TheOverrideGameObjectNamesTheProxyVolume)
{
    TestLightProbeProxyVolumeManager volumes;
    // ID 77 sits in the second entry, so a match must give index 1 and cannot be confused with a
    // default of 0.
    volumes.volumes.push_back({0, 0});
    volumes.volumes.push_back({77, 0});
    Mesh* mesh = MakeMesh();
    const struct
    {
        int32_t overrideID;
        bool enabled;
        int16_t volume;
        uint32_t usage;
    } cases[] = {{77, true, 1, 2}, {78, true, -1, 1}, {77, false, -1, 1}, {0, true, -1, 1}};
    uint32_t index = 0;
    for (const auto& c : cases)
    {
        volumes.enabled = c.enabled;
        MeshIntermediateRenderer* renderer = MeshIntermediateRenderer::Create(kIdentity, mesh, 0, 0, 0, false, 1, 0, 0);
        renderer->SetProbeUsage(2, 0);
        renderer->SetLightProbeVolumeOverride(c.overrideID);
        // Each case fills its own node, so the results of earlier cases are not overwritten and
        // the queue cleans up all four in teardown.
        ASSERT_EQ(int32_t(index), Fill(*renderer, index));
        EXPECT_EQ(c.volume, m_Queue.nodes[index].proxyVolumeIndex) << c.overrideID;
        EXPECT_EQ(c.usage, m_Queue.nodes[index].data.GetLightProbeUsage()) << c.overrideID;
        ++index;
    }
}
