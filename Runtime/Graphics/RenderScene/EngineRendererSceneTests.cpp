/*
 * Checks the scene's node bookkeeping by joining fake renderers and comparing node order, handles,
 * bounds and visibility bits afterwards. SceneTestRenderer stores the handle that AddRenderer
 * returns and each one the scene sends later, so a moved node shows up as a changed handle. The
 * lock tests raise the lock, request changes, lower it and call ApplyPendingChanges. The static
 * tests feed a fake occlusion source, then invalidate and prepare for culling, because the rebuild
 * happens only in the second step.
 */
#include "Runtime/Graphics/RenderScene/EngineRendererScene.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Graphics/RenderScene/RenderSceneTestSupport.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// A renderer that joins the scene whenever it wants to be in it and is asked to
// re-evaluate, as component renderers do.
class SceneTestRenderer : public SceneRenderer
{
public:
    explicit SceneTestRenderer(EngineRendererScene& scene) : m_Scene(scene) {}
    void RefreshSceneState() override
    {
        // AddRenderer returns -1 while the scene is locked, so the renderer still counts as
        // outside and a later refresh takes this branch again.
        if (wantsScene && handle == -1)
            handle = m_Scene.AddRenderer(*this);
        else if (!wantsScene && handle != -1)
        {
            m_Scene.RemoveRenderer(handle);
            handle = -1;
        }
    }
    // Removing handle 0 of three renderers brings the last one here with 0 in place of 2; without
    // storing it, the renderer would later remove the wrong node.
    void SetSceneHandle(int32_t newHandle) override { handle = newHandle; }
    int32_t GetSceneHandle() const override { return handle; }
    void BecameVisible() override { ++visibleCalls; }
    void BecameInvisible() override { ++invisibleCalls; }
    // A layer other than 0, so a node that copied it can be told from one left at zero.
    uint32_t GetLayer() const override { return 5; }

    void Join()
    {
        wantsScene = true;
        RefreshSceneState();
    }
    void Leave()
    {
        wantsScene = false;
        if (handle != -1)
        {
            m_Scene.RemoveRenderer(handle);
            if (!m_Scene.IsLocked())
                handle = -1;
        }
    }

    int32_t handle = -1;
    // Decides what a refresh does. A test that removes the renderer for good clears it, or a
    // refresh with handle -1 would join the scene again.
    bool wantsScene = false;
    int visibleCalls = 0;
    int invisibleCalls = 0;

private:
    EngineRendererScene& m_Scene;
};

// A scene renderer whose drawable side is another object.
class DelegatingSceneRenderer : public SceneRenderer
{
public:
    explicit DelegatingSceneRenderer(BaseRenderer& drawable) : m_Drawable(drawable) {}
    // The test addresses this renderer by its position in a table, so it can ignore refreshes and
    // handle changes.
    void RefreshSceneState() override {}
    void SetSceneHandle(int32_t) override {}
    BaseRenderer* GetBaseRenderer() override { return &m_Drawable; }

private:
    BaseRenderer& m_Drawable;
};

class EngineRendererSceneTest : public ::testing::Test
{
protected:
    SceneTestRenderer& Make()
    {
        // Each renderer has its own allocation, so references handed out earlier stay valid when
        // the vector grows.
        m_Renderers.push_back(std::make_unique<SceneTestRenderer>(m_Scene));
        return *m_Renderers.back();
    }
    // The renderers in node order, with null for a placeholder, so that a whole layout can be
    // compared at once.
    std::vector<SceneRenderer*> NodeRenderers() const
    {
        std::vector<SceneRenderer*> renderers;
        for (int32_t i = 0; i < m_Scene.GetNodeCount(); ++i)
            renderers.push_back(m_Scene.GetNodes()[i].renderer);
        return renderers;
    }

    // The renderers outlive the scene, whose destruction clears their handles.
    std::vector<std::unique_ptr<SceneTestRenderer>> m_Renderers;
    // Members are destroyed in reverse order of declaration, so the scene has to stay below
    // m_Renderers.
    EngineRendererScene m_Scene;
};

