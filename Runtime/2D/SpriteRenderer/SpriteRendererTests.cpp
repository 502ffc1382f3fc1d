/*
 * Tests the sprite renderer from taking a sprite to filling a render node, along with its stored
 * form, stencil states, collider queries and animation binding. The fixture sets up the job
 * system, a test scene and a recording device, and makes sprites that share one quad mesh.
 * Renderers are driven directly, with a one-node queue playing the camera's part. Sliced and tiled
 * geometry goes through a counting generator that a test has to install first; otherwise the
 * sprite's own mesh is drawn. Mesh reference counts are compared before and after to show who
 * holds the geometry and when it is let go.
 */
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/2D/SpriteRenderer/SpriteRendererAnimationBinding.h"
#include "Runtime/2D/SpriteRendererNodeData.h"
#include "Runtime/2D/SpriteRendererQuery.h"
#include "Runtime/2D/TestSprite.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/RenderScene/TestRendererScene.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/PageAllocator.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// A mesh of one quad: one sub-mesh of six indices over four vertices.
SharedMeshData* NewQuadMeshData()
{
    // The reference the mesh is created with belongs to the caller; the fixture gives it back in
    // TearDown.
    SharedMeshData* mesh = NuvroNew<SharedMeshData>(kMemSprites, kMemSprites);
    mesh->vertexCount = 4;
    SharedMeshSubMesh subMesh;
    subMesh.indexCount = 6;
    subMesh.vertexCount = 4;
    mesh->subMeshes.push_back(subMesh);
    return mesh;
}

int RefCount(SharedMeshData* mesh) { return mesh->RefCount(); }

// The tiling generator the sprite subsystem installs, reduced to what the renderer sees:
// reserving geometry prepares a job, which writes one quad.
struct TestTiling
{
    // Static because the services are plain function pointers with no object to carry state. SetUp
    // zeroes the four counters but not lastSize, so read lastSize only after a generation in the
    // same test.
    static inline int generated = 0;
    static inline int started = 0;
    static inline int uploaded = 0;
    static inline int released = 0;
    static inline Vector2f lastSize;

    // Takes a mesh reference on behalf of the job. It is given back by FillJob when the job runs,
    // or by the renderer when it discards a job that was never started. The mesh gets no geometry
    // here, so drawing before the job has run would find nothing in it.
    static bool Generate(SharedMeshData& mesh, const Vector2f& size, int, bool, RenderableSprite&, SpriteTilingJobData& job, float)
    {
        ++generated;
        lastSize = size;
        mesh.AddRef();
        job.meshData = &mesh;
        return true;
    }
    static void FillJob(void* data)
    {
        SpriteTilingJobData* job = static_cast<SpriteTilingJobData*>(data);
        // The pointer is copied out first and the reference dropped last: the release may free the
        // mesh, so nothing may touch it afterwards.
        SharedMeshData* mesh = job->meshData;
        mesh->vertexCount = 4;
        SharedMeshSubMesh subMesh;
        subMesh.indexCount = 6;
        mesh->subMeshes.assign(1, subMesh);
        mesh->Release();
    }
    static void Start(SpriteTilingJobData& job, JobFence& fence)
    {
        // The job works on the caller's data through its address, so that data must stay in place
        // until the fence is done.
        ++started;
        ScheduleJob(fence, &FillJob, &job);
    }
    static void Upload(SpriteRendererRenderData& data)
    {
        ++uploaded;
        // Any non-null pointer would do as a GPU mesh; the data's own address lets a test tell
        // whose mesh reached the node.
        data.gpuMesh = &data;
    }
    static void Release(SpriteRendererRenderData& data)
    {
        ++released;
        data.gpuMesh = nullptr;
    }
};

