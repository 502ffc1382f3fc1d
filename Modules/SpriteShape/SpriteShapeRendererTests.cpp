// The sprite shape renderer: a geometry never produced adds a node and draws nothing; the
// texture records follow the sprite indices (0 the shape texture, k sprite k) and keep
// that convention through a completed geometry; the bounds come from the stored form at
// load and from a completed geometry at the next "OnWillRenderObject"; every sub-mesh is
// drawn with its texture, the colour and the mask interaction; a node keeps drawing the
// geometry it took while a producer writes a new one.

#include "Modules/SpriteShape/SpriteShapeRenderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/2D/Sprite/TestSpriteDevice.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/2D/TestSprite.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/GfxDeviceCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClientTestSupport.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/RenderScene/TestRendererScene.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Memory/PageAllocator.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"

namespace
{
// The renderer scene and the graphics device are members here, but the engine reaches them through
// global pointers. SetUp installs those pointers and TearDown clears them before the members go
// away.
class SpriteShapeRendererTest : public GameObjectTest
{
protected:
    // Each base class is registered before the classes derived from it: the texture before the 2D
    // texture, the renderer before the two sprite renderers.
    void RegisterMoreTestClasses() override
    {
        RegisterTextureClass();
        RegisterTexture2DClass();
        RegisterRendererClass();
        RegisterSpriteRendererClass();
        RegisterSpriteShapeRendererClass();
        RegisterTestSpriteClass();
    }
    void SetUp() override
    {
        // The worker count is set before the job system starts, and TearDown puts it back to -1
        // only after the cleanup, so the override covers the system's whole life.
        SetJobWorkerCountOverride(0);
        InitJobSystem();
        GameObjectTest::SetUp();
        SetRendererScene(&m_Scene);
        SetGfxDevice(&m_Device);
        // The stencil states are made once the device is installed. They go away with the device's
        // cleanup, which the device test near the end relies on.
        CreateSpriteMaskStencilStates();
        SpriteShapeRenderer::CreateMaskInteractionStates();
    }
    void TearDown() override
    {
        GameObjectTest::TearDown();
        // Ids are kept instead of pointers, so an object that is already destroyed resolves to
        // null and is skipped rather than destroyed a second time.
        for (int32_t id : m_Objects)
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectImmediate(object);
        // This runs while the test device is still installed; the next line takes the device away.
        ReleaseSpriteRendererResources();
        SetGfxDevice(nullptr);
        SetRendererScene(nullptr);
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
    }
    SpriteShapeRenderer* MakeShape()
    {
        GameObject* gameObject = MakeGameObject("shape");
        SpriteShapeRenderer* shape = Add<SpriteShapeRenderer>(gameObject);
        // Both resets come before the activation, so the shape becomes active with its default
        // values already in place.
        shape->ResetToDefaults();
        shape->Reset();
        gameObject->Activate();
        return shape;
    }
    Texture2D* MakeTexture(int width, int height)
    {
        Texture2D* texture = NewObject<Texture2D>();
        EXPECT_TRUE(texture->Resize(width, height));
        m_Objects.push_back(texture->GetInstanceID());
        return texture;
    }
    // A producer's work: `subMeshes` quads side by side, one texture record per sub-mesh
    // with the given sprite indices, and the bounds.
    static void Produce(SpriteShapeRenderer& shape, const std::vector<int32_t>& spriteIndices, const AABB& bounds)
    {
        // The writable geometry comes with a reference that the Release below gives back. When
        // something else still holds the geometry, the shape hands out a copy, so a producer must
        // ask again for each production.
        SpriteShapeGeometry* geometry = shape.GetWritableGeometry();
        SharedMeshData& mesh = *geometry->mesh;
        const uint32_t quads = uint32_t(spriteIndices.size());
        // Four vertices per quad with only the position channel. The positions are not filled in,
        // because the tests look at ranges, records and bounds and not at the shape itself.
        mesh.m_VertexData.Resize(4 * quads, 1u << kShaderChannelVertex, 0, DefaultStreamsLayout, DefaultChannelsLayout);
        // Six 16-bit indices take 12 bytes per quad, so three quads need 36 bytes.
        mesh.m_IndexBuffer.resize_initialized(size_t(6) * quads * 2, 0);
        mesh.subMeshes.clear();
        for (uint32_t q = 0; q < quads; ++q)
        {
            // The indices count from the start of the whole vertex buffer and not from the
            // sub-mesh's first vertex: quad 1 gets 4, 5, 6, 6, 7, 4.
            const uint16_t indices[6] = {uint16_t(4 * q), uint16_t(4 * q + 1), uint16_t(4 * q + 2), uint16_t(4 * q + 2), uint16_t(4 * q + 3), uint16_t(4 * q)};
            std::memcpy(mesh.m_IndexBuffer.data() + size_t(q) * 12, indices, 12);
            SharedMeshSubMesh subMesh;
            // The start is an offset in bytes, not in indices. Quad 1 starts at byte 12, which the
            // drawing test finds again in the second drawn range.
            subMesh.firstByte = q * 12;
            subMesh.indexCount = 6;
            subMesh.firstVertex = 4 * q;
            subMesh.vertexCount = 4;
            mesh.subMeshes.push_back(subMesh);
        }
        // The view is refreshed only after the vertex, index and sub-mesh arrays have their final
        // size and content.
        mesh.RefreshView();
        geometry->textures.clear();
        for (int32_t k : spriteIndices)
        {
            // Only the sprite index is filled in. The texture id and the texel sizes are left for
            // the renderer to find, which is what the tests check.
            SpriteShapeTextureRecord record;
            record.spriteIndex = k;
            geometry->textures.push_back(record);
        }
        geometry->bounds = bounds;
        // The reference goes back before the geometry is marked pending. A reference kept here
        // would make the geometry count as shared, and the reference counts checked further down
        // would be one too high.
        geometry->Release();
        // All the writing was done on this thread, so a default fence with no job behind it is
        // handed over.
        shape.MarkGeometryPending(JobFence());
    }

