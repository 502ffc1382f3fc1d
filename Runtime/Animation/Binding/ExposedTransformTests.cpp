/*
 * Builds a three-node skeleton and a few skinned meshes, then checks which transforms the
 * exposed-transform binding picks up. A mesh is tied to the skeleton only by the hash of its root
 * bone's path, matched against the node IDs. The test then destroys a bound object to see its
 * entry nulled, and finally frees the binding and counts the allocator's live blocks.
 */
#include <gtest/gtest.h>

#include "Runtime/Animation/Binding/SceneBinding.h"
#include "Runtime/Animation/Evaluation/HumanData.h"
#include "Runtime/Animation/RuntimeMemoryTestSupport.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshTestSupport.h"
#include "Runtime/Utilities/CRC32.h"

using namespace kolvex;

namespace
{
using ExposedTransformTest = SkinnedMeshRendererTest;
} // namespace

TEST_F(ExposedTransformTest, OnlyDirectChildrenWhoseSkinnedMeshFollowsASkeletonNodeAreExposed)
{
    // Skeleton nodes: 0 the animator, 1 "Hips", 2 "Hips/Spine".
    memory::ChainedAllocator blobs;
    Skeleton* skeleton = CreateSkeleton(3, 0, blobs);
    const char* paths[] = {"", "Hips", "Hips/Spine"};
    for (uint32_t i = 0; i < 3; ++i)
    {
        // The IDs are hashes of the full path, not of the last name, and the root's is 0. The
        // parents form a chain: -1, 0, 1.
        skeleton->m_ID[i] = i == 0 ? 0 : CRC32::ComputeText(paths[i]);
        skeleton->m_Node[i].m_ParentId = int32_t(i) - 1;
    }
    AvatarConstant* avatar = CreateAvatarConstant(skeleton, CreateSkeletonPose(*skeleton, blobs), nullptr, nullptr, nullptr, -1, xform{}, blobs);
    AllocateCountedArray(avatar->m_SkeletonNameIDArray, 3, blobs);
    for (uint32_t i = 0; i < 3; ++i)
        avatar->m_SkeletonNameIDArray[i] = skeleton->m_ID[i];

    GameObject* animator = MakeGameObject("Animator");
    GameObject* body = MakeGameObject("Body", TransformOf(animator));
    GameObject* unrigged = MakeGameObject("Prop", TransformOf(animator));
    GameObject* deep = MakeGameObject("Deep", TransformOf(body));
    // One renderer for each outcome: a direct child with a known root bone, a direct child with an
    // unknown one, and a grandchild whose root bone is known.
    const struct
    {
        GameObject* owner;
        const char* rootBone;
    } renderers[] = {{body, "Hips/Spine"}, {unrigged, "Nowhere"}, {deep, "Hips"}};
    for (const auto& entry : renderers)
    {
        Mesh* mesh = NewMesh();
        mesh->SetRootBoneNameHash(CRC32::ComputeText(entry.rootBone));
        Add<SkinnedMeshRenderer>(entry.owner)->SetMesh(mesh);
    }
    MakeGameObject("Bare", TransformOf(animator));

    test_support::FailingAllocator allocator(1 << 30);
    SkeletonTransformBinding* binding = BindExposedTransforms(*TransformOf(animator), *avatar, allocator);
    ASSERT_NE(nullptr, binding);
    ASSERT_EQ(1u, binding->exposedCount) << "the prop's root bone is no node, the deep one is not a child, the bare one has no mesh";
    EXPECT_EQ(TransformOf(body), binding->exposed[0].transform);
    EXPECT_EQ(-1, binding->exposed[0].node) << "\"Body\" is not in the name table";
    // The mesh's root bone "Hips/Spine" is skeleton node 2.
    EXPECT_EQ(2, binding->exposed[0].followedNode);
    EXPECT_EQ(0u, binding->nodeCount);
    EXPECT_EQ(nullptr, binding->pose);

    // The body is destroyed while the binding still lists it, so the entry has to be cleared
    // without a new bind.
    DestroyGameObject(body);
    EXPECT_EQ(nullptr, binding->exposed[0].transform) << "a destroyed transform is nulled";
    // The binding goes back to the allocator that made it, which must then have nothing live.
    DestroySkeletonTransformBinding(binding, allocator);
    EXPECT_EQ(0, allocator.m_Live);
}
