// The sprite mask: its two bound keys (the whole range, or a custom back and front bound
// with the back bound clamped to the front), bad sorting-layer IDs, the reset, the cutoff
// kept in 0..1, following its sprite through the sprite's user list, and its two render
// nodes: added together on every path, holding the sprite's mesh and GPU buffers for their
// frame, and raising then lowering the stencil so that overlapping masks add up.

#include "Modules/SpriteMask/SpriteMask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/2D/Sprite/SpriteDrawing.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/2D/SpriteRendererNodeData.h"
#include "Runtime/2D/TestSprite.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/TagManager/TagManager.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/GfxDeviceCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/RenderScene/RenderNodePreparation.h"
#include "Runtime/Graphics/RenderScene/TestRendererScene.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/PageAllocator.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// A quad mesh with its vertex data, indices and one sub-mesh.
SharedMeshData* NewMaskQuad()
{
    // The new mesh starts with one reference, which passes to the caller. The fixture keeps it in
    // m_Mesh and gives it up in TearDown.
    SharedMeshData* mesh = NuvroNew<SharedMeshData>(kMemSprites, kMemSprites);
    // Four vertices with a position channel and no other. No coordinates are written here, because
    // the tests look at references, buffers and index counts rather than at shapes.
    mesh->m_VertexData.Resize(4, 1u << kShaderChannelVertex, 0, DefaultStreamsLayout, DefaultChannelsLayout);
    const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
    // The index buffer is sized in bytes: six 16-bit indices make 12.
    mesh->m_IndexBuffer.resize_initialized(12, 0);
    std::memcpy(mesh->m_IndexBuffer.data(), indices, 12);
    SharedMeshSubMesh subMesh;
    subMesh.indexCount = 6;
    subMesh.vertexCount = 4;
    mesh->subMeshes.push_back(subMesh);
    mesh->RefreshView();
    return mesh;
}