// Parameterised by the job worker count.
class SpriteRendererTest : public GameObjectTest, public testing::WithParamInterface<int>
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterRendererClass();
        RegisterSpriteRendererClass();
        // This class answers to the name Sprite, which the animation binding looks up to report
        // the type of its value.
        RegisterTestSpriteClass();
    }
    void SetUp() override
    {
        // The worker count has to be set before the job system starts, or the test parameter would
        // have no effect. The job system starts before any object exists and is shut down after
        // the last one is gone, as renderers may wait on jobs.
        SetJobWorkerCountOverride(GetParam());
        InitJobSystem();
        GameObjectTest::SetUp();
        SetRendererScene(&m_Scene);
        SetGfxDevice(&m_Device);
        m_SpriteMesh = NewQuadMeshData();
        TestTiling::generated = TestTiling::started = TestTiling::uploaded = TestTiling::released = 0;
    }
    void TearDown() override
    {
        // The services return to their defaults before anything is destroyed, so the teardown no
        // longer calls into TestTiling. Sprites then go ahead of the fixture's own teardown; a
        // renderer still holding one is told through OnSpriteDestroyed and drops its pointer.
        GetSpriteRenderingServices() = SpriteRenderingServices();
        // Tests may have destroyed some sprites already: look each up by its ID.
        for (int32_t id : m_SpriteIDs)
            if (Object* sprite = Object::IDToPointer(id))
                DestroyObjectImmediate(sprite);
        GameObjectTest::TearDown();
        // Given back only after the sprites and game objects are gone, since they refer to this
        // mesh.
        m_SpriteMesh->Release();
        SetGfxDevice(nullptr);
        SetRendererScene(nullptr);
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
    }
    // Tests call this before they leave the simple mode, because that change is what asks the
    // generator for geometry.
    void InstallTiling()
    {
        SpriteRenderingServices& services = GetSpriteRenderingServices();
        services.generateTiledGeometry = &TestTiling::Generate;
        services.startTilingJob = &TestTiling::Start;
        services.updateGpuMesh = &TestTiling::Upload;
        services.releaseGpuMesh = &TestTiling::Release;
    }
    // A sprite of `width` x `height` pixels at 100 pixels per unit around its pivot; it
    // renders without a texture.
    TestSprite* MakeSprite(float width, float height, Vector2f pivot = Vector2f(0.5f, 0.5f))
    {
        TestSprite* sprite = NewObject<TestSprite>();
        sprite->rect = Rectf(0, 0, width, height);
        sprite->pivot = pivot;
        sprite->pixelsPerUnit = 100.0f;
        sprite->renderData.settings = kSpriteSettingsRendersUntextured;
        const Vector2f size(width / 100.0f, height / 100.0f);
        // The bounds are placed so that the pivot lies at the origin. For 200 x 100 pixels and
        // pivot (0.25, 0.75) the size is 2 x 1, the centre (0.5, -0.25) and the extent (1, 0.5),
        // so the box runs from -0.5 to 1.5 in x and from -0.75 to 0.25 in y. It is flat in z.
        sprite->bounds = AABB(Vector3f(size.x * (0.5f - pivot.x), size.y * (0.5f - pivot.y), 0), Vector3f(size.x * 0.5f, size.y * 0.5f, 0));
        // One mesh serves all sprites of a test, so a test that edits it changes what each of them
        // draws.
        sprite->meshData = m_SpriteMesh;
        sprite->runtimeID = 77;
        m_SpriteIDs.push_back(sprite->GetInstanceID());
        return sprite;
    }
    SpriteRenderer* MakeRenderer(const char* name = "sprite")
    {
        GameObject* gameObject = MakeGameObject(name);
        SpriteRenderer* renderer = Add<SpriteRenderer>(gameObject);
        renderer->ResetToDefaults();
        // A renderer with more than one material refuses to draw, so the count is fixed at one
        // here.
        renderer->SetMaterialCount(1);
        gameObject->Activate();
        return renderer;
    }
    Transform* TransformOfRenderer(SpriteRenderer* renderer) { return renderer->GetGameObject()->QueryComponent<Transform>(); }

    TestRendererScene m_Scene;
    RecordingGfxDevice m_Device;
    SharedMeshData* m_SpriteMesh = nullptr;
    std::vector<int32_t> m_SpriteIDs;
};

// The node preparation of one renderer, as the camera's does it.
struct SpriteNodeQueue
{
    // The scratch buffer allocates from the queue's page allocator, so the queue has to be
    // declared first: members are built in this order and destroyed in reverse.
    RenderNodeQueue queue;
    PagedScratchBuffer scratch;

    SpriteNodeQueue() : scratch(queue.pageAllocator) { queue.nodes.resize(1); }
    // Returns what AddAsRenderNode returns: 0 when the renderer filled the node, -1 when it has
    // nothing to draw. There is a single node, so a second call would write over the first.
    int32_t Add(SpriteRenderer& renderer)
    {
        RenderNodePrepareContext context;
        context.scratch = &scratch;
        return renderer.AddAsRenderNode(queue.nodes.data(), context);
    }
    // Valid only after Add returned 0; before that the node has no payload of this type.
    const SpriteRendererNodeData& Payload() const { return *static_cast<const SpriteRendererNodeData*>(queue.nodes[0].rendererData); }
};

// Boxes are stored as centre and extent, so both corners are worked out here. The small tolerance
// absorbs the rounding of values such as 0.1.
void ExpectBox(const AABB& box, Vector3f low, Vector3f high, const char* what)
{
    EXPECT_NEAR(low.x, box.m_Center.x - box.m_Extent.x, 1e-6f) << what;
    EXPECT_NEAR(low.y, box.m_Center.y - box.m_Extent.y, 1e-6f) << what;
    EXPECT_NEAR(low.z, box.m_Center.z - box.m_Extent.z, 1e-6f) << what;
    EXPECT_NEAR(high.x, box.m_Center.x + box.m_Extent.x, 1e-6f) << what;
    EXPECT_NEAR(high.y, box.m_Center.y + box.m_Extent.y, 1e-6f) << what;
    EXPECT_NEAR(high.z, box.m_Center.z + box.m_Extent.z, 1e-6f) << what;
}
} // namespace