// An object is resolved in steps: its user index picks a slot of rendererIDs, and the ID there
// picks renderers[ID - 1]. With userIndices {1, 0, 2} and rendererIDs {2, 3, 77}, object 0 leads
// to slot 1, ID 3 and renderers[2].
class FakeOcclusionSource : public StaticOcclusionSource
{
public:
    void* GetOcclusionData(dynamic_array<int32_t>& ids) override
    {
        for (int32_t id : rendererIDs)
            ids.push_back(id);
        // The data pointer is only a non-null token, as the fake's other methods ignore it. The
        // IDs are filled in even when null is returned.
        return hasData ? this : nullptr;
    }
    int32_t GetObjectCount(void*) override { return static_cast<int32_t>(userIndices.size()); }
    int32_t GetUserIndex(void*, int32_t object) override { return userIndices[static_cast<size_t>(object)]; }
    // IDs count from 1, so 0 and any ID past the list, such as 77 with three renderers, find
    // nothing.
    SceneRenderer* FindRenderer(int32_t id) override { return id >= 1 && id <= static_cast<int32_t>(renderers.size()) ? renderers[static_cast<size_t>(id - 1)] : nullptr; }
    // The counter holds the query data now alive: 1 after a rebuild and 0 once the scene has let
    // go of it.
    void* CreateQueryData(void*) override { ++queries; return &queries; }
    void DestroyQueryData(void*) override { --queries; }
    void SetPortalState(void*, void*, int32_t portalIndex, bool open) override { portalStates.push_back({portalIndex, open}); }

    bool hasData = true;
    std::vector<int32_t> rendererIDs;
    std::vector<int32_t> userIndices;
    std::vector<SceneRenderer*> renderers; // instance ID i + 1
    int queries = 0;
    std::vector<std::pair<int32_t, bool>> portalStates;
};
} // namespace

TEST_F(EngineRendererSceneTest, AddedNodesCarryTheRendererLayerAndFreshDefaults)
{
    SceneTestRenderer& renderer = Make();
    renderer.Join();
    ASSERT_EQ(0, renderer.handle);
    const SceneNode& node = m_Scene.GetNodes()[0];
    EXPECT_EQ(&renderer, node.renderer);
    EXPECT_EQ(5u, node.layer);
    EXPECT_EQ(kNoOwnerSceneHandle, node.sceneHandle);
    // A node outside the static part has no occlusion object; static nodes carry their object's
    // index here.
    EXPECT_EQ(-1, node.occlusionIndex);
    EXPECT_EQ(1, node.dynamicOccludee);
    EXPECT_EQ(0, m_Scene.GetVisibility(0));
    // With a static count of 0 the dynamic part is the whole scene.
    EXPECT_EQ(1, m_Scene.GetDynamicPartCount());
}

TEST_F(EngineRendererSceneTest, NodesHoldTheirDrawableRenderersTypeAndNoneForCullingOnlyRenderers)
{
    // The type 0 and the largest type are kept as such, not taken for "none".
    NodeTestRenderer typeZero(0);
    NodeTestRenderer typeSeven(7);
    NodeTestRenderer largest(kRendererTypeMask);
    SceneTestRenderer& cullingOnly = Make();
    // Preparation takes a typed node's renderer as its drawable: a renderer that hands out
    // another object gets no type.
    DelegatingSceneRenderer delegating(typeSeven);
    const struct
    {
        SceneRenderer* renderer;
        uint8_t type;
    } cases[] = {
        {&typeZero, 0},
        {&cullingOnly, kSceneNodeTypeUnknown},
        {&typeSeven, 7},
        {&delegating, kSceneNodeTypeUnknown},
        {&largest, uint8_t(kRendererTypeMask)},
    };
    // The scene starts empty, so handles follow the table, and the distance of c from its start is
    // both the case number and the expected handle.
    for (const auto& c : cases)
        ASSERT_EQ(int32_t(&c - cases), m_Scene.AddRenderer(*c.renderer));
    for (const auto& c : cases)
        EXPECT_EQ(c.type, m_Scene.GetNodes()[&c - cases].rendererType) << &c - cases;
    // The last node moves into the hole with its type.
    m_Scene.RemoveRenderer(0);
    // Handle 4 was the last of five and now fills index 0.
    EXPECT_EQ(&largest, m_Scene.GetNodes()[0].renderer);
    EXPECT_EQ(uint8_t(kRendererTypeMask), m_Scene.GetNodes()[0].rendererType);
    // The typed renderers are locals and die before the fixture's scene, so no node may still name
    // them. Going down from the end removes the last node each time and moves none.
    for (int32_t handle = m_Scene.GetNodeCount() - 1; handle >= 0; --handle)
        m_Scene.RemoveRenderer(handle);
}