// Puts a recording device, a test scene and the stencil states in place around each test, and owns
// the one quad mesh that the test sprites share. What SetUp installs globally points at members of
// this object, so TearDown has to take it out again.
class SpriteMaskTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        // SpriteMask derives from Renderer, so the base class is registered before it.
        RegisterRendererClass();
        RegisterSpriteRendererClass();
        RegisterSpriteMaskClass();
        RegisterTestSpriteClass();
    }
    void SetUp() override
    {
        // The worker count is set before the job system starts. TearDown sets it back to -1 only
        // after the job system has been cleaned up.
        SetJobWorkerCountOverride(0);
        InitJobSystem();
        GameObjectTest::SetUp();
        SetRendererScene(&m_Scene);
        SetGfxDevice(&m_Device);
        // The states are made on the current device, so this comes after SetGfxDevice. It is
        // called directly because SetUp does not invoke the device start-up callbacks.
        SpriteMask::CreateStencilStates();
        // These are the states of the renderers that test against a mask, not those of the masks
        // themselves. The overlap test reads them through GetSpriteMaskStencilState.
        CreateSpriteMaskStencilStates();
        InstallSpriteDrawing();
        m_Mesh = NewMaskQuad();
    }
    void TearDown() override
    {
        // Sprites are looked up by instance ID because a test may already have destroyed one. Its
        // ID then gives null and is skipped, where a kept pointer would dangle.
        for (int32_t id : m_SpriteIDs)
            if (Object* sprite = Object::IDToPointer(id))
                DestroyObjectImmediate(sprite);
        GameObjectTest::TearDown();
        // MakeLayers runs only in the tests that need layers, so m_Tags can still be null here.
        if (m_Tags != nullptr)
            SetManagerInContext(kTagManager, nullptr);
        if (m_Buffers != nullptr)
        {
            // The GPU buffers are released while the device is still alive, then the fixture's own
            // reference goes. Tests that did not call GiveBuffers have none.
            m_Buffers->ReleaseAll(m_Device);
            m_Buffers->Release();
        }
        m_Mesh->Release();
        // The services and draw routines are global. Clearing them keeps hooks set by one test,
        // such as holdGpuMesh and dropGpuMesh, from reaching the next.
        GetSpriteRenderingServices() = SpriteRenderingServices();
        SpriteRendererDrawRoutine() = nullptr;
        SpriteRendererBatchRoutine() = nullptr;
        SetGfxDevice(nullptr);
        SetRendererScene(nullptr);
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
    }
    // Sorting layers "Back" (value -1, ID 12), "Default" (0, ID 0), "Front" (1, ID 77),
    // "Top" (2, ID 90).
    void MakeLayers()
    {
        m_Tags = NewObject<TagManager>();
        // The mask's setters look unique IDs up in the tag manager of the current context, so it
        // has to be installed before a test sets a layer by ID.
        SetManagerInContext(kTagManager, m_Tags);
        dynamic_array<SortingLayerEntry> layers;
        // A layer's value is its distance from "Default" in this list, not its ID: "Back" is one
        // entry before it, giving -1, and "Top" two entries after it, giving 2. Reordering the
        // entries changes the values the tests expect.
        layers.push_back(SortingLayerEntry{"Back", 12});
        layers.push_back(SortingLayerEntry{"Default", 0});
        layers.push_back(SortingLayerEntry{"Front", 77});
        layers.push_back(SortingLayerEntry{"Top", 90});
        m_Tags->SetSortingLayers(layers);
    }
    TestSprite* MakeSprite()
    {
        TestSprite* sprite = NewObject<TestSprite>();
        sprite->rect = Rectf(0, 0, 100, 50);
        // The second vector is the half size, so the box is 1 by 0.5 units. The sprite-following
        // test expects the 0.5 in the mask's local bounds.
        sprite->bounds = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.25f, 0));
        // The sprite borrows the mesh without adding a reference. The tests that count references
        // rely on this: with no nodes alive the count is 1, the fixture's own.
        sprite->meshData = m_Mesh;
        m_SpriteIDs.push_back(sprite->GetInstanceID());
        return sprite;
    }
    SpriteMask* MakeMask(TestSprite* sprite)
    {
        GameObject* gameObject = MakeGameObject("mask");
        SpriteMask* mask = Add<SpriteMask>(gameObject);
        // The defaults and Reset come before activation, and Reset is also what gives the mask its
        // material. The sprite is set last, on an active mask; with null the mask stays without
        // one.
        mask->ResetToDefaults();
        mask->Reset();
        gameObject->Activate();
        if (sprite != nullptr)
            mask->SetSprite(sprite->GetInstanceID());
        return mask;
    }
    // Gives the sprites' mesh GPU buffers, as an upload leaves them, and the node
    // references to hold them by.
    void GiveBuffers(TestSprite* sprite)
    {
        // The buffers are built on the first call and kept in m_Buffers, so further sprites share
        // them.
        if (m_Buffers == nullptr)
        {
            m_Buffers = MeshBuffers::Create(kMemSprites);
            const VertexData& vertices = m_Mesh->m_VertexData;
            GfxBufferDesc desc;
            // The byte size is the vertex count times the stride of stream 0, the one stream
            // uploaded.
            desc.size = size_t(vertices.GetVertexCount()) * vertices.GetStream(0).stride;
            desc.target = kGfxBufferTargetVertex;
            desc.stride = vertices.GetStream(0).stride;
            m_Buffers->UpdateStream(m_Device, 0, desc, vertices.GetData(), "Sprite-Mesh-VB");
            GfxBufferDesc indexDesc;
            indexDesc.size = 12;
            indexDesc.target = kGfxBufferTargetIndex;
            indexDesc.stride = 2;
            m_Buffers->UpdateIndexBuffer(m_Device, indexDesc, m_Mesh->m_IndexBuffer.data(), "Sprite-Mesh-IB");
            VertexChannelsInfo layout;
            // The layout is copied for all channels, those the mesh lacks included, so that the
            // vertex format describes the uploaded stream exactly.
            for (int c = 0; c < kShaderChannelCount; ++c)
                layout.channels[c] = vertices.GetChannel(c);
            m_Buffers->m_VertexFormat = GetMeshVertexFormatManager().GetVertexFormat(layout);
        }
        // A plain pointer, like meshData: the fixture holds the reference, and nodes add their own
        // through the services' holdGpuMesh.
        sprite->gpuMesh = m_Buffers;
    }

    TestRendererScene m_Scene;
    RecordingGfxDevice m_Device;
    SharedMeshData* m_Mesh = nullptr;
    // Stays null until GiveBuffers runs.
    MeshBuffers* m_Buffers = nullptr;
    TagManager* m_Tags = nullptr;
    std::vector<int32_t> m_SpriteIDs;
};