TEST_P(SpriteRendererTest, WithoutASpriteNothingDrawsAndTheFirstSpriteSetsTheSizeWhileALaterOneKeepsIt)
{
    SpriteRenderer* renderer = MakeRenderer();
    SpriteNodeQueue nodes;
    EXPECT_EQ(-1, nodes.Add(*renderer));
    ExpectBox(renderer->GetLocalAABB(), Vector3f(0, 0, 0), Vector3f(0, 0, 0), "no sprite");

    TestSprite* wide = MakeSprite(200, 100);
    renderer->SetSprite(wide->GetInstanceID());
    // 200 x 100 pixels at 100 per unit make 2 x 1, which replaces the default size of 1 x 1.
    EXPECT_EQ(2.0f, renderer->GetSize().x);
    EXPECT_EQ(1.0f, renderer->GetSize().y);
    EXPECT_EQ(wide, renderer->GetHeldSprite());
    EXPECT_EQ(1u, wide->users.size());
    EXPECT_TRUE(renderer->GetWasSpriteAssigned());
    ExpectBox(renderer->GetLocalAABB(), Vector3f(-1, -0.5f, 0), Vector3f(1, 0.5f, 0), "the sprite's bounds");

    TestSprite* small = MakeSprite(50, 50);
    renderer->SetSprite(small->GetInstanceID());
    // The second sprite would be 0.5 x 0.5 by nature, so an unchanged 2 x 1 shows that its size
    // was not taken.
    EXPECT_EQ(2.0f, renderer->GetSize().x);
    EXPECT_EQ(1.0f, renderer->GetSize().y);
    EXPECT_TRUE(wide->users.empty()) << "the first sprite's user list is left";
    EXPECT_EQ(1u, small->users.size());
}

TEST_P(SpriteRendererTest, LeavingTheSimpleModeKeepsTheShownSizeThroughTheScale)
{
    // The sprite is 1 x 1 by nature, so the expected scale is the natural size over the set size:
    // a width of 2 gives 1 / 2 = 0.5 and a height of 4 gives 1 / 4 = 0.25. The product of scale
    // and size stays at 1, which is what was shown in the simple mode.
    const struct
    {
        Vector2f size;
        float scaleX, scaleY;
    } cases[] = {{Vector2f(1, 1), 1.0f, 1.0f}, {Vector2f(2, 1), 0.5f, 1.0f}, {Vector2f(1, 4), 1.0f, 0.25f}};
    for (const auto& c : cases)
    {
        SpriteRenderer* renderer = MakeRenderer();
        renderer->SetSprite(MakeSprite(100, 100)->GetInstanceID());
        // SetSize only stores the value and leaves the scale alone; the change of mode below is
        // what brings the new size into play.
        renderer->SetSize(c.size);
        renderer->SetDrawMode(kSpriteDrawModeSliced);
        const Vector3f scale = TransformOfRenderer(renderer)->GetLocalScale();
        EXPECT_FLOAT_EQ(c.scaleX, scale.x) << c.size.x;
        EXPECT_FLOAT_EQ(c.scaleY, scale.y) << c.size.y;
        // Depth is left out of the correction, although the box goes from flat to a tenth deep.
        EXPECT_FLOAT_EQ(1.0f, scale.z);
    }
}

TEST_P(SpriteRendererTest, SlicedAndTiledBoundsSpanTheSizeAroundThePivotWithTheFlipsAndATenthInDepth)
{
    // Before flipping, the low corner is minus pivot times size. Pivot (0.25, 1) with size 2 x 1
    // gives (-0.5, -1), and adding the size gives the high corner (1.5, 0). A flip negates an axis
    // and swaps its ends, so 0 to 2 becomes -2 to 0, while a centred pivot looks the same either
    // way. The tenth in z is an extent, reaching 0.1 to both sides.
    const struct
    {
        Vector2f pivot;
        bool flipX, flipY;
        Vector3f low, high;
    } cases[] = {
        {Vector2f(0, 0), false, false, Vector3f(0, 0, -0.1f), Vector3f(2, 1, 0.1f)},
        {Vector2f(0, 0), true, false, Vector3f(-2, 0, -0.1f), Vector3f(0, 1, 0.1f)},
        {Vector2f(0, 0), false, true, Vector3f(0, -1, -0.1f), Vector3f(2, 0, 0.1f)},
        {Vector2f(0.5f, 0.5f), true, true, Vector3f(-1, -0.5f, -0.1f), Vector3f(1, 0.5f, 0.1f)},
        {Vector2f(0.25f, 1), false, false, Vector3f(-0.5f, -1, -0.1f), Vector3f(1.5f, 0, 0.1f)},
    };
    for (const auto& c : cases)
    {
        SpriteRenderer* renderer = MakeRenderer();
        renderer->SetSprite(MakeSprite(100, 100, c.pivot)->GetInstanceID());
        // Different from the sprite's natural 1 x 1, so bounds taken from the sprite by mistake
        // would fail the comparison.
        renderer->SetSize(Vector2f(2, 1));
        renderer->SetFlipX(c.flipX);
        renderer->SetFlipY(c.flipY);
        for (SpriteDrawMode mode : {kSpriteDrawModeSliced, kSpriteDrawModeTiled})
        {
            // The mode is passed in, so the bounds of both modes can be asked for while the
            // renderer itself stays in the simple mode.
            const AABB box = renderer->ComputeLocalBounds(mode);
            ExpectBox(box, c.low, c.high, c.flipX ? "flipped x" : "unflipped x");
            EXPECT_EQ(0.0f, box.m_Center.z);
        }
    }
    // The simple mode mirrors the sprite's own bounds.
    SpriteRenderer* renderer = MakeRenderer();
    renderer->SetSprite(MakeSprite(100, 100, Vector2f(0, 0))->GetInstanceID());
    renderer->SetFlipX(true);
    ExpectBox(renderer->ComputeLocalBounds(kSpriteDrawModeSimple), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), "simple flipped");
}

