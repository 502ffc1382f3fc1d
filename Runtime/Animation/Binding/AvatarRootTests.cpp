/*
 * Tests the avatar root search on a small hierarchy, in both the path and the name mode.
 * HipsSkeleton supplies the skeleton and its hashes, and the fixture creates the game objects.
 */
#include <gtest/gtest.h>

#include "Runtime/Animation/Binding/AvatarRoot.h"
#include "Runtime/Animation/Evaluation/Skeleton.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Utilities/CRC32.h"

using namespace kolvex;

namespace
{
// A skeleton of a root, "Hips" and "Hips/Spine".
struct HipsSkeleton
{
    // The skeleton refers to arrays inside this same object, so the object has to stay alive, in
    // place, while the skeleton is used.
    HipsSkeleton()
    {
        skeleton.m_Count = 3;
        skeleton.m_Node.Set(nodes);
        skeleton.m_ID.Set(ids);
    }
    // The root has parent -1, so a match that starts from node 0 can score 2 at most.
    Node nodes[3] = {{-1, -1}, {0, -1}, {1, -1}};
    uint32_t ids[3] = {0, CRC32::ComputeText("Hips"), CRC32::ComputeText("Hips/Spine")};
    uint32_t nameHashes[3] = {CRC32::ComputeText("Root"), CRC32::ComputeText("Hips"), CRC32::ComputeText("Spine")};
    Skeleton skeleton;
};

using AvatarRootTest = GameObjectTest;
} // namespace

TEST_F(AvatarRootTest, TheBestMatchingTransformWinsAndTheFirstMetTakesTies)
{
    HipsSkeleton hips;
    Transform* root = TransformOf(MakeGameObject("Player"));
    Transform* armature = TransformOf(MakeGameObject("Armature", root));
    Transform* hipsBone = TransformOf(MakeGameObject("Hips", armature));
    MakeGameObject("Spine", hipsBone);
    MakeGameObject("Prop", root);

    // Armature scores 2, and after Hips only Spine and Prop remain, so the search stops there.
    EXPECT_EQ(armature, FindAvatarRoot(hips.skeleton, hips.nameHashes, *root, true)) << "both nodes match below it";
    EXPECT_EQ(2, MatchSkeleton(hips.skeleton, *armature, 0, CRC32::Start(), true));
    // By names: the armature (child "Hips") and the hips (child "Spine") score one each.
    EXPECT_EQ(armature, FindAvatarRoot(hips.skeleton, hips.nameHashes, *root, false));

    Transform* other = TransformOf(MakeGameObject("Other"));
    MakeGameObject("Leg", other);
    // A candidate must score above zero to be chosen, so a hierarchy without a match gives null.
    EXPECT_EQ(nullptr, FindAvatarRoot(hips.skeleton, hips.nameHashes, *other, true));
    EXPECT_EQ(nullptr, FindAvatarRoot(hips.skeleton, hips.nameHashes, *other, false));
}