// Nodes for masks added one at a time, with room for both nodes of each.
struct MaskNodeQueue
{
    // Must be declared before scratch, which is constructed from this queue's page allocator.
    // Members are destroyed in reverse order, so scratch also goes before the allocator it uses.
    RenderNodeQueue queue;
    PagedScratchBuffer scratch;

    MaskNodeQueue() : scratch(queue.pageAllocator) { queue.nodes.resize(2); }
    int32_t Add(SpriteMask& mask)
    {
        // The context keeps its default node index of 0, so a mask's pair lands in nodes 0 and 1
        // and a successful call returns 1. Adding a second mask would write over the first one's
        // pair.
        RenderNodePrepareContext context;
        context.scratch = &scratch;
        return mask.AddAsRenderNode(queue.nodes.data(), context);
    }
    // Valid only after an Add that did not return -1, since a node that was not filled has no
    // renderer data to read.
    const SpriteMaskNodeData& Data(size_t node) const { return *static_cast<const SpriteMaskNodeData*>(queue.nodes[node].rendererData); }
};

TEST_F(SpriteMaskTest, TheBoundsGiveTheNodesKeysAndTheBackBoundNeverPassesTheFront)
{
    MakeLayers();
    SpriteMask* mask = MakeMask(MakeSprite());
    EXPECT_EQ(0u, mask->GetItemSortKey(kSpriteMaskBack)) << "the whole range";
    EXPECT_EQ(0xFFFFFFFFu, mask->GetItemSortKey(kSpriteMaskFront));

    mask->SetCustomRangeActive(true);
    // The front bound is raised first. With the front still at order 0, a back order of 5 would
    // lie past it and be clamped to 0, and raising the front afterwards would not bring the 5
    // back.
    mask->SetRangeSortingOrder(kSpriteMaskFront, 10);
    mask->SetRangeSortingOrder(kSpriteMaskBack, 5);
    EXPECT_EQ(MakeRendererSortKey(0, 10), mask->GetItemSortKey(kSpriteMaskFront));
    EXPECT_EQ(MakeRendererSortKey(0, 5), mask->GetItemSortKey(kSpriteMaskBack));
    // Renderers sorted between the bounds are affected, those before or after are not.
    const struct
    {
        int16_t layer, order;
        // The layer outweighs the order: (-1, 50) sorts before the back bound (0, 5) although 50
        // is the larger order, and (1, -50) sorts after the front bound (0, 10) although -50 is
        // the smaller.
        bool inside;
    } renderers[] = {{0, 3, false}, {0, 7, true}, {0, 12, false}, {-1, 50, false}, {1, -50, false}};
    for (const auto& r : renderers)
    {
        const uint32_t key = MakeRendererSortKey(r.layer, r.order);
        EXPECT_EQ(r.inside, key > mask->GetItemSortKey(kSpriteMaskBack) && key < mask->GetItemSortKey(kSpriteMaskFront)) << r.layer << " " << r.order;
    }

    // Clamping: front (0, 3); a back bound set to (layer 2, order 7) becomes (0, 3), and
    // a back order of 9 on the same layer becomes 3.
    mask->SetRangeSortingOrder(kSpriteMaskFront, 3);
    mask->SetRangeSortingLayerID(kSpriteMaskBack, 90);
    mask->SetRangeSortingOrder(kSpriteMaskBack, 7);
    EXPECT_EQ(0, mask->GetRangeSortingLayer(kSpriteMaskBack));
    EXPECT_EQ(3, mask->GetRangeSortingOrder(kSpriteMaskBack));
    mask->SetRangeSortingOrder(kSpriteMaskBack, 9);
    EXPECT_EQ(3, mask->GetRangeSortingOrder(kSpriteMaskBack));
    // A later front layer lets the back bound keep its own.
    mask->SetRangeSortingLayerID(kSpriteMaskFront, 77);
    // The front bound is now (1, 3). The back bound (-1, 9) may keep its order 9, though 9 is more
    // than 3, because its layer already places it earlier.
    mask->SetRangeSortingLayerID(kSpriteMaskBack, 12);
    mask->SetRangeSortingOrder(kSpriteMaskBack, 9);
    EXPECT_EQ(-1, mask->GetRangeSortingLayer(kSpriteMaskBack));
    EXPECT_EQ(9, mask->GetRangeSortingOrder(kSpriteMaskBack));
    // Changing the front layer leaves its order at 3.
    EXPECT_EQ(MakeRendererSortKey(1, 3), mask->GetItemSortKey(kSpriteMaskFront));
}