TEST_P(SpriteRendererTest, TwoMaterialsDrawNothingWithTheWarningUntilTheConsistencyCheckKeepsOne)
{
    SpriteRenderer* renderer = MakeRenderer("Hero");
    renderer->SetSprite(MakeSprite(100, 100)->GetInstanceID());
    renderer->SetMaterialCount(2);
    {
        LogCapture log;
        SpriteNodeQueue nodes;
        EXPECT_EQ(-1, nodes.Add(*renderer));
        EXPECT_TRUE(log.Contains("Hero has more than 1 material attached to its SpriteRenderer. Use Debug Inspector to reset the SpriteRenderer's "
                                 "material list."));
        // Drawing refuses and warns but does not repair the list; cutting it down to one is left
        // to CheckConsistency.
        EXPECT_EQ(2u, renderer->GetMaterialCount());
    }
    renderer->CheckConsistency();
    EXPECT_EQ(1u, renderer->GetMaterialCount());
    SpriteNodeQueue nodes;
    EXPECT_EQ(0, nodes.Add(*renderer));
}

TEST_P(SpriteRendererTest, ANodeCarriesTheColourFlipsAndMaskAndHoldsTheDrawnMeshUntilItsCleanUp)
{
    SpriteRenderer* renderer = MakeRenderer();
    TestSprite* sprite = MakeSprite(100, 100);
    renderer->SetSprite(sprite->GetInstanceID());
    renderer->SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    renderer->SetFlipY(true);
    renderer->SetMaskInteraction(kSpriteMaskInteractionVisibleInsideMask);
    // Counted after the sprite is set, so that the difference below comes from the node alone.
    const int before = RefCount(m_SpriteMesh);
    {
        SpriteNodeQueue nodes;
        ASSERT_EQ(0, nodes.Add(*renderer));
        const SpriteRendererNodeData& payload = nodes.Payload();
        EXPECT_EQ(m_SpriteMesh, payload.meshData);
        EXPECT_EQ(0.5f, payload.color[1]);
        EXPECT_EQ(0, payload.flipX);
        EXPECT_EQ(1, payload.flipY);
        EXPECT_EQ(kSpriteMaskInteractionVisibleInsideMask, payload.maskInteraction);
        // 77 is the runtime ID that MakeSprite gives its sprites; the node carries it as its mesh
        // key.
        EXPECT_EQ(77u, nodes.queue.nodes[0].meshKey);
        EXPECT_EQ(kRendererSprite, nodes.queue.nodes[0].rendererType);
        EXPECT_EQ(0xFFFF, nodes.queue.nodes[0].data.lightmapIndex);
        // The node keeps its own reference because the mesh must outlive the preparation, even if
        // the sprite changes before the node is drawn. Cleanup gives it back.
        EXPECT_EQ(before + 1, RefCount(m_SpriteMesh));
        nodes.queue.Cleanup(false);
        EXPECT_EQ(before, RefCount(m_SpriteMesh));
    }
    // A sprite mesh without indices is not drawn.
    m_SpriteMesh->subMeshes[0].indexCount = 0;
    // Captured because refusing this mesh logs the incomplete-mesh message, which the next test
    // counts.
    LogCapture log;
    SpriteNodeQueue nodes;
    EXPECT_EQ(-1, nodes.Add(*renderer));
    // A refused draw must leave no reference behind, since no node exists whose clean-up could
    // drop it.
    EXPECT_EQ(before, RefCount(m_SpriteMesh));
}

TEST_P(SpriteRendererTest, AnIncompleteSpriteMeshIsReportedEveryTimeItWouldBeDrawn)
{
    SpriteRenderer* renderer = MakeRenderer();
    renderer->SetSprite(MakeSprite(100, 100)->GetInstanceID());
    struct Case
    {
        const char* name;
        size_t subMeshes;
        uint32_t indices;
        uint32_t vertices;
        bool drawn;
        bool reported;
    };
    // A mesh is reported unless it has exactly one sub-mesh with indices. Indices without vertices
    // are the odd case: the mesh is not drawn, yet nothing is logged.
    const Case cases[] = {
        {"complete", 1, 6, 4, true, false},
        {"indices without vertices", 1, 6, 0, false, false},
        {"no indices", 1, 0, 4, false, true},
        {"no sub-mesh", 0, 6, 4, false, true},
        {"two sub-meshes", 2, 6, 4, false, true},
    };
    const int before = RefCount(m_SpriteMesh);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SharedMeshSubMesh subMesh;
        subMesh.indexCount = c.indices;
        subMesh.vertexCount = c.vertices;
        m_SpriteMesh->subMeshes.assign(c.subMeshes, subMesh);
        m_SpriteMesh->vertexCount = c.vertices;
        LogCapture log;
        // Two rounds tell a message logged at each attempt (count 2) from one logged once per
        // sprite or renderer (count 1).
        for (int frame = 0; frame < 2; ++frame)
        {
            // The queue ends with each round without an explicit Cleanup. For the complete mesh
            // its destruction therefore has to drop the node's reference, which the count after
            // the loop checks.
            SpriteNodeQueue nodes;
            EXPECT_EQ(c.drawn ? 0 : -1, nodes.Add(*renderer));
        }
        EXPECT_EQ(c.reported ? 2 : 0, log.Count("Incomplete mesh data in Sprite. Please reimport or recreate the Sprite."));
        EXPECT_EQ(before, RefCount(m_SpriteMesh));
    }
}

