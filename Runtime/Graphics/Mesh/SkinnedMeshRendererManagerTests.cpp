/*
 * Drives the manager through whole renderer updates and checks what it keeps per index: dirty
 * flags, prepared hierarchies, pending marks and batch counters. A test builds figures on a small
 * rig, updates until the bounds are stored and the hierarchy is prepared (two runs for a new
 * renderer), then moves, reparents or destroys transforms and looks at what was invalidated or
 * recomputed. Where vertices matter, UpdateSkinnedMeshes starts the skinning, and
 * WaitForGeometryJob has to come before the buffer is read.
 */
#include "Runtime/Graphics/Mesh/SkinnedMeshRendererManager.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/NullGfxDeviceBase.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshTestSupport.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

namespace
{
// The access is fetched on each call instead of being kept, because the slot index is good for the
// hierarchy as it stands now, and the tests reparent bones between calls.
bool RootInterested(const SkinnedMeshRendererManager& manager, Transform* transform)
{
    const TransformAccess access = transform->GetTransformAccess();
    return GetTransformHierarchyChangeDispatch()->IsSystemInterested(*access.hierarchy, access.index, manager.GetRootSystem());
}

// Needs a non-null buffer with its geometry job finished, and a vertex within it; nothing is
// checked here. The cast holds because the tests run on the null device, whose buffers keep their
// bytes in plain memory.
float SkinnedX(GfxBuffer* buffer, uint32_t vertex)
{
    float x = 0;
    std::memcpy(&x, static_cast<NullGfxBuffer*>(buffer)->Bytes() + vertex * buffer->GetStride(), sizeof(x));
    return x;
}

float SkinnedY(GfxBuffer* buffer, uint32_t vertex)
{
    float y = 0;
    // y is the second float of the position, 4 bytes in: with a stride of 24, the y of vertex 2
    // starts at byte 2 x 24 + 4 = 52.
    std::memcpy(&y, static_cast<NullGfxBuffer*>(buffer)->Bytes() + vertex * buffer->GetStride() + 4, sizeof(y));
    return y;
}
} // namespace

class SkinnedMeshRendererManagerTest : public SkinnedMeshRendererTest
{
protected:
    // A character: one root game object holding the bone chain and `renderers` renderers on
    // children of its own, all bound to the same bones.
    struct Character
    {
        GameObject* root = nullptr;
        Transform* bones[3] = {};
        std::vector<SkinnedMeshRenderer*> renderers;
    };
    // The renderers sit beside the bone chain, not on it, so moving a bone leaves their own
    // transforms alone. Because they share one bone list, their prepared hierarchies end up under
    // the same key.
    Character MakeCharacter(Mesh* mesh, int renderers)
    {
        Character character;
        character.root = MakeGameObject("character");
        Transform* parent = TransformOf(character.root);
        for (int b = 0; b < 3; ++b)
        {
            character.bones[b] = TransformOf(MakeGameObject("bone", parent));
            // Bone 0 lies at the root's origin and each later bone 1 above its parent, so the
            // chain stands at heights 0, 1 and 2.
            character.bones[b]->SetLocalPosition(Vector3f(0, b == 0 ? 0.0f : 1.0f, 0));
            parent = character.bones[b];
        }
        dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
        for (Transform* bone : character.bones)
            bones.push_back(PPtr<Transform>(bone));
        for (int r = 0; r < renderers; ++r)
        {
            GameObject* part = MakeGameObject("part", TransformOf(character.root));
            SkinnedMeshRenderer* renderer = Add<SkinnedMeshRenderer>(part);
            renderer->SetMesh(mesh);
            renderer->SetBones(bones);
            renderer->SetQuality(4);
            character.renderers.push_back(renderer);
            part->Activate();
        }
        character.root->Activate();
        return character;
    }
};

