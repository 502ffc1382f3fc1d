/*
 * Tests the base one-frame renderer, the list that owns such renderers and the per-camera
 * registry. A global counter, raised by the destructor of a test subclass, shows when a list frees
 * what it holds. Reference counts on shared material data do the same for materials. Renderers
 * given to a list are allocated with new, since the list deletes them, while those tested alone
 * live on the stack.
 */
#include "Runtime/Graphics/RenderScene/IntermediateRenderer.h"

#include <gtest/gtest.h>

#include <limits>

#include "Runtime/Graphics/RenderScene/IntermediateRendererList.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/TestMaterialAccess.h"

namespace
{
// Outlives the single test, so each test that reads it sets it to 0 first.
int g_DestroyedIntermediateRenderers = 0;

class CountedIntermediateRenderer : public IntermediateRenderer
{
public:
    // Reached through the virtual destructor when a list deletes the renderer by a base pointer.
    ~CountedIntermediateRenderer() override { ++g_DestroyedIntermediateRenderers; }
};

// The box has centre 0 and extent 1 under an identity matrix, so local and world bounds are equal.
// The caller must pass the result to a list or delete it.
CountedIntermediateRenderer* MakeCounted(uint32_t layer = 3, uint32_t shadows = 1)
{
    CountedIntermediateRenderer* renderer = new CountedIntermediateRenderer();
    renderer->Initialize(Matrix4x4f(Matrix4x4f::IdentityTag()), AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), 0, layer, shadows, true);
    return renderer;
}

const char* const kLockedMessage =
    "Unable to add Renderer to the Scene after Culling.\nPossible cause: A Camera callback, such as OnPreRender, called Graphics.DrawMesh.\n"
    "Solution: If this is the cause, move the callback to earlier in the frame, to in OnPreCull, for example.";
} // namespace

TEST(IntermediateRenderer, InitializeStoresLayerShadowsAndBounds)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Matrix4x4f world;
    world.SetTranslate(Vector3f(10, 0, 0));
    // The matrix moves by 10 along x, so a local centre of 1 becomes 11 and the extent stays.
    // Layer 31 is the last one kept and 40 turns into 0. One infinite or NaN component, in the
    // centre or the extent, is enough to give the empty box, which stays at the origin despite the
    // translation.
    const struct { uint32_t layer, storedLayer; AABB local; AABB expectedWorld; } cases[] = {
        {5, 5, AABB(Vector3f(1, 0, 0), Vector3f(1, 2, 3)), AABB(Vector3f(11, 0, 0), Vector3f(1, 2, 3))},
        {40, 0, AABB(Vector3f(1, 0, 0), Vector3f(1, 2, 3)), AABB(Vector3f(11, 0, 0), Vector3f(1, 2, 3))},
        {31, 31, AABB(Vector3f(inf, 0, 0), Vector3f(1, 1, 1)), AABB()},
        {0, 0, AABB(Vector3f(0, 0, 0), Vector3f(1, nan, 1)), AABB()},
    };
    for (const auto& c : cases)
    {
        IntermediateRenderer renderer;
        renderer.Initialize(world, c.local, 42, c.layer, 2, false);
        EXPECT_EQ(12u, renderer.GetRendererType());
        EXPECT_EQ(c.storedLayer, renderer.GetLayer()) << c.layer;
        // The index is ignored: with a single material, slot 3 answers the same ID as slot 0.
        EXPECT_EQ(42, renderer.GetMaterialID(3));
        EXPECT_EQ(1u, renderer.GetMaterialCount());
        EXPECT_EQ(2u, renderer.GetShadowCastingMode());
        EXPECT_EQ(0u, (renderer.GetRendererData().flags >> 8) & 1);
        EXPECT_EQ(1u, (renderer.GetRendererData().flags >> 12) & 1);
        EXPECT_EQ(c.expectedWorld, renderer.GetWorldAABB()) << c.layer;
        EXPECT_EQ(0, renderer.GetTransformType());
    }
}

