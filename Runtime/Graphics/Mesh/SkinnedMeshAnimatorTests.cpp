/*
 * Checks that a renderer without bone transforms is posed, bounded and prepared from an animator's
 * skeleton. The fixture installs a test animation module, builds a character with the renderer on
 * its child, and registers a skeleton whose world matrices the tests choose. Binding happens
 * lazily: the tests make the renderer visible, run the manager's update and then read the vertex
 * bytes held by the null device's buffer. Vertices may only be read after the geometry job has
 * been waited for.
 */
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/NullGfxDeviceBase.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshTestSupport.h"
#include "Runtime/Interfaces/TestSkinnedMeshAnimation.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Utilities/CRC32.h"

namespace
{
// Elements 12 to 14 hold the translation, the last column of a column-major matrix.
Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m = Matrix4x4f::identity;
    m.m_Data[12] = x;
    m.m_Data[13] = y;
    m.m_Data[14] = z;
    return m;
}

// Reads the first float of the vertex, its position's x. The buffer must be non-null and come from
// the null device, and the geometry job must have finished.
float AnimatedX(GfxBuffer* buffer, uint32_t vertex)
{
    float x = 0;
    std::memcpy(&x, static_cast<NullGfxBuffer*>(buffer)->Bytes() + vertex * buffer->GetStride(), sizeof(x));
    return x;
}
} // namespace

// A renderer without bone transforms under an animator: the mesh's bone-name hashes name
// the animator's skeleton entries, and the renderer's own transform is found by its path.
class SkinnedMeshAnimatorTest : public SkinnedMeshRendererTest
{
protected:
    void SetUp() override
    {
        SkinnedMeshRendererTest::SetUp();
        SetSkinnedMeshAnimation(&m_Animation);
    }
    // The animation module stays installed during the base teardown, because a renderer that
    // releases its binding there unregisters its destroy callback through it.
    void TearDown() override
    {
        SkinnedMeshRendererTest::TearDown();
        SetSkinnedMeshAnimation(nullptr);
    }
    // The values themselves do not matter. They have to be the same in the mesh and in
    // AddSkeleton, and there is one for each bind pose of the rig.
    static constexpr uint32_t kBoneHashes[3] = {101, 102, 103};
    Mesh* MakeAnimatedRig()
    {
        Mesh* rig = MakeRig();
        rig->GetBoneNameHashes().assign(std::begin(kBoneHashes), std::end(kBoneHashes));
        return rig;
    }
    // An animator object with the renderer on its child "body"; the skeleton's first entry
    // is the body (found by its path), then the three bones with bone 1 moved by `dx`.
    SkinnedMeshRenderer* MakeAnimated(Mesh* mesh, float dx)
    {
        // The renderer is given no bones, which is what makes it animator-driven. Making it
        // visible does not bind it; that waits for the first skinning.
        m_AnimatorObject = MakeGameObject("character");
        GameObject* body = MakeGameObject("body", TransformOf(m_AnimatorObject));
        SkinnedMeshRenderer* renderer = Add<SkinnedMeshRenderer>(body);
        renderer->SetMesh(mesh);
        renderer->SetQuality(4);
        body->Activate();
        m_AnimatorObject->Activate();
        AddSkeleton(dx);
        renderer->BecameVisible();
        return renderer;
    }
    // Also called by a test to give the character a new animator after the first one was
    // destroyed; m_Skeleton then points to the new entry. Hashes and matrices are parallel lists,
    // and both the second and the third bone are shifted by dx.
    void AddSkeleton(float dx)
    {
        m_Skeleton = &m_Animation.AddAnimator(*m_AnimatorObject, {CRC32::ComputeText("body"), kBoneHashes[0], kBoneHashes[1], kBoneHashes[2]},
                                {Matrix4x4f::identity, Translation(0, 0, 0), Translation(dx, 1, 0), Translation(dx, 2, 0)});
    }

    TestSkinnedMeshAnimation m_Animation;
    TestSkinnedMeshAnimation::Skeleton* m_Skeleton = nullptr;
    GameObject* m_AnimatorObject = nullptr;
};

TEST_F(SkinnedMeshAnimatorTest, TheAnimatorsSkeletonPosesARendererWithoutBones)
{
    SkinnedMeshRenderer* renderer = MakeAnimated(MakeAnimatedRig(), 1.0f);
    Manager().UpdateSkinnedMeshes(true);
    ASSERT_TRUE(renderer->IsBoundToAnimator());
    EXPECT_EQ(3u, renderer->GetSkeletonIndices().size());
    EXPECT_EQ(1, m_Animation.jobs);
    renderer->WaitForGeometryJob();
    ASSERT_NE(nullptr, renderer->GetSkinnedVertexBuffer());
    // With bones 1 and 2 shifted by 1, vertex 0 has no weight on them and stays at -0.5. Vertex 2
    // has half its weight there, -0.5 + 0.5 = 0, and vertex 4 has 0.7, -0.5 + 0.7 = 0.2.
    EXPECT_NEAR(-0.5f, AnimatedX(renderer->GetSkinnedVertexBuffer(), 0), 1e-5f);
    EXPECT_NEAR(0.0f, AnimatedX(renderer->GetSkinnedVertexBuffer(), 2), 1e-5f);
    EXPECT_NEAR(0.2f, AnimatedX(renderer->GetSkinnedVertexBuffer(), 4), 1e-5f);

    // The first bounds come from the skeleton too.
    UpdateRenderers();
    EXPECT_FALSE(renderer->IsAABBDirty());
    EXPECT_NEAR(1.0f, renderer->GetStoredAABB().m_Center.y, 1e-5f);
}