// The first update computes the bounds on the main thread (none stored yet); from the
// second on the renderer has its prepared hierarchy.
TEST_F(SkinnedMeshRendererManagerTest, BoundsComeFromTheBonesFirstThenTheHierarchyIsPrepared)
{
    Mesh* rig = MakeRig();
    Figure figure = MakeFigure(rig);
    SkinnedMeshRenderer& renderer = *figure.renderer;
    const int32_t index = renderer.GetManagerIndex();
    ASSERT_NE(-1, index);
    EXPECT_TRUE(renderer.IsAABBDirty());
    EXPECT_TRUE(Manager().IsDirty(index));

    UpdateRenderers();
    EXPECT_FALSE(renderer.IsAABBDirty());
    EXPECT_TRUE(Manager().IsDirty(index)) << "not prepared before its bounds were known";
    const AABB bounds = renderer.GetStoredAABB();
    // The box spans y 0 to 2, hence center 1 and extent 1. In x it spans -0.5 to 3.5, a width of 4
    // and so an extent of 2.
    EXPECT_NEAR(1.0f, bounds.m_Center.y, 1e-5f);
    EXPECT_NEAR(1.0f, bounds.m_Extent.y, 1e-5f);
    EXPECT_NEAR(2.0f, bounds.m_Extent.x, 1e-5f) << "the bone boxes hold the blend-shape deltas: vertex 5 reaches x 3.5";

    UpdateRenderers();
    EXPECT_FALSE(Manager().IsDirty(index));
    const PreparedSkinHierarchy* prepared = Manager().GetPrepared(index);
    ASSERT_NE(nullptr, prepared);
    EXPECT_EQ(3u, prepared->boneCount);
    EXPECT_EQ(5u, prepared->nodeCount) << "the world, the figure at the top and its three bones";
    // The key is an instance id, not a pointer; it names the transform whose structural changes
    // invalidate this renderer.
    EXPECT_EQ(figure.root->GetInstanceID(), prepared->key);

    // The stored bounds stay as they are when the bones move.
    figure.bones[2]->SetLocalPosition(Vector3f(0, 5, 0));
    UpdateRenderers();
    EXPECT_EQ(bounds.m_Extent, renderer.GetStoredAABB().m_Extent);
}

TEST_F(SkinnedMeshRendererManagerTest, RenderersOfOneCharacterShareOneRootInterestAndLoseItTogether)
{
    Mesh* rig = MakeRig();
    Character character = MakeCharacter(rig, 2);
    UpdateRenderers();
    UpdateRenderers();
    const int32_t first = character.renderers[0]->GetManagerIndex();
    const int32_t second = character.renderers[1]->GetManagerIndex();
    ASSERT_NE(nullptr, Manager().GetPrepared(first));
    ASSERT_NE(nullptr, Manager().GetPrepared(second));
    EXPECT_EQ(Manager().GetPrepared(first)->key, Manager().GetPrepared(second)->key);
    Transform* key = TransformOf(character.root);
    EXPECT_TRUE(RootInterested(Manager(), key));

    // Moving a bone changes nothing prepared: only the matrices follow.
    character.bones[1]->SetLocalPosition(Vector3f(2, 1, 0));
    EXPECT_FALSE(Manager().IsDirty(first));
    Matrix4x4f bones[3];
    ASSERT_TRUE(Manager().GetBoneWorldMatrices(*character.renderers[0], bones, 3));
    // Bone 2 has a local x of 0 under bone 1, so it takes over the x of 2 just given to its
    // parent. The flag stays clean because the matrices are computed from the current local
    // transforms on request.
    EXPECT_FLOAT_EQ(2.0f, bones[2].GetPosition().x);

    // Reparenting a bone inside the character invalidates both through the key.
    character.bones[2]->SetParent(character.bones[0]);
    // No update runs between the reparenting and these checks, so the invalidation has to be in
    // effect at once. A prepared hierarchy kept until the next frame would still use the old
    // parent nodes.
    EXPECT_TRUE(Manager().IsDirty(first));
    EXPECT_TRUE(Manager().IsDirty(second));
    EXPECT_EQ(nullptr, Manager().GetPrepared(first));
    // With both prepared hierarchies gone, no renderer uses the key, and the interest goes with
    // the last of them. It comes back when the update prepares them again.
    EXPECT_FALSE(RootInterested(Manager(), key));

    // One update is enough here: the bounds are already stored, so the renderers can be prepared
    // straight away.
    UpdateRenderers();
    EXPECT_FALSE(Manager().IsDirty(first)) << "prepared again from the new tree";
    EXPECT_TRUE(RootInterested(Manager(), key));
    character.bones[1]->SetLocalPosition(Vector3f(5, 1, 0));
    ASSERT_TRUE(Manager().GetBoneWorldMatrices(*character.renderers[1], bones, 3));
    EXPECT_FLOAT_EQ(5.0f, bones[1].GetPosition().x);
    // Reparenting kept the world position, so bone 2 stays at x 2 under bone 0 at x 0. A stale
    // parent node would have made it follow bone 1 to 5.
    EXPECT_FLOAT_EQ(2.0f, bones[2].GetPosition().x) << "bone 2 now hangs from bone 0, where it was left";
}