TEST_F(SpriteMaskTest, ALayerThatIsNoUniqueIDIsReportedWithItsBoundAndChangesNothing)
{
    MakeLayers();
    SpriteMask* mask = MakeMask(MakeSprite());
    // Moves the front off layer 0, so that a rejected ID which wrongly reset the layer would show
    // up in the check at the end.
    mask->SetRangeSortingLayerID(kSpriteMaskFront, 77);
    for (int bound : {kSpriteMaskFront, kSpriteMaskBack})
    {
        LogCapture log;
        // 2 is the value of the layer "Top" but the unique ID of none, which is the mix-up the
        // message warns about.
        mask->SetRangeSortingLayerID(bound, 2);
        // The log is captured anew for each bound, so the count covers one call. The message ends
        // in the bound's number, 1 for the front and 0 for the back.
        EXPECT_EQ(1, log.Count("Invalid layer id. Please use the unique id of the layer (which is not the same as its index in the list). UniqueID : 2 Node : " +
                               std::to_string(bound)));
    }
    EXPECT_EQ(1, mask->GetRangeSortingLayer(kSpriteMaskFront));
    EXPECT_EQ(0, mask->GetRangeSortingLayer(kSpriteMaskBack));
}

TEST_F(SpriteMaskTest, ResetTurnsTheRangeOffAndPutsBothBoundsOnTheDefaultLayer)
{
    MakeLayers();
    SpriteMask* mask = MakeMask(MakeSprite());
    mask->SetCustomRangeActive(true);
    mask->SetRangeSortingLayerID(kSpriteMaskFront, 90);
    mask->SetRangeSortingOrder(kSpriteMaskFront, 4);
    // Layer 1 lies before the front bound (2, 4), so the back bound is not clamped and Reset has a
    // changed value to undo on both bounds.
    mask->SetRangeSortingLayerID(kSpriteMaskBack, 77);
    mask->SetSpriteSortPoint(1);
    mask->Reset();
    EXPECT_FALSE(mask->IsCustomRangeActive());
    for (int bound : {kSpriteMaskFront, kSpriteMaskBack})
    {
        EXPECT_EQ(0, mask->GetRangeSortingLayer(bound));
        EXPECT_EQ(0, mask->GetRangeSortingOrder(bound));
    }
    EXPECT_EQ(0, mask->GetSpriteSortPoint());
    // With the range off, the key is the lowest possible one and no longer comes from the bound's
    // layer and order, even though both are now 0.
    EXPECT_EQ(0u, mask->GetItemSortKey(kSpriteMaskBack));
    // MakeMask has already called Reset once, so this also shows that a second Reset does not add
    // another material.
    EXPECT_EQ(1u, mask->GetMaterialCount());
}

TEST_F(SpriteMaskTest, TheCutoffIsKeptInZeroToOneAndReachesTheShader)
{
    SpriteMask* mask = MakeMask(MakeSprite());
    for (const auto& c : {std::pair<float, float>{1.5f, 1.0f}, {-0.5f, 0.0f}, {0.4f, 0.4f}})
    {
        // The setter stores the number as given; CheckConsistency is what brings it into range,
        // 1.5 to 1 and -0.5 to 0.
        mask->SetAlphaCutoff(c.first);
        mask->CheckConsistency();
        EXPECT_EQ(c.second, mask->GetAlphaCutoff());
    }
    // The loop ends with 0.4, so that is the value the sheet should receive.
    mask->UpdateMaskProperties();
    const ShaderPropertySheet* sheet = mask->GetPropertySheet();
    ASSERT_NE(nullptr, sheet);
    const int cutoff = sheet->FindPropertyIndex(GetPropertyNameID("_Cutoff"), kShaderPropFloat);
    // A missing property gives a negative index, so the test stops here rather than read the sheet
    // with it.
    ASSERT_GE(cutoff, 0);
    EXPECT_FLOAT_EQ(0.4f, sheet->GetFloat(cutoff));
}