    // A render queue with room for one node, standing for one frame. The scratch buffer takes its
    // pages from the queue's allocator, so the queue has to stay declared before it.
    struct Nodes
    {
        RenderNodeQueue queue;
        PagedScratchBuffer scratch;
        Nodes() : scratch(queue.pageAllocator) { queue.nodes.resize(1); }
        // Tests check that the result is 0 before they read or draw node 0; without a successful
        // call the node has no data to look at.
        int32_t Add(SpriteShapeRenderer& shape)
        {
            RenderNodePrepareContext context;
            context.scratch = &scratch;
            return shape.AddAsRenderNode(queue.nodes.data(), context);
        }
        // The node keeps its data behind an untyped pointer. The cast is unchecked and holds only
        // for a node that a sprite shape has filled in.
        const SpriteShapeNodeData& Data() const { return *static_cast<const SpriteShapeNodeData*>(queue.nodes[0].rendererData); }
    };

    TestRendererScene m_Scene;
    TestSpriteDevice m_Device;
    std::vector<int32_t> m_Objects;
};

TEST_F(SpriteShapeRendererTest, AGeometryNeverProducedAddsANodeThatDrawsNothing)
{
    SpriteShapeRenderer* shape = MakeShape();
    // The second frame uses a fresh queue with the same shape, so it shows that adding an empty
    // geometry once does not change what the next frame gets.
    for (int frame = 0; frame < 2; ++frame)
    {
        Nodes nodes;
        ASSERT_EQ(0, nodes.Add(*shape));
        EXPECT_EQ(0u, nodes.Data().subMeshCount);
        m_Device.ClearDrawnRanges();
        // The channel mask names the position alone, the one channel that Produce gives its
        // meshes.
        nodes.queue.nodes[0].draw(nodes.queue, 0, 1u << kShaderChannelVertex, 0);
        EXPECT_TRUE(m_Device.GetDrawnRanges().empty());
    }
}

TEST_F(SpriteShapeRendererTest, TextureRecordsFollowTheSpriteIndicesAndKeepTheirConventionThroughACompletion)
{
    Texture2D* shapeTexture = MakeTexture(64, 32);
    Texture2D* spriteTexture = MakeTexture(16, 8);
    TestSprite* sprite = NewObject<TestSprite>();
    m_Objects.push_back(sprite->GetInstanceID());
    sprite->renderData.textureInstanceID = spriteTexture->GetInstanceID();
    SpriteShapeRenderer* shape = MakeShape();
    shape->SetShapeTexture(shapeTexture->GetInstanceID());
    // The sprite at place 0 of this list is sprite index 1 in the records, because index 0 is
    // taken by the shape texture.
    shape->GetSprites().push_back(PPtr<Object>(sprite->GetInstanceID()));
    struct Case
    {
        std::vector<int32_t> indices;
        std::vector<int32_t> textureIDs;
    };
    // One shape runs through the cases in turn, so each production also has to replace the records
    // of the one before. The last case puts the shape texture third, and the checks after the loop
    // count on that when they read textures[2].
    const Case cases[] = {
        {{0, 2}, {int32_t(shapeTexture->GetTextureID().m_ID), 0}}, // only one sprite: index 2 names none
        {{0, 1}, {int32_t(shapeTexture->GetTextureID().m_ID), int32_t(spriteTexture->GetTextureID().m_ID)}},
        {{1, 1, 0}, {int32_t(spriteTexture->GetTextureID().m_ID), int32_t(spriteTexture->GetTextureID().m_ID), int32_t(shapeTexture->GetTextureID().m_ID)}},
    };
    for (const Case& c : cases)
    {
        Produce(*shape, c.indices, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0)));
        shape->EnsureGeometry(false);
        // Records rebuilt after the completion, and the completion of those records, both
        // keep sprite k on sprite k's texture.
        for (int round = 0; round < 2; ++round)
        {
            shape->RebuildTextureRecords();
            const SpriteShapeGeometry& geometry = shape->GetGeometry();
            ASSERT_EQ(c.indices.size(), geometry.textures.size());
            for (size_t i = 0; i < c.indices.size(); ++i)
            {
                EXPECT_EQ(c.textureIDs[i], geometry.textures[i].textureID) << i << " round " << round;
                // The indices must still be the producer's own numbers. If a completion shifted
                // them by one, round 0 could pass and round 1 would not.
                EXPECT_EQ(c.indices[i], geometry.spriteIndices[i]) << i << " round " << round;
            }
            // Nothing is written this time: the rebuilt records themselves go through another
            // completion.
            shape->MarkGeometryPending(JobFence());
            shape->EnsureGeometry(false);
        }
    }
    // A texture that does not resolve: zero texel sizes.
    const SpriteShapeGeometry& geometry = shape->GetGeometry();
    EXPECT_EQ(1.0f / 64, geometry.textures[2].texelWidth);
    shape->SetShapeTexture(0);
    shape->RebuildTextureRecords();
    // The geometry is fetched again instead of using the reference above, since a rebuild may move
    // the shape to another copy.
    EXPECT_EQ(0, shape->GetGeometry().textures[2].textureID);
    EXPECT_EQ(0.0f, shape->GetGeometry().textures[2].texelWidth);
}