TEST_P(SpriteRendererTest, MaskInteractionSetsTheShaderFlagAndEachModeHasItsStencilTest)
{
    SpriteRenderer* renderer = MakeRenderer();
    // Set before the sprite on purpose: the setter only stores the value, and it is taking the
    // sprite that writes the shader property.
    renderer->SetMaskInteraction(kSpriteMaskInteractionVisibleOutsideMask);
    renderer->SetSprite(MakeSprite(100, 100)->GetInstanceID());
    const ShaderPropertySheet* sheet = renderer->GetPropertySheet();
    ASSERT_NE(nullptr, sheet);
    const int index = sheet->FindPropertyIndex(GetPropertyNameID("_MaskInteractionEnabled"), kShaderPropFloat);
    ASSERT_GE(index, 0);
    EXPECT_EQ(1.0f, sheet->GetFloat(index));

    // Made by hand here, and only once the fixture has set its device: without a device the states
    // would be null.
    CreateSpriteMaskStencilStates();
    const DeviceStencilState* none = GetSpriteMaskStencilState(kSpriteMaskInteractionNone);
    const DeviceStencilState* inside = GetSpriteMaskStencilState(kSpriteMaskInteractionVisibleInsideMask);
    const DeviceStencilState* outside = GetSpriteMaskStencilState(kSpriteMaskInteractionVisibleOutsideMask);
    ASSERT_TRUE(none != nullptr && inside != nullptr && outside != nullptr);
    EXPECT_FALSE(none->sourceState.stencilEnable);
    // Drawn with reference 1: less-or-equal passes on stencil values of 1 and more (inside
    // a mask), greater on values below 1 (outside every mask).
    EXPECT_EQ(4, inside->sourceState.stencilFuncFront);
    EXPECT_EQ(5, outside->sourceState.stencilFuncFront);
    EXPECT_EQ(5, outside->sourceState.stencilFuncBack);
    // Reading all bits and writing none lets a masked sprite test the mask without altering it for
    // the sprites drawn after it.
    for (const DeviceStencilState* state : {inside, outside})
    {
        EXPECT_TRUE(state->sourceState.stencilEnable);
        EXPECT_EQ(0xFF, state->sourceState.readMask);
        EXPECT_EQ(0x00, state->sourceState.writeMask);
        EXPECT_EQ(0, state->sourceState.stencilPassOpFront);
        EXPECT_EQ(0, state->sourceState.stencilFailOpBack);
    }
    // This also empties the static table of states before the test's device goes away, so no later
    // test sees states of an old device.
    ReleaseSpriteRendererResources();
    EXPECT_EQ(nullptr, GetSpriteMaskStencilState(kSpriteMaskInteractionVisibleOutsideMask));
}

TEST_P(SpriteRendererTest, ADestroyedSpriteIsForgottenWhileItsReferenceStays)
{
    SpriteRenderer* renderer = MakeRenderer();
    TestSprite* sprite = MakeSprite(100, 100);
    const int32_t id = sprite->GetInstanceID();
    renderer->SetSprite(id);
    DestroyObjectImmediate(sprite);
    // The destroyed sprite tells its users, which clears the raw pointer. The stored ID is a
    // separate reference and stays, so the renderer still knows which sprite it was given.
    EXPECT_EQ(nullptr, renderer->GetHeldSprite());
    EXPECT_EQ(id, renderer->GetSpriteID());
    SpriteNodeQueue nodes;
    EXPECT_EQ(-1, nodes.Add(*renderer));
}

TEST_P(SpriteRendererTest, SlicedGeometryIsFilledByItsJobBeforeItDrawsAndRebuiltAfterTheDeviceLetItsMeshesGo)
{
    InstallTiling();
    SpriteRenderer* renderer = MakeRenderer();
    TestSprite* sprite = MakeSprite(100, 100);
    // The tight-mesh setting is what brings up the warning about tiling expected below.
    sprite->renderData.settings |= kSpriteSettingsTightMesh;
    renderer->SetSprite(sprite->GetInstanceID());
    renderer->SetSize(Vector2f(3, 2));
    {
        LogCapture log;
        renderer->SetDrawMode(kSpriteDrawModeTiled);
        EXPECT_TRUE(log.Contains("Sprite Tiling might not appear correctly because the Sprite used is not generated with Full Rect. To fix this, "
                                 "change the Mesh Type in the Sprite's import setting to Full Rect"));
    }
    // One generation in all: taking the sprite and setting the size in the simple mode asked for
    // none, and the change of mode asked with the size already at 3 x 2.
    EXPECT_EQ(1, TestTiling::generated);
    EXPECT_EQ(3.0f, TestTiling::lastSize.x);
    EXPECT_TRUE(renderer->IsTilingJobPending());
    // Asking with startOnly never waits: it starts the prepared job and answers no, with or
    // without workers.
    EXPECT_FALSE(renderer->PrepareRenderData(true)) << "the job is started, not done";
    EXPECT_EQ(1, TestTiling::started);

    SpriteNodeQueue nodes;
    // Filling a node cannot put the work off: it waits for the job, then uploads the finished
    // mesh, which is why the pending flag is clear and one upload is counted.
    ASSERT_EQ(0, nodes.Add(*renderer));
    EXPECT_FALSE(renderer->IsTilingJobPending());
    EXPECT_EQ(1, TestTiling::started) << "a started job is not started again";
    EXPECT_EQ(1, TestTiling::uploaded);
    const SpriteRendererRenderData& own = renderer->GetOwnRenderData();
    EXPECT_EQ(own.meshData, nodes.Payload().meshData) << "the renderer's own mesh is drawn";
    EXPECT_EQ(&own, nodes.Payload().gpuMesh);
    // With the job done and the mesh uploaded, the same question is now answered with yes.
    EXPECT_TRUE(renderer->PrepareRenderData(true));
    nodes.queue.Cleanup(false);

    // Letting go of device resources drops the GPU mesh and marks it stale, while the geometry in
    // memory remains. The next draw therefore needs just another upload, the second in the count.
    ReleaseSpriteRendererResources();
    EXPECT_EQ(1, TestTiling::released);
    // The reference taken above still names the renderer's live data, so it shows the flag change
    // here and again after the redraw.
    EXPECT_TRUE(own.gpuMeshStale);
    EXPECT_FALSE(renderer->PrepareRenderData(true));
    SpriteNodeQueue again;
    ASSERT_EQ(0, again.Add(*renderer));
    EXPECT_EQ(2, TestTiling::uploaded);
    EXPECT_FALSE(own.gpuMeshStale);
}