TEST_F(SpriteMaskTest, TheMaskFollowsItsSpriteAndAddsNoNodesWithoutOne)
{
    SpriteMask* none = MakeMask(nullptr);
    MaskNodeQueue empty;
    EXPECT_EQ(-1, none->AddAsRenderNode(empty.queue.nodes.data(), RenderNodePrepareContext{0.0f, 0, &empty.scratch, nullptr, true}));
    // A mask without a sprite returns before it touches the node, so the renderer data is still
    // null.
    EXPECT_EQ(nullptr, empty.queue.nodes[0].rendererData);

    TestSprite* sprite = MakeSprite();
    SpriteMask* mask = MakeMask(sprite);
    // The mask is listed under its SpriteUser base, which need not share the address of the whole
    // object; the cast recovers the SpriteMask for the comparison.
    EXPECT_EQ(mask, dynamic_cast<SpriteMask*>(sprite->users.at(0)));
    EXPECT_EQ(0.5f, mask->GetLocalAABB().m_Extent.x);
    // The sprite going away leaves the mask without one: it adds nothing.
    DestroyObjectImmediate(sprite);
    // The sprite tells its users that it is going, and OnSpriteDestroyed clears the pointer.
    // Otherwise the mask would keep the address of a destroyed object.
    EXPECT_EQ(nullptr, mask->GetHeldSprite());
    MaskNodeQueue nodes;
    EXPECT_EQ(-1, nodes.Add(*mask));
    // A new sprite is followed again.
    TestSprite* next = MakeSprite();
    mask->SetSprite(next->GetInstanceID());
    EXPECT_EQ(next, dynamic_cast<TestSprite*>(mask->GetHeldSprite()));
    EXPECT_EQ(1, nodes.Add(*mask));
}