TEST(IntermediateRenderer, SetMaterialSwapsItsReference)
{
    // New data starts with one reference, held by the test until the Release calls at the end.
    SharedMaterialData* a = new SharedMaterialData();
    SharedMaterialData* b = new SharedMaterialData();
    {
        IntermediateRenderer renderer;
        renderer.SetMaterial(a);
        // Setting the same material again must leave the count at 2, one for the test and one for
        // the renderer. A release before the new reference is taken could free data that has no
        // other holder.
        renderer.SetMaterial(a);
        EXPECT_EQ(2, a->GetRefCount());
        renderer.SetMaterial(b);
        EXPECT_EQ(1, a->GetRefCount());
        EXPECT_EQ(2, b->GetRefCount());
    }
    // Leaving the block destroyed the renderer, which gave up its reference and left the test's.
    EXPECT_EQ(1, b->GetRefCount());
    a->Release();
    b->Release();
}

TEST(IntermediateRenderer, ItsNodeHasOneMaterialNoProbesAndNoCustomData)
{
    TestMaterialAccess materials;
    SetMaterialAccess(&materials);
    SharedMaterialData* data = materials.Add(8, 0x10, 0x3, 2000);
    {
        RenderNodeQueue queue;
        // Two nodes with index 1 show that the renderer fills the slot named by the context, not
        // the first one.
        queue.nodes.resize(2);
        PagedScratchBuffer scratch(queue.pageAllocator);
        IntermediateRenderer renderer;
        renderer.Initialize(Matrix4x4f(Matrix4x4f::IdentityTag()), AABB(), 8, 4, 1, true);
        renderer.SetMaterial(data);
        // Probe usage is switched on so that the cleared probe bits below prove the base fill
        // drops them. The mesh renderer puts them back in its own override.
        renderer.SetProbeUsage(1, 1);
        RenderNodePrepareContext context;
        context.nodeIndex = 1;
        context.scratch = &scratch;
        EXPECT_EQ(1, renderer.AddAsRenderNode(queue.nodes.data(), context));
        const RenderNode& node = queue.nodes[1];
        EXPECT_EQ(data, node.materials);
        EXPECT_EQ(0x20u, node.materialKeys[0]);
        EXPECT_EQ(0x3u, node.materialKeys[1]);
        EXPECT_EQ(0u, node.data.flags & kRendererProbeBits);
        ASSERT_EQ(1, node.materialCount);
        EXPECT_EQ(2000, node.materialEntries[0].customRenderQueue);
        EXPECT_EQ(nullptr, node.rendererData);
        EXPECT_EQ(0, node.instanceID);
        EXPECT_EQ(4u, node.layer);
        EXPECT_EQ(4, data->GetRefCount()); // table, renderer, node material, node entry
    }
    // The renderer and the queue are gone with the block, and of the four references only the
    // table's remains.
    EXPECT_EQ(1, data->GetRefCount());
    SetMaterialAccess(nullptr);
}

TEST(IntermediateRendererList, ALockedListRefusesAndFreesTheRendererUntilTheLockDrops)
{
    g_DestroyedIntermediateRenderers = 0;
    IntermediateRendererList list;
    // Shadow mode 2 differs from the default of 1, so the flags check further down proves the mode
    // was copied from this renderer.
    EXPECT_TRUE(AddIntermediateRenderer(list, MakeCounted(3, 2), kNoOwnerSceneHandle));
    list.lock = 1;
    {
        LogCapture log;
        EXPECT_FALSE(AddIntermediateRenderer(list, MakeCounted(), 7));
        EXPECT_EQ(1, log.Count(kLockedMessage));
    }
    // Both arrays are checked, since a refusal must leave neither longer than the other.
    EXPECT_EQ(1u, list.GetCount());
    EXPECT_EQ(1u, list.bounds.size());
    EXPECT_EQ(1, g_DestroyedIntermediateRenderers) << "a refused renderer belongs to no list and is freed";
    list.lock = 0;
    EXPECT_TRUE(AddIntermediateRenderer(list, MakeCounted(), 7));
    ASSERT_EQ(2u, list.GetCount());

    const SceneNode& first = list.GetNodes()[0];
    EXPECT_EQ(kNoOwnerSceneHandle, first.sceneHandle);
    EXPECT_EQ(3u, first.layer);
    EXPECT_EQ(2u, first.flags >> kSceneNodeShadowModeShift);
    EXPECT_EQ(7u, list.GetNodes()[1].sceneHandle);
    EXPECT_EQ(Vector3f(1, 1, 1), list.GetBounds()[1].m_Extent);
}