TEST_P(SpriteRendererTest, WithoutAGeneratorSlicedRenderersDrawTheSpritesOwnMesh)
{
    SpriteRenderer* renderer = MakeRenderer();
    renderer->SetSprite(MakeSprite(100, 100)->GetInstanceID());
    renderer->SetDrawMode(kSpriteDrawModeSliced);
    // With no generator installed no job is prepared, so the node falls back to the mesh of the
    // sprite.
    EXPECT_FALSE(renderer->IsTilingJobPending());
    SpriteNodeQueue nodes;
    ASSERT_EQ(0, nodes.Add(*renderer));
    EXPECT_EQ(m_SpriteMesh, nodes.Payload().meshData);
}

TEST_P(SpriteRendererTest, ADiscardedUnstartedJobLetsGoOfItsMeshAndADestroyedRendererLeavesTheList)
{
    InstallTiling();
    // The list covers all live sprite renderers, so the test compares with the count at its start
    // rather than with zero.
    const size_t listed = GetSpriteRendererRenderDataList().size();
    SpriteRenderer* renderer = MakeRenderer();
    EXPECT_EQ(listed + 1, GetSpriteRendererRenderDataList().size());
    renderer->SetSprite(MakeSprite(100, 100)->GetInstanceID());
    renderer->SetDrawMode(kSpriteDrawModeSliced);
    SharedMeshData* own = renderer->GetOwnRenderData().meshData;
    ASSERT_NE(nullptr, own);
    EXPECT_EQ(2, RefCount(own)) << "the render data's and the prepared job's";
    renderer->SetSize(Vector2f(4, 4));
    // SetSize does not rebuild, so it is asked for here. The job was never started and FillJob
    // will not drop its reference; the renderer must do that when it discards the job. The count
    // goes from 2 to 1, then back to 2 as the new job takes its own on the same mesh.
    renderer->RebuildRenderData();
    EXPECT_EQ(2, TestTiling::generated);
    EXPECT_EQ(2, RefCount(own)) << "the discarded job's reference is dropped";
    // A second job is still pending and unstarted at this point, so destruction has to cope with
    // that as well as leave the list.
    DestroyGameObject(renderer->GetGameObject());
    EXPECT_EQ(listed, GetSpriteRendererRenderDataList().size());
}

TEST_P(SpriteRendererTest, TheTilingStateCarriesTheSpritesBorderPivotAndSizesInUnits)
{
    SpriteRenderer* renderer = MakeRenderer();
    // Without a sprite the tiling state reports draw mode 0, the simple mode.
    EXPECT_EQ(0, renderer->GetSpriteTilingProperty().drawMode);
    TestSprite* sprite = MakeSprite(200, 100, Vector2f(0.25f, 0.75f));
    sprite->border = Vector4f(10, 20, 30, 40);
    renderer->SetSprite(sprite->GetInstanceID());
    renderer->SetDrawMode(kSpriteDrawModeTiled);
    renderer->SetTileMode(kSpriteTileModeAdaptive);
    renderer->SetAdaptiveModeThreshold(0.75f);
    const SpriteTilingProperty property = renderer->GetSpriteTilingProperty();
    // Borders are given in pixels and reported in units: 10 / 100 = 0.1 and 40 / 100 = 0.4. The
    // old size is the sprite's natural 2 x 1, the new size the renderer's own. The pivot is passed
    // on as a fraction.
    EXPECT_FLOAT_EQ(0.1f, property.border.x);
    EXPECT_FLOAT_EQ(0.4f, property.border.w);
    EXPECT_EQ(0.25f, property.pivot.x);
    EXPECT_EQ(2.0f, property.oldSize.x);
    EXPECT_EQ(1.0f, property.oldSize.y);
    EXPECT_EQ(renderer->GetSize().x, property.newSize.x);
    EXPECT_EQ(kSpriteDrawModeTiled, property.drawMode);
    EXPECT_TRUE(property.adaptiveTiling);
    EXPECT_EQ(0.75f, property.adaptiveTilingThreshold);
}