TEST_F(SkinnedMeshRendererManagerTest, BonesOfAnotherHierarchyKeepTheRendererOnTheMainThread)
{
    Mesh* rig = MakeRig();
    Figure figure = MakeFigure(rig);
    Figure other = MakeFigure(rig, "other");
    // A prepared hierarchy points at a single TransformHierarchy and stores its nodes as slots of
    // it, so bones living in another one cannot be expressed.
    dynamic_array<PPtr<Transform>> foreign(kMemTempAlloc);
    for (Transform* bone : other.bones)
        foreign.push_back(PPtr<Transform>(bone));
    figure.renderer->SetBones(foreign);
    figure.renderer->SetQuality(4);
    figure.renderer->BecameVisible();
    // Even a renderer that can be prepared is dirty after its first update. Three frames show that
    // this one stays so once its bounds are known.
    for (int frame = 0; frame < 3; ++frame)
    {
        UpdateRenderers();
        EXPECT_TRUE(Manager().IsDirty(figure.renderer->GetManagerIndex())) << "frame " << frame;
    }
    // Still skinned, from the other figure's bones.
    other.bones[0]->SetLocalPosition(Vector3f(3, 0, 0));
    Manager().UpdateSkinnedMeshes(true);
    figure.renderer->WaitForGeometryJob();
    // Vertex 0 rests at x -0.5 and hangs on bone 0 alone, so moving that bone by 3 puts it at 2.5.
    EXPECT_NEAR(-0.5f + 3.0f, SkinnedX(figure.renderer->GetSkinnedVertexBuffer(), 0), 1e-5f);
}

// Renderers whose own transforms did not move but which need their bounds (visible) are
// updated in jobs cut by hierarchy: never more than 16, whatever the worker count.
TEST_F(SkinnedMeshRendererManagerTest, LeftoverRenderersRunInAtMostSixteenBatchesByHierarchy)
{
    for (int workers : {0, 3})
    {
        SCOPED_TRACE(workers);
        RestartJobs(workers);
        Mesh* rig = MakeRig();
        std::vector<Figure> figures;
        // 40 figures make 40 separate hierarchies, well over 16, so one batch per hierarchy would
        // break the limit. Each figure's number is also its x position, which is checked at the
        // end.
        for (int i = 0; i < 40; ++i)
        {
            figures.push_back(MakeFigure(rig));
            TransformOf(figures.back().root)->SetLocalPosition(Vector3f(float(i), 0, 0));
            figures.back().renderer->BecameVisible();
        }
        UpdateRenderers();
        UpdateRenderers();
        // Bones move but the roots stay, so these renderers are not picked up through a change of
        // their own transforms and are left over for the batches.
        for (Figure& figure : figures)
            figure.bones[1]->SetLocalPosition(Vector3f(1, 1, 0));
        UpdateRenderers();
        EXPECT_GT(Manager().GetLastBatchCount(), 1u);
        EXPECT_LE(Manager().GetLastBatchCount(), 16u);
        EXPECT_EQ(0u, Manager().CountPending());
        // The loop variable is a reference into the vector, so the pointer difference is the
        // figure's number: figure 7 is expected at x 7. This would break with a copy.
        for (Figure& figure : figures)
            EXPECT_NEAR(float(&figure - figures.data()), figure.renderer->GetWorldMatrix().GetPosition().x, 1e-5f);
        // This round's figures have to go before the next begins, or the second round would update
        // 80 renderers instead of 40.
        for (Figure& figure : figures)
            DestroyGameObject(figure.root);
    }
}

// Without a camera's interest, off-screen updates or a root bone, moving bones brings no
// bounds update; moving the renderer's own transform does.
TEST_F(SkinnedMeshRendererManagerTest, AnUnseenRendererIsUpdatedOnlyWhenItsOwnTransformMoves)
{
    Mesh* rig = MakeRig();
    Figure figure = MakeFigure(rig);
    SkinnedMeshRenderer& renderer = *figure.renderer;
    // The flag is switched on for two updates and then off again, so the test also covers that the
    // need for per-frame work is taken back.
    renderer.SetUpdateWhenOffscreen(true);
    UpdateRenderers();
    UpdateRenderers();
    renderer.SetUpdateWhenOffscreen(false);
    UpdateRenderers();
    const int32_t index = renderer.GetManagerIndex();
    EXPECT_FALSE(Manager().NeedsUpdate(index));
    // The frame number of the last computed transform info serves as the probe: it stays the same
    // as long as nothing is recomputed.
    const int32_t frame = renderer.GetTransformInfoFrame();

    figure.bones[0]->SetLocalPosition(Vector3f(7, 0, 0));
    UpdateRenderers();
    EXPECT_EQ(frame, renderer.GetTransformInfoFrame()) << "bones alone";

    TransformOf(figure.root)->SetLocalPosition(Vector3f(0, 4, 0));
    UpdateRenderers();
    EXPECT_NE(frame, renderer.GetTransformInfoFrame());
    EXPECT_FLOAT_EQ(4.0f, static_cast<const Renderer&>(renderer).GetWorldMatrix().GetPosition().y);
}