TEST_F(SkinnedMeshAnimatorTest, HashesThatDoNotMatchTheBindPosesAreReported)
{
    Mesh* rig = MakeAnimatedRig();
    // Two hashes against three bind poses: BindToAnimator reports the mismatch and gives up before
    // it looks for an animator.
    rig->GetBoneNameHashes().resize_uninitialized(2);
    SkinnedMeshRenderer* renderer = MakeAnimated(rig, 1.0f);
    LogCapture log;
    Manager().UpdateSkinnedMeshes(true);
    EXPECT_TRUE(log.Contains("Bones do not match bindpose."));
    EXPECT_FALSE(renderer->IsBoundToAnimator());
    EXPECT_EQ(nullptr, renderer->GetSkinnedVertexBuffer()) << "nothing to pose it with";
}

TEST_F(SkinnedMeshAnimatorTest, DestroyingTheAnimatorReleasesTheBindingAndTheNextSkinningBindsAgain)
{
    SkinnedMeshRenderer* renderer = MakeAnimated(MakeAnimatedRig(), 1.0f);
    Manager().UpdateSkinnedMeshes(true);
    ASSERT_TRUE(renderer->IsBoundToAnimator());
    UpdateRenderers();
    // Runs the registered destroy callback, which empties the indices and marks the renderer dirty
    // in the manager.
    m_Animation.DestroyAnimator(*m_AnimatorObject);
    EXPECT_FALSE(renderer->IsBoundToAnimator());
    EXPECT_TRUE(renderer->GetSkeletonIndices().empty());
    EXPECT_TRUE(Manager().IsDirty(renderer->GetManagerIndex()));

    // Nothing tells the renderer about the new skeleton. It is found because m_Animator is null
    // again when the matrices are next scheduled.
    AddSkeleton(2.0f);
    Manager().UpdateSkinnedMeshes(true);
    EXPECT_TRUE(renderer->IsBoundToAnimator());
    renderer->WaitForGeometryJob();
    // The half weight now follows a shift of 2: -0.5 + 0.5 * 2 = 0.5. The old skeleton would give
    // 0.
    EXPECT_NEAR(0.5f, AnimatedX(renderer->GetSkinnedVertexBuffer(), 2), 1e-5f) << "posed by the new skeleton";
}

TEST_F(SkinnedMeshAnimatorTest, ACopiedMeshKeepsItsBoneNameHashesAndStillBinds)
{
    Mesh* rig = MakeAnimatedRig();
    // A stored root hash takes the other branch of BindToAnimator, which skips the path. It equals
    // the hash of the path, so the same skeleton entry is found.
    rig->SetRootBoneNameHash(CRC32::ComputeText("body"));
    Mesh* copy = NewMesh();
    copy->CopyContentsFrom(*rig);
    EXPECT_EQ(3u, copy->GetBoneNameHashes().size());
    EXPECT_EQ(rig->GetRootBoneNameHash(), copy->GetRootBoneNameHash());
    SkinnedMeshRenderer* renderer = MakeAnimated(copy, 1.0f);
    EXPECT_TRUE(renderer->BindToAnimator());
}

TEST_F(SkinnedMeshAnimatorTest, MatricesOutsideSixteenByteAlignmentAreReported)
{
    SkinnedMeshRenderer* renderer = MakeAnimated(MakeAnimatedRig(), 1.0f);
    alignas(16) uint8_t storage[3 * sizeof(Matrix4x4f) + 16];
    // Four bytes past a 16-byte boundary. The 16 spare bytes of storage leave room for three whole
    // matrices from there.
    Matrix4x4f* misaligned = reinterpret_cast<Matrix4x4f*>(storage + 4);
    LogCapture log;
    JobFence fence;
    EXPECT_TRUE(SkinnedMeshRenderer::CalculateSkinMatrices(*renderer, fence, misaligned, 3, nullptr)) << "processing goes on";
    EXPECT_TRUE(log.Contains("Skin matrices must be 16-byte aligned"));
    // The job writes into storage on this stack frame, so it has to end before the test returns.
    if (!fence.IsEmpty())
        fence.Sync();
}

// Prepared under its animator, the renderer's per-bone bounds come from the animator's job in
// the manager's batches, and follow the skeleton.
TEST_F(SkinnedMeshAnimatorTest, AnAnimatedRendererIsPreparedUnderItsAnimatorAndFollowsItsSkeleton)
{
    SkinnedMeshRenderer* renderer = MakeAnimated(MakeAnimatedRig(), 0.0f);
    renderer->SetUpdateWhenOffscreen(true);
    UpdateRenderers();
    UpdateRenderers();
    const PreparedSkinHierarchy* prepared = Manager().GetPrepared(renderer->GetManagerIndex());
    ASSERT_NE(nullptr, prepared);
    EXPECT_TRUE(prepared->animatorDriven);
    EXPECT_EQ(m_AnimatorObject->GetInstanceID(), prepared->key);
    EXPECT_EQ(4u, prepared->nodeCount) << "the identity and one node per bone";
    for (int b = 0; b < 3; ++b)
        m_Skeleton->world[size_t(b) + 1] = Translation(10, float(b), 0);
    UpdateRenderers();
    // The rest centre is (-0.5 + 3.5) / 2 = 1.5, and 10 more gives 11.5.
    EXPECT_NEAR(11.5f, static_cast<const Renderer*>(renderer)->GetWorldAABB().m_Center.x, 1e-4f) << "x -0.5 to 3.5 at rest, moved by 10";
}