TEST_F(SpriteShapeRendererTest, BoundsComeFromTheStoredFormAtLoadAndFromACompletedGeometryAtTheNextWillRender)
{
    SpriteShapeRenderer* shape = MakeShape();
    // The second vector is the extent, which is the part compared below.
    const AABB stored(Vector3f(1, 2, 0), Vector3f(3, 4, 0));
    shape->SetShapeLocalAABB(stored);
    shape->OnLoaded(0);
    EXPECT_EQ(Vector3f(0, 0, 0), shape->GetLocalAABB().m_Extent) << "mode 0 keeps the bounds";
    shape->OnLoaded(1);
    EXPECT_EQ(Vector3f(3, 4, 0), shape->GetLocalAABB().m_Extent);

    const AABB produced(Vector3f(-1, 0, 0), Vector3f(5, 6, 0));
    Produce(*shape, {0}, produced);
    EXPECT_FALSE(shape->EnsureGeometry(true));
    shape->EnsureGeometry(false);
    // Two sets of bounds are in play. The completion changes the shape's own, while the renderer's
    // stay at the stored extent until OnWillRenderObject brings them over.
    EXPECT_EQ(Vector3f(5, 6, 0), shape->GetShapeLocalAABB().m_Extent);
    EXPECT_EQ(Vector3f(3, 4, 0), shape->GetLocalAABB().m_Extent) << "not before the next OnWillRenderObject";
    shape->OnWillRenderObject();
    EXPECT_EQ(Vector3f(5, 6, 0), shape->GetLocalAABB().m_Extent);
    EXPECT_FALSE(shape->AreBoundsDirty());
}