// With per-bone bounds (updated off-screen) the world box follows the bones every frame.
TEST_F(SkinnedMeshRendererManagerTest, OffscreenRenderersTakeTheirBoundsFromTheBonesEveryFrame)
{
    Mesh* rig = MakeRig();
    Figure figure = MakeFigure(rig);
    figure.renderer->SetUpdateWhenOffscreen(true);
    UpdateRenderers();
    UpdateRenderers();
    ASSERT_NE(nullptr, Manager().GetPrepared(figure.renderer->GetManagerIndex()));
    EXPECT_TRUE(Manager().GetPrepared(figure.renderer->GetManagerIndex())->boneBoundsEnabled);
    figure.bones[0]->SetLocalPosition(Vector3f(10, 0, 0));
    UpdateRenderers();
    // At rest the center is (-0.5 + 3.5) / 2 = 1.5, and the move of bone 0 carries the whole chain
    // by 10.
    EXPECT_NEAR(11.5f, static_cast<const Renderer*>(figure.renderer)->GetWorldAABB().m_Center.x, 1e-4f) << "x -0.5 to 3.5 at rest, moved by 10";
}

TEST_F(SkinnedMeshRendererManagerTest, TheLegacyClampLimitsBlendWeightsToTheirFullWeight)
{
    Mesh* rig = MakeRig();
    Figure figure = MakeFigure(rig);
    SkinnedMeshRenderer& renderer = *figure.renderer;
    renderer.SetQuality(4);
    renderer.BecameVisible();
    renderer.SetBlendShapeWeight(0, 150.0f);  // "Lift": one frame, full at 100
    // At its full weight of 100 "Lift" raises vertex 0 from y 0 to 1. A weight of 150 therefore
    // gives 1.5 when free and 1 when clamped.
    const struct { bool clamp; float lift; } cases[] = {{false, 1.5f}, {true, 1.0f}};
    for (const auto& c : cases)
    {
        // The setting changes between two passes over the same renderer, whose weight stays at
        // 150, so the pass has to pick it up without the renderer being touched.
        m_PlayerSettings->m_LegacyClampBlendShapeWeights = c.clamp;
        Manager().UpdateSkinnedMeshes(true);
        renderer.WaitForGeometryJob();
        EXPECT_NEAR(c.lift, SkinnedY(renderer.GetSkinnedVertexBuffer(), 0), 1e-5f) << (c.clamp ? "clamped" : "free");
    }
}

TEST_F(SkinnedMeshRendererManagerTest, UnregisteredRenderersFreeTheirIndexForTheNext)
{
    Mesh* rig = MakeRig();
    Figure first = MakeFigure(rig);
    const int32_t index = first.renderer->GetManagerIndex();
    // Disabling takes the renderer out of the manager, which hands its index back and leaves -1 on
    // the renderer.
    first.renderer->SetEnabled(false);
    EXPECT_EQ(-1, first.renderer->GetManagerIndex());
    Figure second = MakeFigure(rig);
    EXPECT_EQ(index, second.renderer->GetManagerIndex());
    // State is stored per index, so a reused index must not pass on what its former owner left
    // there.
    EXPECT_TRUE(Manager().IsDirty(index)) << "a new renderer starts dirty";
}

