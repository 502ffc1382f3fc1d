/*
 * Puts human records into a known default state, shifts bone indices stored in an older layout,
 * and assembles the avatar constant from skeletons, poses and a human that the caller owns. The
 * constant keeps those pointers and allocates nothing but itself and its index maps, so creation
 * and destruction must agree on that small set. Each map is sized by the skeleton it is indexed
 * with.
 */
#include "Runtime/Animation/Evaluation/HumanData.h"

#include <algorithm>
#include <iterator>
#include <new>

namespace kolvex
{
void InitHand(Hand& hand)
{
    std::fill(std::begin(hand.m_HandBoneIndex), std::end(hand.m_HandBoneIndex), -1);
}

void InitHuman(Human& human)
{
    human.m_RootX = xform{};
    human.m_Skeleton.Set(nullptr);
    human.m_SkeletonPose.Set(nullptr);
    human.m_LeftHand.Set(nullptr);
    human.m_RightHand.Set(nullptr);
    std::fill(std::begin(human.m_HumanBoneIndex), std::end(human.m_HumanBoneIndex), -1);
    float sum = 0;
    for (float mass : human::kBoneMass)
        sum += mass;
    // Dividing by the sum makes the masses shares of one whole.
    for (uint32_t i = 0; i < kHumanBoneCount; ++i)
        human.m_HumanBoneMass[i] = human::kBoneMass[i] / sum;
    human.m_Scale = 1;
    human.m_ArmTwist = 0.5f;
    human.m_ForeArmTwist = 0.5f;
    human.m_UpperLegTwist = 0.5f;
    human.m_LegTwist = 0.5f;
    human.m_ArmStretch = 0.05f;
    human.m_LegStretch = 0.05f;
    human.m_FeetSpacing = 0;
    human.m_HasLeftHand = false;
    human.m_HasRightHand = false;
    human.m_HasTDoF = false;
}

void UpgradeHumanBoneIndices(Human& human, uint32_t storedVersion, uint32_t storedCount)
{
    // A table from a later version, or one with 25 entries, already has the UpperChest slot;
    // shifting it again would misplace the bones above it.
    if (storedVersion > 1 || storedCount > kHumanBoneCount - 1)
        return;
    // Runs from the top down so that each entry is read before it is overwritten: 24 takes 23,
    // then 23 takes 22. Upwards, one index would be copied into all the later places.
    for (uint32_t i = kHumanBoneCount - 1; i > human::kUpperChest; --i)
        human.m_HumanBoneIndex[i] = human.m_HumanBoneIndex[i - 1];
    human.m_HumanBoneIndex[human::kUpperChest] = -1;
}

namespace
{
bool CreateIndexArray(CountedArray<int32_t>& array, uint32_t count, memory::RuntimeBaseAllocator& allocator)
{
    return AllocateCountedArray(array, count, allocator, 4);
}
} // namespace

AvatarConstant* CreateAvatarConstant(Skeleton* avatarSkeleton, SkeletonPose* avatarSkeletonPose, SkeletonPose* defaultPose, Human* human,
    Skeleton* rootMotionSkeleton, int32_t rootMotionBoneIndex, const xform& rootMotionBoneX, memory::RuntimeBaseAllocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(AvatarConstant), 16);
    if (memory == nullptr)
        return nullptr;
    // Value initialisation leaves the index arrays empty, so the failure path below can pass
    // arrays that were never allocated to DestroyAvatarConstant.
    AvatarConstant* avatar = new (memory) AvatarConstant{};
    avatar->m_AvatarSkeleton.Set(avatarSkeleton);
    avatar->m_AvatarSkeletonPose.Set(avatarSkeletonPose);
    avatar->m_DefaultPose.Set(defaultPose);
    avatar->m_Human.Set(human);
    avatar->m_RootMotionBoneIndex = rootMotionBoneIndex;
    avatar->m_RootMotionBoneX = rootMotionBoneX;
    avatar->m_RootMotionSkeleton.Set(rootMotionSkeleton);

    // Stands in for a null skeleton, giving a node count of zero instead of a null dereference.
    static const Skeleton kEmpty{};
    const Skeleton& avatarNodes = avatarSkeleton != nullptr ? *avatarSkeleton : kEmpty;
    bool complete = true;
    if (human != nullptr)
    {
        const Skeleton& humanNodes = human->m_Skeleton.IsNull() ? kEmpty : *human->m_Skeleton;
        complete = CreateIndexArray(avatar->m_HumanSkeletonIndexArray, humanNodes.m_Count, allocator)
            && CreateIndexArray(avatar->m_HumanSkeletonReverseIndexArray, avatarNodes.m_Count, allocator);
        if (complete)
        {
            BuildSkeletonIndexArray(avatar->m_HumanSkeletonIndexArray.begin(), humanNodes, avatarNodes);
            // Reads the human-to-avatar map, so it must follow the line that fills it.
            BuildReverseIndexArray(avatar->m_HumanSkeletonReverseIndexArray.begin(), avatar->m_HumanSkeletonIndexArray.begin(), humanNodes, avatarNodes);
        }
    }
    else if (rootMotionBoneIndex != -1 && rootMotionSkeleton != nullptr)
    {
        complete = CreateIndexArray(avatar->m_RootMotionSkeletonIndexArray, rootMotionSkeleton->m_Count, allocator);
        if (complete)
            BuildSkeletonIndexArray(avatar->m_RootMotionSkeletonIndexArray.begin(), *rootMotionSkeleton, avatarNodes);
    }
    if (!complete)
    {
        // Frees whichever arrays were allocated, and the record; the caller still owns what it
        // passed in.
        DestroyAvatarConstant(avatar, allocator);
        return nullptr;
    }
    return avatar;
}

void DestroyAvatarConstant(AvatarConstant* avatar, memory::RuntimeBaseAllocator& allocator)
{
    if (avatar == nullptr)
        return;
    DeallocateCountedArray(avatar->m_HumanSkeletonIndexArray, allocator);
    DeallocateCountedArray(avatar->m_HumanSkeletonReverseIndexArray, allocator);
    DeallocateCountedArray(avatar->m_RootMotionSkeletonIndexArray, allocator);
    allocator.Deallocate(avatar);
}
} // namespace kolvex