TEST_F(SpriteShapeRendererTest, EverySubMeshIsDrawnWithItsTextureTheColourAndTheMaskInteraction)
{
    Texture2D* shapeTexture = MakeTexture(64, 32);
    struct Case
    {
        int32_t interaction;
        float enabled;
        bool stencil;
    };
    // Interaction 2 expects the mask value 1 and a stencil state for each draw; interaction 0
    // expects the value 0 and no stencil state at all.
    for (const Case c : {Case{2, 1.0f, true}, Case{0, 0.0f, false}})
    {
        SCOPED_TRACE(c.interaction);
        SpriteShapeRenderer* shape = MakeShape();
        shape->SetShapeTexture(shapeTexture->GetInstanceID());
        shape->SetMaskInteraction(c.interaction);
        shape->SetColor(ColorRGBAf(1, 0.5f, 0, 1));
        Produce(*shape, {0, 0}, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0)));
        shape->EnsureGeometry(false);
        shape->RebuildTextureRecords();
        Nodes nodes;
        ASSERT_EQ(0, nodes.Add(*shape));
        ASSERT_EQ(2u, nodes.Data().subMeshCount);
        for (int i = 0; i < 2; ++i)
        {
            const SpriteShapeNodeEntry& entry = nodes.Data().Entries()[i];
            EXPECT_EQ(int32_t(shapeTexture->GetTextureID().m_ID), entry.textureID);
            // The four values are 1/width, 1/height, width and height. With sides of 64 and 32 the
            // fractions are exact in a float, so plain equality works.
            EXPECT_EQ(1.0f / 64, entry.texelSize[0]);
            EXPECT_EQ(1.0f / 32, entry.texelSize[1]);
            EXPECT_EQ(64.0f, entry.texelSize[2]);
            EXPECT_EQ(32.0f, entry.texelSize[3]);
        }
        m_Device.ClearDrawnRanges();
        // The device is shared by both cases. Without this reset the state left by interaction 2
        // would still be there when interaction 0 expects null.
        m_Device.lastStencil = nullptr;
        m_Device.maskInteractionEnabled.clear();
        m_Device.rendererColors.clear();
        nodes.queue.nodes[0].draw(nodes.queue, 0, 1u << kShaderChannelVertex, 0);
        ASSERT_EQ(2u, m_Device.GetDrawnRanges().size());
        EXPECT_EQ(12u, m_Device.GetDrawnRanges()[1].range.firstIndexByte);
        EXPECT_EQ((std::vector<float>{c.enabled, c.enabled}), m_Device.maskInteractionEnabled);
        ASSERT_EQ(2u, m_Device.rendererColors.size());
        // The green value passes through eight bits: 0.5 * 255 is 127.5, which becomes 128, so 128
        // / 255 comes back and not 0.5.
        EXPECT_EQ(Vector4f(1, 128 / 255.0f, 0, 1), m_Device.rendererColors[0]);
        EXPECT_EQ(c.stencil ? SpriteShapeRenderer::GetMaskInteractionState(kSpriteMaskInteractionVisibleOutsideMask) : nullptr, m_Device.lastStencil);
    }
}