// The job side and the main-thread side compute the same render matrix, type and bounds,
// also under a turned, scaled and moved root.
TEST_F(SkinnedMeshRendererManagerTest, PreparedAndMainThreadTransformInfoAgree)
{
    Mesh* rig = MakeRig();
    // The scales are none, uniform, uneven and mirrored, and the uniform one runs again with
    // per-bone bounds, since those take a different way to the box.
    const struct { Vector3f scale; bool offscreen; } cases[] = {
        {{1, 1, 1}, false}, {{2, 2, 2}, false}, {{1, 3, 0.5f}, false}, {{2, 2, 2}, true}, {{-1, 1, 1}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.scale.x << " " << c.scale.y << " " << c.scale.z << (c.offscreen ? " offscreen" : ""));
        Figure figure = MakeFigure(rig);
        Transform* root = TransformOf(figure.root);
        root->SetLocalPosition(Vector3f(3, -1, 2));
        root->SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.5f));
        root->SetLocalScale(c.scale);
        figure.bones[1]->SetLocalRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.3f));
        figure.renderer->SetUpdateWhenOffscreen(c.offscreen);
        UpdateRenderers();
        UpdateRenderers();
        const PreparedSkinHierarchy* prepared = Manager().GetPrepared(figure.renderer->GetManagerIndex());
        ASSERT_NE(nullptr, prepared);

        figure.renderer->UpdateTransformInfoNow(100, nullptr);
        const Renderer& base = *figure.renderer;
        // The results are copied out before the second computation, because both sides write into
        // the same renderer. References would compare the job side with itself.
        const Matrix4x4f mainMatrix = base.GetWorldMatrix();
        const AABB mainWorld = base.GetWorldAABB();
        const int32_t mainType = base.GetTransformType();
        ComputePreparedTransformInfo(*figure.renderer, *prepared, 101, nullptr);
        EXPECT_TRUE(CompareApproximately(mainMatrix, base.GetWorldMatrix(), 1e-5f));
        EXPECT_EQ(mainType, base.GetTransformType());
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(mainWorld.m_Center[i], base.GetWorldAABB().m_Center[i], 1e-4f) << i;
            EXPECT_NEAR(mainWorld.m_Extent[i], base.GetWorldAABB().m_Extent[i], 1e-4f) << i;
        }
        DestroyGameObject(figure.root);
    }
}

// As the engine's frame runs it: the update reached from culling alone, without the frame
// callbacks; renderers whose bones moved still get their bounds once per frame.
TEST_F(SkinnedMeshRendererManagerTest, TheUpdateFromCullingAloneStillTakesThePendingRenderers)
{
    Mesh* rig = MakeRig();
    Figure figure = MakeFigure(rig);
    figure.renderer->SetUpdateWhenOffscreen(true);
    // The first frame stores the bounds and the second prepares the hierarchy, here through the
    // type dispatch alone.
    for (int frame = 0; frame < 2; ++frame)
    {
        GetRendererTypeDispatch().UpdateAll(&m_Scene);
        GetRendererTypeDispatch().AdvanceFrame();
    }
    ASSERT_NE(nullptr, Manager().GetPrepared(figure.renderer->GetManagerIndex()));
    figure.bones[0]->SetLocalPosition(Vector3f(10, 0, 0));
    // The loop ended with AdvanceFrame, so this is the first update of a new frame. The standing
    // need becomes a pending mark once per frame, and the update has to clear it.
    GetRendererTypeDispatch().UpdateAll(&m_Scene);
    EXPECT_NEAR(11.5f, static_cast<const Renderer*>(figure.renderer)->GetWorldAABB().m_Center.x, 1e-4f);
    EXPECT_EQ(0u, Manager().CountPending());
    // A second update in the same frame (another camera) finds nothing pending again.
    GetRendererTypeDispatch().UpdateAll(&m_Scene);
    EXPECT_EQ(0u, Manager().CountPending());
}

// A bone destroyed under a prepared renderer invalidates it through the key; the renderer
// then runs on the main thread with the missing bone as identity, and skins.
TEST_F(SkinnedMeshRendererManagerTest, ADestroyedBoneInvalidatesThePreparedHierarchy)
{
    Mesh* rig = MakeRig();
    Figure figure = MakeFigure(rig);
    figure.renderer->SetQuality(4);
    figure.renderer->BecameVisible();
    UpdateRenderers();
    UpdateRenderers();
    const int32_t index = figure.renderer->GetManagerIndex();
    ASSERT_NE(nullptr, Manager().GetPrepared(index));
    DestroyGameObject(figure.bones[2]->GetGameObject());
    EXPECT_TRUE(Manager().IsDirty(index));
    EXPECT_EQ(nullptr, Manager().GetPrepared(index));

    UpdateRenderers();
    // Both outcomes are accepted: still dirty, or prepared again, where a missing bone would use
    // node 0, the world.
    EXPECT_TRUE(Manager().IsDirty(index) || Manager().GetPrepared(index) != nullptr);
    Matrix4x4f bones[3];
    // The call still succeeds because bones 0 and 1 exist; it fails when no bone at all is found.
    ASSERT_TRUE(Manager().GetBoneWorldMatrices(*figure.renderer, bones, 3));
    EXPECT_TRUE(CompareApproximately(Matrix4x4f::identity, bones[2], 1e-6f)) << "the missing bone";
    Manager().UpdateSkinnedMeshes(true);
    figure.renderer->WaitForGeometryJob();
    EXPECT_NE(nullptr, figure.renderer->GetSkinnedVertexBuffer());
}