TEST_F(EngineRendererSceneTest, AnOutOfRangeRemovalIsAnErrorAndChangesNothing)
{
    Make().Join();
    // With one node only handle 0 is valid; 1 is the first index past the end.
    for (int32_t handle : {-1, 1, 100})
    {
        LogCapture log;
        EXPECT_EQ(nullptr, m_Scene.RemoveRenderer(handle));
        EXPECT_EQ(1, log.Count("Invalid SceneHandle")) << handle;
        EXPECT_EQ(1, m_Scene.GetNodeCount());
    }
}

TEST_F(EngineRendererSceneTest, RemovingADynamicNodeMovesTheLastOneInAndRemovingTheLastOnlyShrinks)
{
    SceneTestRenderer& a = Make();
    SceneTestRenderer& b = Make();
    SceneTestRenderer& c = Make();
    a.Join(), b.Join(), c.Join();
    // The caller writes the bounds, so a distinct centre at index 2 shows whether they travel with
    // the node to index 0.
    m_Scene.GetWorldBounds(2) = AABB(Vector3f(3, 0, 0), Vector3f(1, 1, 1));

    EXPECT_EQ(&a, m_Scene.RemoveRenderer(0));
    EXPECT_EQ((std::vector<SceneRenderer*>{&c, &b}), NodeRenderers());
    EXPECT_EQ(0, c.handle);
    EXPECT_EQ(Vector3f(3, 0, 0), m_Scene.GetBounds()[0].m_Center);

    // b sits at the end by now, so nothing moves and c keeps handle 0.
    EXPECT_EQ(&b, m_Scene.RemoveRenderer(1));
    EXPECT_EQ((std::vector<SceneRenderer*>{&c}), NodeRenderers());
    EXPECT_EQ(0, c.handle);
}

TEST_F(EngineRendererSceneTest, WhileLockedAdditionsAndRemovalsWaitForTheNextApply)
{
    SceneTestRenderer& stays = Make();
    stays.Join();
    m_Scene.PreventAddRemove(true);

    // Added then removed in the same locked stretch: no node once applied.
    SceneTestRenderer& passing = Make();
    // Join stores the -1 it gets back, so the only trace of the request is the pending addition.
    passing.Join();
    EXPECT_EQ(-1, passing.handle);
    EXPECT_EQ(1u, m_Scene.GetPendingAdditionCount());
    // Cleared by hand, so that a refresh during the apply would not join the renderer again.
    passing.wantsScene = false;
    m_Scene.CancelPendingAddition(passing);

    // A removal asked twice is recorded once; the node stays, marked.
    m_Scene.RemoveRenderer(0);
    m_Scene.RemoveRenderer(0);
    EXPECT_EQ(1u, m_Scene.GetPendingRemovalCount());
    EXPECT_EQ(1, m_Scene.GetNodeCount());
    EXPECT_NE(0u, m_Scene.GetNodes()[0].flags & kSceneNodePendingRemoval);
    stays.wantsScene = false;

    m_Scene.PreventAddRemove(false);
    m_Scene.ApplyPendingChanges();
    EXPECT_EQ(0, m_Scene.GetNodeCount());
    EXPECT_EQ(-1, passing.handle);
    EXPECT_EQ(0u, m_Scene.GetPendingAdditionCount());
    EXPECT_EQ(0u, m_Scene.GetPendingRemovalCount());
}

TEST_F(EngineRendererSceneTest, ARendererReaddedAfterALockedRemovalGetsANodeAgain)
{
    SceneTestRenderer& renderer = Make();
    renderer.Join();
    m_Scene.PreventAddRemove(true);
    m_Scene.RemoveRenderer(renderer.handle);
    // Its node still names it, so the addition waits until the removal has run.
    EXPECT_EQ(-1, m_Scene.AddRenderer(renderer));
    m_Scene.PreventAddRemove(false);
    // wantsScene is still true, so a refresh with handle -1 joins again; with the old handle 0 it
    // would do nothing.
    renderer.handle = -1; // the removal will run; the renderer then re-evaluates
    m_Scene.ApplyPendingChanges();
    // One node, not two: the old one goes before the waiting addition gets its own.
    EXPECT_EQ(1, m_Scene.GetNodeCount());
    EXPECT_EQ(0, renderer.handle);
    EXPECT_EQ(&renderer, m_Scene.GetNodes()[0].renderer);
}