TEST_F(SpriteShapeRendererTest, ANodeKeepsDrawingTheGeometryItTookWhileANewOneIsWritten)
{
    SpriteShapeRenderer* shape = MakeShape();
    Produce(*shape, {0}, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0)));
    Nodes nodes;
    ASSERT_EQ(0, nodes.Add(*shape));
    const SpriteShapeGeometry* drawn = nodes.Data().geometry;
    // One reference belongs to the shape and one to the node.
    EXPECT_EQ(2, drawn->GetRefCount());
    // Rebuilding the records while the node holds the geometry works on a copy that keeps
    // the mesh.
    shape->RebuildTextureRecords();
    EXPECT_NE(drawn, &shape->GetGeometry());
    EXPECT_EQ(1u, shape->GetGeometry().mesh->subMeshes.size());
    EXPECT_EQ(1u, shape->GetGeometry().spriteIndices.size());
    // Two sub-meshes now, and one record fewer than sub-meshes: the entries are untextured.
    Produce(*shape, {0, 0, 0}, AABB(Vector3f(0, 0, 0), Vector3f(2, 2, 0)));
    EXPECT_NE(drawn, &shape->GetGeometry()) << "a shared geometry is copied before it is written";
    EXPECT_EQ(1u, drawn->mesh->subMeshes.size());
    EXPECT_EQ(3u, shape->GetGeometry().mesh->subMeshes.size());
    // The shape has moved on to its own copy, so the node's reference is the only one left and is
    // what keeps this geometry alive.
    EXPECT_EQ(1, drawn->GetRefCount());
    // The node is the last holder of the old geometry, so `drawn` is not read after this point.
    nodes.queue.Cleanup(false);

    shape->EnsureGeometry(false);
    shape->GetWritableGeometry()->textures.resize_initialized(1, SpriteShapeTextureRecord());
    // This gives back the reference taken on the line above. No node shares the geometry now, so
    // both getters lead to the same object; the cast is needed because this one returns it const.
    const_cast<SpriteShapeGeometry&>(shape->GetGeometry()).Release();
    Nodes next;
    ASSERT_EQ(0, next.Add(*shape));
    ASSERT_EQ(3u, next.Data().subMeshCount);
    for (int i = 0; i < 3; ++i)
    {
        // One record stands against three sub-meshes, and all three entries are expected with
        // texture 0 and zero texel sizes, including the first.
        EXPECT_EQ(0, next.Data().Entries()[i].textureID);
        EXPECT_EQ(0.0f, next.Data().Entries()[i].texelSize[3]);
    }
}