TEST(IntermediateRendererList, ClearingFromAnIndexDestroysOnlyTheRenderersFromThere)
{
    g_DestroyedIntermediateRenderers = 0;
    IntermediateRendererList list;
    std::vector<SceneRenderer*> renderers;
    for (int i = 0; i < 5; ++i)
    {
        // The raw pointers are kept only to compare addresses; the list owns the objects, and the
        // last three dangle after the first Clear.
        renderers.push_back(MakeCounted());
        AddIntermediateRenderer(list, static_cast<BaseRenderer*>(renderers.back()), 0);
    }
    // The lock stops additions, not clearing: of five renderers, Clear(2) destroys those at 2, 3
    // and 4 and keeps 0 and 1.
    list.lock = 2;
    list.Clear(2);
    EXPECT_EQ(3, g_DestroyedIntermediateRenderers);
    ASSERT_EQ(2u, list.GetCount());
    EXPECT_EQ(2u, list.bounds.size());
    EXPECT_EQ(renderers[0], list.GetNodes()[0].renderer);
    EXPECT_EQ(renderers[1], list.GetNodes()[1].renderer);
    EXPECT_EQ(2, list.lock) << "clearing leaves the lock";
    list.Clear(5); // past the end: nothing
    EXPECT_EQ(2u, list.GetCount());
    list.lock = 0;
    list.Clear(0);
    // Three from the first clear and two from the last make five, so none was deleted twice or
    // left behind.
    EXPECT_EQ(5, g_DestroyedIntermediateRenderers);
}

TEST(IntermediateRendererList, ClearingOneCameraEmptiesOnlyItsListAndAnUnknownCameraGetsNone)
{
    g_DestroyedIntermediateRenderers = 0;
    CameraIntermediateRenderers lists;
    lists.Clear(7);
    EXPECT_EQ(0u, lists.GetCameraCount()) << "clearing a camera that queued nothing makes no list";
    // Camera 1 gets one renderer and camera 2 gets two, so the counter goes to 1 after Clear(1)
    // and to 3 after ClearAll.
    AddIntermediateRenderer(lists.GetOrCreate(1), MakeCounted(), 0);
    AddIntermediateRenderer(lists.GetOrCreate(2), MakeCounted(), 0);
    AddIntermediateRenderer(lists.GetOrCreate(2), MakeCounted(), 0);
    lists.Clear(1);
    EXPECT_EQ(0u, lists.Find(1)->GetCount());
    EXPECT_EQ(2u, lists.Find(2)->GetCount());
    EXPECT_EQ(1, g_DestroyedIntermediateRenderers);
    lists.ClearAll();
    EXPECT_EQ(0u, lists.Find(2)->GetCount());
    EXPECT_EQ(3, g_DestroyedIntermediateRenderers);
    EXPECT_EQ(2u, lists.GetCameraCount()) << "emptied lists stay until their cameras go";
    // Lists still holding renderers when the registry goes free them.
    {
        // Scoped on its own so that its destructor runs before the count is read, raising it from
        // 3 to 4.
        CameraIntermediateRenderers dropped;
        AddIntermediateRenderer(dropped.GetOrCreate(3), MakeCounted(), 0);
    }
    EXPECT_EQ(4, g_DestroyedIntermediateRenderers);
}

TEST(IntermediateRendererList, CameraListsAreMadeOnFirstUseAndFreedWithTheCamera)
{
    g_DestroyedIntermediateRenderers = 0;
    CameraIntermediateRenderers lists;
    EXPECT_EQ(nullptr, lists.Find(4));
    IntermediateRendererList& list = lists.GetOrCreate(4);
    EXPECT_EQ(0, list.lock);
    // The map stores pointers, so a second request returns the very same list and not a copy.
    EXPECT_EQ(&list, &lists.GetOrCreate(4));
    AddIntermediateRenderer(list, MakeCounted(), 0);
    // Frees the list along with its renderer, so the `list` reference must not be used from here
    // on.
    lists.Remove(4);
    EXPECT_EQ(nullptr, lists.Find(4));
    EXPECT_EQ(1, g_DestroyedIntermediateRenderers);
}