TEST_F(SpriteMaskTest, BothNodesHoldTheSpritesMeshAndBuffersAndRaiseThenLowerTheStencil)
{
    TestSprite* sprite = MakeSprite();
    GiveBuffers(sprite);
    // The hooks must be in place before the nodes are added, because adding takes the references
    // and cleaning up the queue drops them.
    GetSpriteRenderingServices().holdGpuMesh = [](void* buffers) { static_cast<MeshBuffers*>(buffers)->AddRef(); };
    GetSpriteRenderingServices().dropGpuMesh = [](void* buffers) { static_cast<MeshBuffers*>(buffers)->Release(); };
    SpriteMask* mask = MakeMask(sprite);
    // Counted once the mask has its sprite, so the differences below come from the nodes alone.
    const int meshes = m_Mesh->RefCount();
    const int buffers = m_Buffers->GetRefCount();
    {
        MaskNodeQueue nodes;
        ASSERT_EQ(1, nodes.Add(*mask));
        // Two more, not one: each node holds its own reference, so either can be cleaned up
        // without regard to the other.
        EXPECT_EQ(meshes + 2, m_Mesh->RefCount());
        EXPECT_EQ(buffers + 2, m_Buffers->GetRefCount());
        EXPECT_EQ(1, nodes.Data(0).increment);
        EXPECT_EQ(0, nodes.Data(1).increment);
        EXPECT_EQ(0u, nodes.queue.nodes[0].data.sortKey);
        EXPECT_EQ(0xFFFFFFFFu, nodes.queue.nodes[1].data.sortKey);

        // Drawn ranges are cleared once and pile up over both draws, while the calls are cleared
        // before each draw. That gives two ranges in all and one stencil change per node.
        m_Device.ClearDrawnRanges();
        for (uint32_t n = 0; n < 2; ++n)
        {
            m_Device.ClearCalls();
            nodes.queue.nodes[n].draw(nodes.queue, n, 1u << kShaderChannelVertex, 0);
            EXPECT_EQ(1, m_Device.CountCalls("SetStencilState"));
        }
        ASSERT_EQ(2u, m_Device.GetDrawnRanges().size());
        EXPECT_EQ(m_Buffers->m_Streams[0].buffer, m_Device.GetDrawnRanges()[0].vertexBuffer);
        EXPECT_EQ(6u, m_Device.GetDrawnRanges()[1].range.indexCount);
        // Runs the nodes' cleanup callbacks, after which both counts must be back at their
        // starting values.
        nodes.queue.Cleanup(false);
        EXPECT_EQ(meshes, m_Mesh->RefCount());
        EXPECT_EQ(buffers, m_Buffers->GetRefCount());
    }
    // The two stencil states: always pass, saturating increment and decrement.
    const DeviceStencilState* increment = SpriteMask::GetStencilState(true);
    const DeviceStencilState* decrement = SpriteMask::GetStencilState(false);
    ASSERT_NE(nullptr, increment);
    ASSERT_NE(nullptr, decrement);
    for (const DeviceStencilState* state : {increment, decrement})
    {
        EXPECT_TRUE(state->sourceState.stencilEnable);
        EXPECT_EQ(0xFF, state->sourceState.readMask);
        EXPECT_EQ(0xFF, state->sourceState.writeMask);
        EXPECT_EQ(8, state->sourceState.stencilFuncFront);
        EXPECT_EQ(0, state->sourceState.stencilFailOpFront);
        EXPECT_EQ(0, state->sourceState.stencilZFailOpBack);
    }
    EXPECT_EQ(3, increment->sourceState.stencilPassOpFront);
    EXPECT_EQ(4, decrement->sourceState.stencilPassOpBack);
}

// An 8-bit stencil over a row of cells, driven by the stencil states the draws bind.
struct SoftwareStencil
{
    std::vector<uint8_t> cells;
    explicit SoftwareStencil(size_t count) : cells(count, 0) {}

    // Both ends of the range are included. The sums are done in int and then limited, so 255 stays
    // 255 and 0 stays 0 instead of wrapping round.
    void Write(const GfxStencilState& state, size_t first, size_t last)
    {
        for (size_t c = first; c <= last; ++c)
        {
            if (state.stencilPassOpFront == 3)
                cells[c] = uint8_t(std::min(cells[c] + 1, 255));
            else if (state.stencilPassOpFront == 4)
                cells[c] = uint8_t(std::max(cells[c] - 1, 0));
        }
    }
    bool Passes(const GfxStencilState* state, int reference, size_t cell) const
    {
        // No state, or one with the stencil turned off, means there is no test to fail.
        if (state == nullptr || !state->stencilEnable)
            return true;
        const int value = cells[cell] & state->readMask;
        switch (state->stencilFuncFront)
        {
            // Compares the reference with the stored value, in that order. With reference 1, this
            // case passes cells at 1 or more and the next one passes only cells at 0.
            case 4: return reference <= value;
            case 5: return reference > value;
            default: return true;
        }
    }
};