TEST_F(EngineRendererSceneTest, BecameVisibleOncePerFrameAndInvisibleWhenDropped)
{
    SceneTestRenderer& a = Make();
    SceneTestRenderer& b = Make();
    a.Join(), b.Join();
    const int32_t both[] = {0, 1};
    const int32_t onlyA[] = {0};

    // Two cameras in one frame see a; one call.
    m_Scene.OnCullingCompleted(nullptr, 0, onlyA, 1);
    m_Scene.OnCullingCompleted(nullptr, 0, both, 2);
    EXPECT_EQ(1, a.visibleCalls);
    EXPECT_EQ(1, b.visibleCalls);
    m_Scene.NotifyInvisible();

    // Still visible in later frames: no more calls; b drops out and hears it once.
    for (int frame = 0; frame < 3; ++frame)
    {
        // Both nodes enter the first pass as visible last frame. a is seen again and hears
        // nothing, while b is missing and gets its one notice; in later passes b has no last-frame
        // bit left to trigger another.
        m_Scene.OnCullingCompleted(nullptr, 0, onlyA, 1);
        m_Scene.NotifyInvisible();
    }
    EXPECT_EQ(1, a.visibleCalls);
    EXPECT_EQ(1, b.visibleCalls);
    EXPECT_EQ(0, a.invisibleCalls);
    EXPECT_EQ(1, b.invisibleCalls);
    // 2 is bit 1 alone: NotifyInvisible has already turned this frame into the last one.
    EXPECT_EQ(2, m_Scene.GetVisibility(0));
    EXPECT_EQ(0, m_Scene.GetVisibility(1));
}

TEST_F(EngineRendererSceneTest, TheStaticPartFollowsTheOcclusionObjectOrderAndKeepsDestroyedSlots)
{
    FakeOcclusionSource source;
    m_Scene.SetStaticOcclusionSource(&source);
    SceneTestRenderer& dynamicOne = Make();
    SceneTestRenderer& staticA = Make();
    SceneTestRenderer& staticB = Make();
    dynamicOne.Join(), staticA.Join(), staticB.Join();
    source.renderers = {&dynamicOne, &staticA, &staticB};
    // Objects 0..2 name user slots 1, 0 and 2; slot 2 holds an ID no renderer has and
    // gets a placeholder node.
    source.rendererIDs = {2, 3, 77};
    // Object 0 leads to slot 1, ID 3 and staticB; object 1 to slot 0, ID 2 and staticA; object 2
    // to slot 2 and ID 77, which finds no renderer.
    source.userIndices = {1, 0, 2};

    // This only requests the rebuild, and PrepareForCulling carries it out.
    m_Scene.InvalidateStaticScene();
    m_Scene.PrepareForCulling();
    EXPECT_EQ(3, m_Scene.GetStaticCount());
    // Three static nodes, the placeholder included, and dynamicOne, which moves from handle 0 to 3
    // to make room.
    ASSERT_EQ(4, m_Scene.GetNodeCount());
    EXPECT_EQ(&staticB, m_Scene.GetNodes()[0].renderer);
    EXPECT_EQ(&staticA, m_Scene.GetNodes()[1].renderer);
    EXPECT_EQ(nullptr, m_Scene.GetNodes()[2].renderer);
    EXPECT_EQ(&dynamicOne, m_Scene.GetDynamicPartNodes()[0].renderer);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(i, m_Scene.GetNodes()[i].occlusionIndex);
    EXPECT_EQ(0, staticB.handle);
    EXPECT_EQ(1, staticA.handle);
    EXPECT_EQ(3, dynamicOne.handle);
    EXPECT_EQ(1, source.queries);

    // A destroyed static renderer keeps its slot until the static part is cleared.
    EXPECT_EQ(&staticA, m_Scene.RemoveRenderer(1));
    // Closing the gap would shift the later static nodes away from the occlusion objects whose
    // indices they share.
    EXPECT_EQ(4, m_Scene.GetNodeCount());
    EXPECT_EQ(nullptr, m_Scene.GetNodes()[1].renderer);
    m_Scene.ClearStaticScene();
    EXPECT_EQ(0, m_Scene.GetStaticCount());
    // The placeholder and the emptied slot go, while staticB stays on as a dynamic node beside
    // dynamicOne.
    EXPECT_EQ(2, m_Scene.GetNodeCount());
    EXPECT_EQ(0, source.queries);
    EXPECT_EQ(nullptr, m_Scene.GetOcclusionData());
    for (int32_t i = 0; i < m_Scene.GetNodeCount(); ++i)
    {
        EXPECT_NE(nullptr, m_Scene.GetNodes()[i].renderer);
        EXPECT_EQ(-1, m_Scene.GetNodes()[i].occlusionIndex);
    }
}