TEST_P(SpriteRendererTest, TheStoredFormRoundTripsInFieldOrder)
{
    SpriteRenderer* source = MakeRenderer();
    TestSprite* sprite = MakeSprite(100, 100);
    source->SetSprite(sprite->GetInstanceID());
    // The values differ from the defaults, so a field that is skipped in reading shows up. They
    // are also exact in binary, which allows comparison without a tolerance.
    source->SetColor(ColorRGBAf(0.5f, 0.25f, 1, 0.5f));
    source->SetFlipX(true);
    source->SetSize(Vector2f(3, 4));
    source->SetTileMode(kSpriteTileModeAdaptive);
    source->SetAdaptiveModeThreshold(0.125f);
    source->SetMaskInteraction(kSpriteMaskInteractionVisibleOutsideMask);

    TypeTree tree;
    BuildTypeTreeForObject(*source, tree, 0);
    std::vector<std::string> names;
    for (TypeTreeIterator field = tree.Root().FirstChild(); !field.IsNull(); field = field.NextSibling())
        names.push_back(field.GetName());
    const std::vector<std::string> expected = {"m_Sprite", "m_Color", "m_FlipX", "m_FlipY", "m_DrawMode", "m_Size", "m_AdaptiveModeThreshold",
                                               "m_SpriteTileMode", "m_WasSpriteAssigned", "m_MaskInteraction", "m_SpriteSortPoint"};
    // The base renderer's fields come first and are not checked here, so only the tail of the list
    // is compared. The length check keeps the iterator arithmetic within the list.
    ASSERT_GE(names.size(), expected.size());
    EXPECT_EQ(expected, std::vector<std::string>(names.end() - expected.size(), names.end()));

    dynamic_array<uint8_t> bytes;
    WriteObjectToBytes(*source, bytes, 0);
    // Both readers must give the same result. The plain stream reader goes through the bytes in
    // field order with no names to guide it, so changing that order breaks it; the checked reader
    // is given the type tree as well.
    for (bool checked : {false, true})
    {
        GameObject* gameObject = MakeGameObject("copy");
        SpriteRenderer* copy = Add<SpriteRenderer>(gameObject);
        if (checked)
            ASSERT_TRUE(ReadObjectChecked(*copy, tree, bytes, kTransferSkipComponents));
        else
        {
            StreamReadTransfer reader(bytes.data(), bytes.size());
            copy->ReadFromStream(reader);
            ASSERT_FALSE(reader.HasFailed());
        }
        // OnLoaded is not called, so these are the values as read, before any adjustment on
        // loading.
        EXPECT_EQ(sprite->GetInstanceID(), copy->GetSpriteID()) << checked;
        EXPECT_EQ(0.25f, copy->GetColor().g);
        EXPECT_TRUE(copy->GetFlipX());
        EXPECT_FALSE(copy->GetFlipY());
        EXPECT_EQ(4.0f, copy->GetSize().y);
        EXPECT_EQ(kSpriteTileModeAdaptive, copy->GetTileMode());
        EXPECT_EQ(0.125f, copy->GetAdaptiveModeThreshold());
        EXPECT_TRUE(copy->GetWasSpriteAssigned());
        EXPECT_EQ(kSpriteMaskInteractionVisibleOutsideMask, copy->GetMaskInteraction());
    }
}

TEST_P(SpriteRendererTest, LoadingTakesTheNaturalSizeOfANeverAssignedSpriteAndKeepsTheShownSizeOfAChangedMode)
{
    // A sprite that cannot render is never counted as assigned.
    TestSprite* sprite = MakeSprite(200, 100);
    // With no settings the sprite counts as unable to render, which keeps the assigned flag false
    // in the stored data. That flag is what makes loading take the natural size.
    sprite->renderData.settings = 0;
    SpriteRenderer* source = MakeRenderer();
    source->SetSprite(sprite->GetInstanceID());
    source->SetSize(Vector2f(1, 1));
    source->SetDrawMode(kSpriteDrawModeSliced);
    ASSERT_FALSE(source->GetWasSpriteAssigned());
    TypeTree tree;
    BuildTypeTreeForObject(*source, tree, 0);
    dynamic_array<uint8_t> bytes;
    WriteObjectToBytes(*source, bytes, 0);

    const struct
    {
        int loadMode;
        Vector2f size;
        float scaleX;
    } cases[] = {{0, Vector2f(2, 1), 0.5f}, {1, Vector2f(1, 1), 1.0f}, {4, Vector2f(1, 1), 1.0f}};
    for (const auto& c : cases)
    {
        // A new copy for each case, since loading may change both the size and the transform.
        SpriteRenderer* copy = Add<SpriteRenderer>(MakeGameObject("loaded"));
        ASSERT_TRUE(ReadObjectChecked(*copy, tree, bytes, kTransferSkipComponents));
        copy->OnLoaded(c.loadMode);
        EXPECT_EQ(sprite, copy->GetHeldSprite()) << c.loadMode;
        EXPECT_EQ(c.size.x, copy->GetSize().x) << c.loadMode;
        EXPECT_EQ(c.size.y, copy->GetSize().y) << c.loadMode;
        EXPECT_FLOAT_EQ(c.scaleX, TransformOfRenderer(copy)->GetLocalScale().x) << c.loadMode;
        EXPECT_FLOAT_EQ(1.0f, TransformOfRenderer(copy)->GetLocalScale().y) << c.loadMode;
    }
}