TEST_F(SpriteMaskTest, OverlappingMasksAddUpAndEachInteractionSeesItsSide)
{
    // Two masks over cells 0-4 and 3-7, drawn in the camera's key order around a renderer
    // of the default layer: both increments, the renderer, both decrements.
    TestSprite* sprite = MakeSprite();
    SpriteMask* first = MakeMask(sprite);
    SpriteMask* second = MakeMask(sprite);
    struct Draw
    {
        uint32_t key;
        const DeviceStencilState* state;
        size_t from, to;
        bool renderer;
    };
    std::vector<Draw> draws;
    // The covered cells are chosen here and have nothing to do with the sprite's bounds. Cells 3
    // and 4 lie under both masks.
    const size_t cover[2][2] = {{0, 4}, {3, 7}};
    int m = 0;
    for (SpriteMask* mask : {first, second})
    {
        draws.push_back({mask->GetItemSortKey(kSpriteMaskBack), SpriteMask::GetStencilState(true), cover[m][0], cover[m][1], false});
        draws.push_back({mask->GetItemSortKey(kSpriteMaskFront), SpriteMask::GetStencilState(false), cover[m][0], cover[m][1], false});
        ++m;
    }
    // The renderer writes nothing, so its state and cells go unused; its entry only marks when to
    // look at the stencil.
    draws.push_back({MakeRendererSortKey(0, 0), nullptr, 0, 0, true});
    // Both increments share key 0 and both decrements the highest key, so the renderer at (0, 0)
    // falls between the pairs. A stable sort keeps equal keys in the order they were added.
    std::stable_sort(draws.begin(), draws.end(), [](const Draw& a, const Draw& b) { return a.key < b.key; });
    SoftwareStencil stencil(8);
    std::vector<uint8_t> seen;
    for (const Draw& draw : draws)
    {
        if (draw.renderer)
        {
            // A copy, because the decrements that follow change the cells.
            seen = stencil.cells;
            continue;
        }
        stencil.Write(draw.state->sourceState, draw.from, draw.to);
    }
    // The first mask adds 1 to cells 0-4 and the second adds 1 to cells 3-7, so the two shared
    // cells reach 2.
    EXPECT_EQ((std::vector<uint8_t>{1, 1, 1, 2, 2, 1, 1, 1}), seen);
    // Both increments come before either decrement, so no cell is lowered below 0 and limited
    // there, and the counts cancel exactly.
    EXPECT_EQ(std::vector<uint8_t>(8, 0), stencil.cells) << "every mask closes again";
    SoftwareStencil atRenderer(8);
    atRenderer.cells = seen;
    // The two masks cover all eight cells between them, so an unmasked one has to be made by hand.
    atRenderer.cells[0] = 0; // a cell under no mask
    const GfxStencilState* inside = &GetSpriteMaskStencilState(kSpriteMaskInteractionVisibleInsideMask)->sourceState;
    const GfxStencilState* outside = &GetSpriteMaskStencilState(kSpriteMaskInteractionVisibleOutsideMask)->sourceState;
    // The inside test asks for 1 <= 2, which holds, and the outside test for 1 > 2, which does
    // not. In cell 0 the results swap: 1 <= 0 fails and 1 > 0 passes.
    EXPECT_TRUE(atRenderer.Passes(inside, 1, 3)) << "under both masks (2)";
    EXPECT_FALSE(atRenderer.Passes(outside, 1, 3));
    EXPECT_TRUE(atRenderer.Passes(inside, 1, 1));
    EXPECT_FALSE(atRenderer.Passes(inside, 1, 0));
    EXPECT_TRUE(atRenderer.Passes(outside, 1, 0));
}

// Masks as visible entries of the renderer scene's source: every mask fills two nodes.
TEST_F(SpriteMaskTest, TheStencilStatesAreForgottenWithTheDeviceAndMadeOnTheNextOne)
{
    ASSERT_NE(nullptr, SpriteMask::GetStencilState(true));
    ASSERT_NE(nullptr, SpriteMask::GetStencilState(false));
    // The states belong to the device, so they must be forgotten with it; a pointer kept past this
    // would refer to a device that is gone.
    GfxDeviceCleanupCallbacks().Invoke();
    EXPECT_EQ(nullptr, SpriteMask::GetStencilState(true));
    EXPECT_EQ(nullptr, SpriteMask::GetStencilState(false));

    RecordingGfxDevice next;
    SetGfxDevice(&next);
    GfxDeviceStartupCallbacks().Invoke();
    // One state for raising and one for lowering the stencil, made by the start-up callbacks
    // without a direct call to CreateStencilStates.
    EXPECT_EQ(2, next.CountCalls("CreateStencilState"));
    EXPECT_NE(nullptr, SpriteMask::GetStencilState(true));
    EXPECT_NE(nullptr, SpriteMask::GetStencilState(false));
    // The second device is local to this test, so its states are forgotten and the fixture's
    // device is put back before it goes out of scope.
    GfxDeviceCleanupCallbacks().Invoke();
    SetGfxDevice(&m_Device);
    // Makes the states again on the fixture's device, leaving things as SetUp did.
    SpriteMask::CreateStencilStates();
}