TEST_F(EngineRendererSceneTest, ARendererTwoObjectsNameStaysWithTheFirstAndTheSecondGetsAPlaceholder)
{
    FakeOcclusionSource source;
    m_Scene.SetStaticOcclusionSource(&source);
    SceneTestRenderer& staticA = Make();
    SceneTestRenderer& dynamicOne = Make();
    SceneTestRenderer& staticB = Make();
    staticA.Join(), dynamicOne.Join(), staticB.Join();
    source.renderers = {&staticA, &dynamicOne, &staticB};
    // Objects 0 and 1 name the same user slot; table slots 1 and 2 hold one renderer too.
    source.rendererIDs = {1, 3, 3};
    // Object 0 gets staticA and object 1 asks for it again. Object 2 reaches staticB through slot
    // 1, and object 3 reaches it again through slot 2, so nodes 1 and 3 become placeholders.
    source.userIndices = {0, 0, 1, 2};

    LogCapture log;
    m_Scene.InvalidateStaticScene();
    m_Scene.PrepareForCulling();
    // Two objects repeat a renderer, yet the message is expected once for the whole rebuild.
    EXPECT_EQ(1, log.Count("Please rebake the occlusion culling data."));
    EXPECT_EQ(4, m_Scene.GetStaticCount());
    EXPECT_EQ(NodeRenderers(), (std::vector<SceneRenderer*>{&staticA, nullptr, &staticB, nullptr, &dynamicOne}));
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(i, m_Scene.GetNodes()[i].occlusionIndex);
    // The dynamic renderer stays outside the static range.
    EXPECT_EQ(&dynamicOne, m_Scene.GetDynamicPartNodes()[0].renderer);
    EXPECT_EQ(-1, m_Scene.GetDynamicPartNodes()[0].occlusionIndex);
    // It joined with handle 1 and now follows the four static nodes.
    EXPECT_EQ(4, dynamicOne.handle);
    // The source goes before the scene: the scene lets go of its query data first.
    m_Scene.ClearStaticScene();
    m_Scene.SetStaticOcclusionSource(nullptr);
}

TEST_F(EngineRendererSceneTest, WithoutOcclusionDataThereIsNoStaticPart)
{
    FakeOcclusionSource source;
    source.hasData = false;
    m_Scene.SetStaticOcclusionSource(&source);
    Make().Join();
    // The rebuild is requested as usual; the null data pointer alone has to keep the joined
    // renderer dynamic and prevent query data from being created.
    m_Scene.InvalidateStaticScene();
    m_Scene.PrepareForCulling();
    EXPECT_EQ(0, m_Scene.GetStaticCount());
    EXPECT_EQ(1, m_Scene.GetDynamicPartCount());
    EXPECT_EQ(0, source.queries);
}

// Uses no fixture, since it is about the shared instance and not a scene of its own.
TEST(EngineRendererSceneInstance, IsCreatedOnFirstUseAndInstalled)
{
    EngineRendererScene& scene = GetEngineRendererScene();
    EXPECT_EQ(&scene, GetRendererScene());
    EXPECT_EQ(&scene, &GetEngineRendererScene());
    // Frees the shared scene so that it does not outlive this test; the installed pointer must go
    // with it.
    DestroyEngineRendererScene();
    EXPECT_EQ(nullptr, GetRendererScene());
}