TEST_F(SpriteShapeRendererTest, TheStoredFormKeepsColourMaskTexturesSpritesAndBounds)
{
    Texture2D* texture = MakeTexture(8, 8);
    SpriteShapeRenderer* shape = MakeShape();
    shape->SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
    shape->SetMaskInteraction(1);
    shape->SetShapeTexture(texture->GetInstanceID());
    // The list only has to keep the id, so a texture serves as well as a sprite here.
    shape->GetSprites().push_back(PPtr<Object>(texture->GetInstanceID()));
    shape->SetShapeLocalAABB(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBytes(*shape, bytes, 0);
    // The second shape is not reset, so the values checked below have to come from the stream.
    SpriteShapeRenderer* back = Add<SpriteShapeRenderer>(MakeGameObject("back"));
    StreamReadTransfer reader(bytes.data(), bytes.size());
    back->ReadFromStream(reader);
    EXPECT_FALSE(reader.HasFailed());
    EXPECT_EQ(0.5f, back->GetColor().g);
    EXPECT_EQ(1, back->GetMaskInteraction());
    ASSERT_EQ(1u, back->GetSprites().size());
    EXPECT_EQ(texture->GetInstanceID(), back->GetSprites()[0].GetInstanceID());
    EXPECT_EQ(Vector3f(4, 5, 6), back->GetShapeLocalAABB().m_Extent);
}

TEST_F(SpriteShapeRendererTest, TheDeviceGoingReleasesEveryShapesBuffersAndTheNextOneGetsThemAgain)
{
    // Two shapes are used because the callbacks have to reach each of them, not just the one made
    // last.
    SpriteShapeRenderer* first = MakeShape();
    SpriteShapeRenderer* second = MakeShape();
    Produce(*first, {0, 0}, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0)));
    Produce(*second, {0}, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0)));
    first->EnsureGeometry(false);
    second->EnsureGeometry(false);
    // The count covers the buffers of both shapes, and the restart must arrive at exactly this
    // number again: fewer would mean a shape was left out, more that a buffer was made twice.
    const int uploaded = m_Device.GetLiveBufferCount();
    ASSERT_GT(uploaded, 0);

    GfxDeviceCleanupCallbacks().Invoke();
    EXPECT_EQ(0, m_Device.GetLiveBufferCount());
    for (int32_t interaction = 0; interaction < 3; ++interaction)
        EXPECT_EQ(nullptr, SpriteShapeRenderer::GetMaskInteractionState(interaction)) << interaction;

    // Produce is not called again, so the new buffers have to be filled from the data the shapes
    // still hold.
    GfxDeviceStartupCallbacks().Invoke();
    EXPECT_EQ(uploaded, m_Device.GetLiveBufferCount());
    for (int32_t interaction = 0; interaction < 3; ++interaction)
        EXPECT_NE(nullptr, SpriteShapeRenderer::GetMaskInteractionState(interaction)) << interaction;
    // The shape draws from its new buffers.
    Nodes nodes;
    ASSERT_EQ(0, nodes.Add(*first));
    m_Device.ClearDrawnRanges();
    nodes.queue.nodes[0].draw(nodes.queue, 0, 1u << kShaderChannelVertex, 0);
    EXPECT_EQ(2u, m_Device.GetDrawnRanges().size());
    nodes.queue.Cleanup(false);
}

// A node draws its one prepared input once per sub-mesh. From one frame to the next the
// node in the same place of the queue may be another shape's, with other buffers, and
// through a threaded client the device must still get each frame's own input, exactly as
// when called directly.
TEST_F(SpriteShapeRendererTest, AnotherShapesNodeInTheNextFrameReachesTheDeviceThroughAThreadedClient)
{
    SpriteShapeRenderer* shapes[] = {MakeShape(), MakeShape()};
    for (SpriteShapeRenderer* shape : shapes)
    {
        Produce(*shape, {0, 0, 0}, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0)));
        shape->EnsureGeometry(false);
    }
    const DrawsDirectAndThreaded draws = DrawDirectlyAndThroughAThreadedClient([&](GfxDevice& device) {
        for (SpriteShapeRenderer* shape : shapes)
        {
            // Each shape gets a queue of its own, so the second shape's node lands in the same
            // place that the first one's had, as it would in the next frame.
            Nodes nodes;
            ASSERT_EQ(0, nodes.Add(*shape));
            // The device under test is installed for the draw alone. Adding the node and cleaning
            // up the queue both run with the fixture's device.
            SetGfxDevice(&device);
            nodes.queue.nodes[0].draw(nodes.queue, 0, 1u << kShaderChannelVertex, 0);
            SetGfxDevice(&m_Device);
            nodes.queue.Cleanup(false);
        }
    });
    ASSERT_EQ(draws.direct.size(), 2u * 3u);
    // Draws 0 to 2 are the first shape's and 3 to 5 the second's. If both used one index buffer,
    // input left over from the first frame would go unnoticed in the comparison below.
    EXPECT_NE(draws.direct[0][0], draws.direct[3][0]) << "the shapes have index buffers of their own";
    EXPECT_EQ(draws.threaded, draws.direct);
}
} // namespace