TEST_F(SpriteMaskTest, ThePreparationFillsBothNodesOfEveryVisibleMask)
{
    TestSprite* sprite = MakeSprite();
    std::vector<SpriteMask*> masks;
    for (int i = 0; i < 3; ++i)
        masks.push_back(MakeMask(sprite));
    masks.push_back(MakeMask(nullptr)); // adds nothing
    std::vector<SceneNode> sceneNodes;
    std::vector<int32_t> visible;
    for (SpriteMask* mask : masks)
    {
        SceneNode node;
        node.renderer = mask;
        sceneNodes.push_back(node);
        // The visible list holds indices into the scene nodes, not renderers.
        visible.push_back(int32_t(sceneNodes.size() - 1));
    }
    RenderNodeVisibleList lists[kRenderNodeSourceCount];
    RenderNodeSourceInfo infos[kRenderNodeSourceCount];
    // The raw pointers are taken only now that both vectors are full, since growing them could
    // move their contents. Only source 0 is filled in.
    lists[0] = RenderNodeVisibleList{visible.data(), uint32_t(visible.size()), 0};
    infos[0] = RenderNodeSourceInfo{nullptr, sceneNodes.data(), uint32_t(sceneNodes.size())};
    RenderNodeQueue queue;
    PrepareRenderNodeQueue(queue, lists, infos, RenderNodeLodData(), 0, nullptr, nullptr, 0);
    // Four masks are visible, but the one without a sprite adds nothing: 3 times 2 nodes.
    ASSERT_EQ(6u, queue.GetNodeCount());
    for (uint32_t n = 0; n < 6; ++n)
    {
        // Nodes 2n and 2n + 1 belong to mask n, the even one raising the stencil. Nodes 4 and 5,
        // for example, come from masks[2].
        EXPECT_EQ(masks[n / 2]->GetInstanceID(), queue.nodes[n].instanceID) << n;
        EXPECT_EQ(n % 2 == 0 ? 1 : 0, static_cast<const SpriteMaskNodeData*>(queue.nodes[n].rendererData)->increment) << n;
    }
    // The fixture's reference plus one for each of the six nodes.
    EXPECT_EQ(1 + 6, m_Mesh->RefCount());
    queue.Cleanup(false);
    EXPECT_EQ(1, m_Mesh->RefCount());
}

TEST_F(SpriteMaskTest, TheStoredFormKeepsTheBoundsRangeAndSortPoint)
{
    MakeLayers();
    SpriteMask* mask = MakeMask(MakeSprite());
    mask->SetAlphaCutoff(0.75f);
    mask->SetCustomRangeActive(true);
    mask->SetRangeSortingLayerID(kSpriteMaskFront, 77);
    mask->SetRangeSortingOrder(kSpriteMaskFront, 6);
    // A negative order checks that the sign survives the 16-bit stored form. The bound (0, -2)
    // lies before the front (1, 6), so it is stored unclamped.
    mask->SetRangeSortingOrder(kSpriteMaskBack, -2);
    mask->SetSpriteSortPoint(1);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBytes(*mask, bytes, 0);
    // This mask is neither reset nor given a sprite, so the values checked below come from the
    // stream.
    SpriteMask* back = Add<SpriteMask>(MakeGameObject("back"));
    StreamReadTransfer reader(bytes.data(), bytes.size());
    back->ReadFromStream(reader);
    EXPECT_FALSE(reader.HasFailed());
    // The align steps after the bool and after the sort point pad the data to whole groups of four
    // bytes.
    EXPECT_EQ(0u, bytes.size() % 4);
    EXPECT_EQ(0.75f, back->GetAlphaCutoff());
    EXPECT_TRUE(back->IsCustomRangeActive());
    EXPECT_EQ(1, back->GetRangeSortingLayer(kSpriteMaskFront));
    EXPECT_EQ(6, back->GetRangeSortingOrder(kSpriteMaskFront));
    EXPECT_EQ(-2, back->GetRangeSortingOrder(kSpriteMaskBack));
    EXPECT_EQ(1, back->GetSpriteSortPoint());
}
} // namespace