TEST_P(SpriteRendererTest, AMirroredSpriteIsNeverTreatedAsAFlippedWinding)
{
    SpriteRenderer* renderer = MakeRenderer();
    renderer->SetSprite(MakeSprite(100, 100)->GetInstanceID());
    TransformOfRenderer(renderer)->SetLocalScale(Vector3f(-2, 1, 1));
    // Called by hand so that the matrix and the transform type follow the new scale.
    renderer->UpdateTransformInfo();
    EXPECT_FLOAT_EQ(-2.0f, renderer->GetWorldMatrix().Get(0, 0));
    // The mirroring stays in the matrix, but the bit with value 4 must be clear in the transform
    // type.
    EXPECT_EQ(0, renderer->GetTransformType() & 4);
}

TEST_P(SpriteRendererTest, CollidersAndRectangleTransformsLearnTheRenderersSpriteAndTiling)
{
    SpriteRendererInfo info;
    SpriteTilingProperty tiling;
    GameObject* plain = MakeGameObject("plain");
    EXPECT_FALSE(QuerySpriteRenderer(*plain, info));
    // The function pointer is checked before it is called below; a null one would crash the test
    // instead of failing it.
    ASSERT_NE(nullptr, GetSpriteTilingServices().getRendererTiling);
    EXPECT_FALSE(GetSpriteTilingServices().getRendererTiling(*plain, tiling));

    SpriteRenderer* renderer = MakeRenderer();
    ASSERT_TRUE(QuerySpriteRenderer(*renderer->GetGameObject(), info));
    // The query succeeds as soon as a renderer exists; whether it has a sprite is a separate
    // answer.
    EXPECT_FALSE(info.hasSprite);
    renderer->SetSprite(MakeSprite(200, 100, Vector2f(0, 0))->GetInstanceID());
    renderer->SetSize(Vector2f(4, 2));
    renderer->SetDrawMode(kSpriteDrawModeSliced);
    ASSERT_TRUE(QuerySpriteRenderer(*renderer->GetGameObject(), info));
    EXPECT_TRUE(info.hasSprite);
    // The rectangle stays in the sprite's pixels, whereas the bounds are in units and follow the
    // draw mode. Size 4 x 2 from pivot (0, 0) spans 0 to 4 and 0 to 2, giving centre x 2 and
    // extent y 1.
    EXPECT_EQ(200.0f, info.rectSize.x);
    EXPECT_EQ(100.0f, info.rectSize.y);
    EXPECT_EQ(100.0f, info.pixelsPerUnit);
    EXPECT_EQ(2.0f, info.boundsCenter.x) << "the bounds of the draw mode: the size from the pivot";
    EXPECT_EQ(1.0f, info.boundsExtent.y);
    ASSERT_TRUE(GetSpriteTilingServices().getRendererTiling(*renderer->GetGameObject(), tiling));
    EXPECT_EQ(kSpriteDrawModeSliced, tiling.drawMode);
    EXPECT_EQ(4.0f, tiling.newSize.x);
}

TEST_P(SpriteRendererTest, OnlyAnObjectCurveOnTheSpriteBindsAndItSwapsTheSprite)
{
    // A binding made on the spot is enough, as its methods keep no state and take the renderer
    // from the record; nothing is registered.
    SpriteRendererAnimationBinding binding;
    const struct
    {
        const char* attribute;
        bool objectCurve, bound;
    } cases[] = {{"m_Sprite", true, true}, {"m_Sprite", false, false}, {"m_sprite", true, false}, {"m_Sprite.x", true, false}};
    for (const auto& c : cases)
    {
        KolvexAnimation::BoundCurveRecord record;
        // Starts at 5 so that the 0 expected on success proves the hash was cleared.
        record.attributeHash = 5;
        EXPECT_EQ(c.bound, binding.GenerateBinding(c.attribute, c.objectCurve, record)) << c.attribute << c.objectCurve;
        if (c.bound)
        {
            EXPECT_EQ(0u, record.attributeHash);
        }
    }

    SpriteRenderer* renderer = MakeRenderer();
    TestSprite* first = MakeSprite(300, 100);
    KolvexAnimation::BoundCurveRecord record;
    record.target = renderer;
    record.propertyIndex = 9;
    // Set to a value the call could not produce by accident, to show that the index is left
    // untouched.
    int32_t index = 9;
    EXPECT_EQ(TestSprite::GetTypeStatic(), binding.GetBoundValue(renderer, record, index));
    EXPECT_EQ(9, index);
    binding.SetObjectReferenceValue(record, first->GetInstanceID());
    EXPECT_EQ(first->GetInstanceID(), binding.GetObjectReferenceValue(record));
    EXPECT_EQ(first, renderer->GetHeldSprite());
    EXPECT_EQ(3.0f, renderer->GetSize().x) << "the first sprite sets the size";
}

// Runs the whole set twice, without job workers and with three, so that waiting on the tiling job
// is tried in both situations.
INSTANTIATE_TEST_SUITE_P(Workers, SpriteRendererTest, testing::Values(0, 3));
